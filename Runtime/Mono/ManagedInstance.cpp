#include "Runtime/Mono/ManagedInstance.h"

#include <atomic>

#include "Runtime/Mono/ManagedHandle.h"

namespace
{
// Installed by the runtime loader before scripts run; read from any thread.
std::atomic<const ManagedInstanceRuntimeCalls*> g_InstanceCalls{nullptr};
} // namespace

ScriptingWrapper* GetManagedInstance(const ManagedHandle& handle)
{
    if (handle.mode == kManagedHandleStrong && handle.target != nullptr)
        return handle.target;
    if (handle.handle == -1)
        return nullptr;
    return GetManagedHandleTarget(handle.handle);
}

const ManagedInstanceRuntimeCalls* SetManagedInstanceRuntimeCalls(const ManagedInstanceRuntimeCalls* calls)
{
    return g_InstanceCalls.exchange(calls, std::memory_order_acq_rel);
}

int32_t GetManagedInstanceSize(ScriptingWrapper* instance)
{
    const ManagedInstanceRuntimeCalls* calls = g_InstanceCalls.load(std::memory_order_acquire);
    if (instance == nullptr || calls == nullptr || calls->instanceSize == nullptr)
        return 0;
    return calls->instanceSize(instance);
}
