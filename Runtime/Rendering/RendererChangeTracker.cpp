#include "Runtime/Rendering/RendererChangeTracker.h"

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/TransformChangeDispatch.h"

namespace
{
RendererChangeTracker* g_RendererChangeTracker = nullptr;

const RegisterRuntimeInitializeAndCleanup s_RendererChangeTrackerRegistration(&CreateRendererChangeTracker,
                                                                              &DestroyRendererChangeTracker, 0);

bool IsRendererType(int type)
{
    return type >= 0 && type < RendererChangeTracker::kTypeCount;
}
} // namespace

bool RendererChangeTracker::RegisterRendererType(int type, RendererJobKernel kernel, RendererBatchPrepare prepareBatch,
                                                 RendererSinglePrepare prepareSingle, RendererFinish finish)
{
    if (!IsRendererType(type))
        return false;
    RendererTypeSlot& target = m_Types[type];
    const auto sameCallbacks = [&](const RendererTypeSlot& slot) {
        return slot.jobKernel == kernel && slot.prepareBatch == prepareBatch && slot.finish == finish;
    };
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    // A type registered again keeps the system it owns; with other callbacks
    // it gives that system back first, so no system is left without owner.
    if (target.ownsSystem)
    {
        if (sameCallbacks(target))
        {
            target.prepareSingle = prepareSingle;
            return true;
        }
        if (dispatch != nullptr)
            dispatch->UnregisterSystem(target.systemIndex);
        target.ownsSystem = false;
        target.systemIndex = -1;
    }
    // Types with the same callbacks update the same way: one system serves them.
    const RendererTypeSlot* shared = nullptr;
    for (const RendererTypeSlot& slot : m_Types)
    {
        if (&slot != &target && slot.systemIndex != -1 && sameCallbacks(slot))
        {
            shared = &slot;
            break;
        }
    }
    target.jobKernel = kernel;
    target.prepareBatch = prepareBatch;
    target.prepareSingle = prepareSingle;
    target.finish = finish;
    if (shared != nullptr)
    {
        target.systemIndex = shared->systemIndex;
        target.ownsSystem = false;
        return true;
    }
    if (dispatch == nullptr)
    {
        target.systemIndex = -1;
        target.ownsSystem = false;
        return true;
    }
    target.systemIndex = dispatch->RegisterSystem(kTransformChangePosition | kTransformChangeRotation |
                                                  kTransformChangeScale | kTransformChangeRenderer);
    target.ownsSystem = target.systemIndex != -1;
    m_SystemsMask = dispatch->GetSystemsForChangeKinds(kTransformChangeRenderer);
    return true;
}

void RendererChangeTracker::SetPreUpdateHook(int type, RendererPreUpdateHook hook)
{
    if (IsRendererType(type))
        m_Types[type].preUpdateHook = hook;
}

const RendererTypeSlot* RendererChangeTracker::GetSlot(int type) const
{
    return IsRendererType(type) ? &m_Types[type] : nullptr;
}

void RendererChangeTracker::UnregisterSystems()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    for (RendererTypeSlot& slot : m_Types)
    {
        // The dispatch cleans up after this entry (order -2), so it still
        // holds the systems here; without it there is nothing to give back.
        if (slot.ownsSystem && dispatch != nullptr)
            dispatch->UnregisterSystem(slot.systemIndex);
        slot = RendererTypeSlot();
    }
    m_SystemsMask = 0;
}

RendererChangeTracker* GetRendererChangeTracker()
{
    return g_RendererChangeTracker;
}

void CreateRendererChangeTracker(void*)
{
    if (g_RendererChangeTracker == nullptr)
        g_RendererChangeTracker =
            new (kMemRenderer, 16, __FILE__, __LINE__) RendererChangeTracker();
}

void DestroyRendererChangeTracker(void*)
{
    if (g_RendererChangeTracker == nullptr)
        return;
    g_RendererChangeTracker->UnregisterSystems();
    DeleteLabelled(g_RendererChangeTracker, kMemRenderer);
    g_RendererChangeTracker = nullptr;
}
