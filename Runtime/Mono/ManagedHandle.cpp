#include "Runtime/Mono/ManagedHandle.h"

#include <atomic>

namespace
{
// Installed by the runtime loader before scripts run; read from any thread.
std::atomic<const ManagedHandleRuntimeCalls*> g_HandleCalls{nullptr};
} // namespace

const ManagedHandleRuntimeCalls* SetManagedHandleRuntimeCalls(const ManagedHandleRuntimeCalls* calls)
{
    return g_HandleCalls.exchange(calls, std::memory_order_acq_rel);
}

void NewManagedHandle(ManagedHandle& record, ScriptingWrapper* object, int32_t mode)
{
    const ManagedHandleRuntimeCalls* calls = g_HandleCalls.load(std::memory_order_acquire);
    const bool weak = mode == kManagedHandleWeak;
    record.mode = weak ? kManagedHandleWeak : kManagedHandleStrong;
    record.target = weak ? nullptr : object;
    record.handle = (object == nullptr || calls == nullptr) ? -1 : calls->newHandle(object, weak);
    if (record.handle == -1)
    {
        record.mode = kManagedHandleNone;
        record.target = nullptr;
    }
}

void FreeManagedHandle(ManagedHandle& record)
{
    const ManagedHandleRuntimeCalls* calls = g_HandleCalls.load(std::memory_order_acquire);
    if (record.handle != -1 && calls != nullptr)
        calls->freeHandle(record.handle);
    record.handle = -1;
    record.mode = kManagedHandleNone;
    record.target = nullptr;
}

ScriptingWrapper* GetManagedHandleTarget(int64_t handle)
{
    const ManagedHandleRuntimeCalls* calls = g_HandleCalls.load(std::memory_order_acquire);
    if (handle == -1 || calls == nullptr)
        return nullptr;
    return calls->getTarget(handle);
}
