#pragma once
// Managed strings made from native text and read back as EngineString. Reads
// work on the runtime's layout; creation goes through the runtime's table.
#include <cstdint>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/ScriptingRuntime.h"

struct MonoObject;

// Empty input gives the runtime's shared empty string; text the runtime
// refuses gives a new empty string, never null. NewManagedString and
// NewManagedStringLen (ScriptingObjectServices.h) follow the same rule once
// the runtime is installed.
ManagedStringRef NewManagedStringInRuntime(const char* text, int32_t byteLength);
ManagedStringRef NewManagedStringUTF16(const uint16_t* text);
// At most 5119 characters of the formatted text.
ManagedStringRef NewManagedStringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
ManagedStringRef SetToNewEmptyManagedString(ManagedStringRef& output);

int GetManagedStringLength(ManagedStringRef string);
// The string must not be null.
const uint16_t* GetManagedStringChars(ManagedStringRef string);
// Up to 256 ASCII units are copied without the runtime; anything else asks
// the runtime for UTF-8. Empty for null. The bindings reach it through
// EngineStringFromManagedRef and EngineStringFromManaged (ScriptingObjectAccess.h).
EngineString ReadManagedString(ManagedStringRef string, MemoryLabel label);
// The text of a string object; empty for null and any other object.
EngineString EngineStringFromManagedObject(MonoObject* object);
