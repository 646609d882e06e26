#pragma once
// Synchronous notice of structural changes to transform trees (storage moved,
// children changed, parent changed, about to be destroyed) to the systems
// that watch the affected transforms. Poses are TransformChangeDispatch's.
#include <cstdint>

struct TransformHierarchy;
struct TransformHierarchyRef;

enum TransformHierarchyChangeKind : uint32_t
{
    kHierarchyChangeStorage = 1,
    kHierarchyChangeChildren = 2,
    kHierarchyChangeParent = 4,
    kHierarchyChangeDestroy = 8,
};

class TransformHierarchyChangeDispatch
{
public:
    static constexpr int32_t kMaxSystems = 31;
    // Events touching up to this many nodes collect on the stack.
    static constexpr uint32_t kStackRefCount = 124;

    // Called with count >= 1; must not change the structure it is told about.
    using Callback = void (*)(const TransformHierarchyRef* transforms, uint32_t count);

    TransformHierarchyChangeDispatch();

    // The first free slot, or -1 (logged) when all 31 are taken. Kinds 0
    // leave the slot free.
    int32_t RegisterSystem(uint32_t eventKinds, Callback callback);
    void UnregisterSystem(int32_t& system);
    bool IsSystemRegistered(int32_t system) const;

    void SetSystemInterested(TransformHierarchy& hierarchy, uint32_t node, int32_t system, bool interested);
    bool IsSystemInterested(const TransformHierarchy& hierarchy, uint32_t node, int32_t system) const;

    void DispatchSelfAndParents(TransformHierarchy& hierarchy, int32_t node, uint32_t eventKinds) const;
    void DispatchSelfAndAllChildren(TransformHierarchy& hierarchy, uint32_t node, uint32_t eventKinds) const;

private:
    struct Slot
    {
        uint32_t eventKinds;
        Callback callback;
    };
    enum class Walk
    {
        kParents,
        kChildren
    };
    void Dispatch(TransformHierarchy& hierarchy, int32_t node, uint32_t eventKinds, Walk walk) const;

    Slot m_Slots[kMaxSystems];
};

TransformHierarchyChangeDispatch* GetTransformHierarchyChangeDispatch();
void CreateTransformHierarchyChangeDispatch();
void DestroyTransformHierarchyChangeDispatch();
