#pragma once
// The shared step of the bindings that name a shader property by a managed
// string: the text as UTF-8, handed to the property-name registry.
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"

// The registry's index of a property name, registering new names (the
// shader subsystem's property-name lookup).
using PropertyNameIndexer = int32_t (*)(const char* name);

// -1 for a null reference. Strings of up to 255 UTF-16 units are converted
// on the stack, longer ones through a heap string.
int32_t PropertyNameFromManagedString(ManagedStringRef name, PropertyNameIndexer indexOf);
