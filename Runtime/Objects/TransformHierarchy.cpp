#include "Runtime/Objects/TransformHierarchy.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Memory/CombinedAllocation.h"
#include "Runtime/Objects/TransformChangeDispatch.h"

namespace
{
constexpr int32_t kNone = -1;

struct GlobalIndexPool
{
    dynamic_array<uint32_t> released{kMemDynamicArray};
    uint32_t counter = 0;
};

GlobalIndexPool& GetGlobalIndexPool()
{
    static GlobalIndexPool pool;
    return pool;
}

// Sort key that gives what users of a gathered array rely on: one
// hierarchy's refs together, hierarchies by address, ancestors first.
struct RefSortKey
{
    uintptr_t hierarchy;
    int32_t depth;
    TransformHierarchyRef ref;
};
} // namespace

uint32_t ComputeTransformTypeOfScale(const Vector3f& s)
{
    const bool mirror = (std::signbit(s.x) != std::signbit(s.y)) != std::signbit(s.z);
    const float epsilon = 1e-4f;
    const bool nonUniform = mirror || std::fabs(s.z - s.x) > epsilon || std::fabs(s.x - s.y) > epsilon ||
                            std::fabs(s.y - s.z) > epsilon;
    uint32_t type = 0;
    if (nonUniform)
        type |= kNonUniformScaleBit;
    else if (std::fabs(s.x - 1.0f) > epsilon && std::fabs(s.y - 1.0f) > epsilon && std::fabs(s.z - 1.0f) > epsilon)
        type |= kUniformScaleBit;
    if (mirror)
        type |= kMirrorBit;
    return type;
}

TransformHierarchy* CreateTransformHierarchy(uint32_t capacity, MemoryLabel label)
{
    TransformHierarchy* hierarchy = nullptr;
    CombinedAllocation allocation;
    allocation.Add(&hierarchy, 1, 8);
    // Members inside the header: their pointer fields live in member 0.
    const auto field = [](size_t offset) { return static_cast<uintptr_t>(offset); };
    allocation.Add(field(offsetof(TransformHierarchy, localTRS)), 0, sizeof(TransformTRS), capacity, 16);
    allocation.Add(field(offsetof(TransformHierarchy, parentIndices)), 0, 4, capacity, 4);
    allocation.Add(field(offsetof(TransformHierarchy, subtreeSizes)), 0, 4, capacity, 4);
    allocation.Add(field(offsetof(TransformHierarchy, transforms)), 0, sizeof(Transform*), capacity, 8);
    allocation.Add(field(offsetof(TransformHierarchy, globalTransformIndices)), 0, 4, capacity, 4);
    allocation.Add(field(offsetof(TransformHierarchy, transformTypes)), 0, 4, capacity, 4);
    allocation.Add(field(offsetof(TransformHierarchy, changed)), 0, 8, capacity, 8);
    allocation.Add(field(offsetof(TransformHierarchy, interest)), 0, 8, capacity, 8);
    allocation.Add(field(offsetof(TransformHierarchy, hierarchyInterest)), 0, 4, capacity, 4);
    allocation.Add(field(offsetof(TransformHierarchy, nextIndices)), 0, 4, capacity, 4);
    allocation.Add(field(offsetof(TransformHierarchy, previousIndices)), 0, 4, capacity, 4);
    if (allocation.Commit(label, __FILE__, __LINE__) == nullptr)
        return nullptr;

    hierarchy->capacity = capacity;
    hierarchy->label = label;
    for (uint32_t i = 0; i < capacity; ++i)
    {
        hierarchy->nextIndices[i] = static_cast<int32_t>(i) + 1;
        hierarchy->previousIndices[i] = static_cast<int32_t>(i) - 1;
    }
    if (capacity != 0)
    {
        hierarchy->previousIndices[0] = kNone;
        hierarchy->nextIndices[capacity - 1] = kNone;
        hierarchy->firstFreeIndex = 0;
    }
    else
    {
        hierarchy->firstFreeIndex = static_cast<uint32_t>(kNone);
    }
    hierarchy->queuePosition = kNone;
    hierarchy->changedSystems = 0;
    hierarchy->positionInterest = hierarchy->rotationInterest = hierarchy->scaleInterest = 0;
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        dispatch->InitializeHierarchyInterest(*hierarchy);
    return hierarchy;
}

void DestroyTransformHierarchy(TransformHierarchy* hierarchy)
{
    if (hierarchy == nullptr)
        return;
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        dispatch->RemoveHierarchy(*hierarchy);
    FreeMemory(hierarchy, hierarchy->label);
}

void TransformHierarchy::CutFreeChainAfter(int32_t node)
{
    const int32_t next = nextIndices[node];
    firstFreeIndex = static_cast<uint32_t>(next);
    if (next != kNone)
        previousIndices[next] = kNone;
    nextIndices[node] = kNone;
}

void TransformHierarchy::UnlinkRange(int32_t first, int32_t last)
{
    const int32_t previous = previousIndices[first];
    const int32_t after = nextIndices[last];
    nextIndices[previous] = after;
    if (after != kNone)
        previousIndices[after] = previous;
    previousIndices[first] = kNone;
    nextIndices[last] = kNone;
}

void TransformHierarchy::FreeRange(int32_t first, int32_t last)
{
    const int32_t oldFirst = static_cast<int32_t>(firstFreeIndex);
    nextIndices[last] = oldFirst;
    if (oldFirst != kNone)
        previousIndices[oldFirst] = last;
    firstFreeIndex = static_cast<uint32_t>(first);
}

void TransformHierarchy::SpliceAfter(int32_t node, int32_t first, int32_t last)
{
    const int32_t old = nextIndices[node];
    nextIndices[node] = first;
    previousIndices[first] = node;
    nextIndices[last] = old;
    if (old != kNone)
        previousIndices[old] = last;
}

void TransformHierarchy::AddToSubtreeSizes(int32_t node, int32_t delta)
{
    // Iterative: a loaded chain may be arbitrarily deep.
    for (int32_t n = node; n != kNone; n = parentIndices[n])
        subtreeSizes[n] += delta;
}

uint32_t TransformHierarchy::ComputeTransformType(int32_t node) const
{
    return ComputeTransformTypeOfScale(localTRS[node].scale);
}

void TransformHierarchy::UpdateTransformType(int32_t node)
{
    transformTypes[node] = ComputeTransformType(node);
}

void TransformHierarchy::SetLocalTRS(int32_t node, const Vector3f& position, const Quaternionf& rotation,
                                     const Vector3f& scale)
{
    TransformTRS& trs = localTRS[node];
    trs.position = position;
    trs.positionPad = 0.0f;
    trs.rotation = rotation;
    trs.scale = scale;
    trs.scalePad = 0.0f;
    UpdateTransformType(node);
}

uint32_t TransformHierarchy::GetWorldTransformType(int32_t node) const
{
    uint32_t type = transformTypes[node];
    for (int32_t a = parentIndices[node]; a != kNone; a = parentIndices[a])
    {
        const uint32_t other = transformTypes[a];
        type = ((type ^ other) & kMirrorBit) | ((type | other) & ~uint32_t(kMirrorBit));
    }
    if ((type & kNonUniformScaleBit) != 0)
        type &= ~uint32_t(kUniformScaleBit);
    return type;
}

void TransformHierarchy::SetChanged(int32_t node, uint64_t mask, bool set)
{
    if (set)
    {
        changed[node] |= mask;
        changedSystems |= mask;
    }
    else
    {
        changed[node] &= ~mask;
    }
}

void TransformHierarchy::MarkChangedUpwards(int32_t node, uint64_t mask)
{
    for (int32_t a = node; a != kNone; a = parentIndices[a])
    {
        const uint64_t bits = mask & interest[a];
        changed[a] |= bits;
        changedSystems |= bits;
    }
}

void TransformHierarchy::MarkSubtreeChanged(int32_t node, uint64_t mask)
{
    int32_t m = node;
    uint64_t all = 0;
    for (int32_t i = subtreeSizes[node]; i > 0 && m != kNone; --i, m = nextIndices[m])
    {
        const uint64_t bits = mask & interest[m];
        changed[m] |= bits;
        all |= bits;
    }
    changedSystems |= all;
}

int32_t TransformHierarchy::GetLastInSubtree(int32_t node) const
{
    int32_t m = node;
    for (int32_t i = subtreeSizes[node] - 1; i > 0 && nextIndices[m] != kNone; --i)
        m = nextIndices[m];
    return m;
}

int32_t TransformHierarchy::GetDepth(int32_t node) const
{
    int32_t depth = 0;
    for (int32_t a = parentIndices[node]; a != kNone; a = parentIndices[a])
        ++depth;
    return depth;
}

namespace
{
void CopyNode(const TransformHierarchy& source, int32_t s, TransformHierarchy& target, int32_t d, uint64_t filter,
              uint64_t extraChanged, uint32_t hierarchyFilter, bool filterMode)
{
    target.localTRS[d] = source.localTRS[s];
    target.transformTypes[d] = source.transformTypes[s];
    target.subtreeSizes[d] = source.subtreeSizes[s];
    target.transforms[d] = source.transforms[s];
    if (!filterMode)
    {
        target.interest[d] = source.interest[s];
        target.changed[d] = source.interest[s] & (extraChanged | source.changed[s]);
        target.hierarchyInterest[d] = source.hierarchyInterest[s];
        target.globalTransformIndices[d] = source.globalTransformIndices[s];
    }
    else
    {
        target.interest[d] = filter & source.interest[s];
        target.changed[d] = target.interest[d] & (extraChanged | source.changed[s]);
        target.hierarchyInterest[d] = hierarchyFilter & source.hierarchyInterest[s];
        target.globalTransformIndices[d] = kNone;
    }
    target.changedSystems |= target.changed[d];
}
} // namespace

void TransformHierarchy::CopySubtreeInto(const TransformHierarchy& source, int32_t node, TransformHierarchy& target,
                                         uint64_t filter, uint64_t extraChanged, uint32_t hierarchyFilter,
                                         bool filterMode, int32_t& first, int32_t& last)
{
    const int32_t count = source.subtreeSizes[node];
    first = static_cast<int32_t>(target.firstFreeIndex);
    int32_t s = node;
    int32_t d = first;
    last = first;
    for (int32_t i = 0; i < count; ++i)
    {
        CopyNode(source, s, target, d, filter, extraChanged, hierarchyFilter, filterMode);
        last = d;
        s = source.nextIndices[s];
        d = target.nextIndices[d];
    }
    target.CutFreeChainAfter(last);
}

void TransformHierarchy::CopySubtreeToNew(const TransformHierarchy& source, int32_t node, TransformHierarchy& target,
                                          uint64_t filter, uint64_t extraChanged, uint32_t hierarchyFilter,
                                          bool filterMode)
{
    const int32_t count = source.subtreeSizes[node];
    target.CutFreeChainAfter(count - 1);
    int32_t s = node;
    for (int32_t d = 0; d < count; ++d)
    {
        CopyNode(source, s, target, d, filter, extraChanged, hierarchyFilter, filterMode);
        s = source.nextIndices[s];
    }
}

int32_t TransformHierarchy::GetGlobalIndex(int32_t node)
{
    if (globalTransformIndices[node] != kNone)
        return globalTransformIndices[node];
    GlobalIndexPool& pool = GetGlobalIndexPool();
    uint32_t number;
    if (!pool.released.empty())
    {
        number = pool.released.back();
        pool.released.pop_back();
    }
    else
    {
        number = pool.counter++;
    }
    globalTransformIndices[node] = static_cast<int32_t>(number);
    return globalTransformIndices[node];
}

void TransformHierarchy::ReleaseGlobalIndices(int32_t node)
{
    GlobalIndexPool& pool = GetGlobalIndexPool();
    int32_t m = node;
    for (int32_t i = subtreeSizes[node]; i > 0 && m != kNone; --i, m = nextIndices[m])
    {
        if (globalTransformIndices[m] != kNone)
            pool.released.push_back(static_cast<uint32_t>(globalTransformIndices[m]));
        globalTransformIndices[m] = kNone;
    }
}

void ResetGlobalTransformIndexPool()
{
    GlobalIndexPool& pool = GetGlobalIndexPool();
    pool.released.clear();
    pool.counter = 0;
}

bool CompareTransformHierarchyRefs(const TransformHierarchyRef& a, const TransformHierarchyRef& b)
{
    if (a.nodeIndex == static_cast<uint32_t>(kNone) || b.nodeIndex == static_cast<uint32_t>(kNone))
        return false;
    if (a.hierarchy != b.hierarchy)
        return reinterpret_cast<uintptr_t>(a.hierarchy) < reinterpret_cast<uintptr_t>(b.hierarchy);
    for (int32_t n = static_cast<int32_t>(b.nodeIndex); n != kNone; n = b.hierarchy->parentIndices[n])
    {
        if (n == static_cast<int32_t>(a.nodeIndex))
            return true;
    }
    return false;
}

void SortTransformHierarchyRefs(TransformHierarchyRef* refs, uint32_t count)
{
    if (count < 2)
        return;
    dynamic_array<RefSortKey> keys(kMemTempAlloc);
    if (!keys.resize_uninitialized(count, true))
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransformHierarchyRef& ref = refs[i];
        keys[i].hierarchy = reinterpret_cast<uintptr_t>(ref.hierarchy);
        keys[i].depth = ref.hierarchy != nullptr ? ref.hierarchy->GetDepth(static_cast<int32_t>(ref.nodeIndex)) : 0;
        keys[i].ref = ref;
    }
    std::sort(keys.begin(), keys.end(), [](const RefSortKey& a, const RefSortKey& b) {
        if (a.hierarchy != b.hierarchy)
            return a.hierarchy < b.hierarchy;
        return a.depth < b.depth;
    });
    for (uint32_t i = 0; i < count; ++i)
        refs[i] = keys[i].ref;
}
