#pragma once
// Tells the engine's systems which transforms changed since they last asked.
// A system registers for change kinds and gets a bit; transform writes set
// that bit in the changed word of interested nodes and queue the hierarchy;
// a gather walks only queued hierarchies, in parallel jobs, and clears the
// gathered bits. The per-node words live in TransformHierarchy.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"

struct TransformHierarchy;
struct TransformHierarchyRef;
struct JobRange;

enum TransformChangeKind : uint32_t
{
    kTransformChangePosition = 0x01,
    kTransformChangeRotation = 0x02,
    kTransformChangeScale = 0x04,
    kTransformChangeRenderer = 0x08,
    kTransformChangeParent = 0x10,
    kTransformChangeSiblingOrder = 0x20,
    kTransformChangeAnimated = 0x40,
};

class TransformChangeDispatch
{
public:
    static constexpr int32_t kMaxSystems = 64;
    static constexpr int32_t kChangeKindCount = 7;
    static constexpr uint32_t kBatchSize = 32;

    // Batches of 1 to 32 entries; slices run at the same time.
    using BatchCallback = void (*)(void* userData, uint32_t sliceIndex, const TransformHierarchyRef* transforms,
                                   const uint64_t* changed, uint32_t count);
    using CompletionCallback = void (*)(void* userData);

    TransformChangeDispatch();
    ~TransformChangeDispatch();
    TransformChangeDispatch(const TransformChangeDispatch&) = delete;
    TransformChangeDispatch& operator=(const TransformChangeDispatch&) = delete;

    // The lowest free bit, or -1 (logged) when all 64 are taken.
    int32_t RegisterSystem(uint32_t kinds);
    void UnregisterSystem(int32_t& system);
    uint64_t GetSystemsForChangeKinds(uint32_t kinds) const;

    void SetSystemInterested(TransformHierarchy& hierarchy, uint32_t node, int32_t system, bool interested);
    bool IsSystemInterested(const TransformHierarchy& hierarchy, uint32_t node, int32_t system) const;
    void InitializeHierarchyInterest(TransformHierarchy& hierarchy) const;

    void QueueHierarchy(TransformHierarchy& hierarchy);
    void RemoveHierarchy(TransformHierarchy& hierarchy);

    void GatherChangesWithJobs(uint64_t systems, BatchCallback batch, void* userData, CompletionCallback completion);
    uint32_t GetChangedTransforms(int32_t system, dynamic_array<TransformHierarchyRef>& out);
    uint32_t GatherChangedTransforms(uint64_t systems, dynamic_array<TransformHierarchyRef>& transforms,
                                     dynamic_array<uint64_t>& changed);
    bool AnyTransformChanged(uint64_t systems);

    uint64_t GetNoQueueSystems() const { return m_NoQueueSystems; }
    void SetNoQueueSystems(uint64_t systems) { m_NoQueueSystems = systems; }
    uint64_t GetPendingSystems() const { return m_PendingSystems; }
    uint64_t GetRegisteredSystems() const { return m_RegisteredSystems; }
    const dynamic_array<TransformHierarchy*>& GetPendingHierarchies() const { return m_PendingHierarchies; }

private:
    uint64_t m_PendingSystems;
    dynamic_array<TransformHierarchy*> m_PendingHierarchies;
    uint64_t m_InterestByKind[kChangeKindCount];
    uint64_t m_RegisteredSystems;
    uint64_t m_NoQueueSystems;
};

// Null outside the window between the start-up entry (order -2) and its
// clean-up.
TransformChangeDispatch* GetTransformChangeDispatch();
void CreateTransformChangeDispatch();
void DestroyTransformChangeDispatch();

// Job ranges over refs grouped by hierarchy: leading null hierarchies are
// skipped, and no hierarchy straddles two ranges. Returns the range count.
int SplitTransformRefsIntoRanges(const TransformHierarchyRef* refs, size_t count, int wanted, JobRange* ranges);
// The end of the run of refs with the hierarchy of refs[start].
size_t GetEndOfHierarchyRun(const TransformHierarchyRef* refs, size_t count, size_t start);
size_t CountHierarchyRuns(const TransformHierarchyRef* refs, size_t count);
