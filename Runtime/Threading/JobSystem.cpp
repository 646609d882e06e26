#include "Runtime/Threading/JobSystem.h"

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threading/JobScheduler.h"

#include <cstdint>
#include <new>

namespace
{
int SubmitModeFromFlags(int flags)
{
    return (flags & ~kJobSubmitNoDefaultDependency) & kJobSubmitImmediate ? kJobModeImmediate : kJobModeQueued;
}

JobSyncPoint ChooseDependency(const JobScheduler& scheduler, const JobSyncPoint& dependency, int flags)
{
    if (!dependency.IsEmpty())
        return dependency;
    if ((flags & kJobSubmitNoDefaultDependency) != 0)
        return JobSyncPoint();
    return scheduler.GetDefaultDependency();
}

void RunParallelHere(JobForEachFunction function, void* userData, int count, JobFunction combine)
{
    for (int i = 0; i < count; ++i)
        function(userData, static_cast<unsigned>(i));
    if (count > 0 && combine != nullptr)
        combine(userData);
}

// The group record: a small header, then `capacity` slots.
struct alignas(16) JobGroupRecord
{
    int capacity;
    int storedCount;
    int finished;
    JobSyncPoint* Slots() { return reinterpret_cast<JobSyncPoint*>(this + 1); }
};

// Bundles are 16-byte aligned, so bit 0 tells a group record apart.
constexpr std::uintptr_t kGroupMark = 1;

JobGroupRecord* GroupOf(const JobSyncPoint& holder)
{
    const std::uintptr_t bits = reinterpret_cast<std::uintptr_t>(holder.bundle);
    return (bits & kGroupMark) != 0 ? reinterpret_cast<JobGroupRecord*>(bits & ~kGroupMark) : nullptr;
}

void WaitForGroupAndFree(void* userData)
{
    JobGroupRecord* record = static_cast<JobGroupRecord*>(userData);
    JobScheduler* scheduler = GetJobScheduler();
    for (int i = 0; i < record->storedCount; ++i)
    {
        const JobSyncPoint& syncPoint = record->Slots()[i];
        if (scheduler != nullptr)
            scheduler->WaitForBundle(syncPoint.bundle, syncPoint.version);
    }
    FreeMemory(record, kMemTempJobAlloc);
}
} // namespace

void WaitForJobSyncPoint(const JobSyncPoint& syncPoint)
{
    if (syncPoint.IsEmpty() || JobSyncPointGroup::IsGroup(syncPoint))
        return;
    if (JobScheduler* scheduler = GetJobScheduler())
        scheduler->WaitForBundle(syncPoint.bundle, syncPoint.version);
}

void CompleteJobSyncPoint(JobSyncPoint& syncPoint)
{
    if (JobSyncPointGroup::IsGroup(syncPoint))
        JobSyncPointGroup::Finish(syncPoint);
    WaitForJobSyncPoint(syncPoint);
    syncPoint.Clear();
}

bool IsJobSyncPointDone(const JobSyncPoint& syncPoint)
{
    if (syncPoint.IsEmpty())
        return true;
    if (JobSyncPointGroup::IsGroup(syncPoint))
        return false;
    return JobScheduler::IsBundleDone(syncPoint.bundle, syncPoint.version);
}

void SubmitJob(JobSyncPoint& syncPoint, JobFunction function, void* userData, int flags)
{
    SubmitJobAfter(syncPoint, function, userData, JobSyncPoint(), flags);
}

void SubmitJobAfter(JobSyncPoint& syncPoint, JobFunction function, void* userData, const JobSyncPoint& dependency,
                    int flags)
{
    const JobSyncPoint after = dependency; // the caller may pass its own holder
    if (!syncPoint.IsEmpty())
        CompleteJobSyncPoint(syncPoint);
    JobScheduler* scheduler = GetJobScheduler();
    if (scheduler == nullptr)
    {
        function(userData);
        return;
    }
    const JobSyncPoint chosen = ChooseDependency(*scheduler, after, flags);
    syncPoint =
        scheduler->ScheduleSingle(function, userData, chosen.bundle, chosen.version, SubmitModeFromFlags(flags));
}

void SubmitJobList(JobSyncPoint& syncPoint, const JobListItem* items, int count, int flags)
{
    SubmitJobListAfter(syncPoint, items, count, JobSyncPoint(), flags);
}

void SubmitJobListAfter(JobSyncPoint& syncPoint, const JobListItem* items, int count, const JobSyncPoint& dependency,
                        int flags)
{
    if (count <= 0 || items == nullptr)
        return;
    const JobSyncPoint after = dependency;
    if (!syncPoint.IsEmpty())
        CompleteJobSyncPoint(syncPoint);
    JobScheduler* scheduler = GetJobScheduler();
    if (scheduler == nullptr)
    {
        for (int i = 0; i < count; ++i)
            items[i].function(items[i].userData);
        return;
    }
    const JobSyncPoint chosen = ChooseDependency(*scheduler, after, flags);
    JobBundle* bundle = scheduler->AllocateBundle(count, chosen.bundle, chosen.version);
    if (bundle == nullptr)
        return;
    int i = 0;
    for (JobEntry* entry = static_cast<JobEntry*>(__atomic_load_n(&bundle->head.pointer, __ATOMIC_RELAXED));
         entry != nullptr; entry = static_cast<JobEntry*>(entry->LoadNext()), ++i)
    {
        entry->function = reinterpret_cast<void*>(items[i].function);
        entry->userData = items[i].userData;
    }
    syncPoint = scheduler->SubmitBundle(bundle, SubmitModeFromFlags(flags));
}

void SubmitParallelJob(JobSyncPoint& syncPoint, JobForEachFunction function, void* userData, int count,
                       JobFunction combine, int flags)
{
    SubmitParallelJobAfter(syncPoint, function, userData, count, JobSyncPoint(), combine, flags);
}

void SubmitParallelJobAfter(JobSyncPoint& syncPoint, JobForEachFunction function, void* userData, int count,
                            const JobSyncPoint& dependency, JobFunction combine, int flags)
{
    const JobSyncPoint after = dependency;
    if (!syncPoint.IsEmpty())
        CompleteJobSyncPoint(syncPoint);
    JobScheduler* scheduler = GetJobScheduler();
    if (scheduler == nullptr)
    {
        RunParallelHere(function, userData, count, combine);
        return;
    }
    const JobSyncPoint chosen = ChooseDependency(*scheduler, after, flags);
    syncPoint = scheduler->ScheduleParallel(function, userData, count, combine, SubmitModeFromFlags(flags),
                                            chosen.bundle, chosen.version);
}

JobBatchSubmitter::JobBatchSubmitter(int flags, int autoFlushCount)
    : m_FirstHeld(nullptr), m_LastHeld(nullptr), m_AutoFlushCount(autoFlushCount), m_QueuedCount(0)
{
    JobScheduler* scheduler = GetJobScheduler();
    if (scheduler != nullptr && (flags & kJobSubmitNoDefaultDependency) == 0)
        m_DefaultDependency = scheduler->GetDefaultDependency();
    if (m_AutoFlushCount == kFlushPerWorker)
    {
        const int workers = GetJobWorkerCount();
        m_AutoFlushCount = workers > 1 ? workers : 1;
    }
}

JobBatchSubmitter::~JobBatchSubmitter()
{
    Flush();
}

int JobBatchSubmitter::AfterQueue(JobSyncPoint& syncPoint, JobBundle* bundle, int entries)
{
    if (bundle == nullptr)
        return m_QueuedCount;
    if (m_FirstHeld == nullptr)
        m_FirstHeld = bundle;
    m_LastHeld = bundle;
    syncPoint.bundle = bundle;
    syncPoint.version = static_cast<std::uint32_t>(__atomic_load_n(&bundle->head.tag, __ATOMIC_RELAXED) + 2);
    m_QueuedCount += entries;
    if (m_AutoFlushCount != kNeverFlush && m_QueuedCount >= m_AutoFlushCount)
    {
        Flush();
        return 0;
    }
    return m_QueuedCount;
}

int JobBatchSubmitter::QueueJob(JobSyncPoint& syncPoint, JobFunction function, void* userData,
                                const JobSyncPoint& dependency)
{
    const JobSyncPoint after = dependency.IsEmpty() ? m_DefaultDependency : dependency;
    if (!syncPoint.IsEmpty())
        CompleteJobSyncPoint(syncPoint);
    JobScheduler* scheduler = GetJobScheduler();
    if (scheduler == nullptr)
    {
        function(userData);
        return m_QueuedCount;
    }
    JobBundle* bundle = scheduler->CreateHeldJobBundle(function, userData, after.bundle, after.version, m_LastHeld);
    return AfterQueue(syncPoint, bundle, 1);
}

int JobBatchSubmitter::QueueParallelJob(JobSyncPoint& syncPoint, JobForEachFunction function, void* userData, int count,
                                        JobFunction combine, const JobSyncPoint& dependency)
{
    const JobSyncPoint after = dependency.IsEmpty() ? m_DefaultDependency : dependency;
    if (!syncPoint.IsEmpty())
        CompleteJobSyncPoint(syncPoint);
    if (count <= 0)
        return m_QueuedCount;
    JobScheduler* scheduler = GetJobScheduler();
    if (scheduler == nullptr)
    {
        RunParallelHere(function, userData, count, combine);
        return m_QueuedCount;
    }
    JobBundle* bundle = scheduler->CreateHeldParallelBundle(function, userData, count, combine, m_LastHeld,
                                                            after.bundle, after.version);
    return AfterQueue(syncPoint, bundle, count);
}

void JobBatchSubmitter::Flush()
{
    if (m_FirstHeld == nullptr)
        return;
    if (JobScheduler* scheduler = GetJobScheduler())
        scheduler->SubmitHeldBundles(m_FirstHeld, m_LastHeld);
    m_FirstHeld = nullptr;
    m_LastHeld = nullptr;
    m_QueuedCount = 0;
}

bool JobSyncPointGroup::IsGroup(const JobSyncPoint& holder)
{
    return GroupOf(holder) != nullptr;
}

void JobSyncPointGroup::Begin(JobSyncPoint& holder, int capacity)
{
    CompleteJobSyncPoint(holder);
    if (capacity <= 0)
        return;
    const std::size_t size = sizeof(JobGroupRecord) + sizeof(JobSyncPoint) * static_cast<std::size_t>(capacity);
    void* memory = AllocateMemory(size, 16, kMemTempJobAlloc, 0, __FILE__, __LINE__);
    if (memory == nullptr)
        return;
    JobGroupRecord* record = new (memory) JobGroupRecord();
    record->capacity = capacity;
    record->storedCount = 0;
    record->finished = 0;
    for (int i = 0; i < capacity; ++i)
        new (record->Slots() + i) JobSyncPoint();
    holder.bundle = reinterpret_cast<JobBundle*>(reinterpret_cast<std::uintptr_t>(record) | kGroupMark);
    holder.version = 0;
}

void JobSyncPointGroup::AddParallelJob(JobSyncPoint& holder, JobForEachFunction function, void* userData, int count,
                                       const JobSyncPoint& dependency, JobFunction combine, int flags)
{
    JobGroupRecord* record = GroupOf(holder);
    if (record == nullptr || record->storedCount >= record->capacity)
    {
        // Without room in a group the work still runs; it is just not grouped.
        JobSyncPoint syncPoint;
        SubmitParallelJobAfter(syncPoint, function, userData, count, dependency, combine, flags);
        CompleteJobSyncPoint(syncPoint);
        return;
    }
    JobSyncPoint syncPoint;
    SubmitParallelJobAfter(syncPoint, function, userData, count, dependency, combine, flags);
    record->Slots()[record->storedCount++] = syncPoint;
}

JobSyncPoint JobSyncPointGroup::Finish(JobSyncPoint& holder, int flags)
{
    JobGroupRecord* record = GroupOf(holder);
    if (record == nullptr)
        return JobSyncPoint();
    holder.Clear();
    record->finished = 1;
    const JobSyncPoint first = record->storedCount > 0 ? record->Slots()[0] : JobSyncPoint();
    SubmitJobAfter(holder, &WaitForGroupAndFree, record, first, flags);
    return holder;
}

namespace
{
std::size_t DivideRoundingUp(std::size_t value, std::size_t divisor)
{
    return value / divisor + (value % divisor != 0 ? 1 : 0);
}

int FillRanges(JobRange* ranges, std::size_t itemCount, std::size_t slices)
{
    if (itemCount == 0)
        return 0;
    if (slices == 0)
        slices = 1;
    const std::size_t perRange = DivideRoundingUp(itemCount, slices);
    const std::size_t rangeCount = DivideRoundingUp(itemCount, perRange);
    for (std::size_t i = 0; i < rangeCount; ++i)
    {
        ranges[i].start = i * perRange;
        ranges[i].count = i + 1 < rangeCount ? perRange : itemCount - i * perRange;
        ranges[i].totalRanges = rangeCount;
    }
    return static_cast<int>(rangeCount);
}
} // namespace

int JobSliceCount(std::size_t itemCount, std::size_t minimumPerSlice)
{
    if (itemCount == 0)
        return 0;
    const int workers = GetJobWorkerCount();
    if (workers <= 0)
        return 1;
    std::size_t slices = DivideRoundingUp(itemCount, minimumPerSlice == 0 ? 1 : minimumPerSlice);
    if (slices > static_cast<std::size_t>(kMaxJobRanges))
        slices = kMaxJobRanges;
    const std::size_t workerBound = 2 * static_cast<std::size_t>(workers) + 2;
    if (slices > workerBound)
        slices = workerBound;
    return static_cast<int>(slices);
}

int SplitJobRanges(JobRange* ranges, std::size_t itemCount, std::size_t minimumPerSlice)
{
    return FillRanges(ranges, itemCount, static_cast<std::size_t>(JobSliceCount(itemCount, minimumPerSlice)));
}

int JobWorkerSliceCount(std::size_t itemCount, std::size_t minimumPerSlice)
{
    const int workers = GetJobWorkerCount();
    if (workers <= 0)
        return 0;
    int slices = JobSliceCount(itemCount, minimumPerSlice);
    if (slices < 1)
        slices = 1;
    return slices < workers ? slices : workers;
}

int SplitJobRangesIntoSlices(JobRange* ranges, std::size_t itemCount, int slices)
{
    return FillRanges(ranges, itemCount, slices > 0 ? static_cast<std::size_t>(slices) : 1);
}

std::size_t JobRangesEnd(const JobRange* ranges, int rangeCount)
{
    for (int i = rangeCount - 1; i >= 0; --i)
    {
        if (ranges[i].count != 0)
            return ranges[i].start + ranges[i].count;
    }
    return 0;
}

std::ptrdiff_t JobRangesTakeLast(JobRange* ranges, int rangeCount, int lowestRange)
{
    for (int i = rangeCount - 1; i > lowestRange; --i)
    {
        if (ranges[i].count != 0)
        {
            --ranges[i].count;
            return static_cast<std::ptrdiff_t>(ranges[i].start + ranges[i].count);
        }
    }
    return -1;
}

bool AppendRangesInBlocks(JobRangeAppendResult& result, JobRangeBlockState& state, std::size_t itemCount,
                          dynamic_array<JobRange>& ranges, dynamic_array<int>& blockIndices)
{
    const std::size_t capacity = state.capacity == 0 ? 1 : state.capacity;
    result.firstRange = ranges.size();
    result.rangeCount = 0;
    bool ok = true;
    std::size_t taken = 0;
    while (taken < itemCount)
    {
        if (state.blocks.empty() || state.fill >= capacity)
        {
            if (!state.blocks.push_back(JobRangeBlock{ranges.size(), 0, 0}))
            {
                ok = false;
                break;
            }
            state.fill = 0;
        }
        const std::size_t room = capacity - state.fill;
        const std::size_t left = itemCount - taken;
        const std::size_t take = room < left ? room : left;
        if (!ranges.push_back(JobRange{taken, take, 0}))
        {
            ok = false;
            break;
        }
        if (!blockIndices.push_back(state.group))
        {
            ranges.pop_back();
            ok = false;
            break;
        }
        ++state.blocks.back().rangeCount;
        state.fill += take;
        taken += take;
        ++result.rangeCount;
    }
    ++state.group;
    return ok;
}
