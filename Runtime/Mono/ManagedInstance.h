#pragma once
// The managed instance behind an engine object's wrapper, and the byte size
// that the scripting runtime reports for that instance's class.
#include <cstdint>

struct ManagedHandle;
struct ScriptingWrapper;

// The wrapper held directly (strong handle) or through the garbage-collector
// handle (weak); null when there is none or it was collected.
ScriptingWrapper* GetManagedInstance(const ManagedHandle& handle);

struct ManagedInstanceRuntimeCalls
{
    // The instance size of the object's managed class (class lookup and the
    // runtime's class_instance_size, resolved at start).
    int32_t (*instanceSize)(ScriptingWrapper* instance);
};

// Installs the runtime's call (null: none) and gives the previous one.
const ManagedInstanceRuntimeCalls* SetManagedInstanceRuntimeCalls(const ManagedInstanceRuntimeCalls* calls);
// 0 without an instance or without the runtime.
int32_t GetManagedInstanceSize(ScriptingWrapper* instance);
