#pragma once
// The services of the scripting runtime that the engine's bindings rely on.
// The runtime loader installs the runtime's own entry points; until then
// registrations are kept nowhere and conversions work on the managed layouts.
#include <cstdint>

class EngineString;

// Managed objects as the runtime lays them out: a two-pointer header first.
struct ScriptingObjectHeader
{
    void* vtable;
    void* synchronisation;
};

struct ScriptingString
{
    ScriptingObjectHeader header;
    int32_t length;
    uint16_t characters[1];
};

// The managed wrapper of an engine object; its first field points at the
// native object, null once that is gone.
struct ScriptingWrapper
{
    ScriptingObjectHeader header;
    void* cachedNativePointer;
};

struct ScriptingException;

using ManagedObjectRef = ScriptingWrapper*;
using ManagedStringRef = ScriptingString*;

using ScriptingAddInternalCallFunction = void (*)(const char* name, const void* function);
void SetScriptingAddInternalCall(ScriptingAddInternalCallFunction function);
void RegisterInternalCall(const char* name, const void* function);

// UTF-16 of the managed string to 8-bit text; a null reference gives "".
void EngineStringFromManagedRef(EngineString& output, ManagedStringRef managed);

// The native object behind a wrapper, null when none.
void* GetNativeObjectPointer(ManagedObjectRef wrapper);
// The objects library installs how a native object's InstanceID is read.
using NativeInstanceIDReader = int32_t (*)(const void* nativeObject);
void SetNativeInstanceIDReader(NativeInstanceIDReader reader);
int32_t GetNativeInstanceID(const void* nativeObject);

// One record straight to the log: the exception's message after the prefix
// (when given), its processed and raw stack traces, the file and line of its
// first frame, mode 0x20100 and the context instance ID.
void LogManagedException(ScriptingException* exception, int32_t instanceID, const char* prefix, bool notify);
