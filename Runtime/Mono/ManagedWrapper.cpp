#include "Runtime/Mono/ManagedWrapper.h"

#include <atomic>

#include "Runtime/Mono/ManagedInstance.h"

namespace
{
// Installed during start-up before any script runs; relaxed loads suffice.
std::atomic<ManagedWrapperCreator> g_WrapperCreator{nullptr};
} // namespace

void SetManagedWrapperCreator(ManagedWrapperCreator creator)
{
    g_WrapperCreator.store(creator, std::memory_order_relaxed);
}

ScriptingWrapper* GetManagedWrapper(void* nativeObject, const ManagedHandle& handle)
{
    if (nativeObject == nullptr)
        return nullptr;
    if (ScriptingWrapper* existing = GetManagedInstance(handle))
        return existing;
    ManagedWrapperCreator creator = g_WrapperCreator.load(std::memory_order_relaxed);
    return creator != nullptr ? creator(nativeObject) : nullptr;
}
