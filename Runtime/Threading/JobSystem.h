#pragma once

// How the engine uses the global job scheduler: submitting into caller-owned
// sync points, waiting, batching many submissions into one publication,
// grouping parallel jobs behind one sync point, and splitting item counts.

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Threading/JobTypes.h"

#include <cstddef>
#include <cstdint>

// Waits (helping with queued jobs meanwhile), then clears the sync point.
void CompleteJobSyncPoint(JobSyncPoint& syncPoint);
void WaitForJobSyncPoint(const JobSyncPoint& syncPoint);
bool IsJobSyncPointDone(const JobSyncPoint& syncPoint);

// Each first completes what the sync point still names. Without a global
// scheduler the work runs at once on the caller and the sync point is empty.
void SubmitJob(JobSyncPoint& syncPoint, JobFunction function, void* userData, int flags = kJobSubmitQueued);
void SubmitJobAfter(JobSyncPoint& syncPoint, JobFunction function, void* userData, const JobSyncPoint& dependency,
                    int flags = kJobSubmitQueued);
void SubmitJobList(JobSyncPoint& syncPoint, const JobListItem* items, int count, int flags = kJobSubmitQueued);
void SubmitJobListAfter(JobSyncPoint& syncPoint, const JobListItem* items, int count, const JobSyncPoint& dependency,
                        int flags = kJobSubmitQueued);
void SubmitParallelJob(JobSyncPoint& syncPoint, JobForEachFunction function, void* userData, int count,
                       JobFunction combine = nullptr, int flags = kJobSubmitQueued);
void SubmitParallelJobAfter(JobSyncPoint& syncPoint, JobForEachFunction function, void* userData, int count,
                            const JobSyncPoint& dependency, JobFunction combine = nullptr,
                            int flags = kJobSubmitQueued);

// Collects submissions as held bundles and publishes them in one step. The
// sync points it hands out are valid at once: waiting on one before the flush
// runs that work on the waiter. Belongs to the thread that builds it.
class JobBatchSubmitter
{
public:
    static constexpr int kNeverFlush = -1;
    static constexpr int kFlushPerWorker = -2;

    explicit JobBatchSubmitter(int flags = kJobSubmitQueued, int autoFlushCount = kNeverFlush);
    ~JobBatchSubmitter();

    JobBatchSubmitter(const JobBatchSubmitter&) = delete;
    JobBatchSubmitter& operator=(const JobBatchSubmitter&) = delete;

    // The queued count after queueing, or 0 when this call flushed.
    int QueueJob(JobSyncPoint& syncPoint, JobFunction function, void* userData,
                 const JobSyncPoint& dependency = JobSyncPoint());
    int QueueParallelJob(JobSyncPoint& syncPoint, JobForEachFunction function, void* userData, int count,
                         JobFunction combine = nullptr, const JobSyncPoint& dependency = JobSyncPoint());
    void Flush();

    int GetAutoFlushCount() const { return m_AutoFlushCount; }
    int GetQueuedCount() const { return m_QueuedCount; }

private:
    int AfterQueue(JobSyncPoint& syncPoint, JobBundle* bundle, int entries);

    JobBundle* m_FirstHeld;
    JobBundle* m_LastHeld;
    JobSyncPoint m_DefaultDependency;
    int m_AutoFlushCount;
    int m_QueuedCount;
};

// Several parallel jobs behind one sync point. While a group is being built
// the holder names the group record, not a bundle.
struct JobSyncPointGroup
{
    static void Begin(JobSyncPoint& holder, int capacity);
    static void AddParallelJob(JobSyncPoint& holder, JobForEachFunction function, void* userData, int count,
                               const JobSyncPoint& dependency, JobFunction combine = nullptr,
                               int flags = kJobSubmitQueued);
    static JobSyncPoint Finish(JobSyncPoint& holder, int flags = kJobSubmitQueued);
    static bool IsGroup(const JobSyncPoint& holder);
};

// Ranges. 0 items give 0 ranges; a minimum or slice count of 0 counts as 1.
// `ranges` must hold as many ranges as the slice count (at most 16 for
// SplitJobRanges).
static constexpr int kMaxJobRanges = 16;
int SplitJobRanges(JobRange* ranges, std::size_t itemCount, std::size_t minimumPerSlice);
int JobSliceCount(std::size_t itemCount, std::size_t minimumPerSlice);
int JobWorkerSliceCount(std::size_t itemCount, std::size_t minimumPerSlice);
int SplitJobRangesIntoSlices(JobRange* ranges, std::size_t itemCount, int slices);
std::size_t JobRangesEnd(const JobRange* ranges, int rangeCount);
// The index of the item removed from the last non-empty range above
// `lowestRange`, or -1 when all of them are empty.
std::ptrdiff_t JobRangesTakeLast(JobRange* ranges, int rangeCount, int lowestRange);

struct JobRangeBlock
{
    JobRangeBlock() : firstRange(0), rangeCount(0), reserved(0) {}
    JobRangeBlock(std::size_t first, std::size_t count, std::size_t third)
        : firstRange(first), rangeCount(count), reserved(third)
    {
    }

    std::size_t firstRange;
    std::size_t rangeCount;
    std::size_t reserved;
};

struct JobRangeBlockState
{
    explicit JobRangeBlockState(std::size_t blockCapacity, MemoryLabel label = kMemTempJobAlloc)
        : blocks(label), fill(0), group(0), capacity(blockCapacity)
    {
    }

    dynamic_array<JobRangeBlock> blocks;
    std::size_t fill;
    int group;
    std::size_t capacity; // items per block; 0 counts as 1
};

struct JobRangeAppendResult
{
    std::size_t firstRange;
    std::size_t rangeCount;
};

// False when memory ran out (reported); what was appended stays.
bool AppendRangesInBlocks(JobRangeAppendResult& result, JobRangeBlockState& state, std::size_t itemCount,
                          dynamic_array<JobRange>& ranges, dynamic_array<int>& blockIndices);
