#pragma once
// Garbage-collector handles that keep an engine object's managed wrapper
// reachable (strong, pinned) or merely observable (weak). The runtime loader
// installs the runtime's handle functions; until then no handle is made.
#include <cstdint>

struct ScriptingWrapper;

struct ManagedHandle
{
    // The runtime's handle; -1 when there is none.
    int64_t handle = -1;
    // 0 none, 1 weak (target not kept), 2 strong and pinned (target kept).
    int32_t mode = 0;
    ScriptingWrapper* target = nullptr;
};

enum ManagedHandleMode : int32_t
{
    kManagedHandleNone = 0,
    kManagedHandleWeak = 1,
    kManagedHandleStrong = 2,
};

struct ManagedHandleRuntimeCalls
{
    // A new handle to the object; weak handles do not keep it alive.
    int64_t (*newHandle)(ScriptingWrapper* object, bool weak);
    void (*freeHandle)(int64_t handle);
    // Null once a weak handle's target has been collected.
    ScriptingWrapper* (*getTarget)(int64_t handle);
};

// Installs the runtime's calls (null: none) and returns the previous set.
const ManagedHandleRuntimeCalls* SetManagedHandleRuntimeCalls(const ManagedHandleRuntimeCalls* calls);

// Mode 1 makes a weak handle, any other mode a pinned strong one; a null
// object (or no runtime) leaves the record at handle -1.
void NewManagedHandle(ManagedHandle& record, ScriptingWrapper* object, int32_t mode);
inline void NewStrongManagedHandle(ManagedHandle& record, ScriptingWrapper* object)
{
    NewManagedHandle(record, object, kManagedHandleStrong);
}
// Frees a handle other than -1 and resets the record to none.
void FreeManagedHandle(ManagedHandle& record);
ScriptingWrapper* GetManagedHandleTarget(int64_t handle);
