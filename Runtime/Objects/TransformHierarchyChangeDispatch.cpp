#include "Runtime/Objects/TransformHierarchyChangeDispatch.h"

#include <new>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/TransformHierarchy.h"

namespace
{
TransformHierarchyChangeDispatch* g_TransformHierarchyChangeDispatch = nullptr;

void CreateEntry(void*)
{
    CreateTransformHierarchyChangeDispatch();
}
void DestroyEntry(void*)
{
    DestroyTransformHierarchyChangeDispatch();
}

RegisterRuntimeInitializeAndCleanup s_HierarchyDispatchRegistration(CreateEntry, DestroyEntry, -2, nullptr);
} // namespace

TransformHierarchyChangeDispatch::TransformHierarchyChangeDispatch() : m_Slots{} {}

int32_t TransformHierarchyChangeDispatch::RegisterSystem(uint32_t eventKinds, Callback callback)
{
    for (int32_t i = 0; i < kMaxSystems; ++i)
    {
        if (m_Slots[i].eventKinds != 0)
            continue;
        m_Slots[i].eventKinds = eventKinds;
        m_Slots[i].callback = callback;
        return i;
    }
    LogMessage("TransformHierarchyChangeDispatch only supports up to 31 systems", 0, "", __LINE__, kLogModeError, 0, 0,
               0);
    return -1;
}

void TransformHierarchyChangeDispatch::UnregisterSystem(int32_t& system)
{
    if (system == -1)
        return;
    if (system >= 0 && system < kMaxSystems)
        m_Slots[system] = Slot{};
    system = -1;
}

bool TransformHierarchyChangeDispatch::IsSystemRegistered(int32_t system) const
{
    return system >= 0 && system < kMaxSystems && m_Slots[system].eventKinds != 0;
}

void TransformHierarchyChangeDispatch::SetSystemInterested(TransformHierarchy& hierarchy, uint32_t node,
                                                           int32_t system, bool interested)
{
    const uint32_t mask = 1u << system;
    if (interested)
        hierarchy.hierarchyInterest[node] |= mask;
    else
        hierarchy.hierarchyInterest[node] &= ~mask;
}

bool TransformHierarchyChangeDispatch::IsSystemInterested(const TransformHierarchy& hierarchy, uint32_t node,
                                                          int32_t system) const
{
    return (hierarchy.hierarchyInterest[node] >> system & 1u) != 0;
}

void TransformHierarchyChangeDispatch::DispatchSelfAndParents(TransformHierarchy& hierarchy, int32_t node,
                                                              uint32_t eventKinds) const
{
    if (node == -1)
        return;
    Dispatch(hierarchy, node, eventKinds, Walk::kParents);
}

void TransformHierarchyChangeDispatch::DispatchSelfAndAllChildren(TransformHierarchy& hierarchy, uint32_t node,
                                                                  uint32_t eventKinds) const
{
    Dispatch(hierarchy, static_cast<int32_t>(node), eventKinds, Walk::kChildren);
}

void TransformHierarchyChangeDispatch::Dispatch(TransformHierarchy& hierarchy, int32_t node, uint32_t eventKinds,
                                                Walk walk) const
{
    uint32_t interestedSystems = 0;
    for (int32_t i = 0; i < kMaxSystems; ++i)
    {
        if ((m_Slots[i].eventKinds & eventKinds) != 0 && m_Slots[i].callback != nullptr)
            interestedSystems |= 1u << i;
    }
    if (interestedSystems == 0)
        return;

    uint32_t affected = 0;
    if (walk == Walk::kParents)
    {
        for (int32_t n = node; n != -1; n = hierarchy.parentIndices[n])
            ++affected;
    }
    else
    {
        affected = static_cast<uint32_t>(hierarchy.subtreeSizes[node]);
    }

    TransformHierarchyRef stackRefs[kStackRefCount];
    TransformHierarchyRef* refs = stackRefs;
    if (affected > kStackRefCount)
    {
        refs = static_cast<TransformHierarchyRef*>(
            AllocateMemory(sizeof(TransformHierarchyRef) * affected, alignof(TransformHierarchyRef), kMemTempAlloc, 0,
                           "", __LINE__));
        if (refs == nullptr)
            return;
    }

    for (int32_t i = 0; i < kMaxSystems; ++i)
    {
        if ((interestedSystems >> i & 1u) == 0)
            continue;
        const uint32_t bit = 1u << i;
        uint32_t found = 0;
        int32_t n = node;
        for (uint32_t k = 0; k < affected && n != -1; ++k)
        {
            if ((hierarchy.hierarchyInterest[n] & bit) != 0)
                refs[found++] = TransformHierarchyRef{&hierarchy, static_cast<uint32_t>(n)};
            n = walk == Walk::kParents ? hierarchy.parentIndices[n] : hierarchy.nextIndices[n];
        }
        if (found != 0)
            m_Slots[i].callback(refs, found);
    }

    if (refs != stackRefs)
        FreeMemory(refs, kMemTempAlloc);
}

TransformHierarchyChangeDispatch* GetTransformHierarchyChangeDispatch()
{
    return g_TransformHierarchyChangeDispatch;
}

void CreateTransformHierarchyChangeDispatch()
{
    if (g_TransformHierarchyChangeDispatch != nullptr)
        return;
    void* storage = AllocateMemory(sizeof(TransformHierarchyChangeDispatch), 16, kMemDefault, 0, "", __LINE__);
    if (storage != nullptr)
        g_TransformHierarchyChangeDispatch = ::new (storage) TransformHierarchyChangeDispatch();
}

void DestroyTransformHierarchyChangeDispatch()
{
    if (g_TransformHierarchyChangeDispatch == nullptr)
        return;
    FreeMemory(g_TransformHierarchyChangeDispatch, kMemDefault);
    g_TransformHierarchyChangeDispatch = nullptr;
}
