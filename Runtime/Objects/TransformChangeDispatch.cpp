#include "Runtime/Objects/TransformChangeDispatch.h"

#include <atomic>
#include <new>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/TransformHierarchy.h"
#include "Runtime/Threading/JobScheduler.h"
#include "Runtime/Threading/JobSystem.h"

namespace
{
TransformChangeDispatch* g_TransformChangeDispatch = nullptr;

constexpr int32_t kQueuedDuringGather = -2;

struct GatherJobData
{
    uint64_t systems;
    uint64_t noQueueSystems;
    TransformHierarchy** hierarchies;
    JobRange* slices;
    int sliceCount;
    void* userData;
    TransformChangeDispatch::BatchCallback batch;
};

struct GatherJobArgument
{
    GatherJobData* data;
    int sliceIndex;
};

// One slice: each hierarchy is visited by exactly one job, which writes only
// its own hierarchies and its own part of the pending list.
void GatherSlice(void* argument)
{
    const GatherJobArgument& job = *static_cast<GatherJobArgument*>(argument);
    GatherJobData& data = *job.data;
    JobRange& slice = data.slices[job.sliceIndex];
    const uint64_t systems = data.systems;

    TransformHierarchyRef refs[TransformChangeDispatch::kBatchSize];
    uint64_t bits[TransformChangeDispatch::kBatchSize];
    uint32_t batchCount = 0;
    size_t kept = 0;
    for (size_t i = slice.start; i < slice.start + slice.count; ++i)
    {
        TransformHierarchy* hierarchy = data.hierarchies[i];
        uint64_t c = hierarchy->changedSystems & ~data.noQueueSystems;
        if ((c & systems) != 0)
        {
            for (int32_t node = 0; node != -1; node = hierarchy->nextIndices[node])
            {
                const uint64_t word = hierarchy->changed[node];
                if ((word & systems) == 0)
                    continue;
                hierarchy->changed[node] = word & ~systems;
                refs[batchCount] = TransformHierarchyRef{hierarchy, static_cast<uint32_t>(node)};
                bits[batchCount] = word & systems;
                if (++batchCount == TransformChangeDispatch::kBatchSize)
                {
                    data.batch(data.userData, static_cast<uint32_t>(job.sliceIndex), refs, bits, batchCount);
                    batchCount = 0;
                }
            }
            c &= ~systems;
            hierarchy->changedSystems = c;
        }
        if (c != 0)
        {
            hierarchy->queuePosition = kQueuedDuringGather;
            data.hierarchies[slice.start + kept] = hierarchy;
            ++kept;
        }
        else
        {
            hierarchy->queuePosition = -1;
        }
    }
    if (batchCount != 0)
        data.batch(data.userData, static_cast<uint32_t>(job.sliceIndex), refs, bits, batchCount);
    slice.count = kept;
}

struct CollectRefs
{
    TransformHierarchyRef* refs;
    uint64_t* changed;
    // Output space is claimed by fetch-and-add; the relaxed order suffices
    // because the gather's completion wait publishes the copies.
    std::atomic<uint32_t> counter;
};

void CollectBatch(void* userData, uint32_t, const TransformHierarchyRef* refs, const uint64_t* changed, uint32_t count)
{
    CollectRefs& collect = *static_cast<CollectRefs*>(userData);
    const uint32_t at = collect.counter.fetch_add(count, std::memory_order_relaxed);
    for (uint32_t i = 0; i < count; ++i)
    {
        collect.refs[at + i] = refs[i];
        if (collect.changed != nullptr)
            collect.changed[at + i] = changed[i];
    }
}

void CountBatch(void* userData, uint32_t, const TransformHierarchyRef*, const uint64_t*, uint32_t)
{
    static_cast<std::atomic<uint32_t>*>(userData)->fetch_add(1, std::memory_order_relaxed);
}

void CreateEntry(void*)
{
    CreateTransformChangeDispatch();
}
void DestroyEntry(void*)
{
    DestroyTransformChangeDispatch();
}

// Order -2: every initialise function of order -1 and above finds it, and
// every clean-up of those orders still does.
RegisterRuntimeInitializeAndCleanup s_TransformChangeDispatchRegistration(CreateEntry, DestroyEntry, -2, nullptr);
} // namespace

TransformChangeDispatch::TransformChangeDispatch()
    : m_PendingSystems(0), m_PendingHierarchies(kMemDynamicArray), m_InterestByKind{}, m_RegisteredSystems(0),
      m_NoQueueSystems(0)
{
}

TransformChangeDispatch::~TransformChangeDispatch() = default;

int32_t TransformChangeDispatch::RegisterSystem(uint32_t kinds)
{
    for (int32_t bit = 0; bit < kMaxSystems; ++bit)
    {
        const uint64_t mask = uint64_t(1) << bit;
        if ((m_RegisteredSystems & mask) != 0)
            continue;
        m_RegisteredSystems |= mask;
        for (int32_t kind = 0; kind < kChangeKindCount; ++kind)
        {
            if ((kinds >> kind & 1u) != 0)
                m_InterestByKind[kind] |= mask;
        }
        return bit;
    }
    EngineString message = PrintfToString("Only up to %d systems are supported in TransformChangeDispatch", kMaxSystems);
    LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
    return -1;
}

void TransformChangeDispatch::UnregisterSystem(int32_t& system)
{
    if (system == -1)
        return;
    const uint64_t mask = uint64_t(1) << system;
    m_RegisteredSystems &= ~mask;
    for (uint64_t& interest : m_InterestByKind)
        interest &= ~mask;
    system = -1;
}

uint64_t TransformChangeDispatch::GetSystemsForChangeKinds(uint32_t kinds) const
{
    uint64_t systems = 0;
    for (int32_t kind = 0; kind < kChangeKindCount; ++kind)
    {
        if ((kinds >> kind & 1u) != 0)
            systems |= m_InterestByKind[kind];
    }
    return systems;
}

void TransformChangeDispatch::SetSystemInterested(TransformHierarchy& hierarchy, uint32_t node, int32_t system,
                                                  bool interested)
{
    InitializeHierarchyInterest(hierarchy);
    const uint64_t mask = uint64_t(1) << system;
    if (interested)
    {
        hierarchy.interest[node] |= mask;
    }
    else
    {
        hierarchy.interest[node] &= ~mask;
        hierarchy.changed[node] &= ~mask;
    }
}

bool TransformChangeDispatch::IsSystemInterested(const TransformHierarchy& hierarchy, uint32_t node,
                                                 int32_t system) const
{
    return (hierarchy.interest[node] >> system & 1u) != 0;
}

void TransformChangeDispatch::InitializeHierarchyInterest(TransformHierarchy& hierarchy) const
{
    hierarchy.positionInterest = m_InterestByKind[0];
    hierarchy.rotationInterest = m_InterestByKind[1];
    hierarchy.scaleInterest = m_InterestByKind[2];
}

void TransformChangeDispatch::QueueHierarchy(TransformHierarchy& hierarchy)
{
    m_PendingSystems |= hierarchy.changedSystems;
    if (hierarchy.queuePosition != -1 || (hierarchy.changedSystems & ~m_NoQueueSystems) == 0)
        return;
    if (!m_PendingHierarchies.push_back(&hierarchy))
        return;
    hierarchy.queuePosition = static_cast<int32_t>(m_PendingHierarchies.size() - 1);
}

void TransformChangeDispatch::RemoveHierarchy(TransformHierarchy& hierarchy)
{
    const int32_t position = hierarchy.queuePosition;
    if (position == -1)
        return;
    const size_t last = m_PendingHierarchies.size() - 1;
    if (position >= 0 && static_cast<size_t>(position) < last)
    {
        TransformHierarchy* moved = m_PendingHierarchies[last];
        m_PendingHierarchies[static_cast<size_t>(position)] = moved;
        moved->queuePosition = position;
    }
    m_PendingHierarchies.pop_back();
    hierarchy.queuePosition = -1;
}

void TransformChangeDispatch::GatherChangesWithJobs(uint64_t systems, BatchCallback batch, void* userData,
                                                    CompletionCallback completion)
{
    const size_t count = m_PendingHierarchies.size();
    if ((systems & m_PendingSystems) == 0 || count == 0)
    {
        if (completion != nullptr)
            completion(userData);
        return;
    }

    JobRange ranges[kMaxJobRanges];
    const int sliceCount = SplitJobRanges(ranges, count, 1);

    // One temporary block for the job data, the slices, the sync points and
    // the job arguments.
    const size_t dataBytes = (sizeof(GatherJobData) + 15) & ~size_t(15);
    const size_t slicesBytes = sizeof(JobRange) * static_cast<size_t>(sliceCount);
    const size_t syncBytes = sizeof(JobSyncPoint) * static_cast<size_t>(sliceCount);
    const size_t argumentBytes = sizeof(GatherJobArgument) * static_cast<size_t>(sliceCount);
    char* block = static_cast<char*>(
        AllocateMemory(dataBytes + slicesBytes + syncBytes + argumentBytes, 16, kMemTempJobAlloc, 0, "", __LINE__));
    if (block == nullptr)
    {
        if (completion != nullptr)
            completion(userData);
        return;
    }
    GatherJobData* data = ::new (block) GatherJobData();
    JobRange* slices = reinterpret_cast<JobRange*>(block + dataBytes);
    JobSyncPoint* syncPoints = reinterpret_cast<JobSyncPoint*>(block + dataBytes + slicesBytes);
    GatherJobArgument* arguments = reinterpret_cast<GatherJobArgument*>(block + dataBytes + slicesBytes + syncBytes);
    data->systems = systems;
    data->noQueueSystems = m_NoQueueSystems;
    data->hierarchies = m_PendingHierarchies.data();
    data->slices = slices;
    data->sliceCount = sliceCount;
    data->userData = userData;
    data->batch = batch;
    for (int i = 0; i < sliceCount; ++i)
    {
        ::new (&slices[i]) JobRange(ranges[i]);
        ::new (&syncPoints[i]) JobSyncPoint();
        arguments[i] = GatherJobArgument{data, i};
    }

    {
        JobBatchSubmitter submitter(kJobSubmitQueued, JobBatchSubmitter::kNeverFlush);
        for (int i = 0; i < sliceCount; ++i)
            submitter.QueueJob(syncPoints[i], &GatherSlice, &arguments[i]);
        submitter.Flush();
    }

    m_PendingSystems &= ~systems;

    for (int i = sliceCount - 1; i >= 0; --i)
    {
        if (!syncPoints[i].IsEmpty())
            CompleteJobSyncPoint(syncPoints[i]);
    }

    // Close the gaps left by hierarchies that no longer have changes, taking
    // kept ones from the end of later slices.
    TransformHierarchy** list = m_PendingHierarchies.data();
    for (int i = 0; i + 1 < sliceCount; ++i)
    {
        while (slices[i].start + slices[i].count < slices[i + 1].start)
        {
            const std::ptrdiff_t taken = JobRangesTakeLast(slices, sliceCount, i);
            if (taken < 0)
                break;
            list[slices[i].start + slices[i].count] = list[taken];
            ++slices[i].count;
        }
    }
    const size_t newSize = JobRangesEnd(slices, sliceCount);
    m_PendingHierarchies.resize_uninitialized(newSize);
    for (size_t i = 0; i < newSize; ++i)
        list[i]->queuePosition = static_cast<int32_t>(i);

    if (completion != nullptr)
        completion(userData);
    FreeMemory(block, kMemTempJobAlloc);
}

uint32_t TransformChangeDispatch::GetChangedTransforms(int32_t system, dynamic_array<TransformHierarchyRef>& out)
{
    const uint64_t mask = uint64_t(1) << system;
    size_t bound = 0;
    for (TransformHierarchy* hierarchy : m_PendingHierarchies)
    {
        if ((hierarchy->changedSystems & mask) != 0)
            bound += hierarchy->GetNodeCount();
    }
    if (!out.reserve(bound) || !out.resize_uninitialized(bound))
        return 0;
    CollectRefs collect{out.data(), nullptr, {0}};
    GatherChangesWithJobs(mask, &CollectBatch, &collect, nullptr);
    const uint32_t total = collect.counter.load(std::memory_order_relaxed);
    out.resize_uninitialized(total);
    return total;
}

uint32_t TransformChangeDispatch::GatherChangedTransforms(uint64_t systems,
                                                          dynamic_array<TransformHierarchyRef>& transforms,
                                                          dynamic_array<uint64_t>& changed)
{
    size_t bound = 0;
    for (TransformHierarchy* hierarchy : m_PendingHierarchies)
    {
        if ((hierarchy->changedSystems & systems) != 0)
            bound += hierarchy->GetNodeCount();
    }
    if (!transforms.reserve(bound) || !transforms.resize_uninitialized(bound) || !changed.reserve(bound) ||
        !changed.resize_uninitialized(bound))
    {
        transforms.resize_uninitialized(0);
        changed.resize_uninitialized(0);
        return 0;
    }
    CollectRefs collect{transforms.data(), changed.data(), {0}};
    GatherChangesWithJobs(systems, &CollectBatch, &collect, nullptr);
    const uint32_t total = collect.counter.load(std::memory_order_relaxed);
    transforms.resize_uninitialized(total);
    changed.resize_uninitialized(total);
    return total;
}

bool TransformChangeDispatch::AnyTransformChanged(uint64_t systems)
{
    std::atomic<uint32_t> batches{0};
    GatherChangesWithJobs(systems, &CountBatch, &batches, nullptr);
    return batches.load(std::memory_order_relaxed) != 0;
}

TransformChangeDispatch* GetTransformChangeDispatch()
{
    return g_TransformChangeDispatch;
}

void CreateTransformChangeDispatch()
{
    if (g_TransformChangeDispatch != nullptr)
        return;
    void* storage = AllocateMemory(sizeof(TransformChangeDispatch), 16, kMemDefault, 0, "", __LINE__);
    if (storage != nullptr)
        g_TransformChangeDispatch = ::new (storage) TransformChangeDispatch();
}

void DestroyTransformChangeDispatch()
{
    if (g_TransformChangeDispatch == nullptr)
        return;
    g_TransformChangeDispatch->~TransformChangeDispatch();
    FreeMemory(g_TransformChangeDispatch, kMemDefault);
    g_TransformChangeDispatch = nullptr;
}

size_t GetEndOfHierarchyRun(const TransformHierarchyRef* refs, size_t count, size_t start)
{
    size_t end = start;
    while (end < count && refs[end].hierarchy == refs[start].hierarchy)
        ++end;
    return end;
}

size_t CountHierarchyRuns(const TransformHierarchyRef* refs, size_t count)
{
    size_t runs = 0;
    for (size_t i = 0; i < count; i = GetEndOfHierarchyRun(refs, count, i))
        ++runs;
    return runs;
}

int SplitTransformRefsIntoRanges(const TransformHierarchyRef* refs, size_t count, int wanted, JobRange* ranges)
{
    size_t start = 0;
    while (start < count && refs[start].hierarchy == nullptr)
        ++start;
    if (start == count)
        return 0;
    const size_t parts = wanted > 0 ? static_cast<size_t>(wanted) : 1;
    const size_t n = count - start;
    const size_t step = (n + parts - 1) / parts;
    int made = 0;
    while (start < count && static_cast<size_t>(made) < parts)
    {
        size_t end = start + step < count ? start + step : count;
        end = GetEndOfHierarchyRun(refs, count, end - 1);
        ranges[made++] = JobRange(start, end - start, 0);
        start = end;
    }
    if (start < count && made > 0)
        ranges[made - 1].count = count - ranges[made - 1].start;
    for (int i = 0; i < made; ++i)
        ranges[i].totalRanges = static_cast<size_t>(made);
    return made;
}
