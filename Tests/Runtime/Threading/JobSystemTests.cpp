#include "Runtime/Threading/JobSystem.h"

#include "Runtime/Player/MainThreadID.h"
#include "Runtime/Threading/JobScheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
// The global scheduler with a chosen number of workers for one test.
class GlobalScheduler
{
public:
    explicit GlobalScheduler(int workers)
    {
        m_PreviousMain = GetMainThreadID();
        SetMainThreadID(pthread_self());
        CreateJobScheduler("Test", "Test Worker", workers);
    }
    ~GlobalScheduler()
    {
        DestroyJobScheduler();
        SetMainThreadID(m_PreviousMain);
    }

private:
    pthread_t m_PreviousMain{};
};

void Increment(void* data)
{
    static_cast<std::atomic<int>*>(data)->fetch_add(1);
}

void SlowSetFlag(void* data)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    static_cast<std::atomic<bool>*>(data)->store(true);
}

TEST(JobSubmissionTest, SubmittingIntoABusySyncPointWaitsFirst)
{
    GlobalScheduler global(3);
    std::atomic<bool> firstDone{false};
    std::atomic<int> second{0};
    JobSyncPoint syncPoint;
    SubmitJob(syncPoint, &SlowSetFlag, &firstDone);
    SubmitJob(syncPoint, &Increment, &second);
    EXPECT_TRUE(firstDone) << "the previous work must have completed before the new submission";
    CompleteJobSyncPoint(syncPoint);
    EXPECT_TRUE(syncPoint.IsEmpty());
    EXPECT_EQ(second.load(), 1);
}

TEST(JobSubmissionTest, JobListOfNoItemsLeavesTheSyncPoint)
{
    GlobalScheduler global(3);
    std::atomic<bool> firstDone{false};
    JobSyncPoint syncPoint;
    SubmitJob(syncPoint, &SlowSetFlag, &firstDone);
    const JobSyncPoint before = syncPoint;
    std::atomic<int> ran{0};
    JobListItem items[1] = {{&Increment, &ran}};
    SubmitJobList(syncPoint, items, 0);
    EXPECT_EQ(syncPoint.bundle, before.bundle);
    EXPECT_EQ(syncPoint.version, before.version);
    CompleteJobSyncPoint(syncPoint);
    EXPECT_EQ(ran.load(), 0);

    SubmitJobList(syncPoint, items, 1);
    CompleteJobSyncPoint(syncPoint);
    EXPECT_EQ(ran.load(), 1);
}

TEST(JobSubmissionTest, ParallelJobAfterADependencyAndIsDone)
{
    GlobalScheduler global(3);
    std::atomic<bool> firstDone{false};
    JobSyncPoint first;
    SubmitJob(first, &SlowSetFlag, &firstDone, kJobSubmitImmediate);
    struct Probe
    {
        std::atomic<bool>* firstDone;
        std::atomic<int> early{0};
        std::atomic<int> ran{0};
        static void Run(void* data, unsigned)
        {
            Probe* probe = static_cast<Probe*>(data);
            if (!*probe->firstDone)
                probe->early.fetch_add(1);
            probe->ran.fetch_add(1);
        }
    } probe;
    probe.firstDone = &firstDone;
    JobSyncPoint second;
    SubmitParallelJobAfter(second, &Probe::Run, &probe, 10, first);
    CompleteJobSyncPoint(second);
    EXPECT_TRUE(IsJobSyncPointDone(first));
    EXPECT_TRUE(IsJobSyncPointDone(second));
    EXPECT_EQ(probe.ran.load(), 10);
    EXPECT_EQ(probe.early.load(), 0);
}

struct SplitCase
{
    std::size_t items;
    std::size_t minimum;
    int workers; // 0: no scheduler
    std::vector<std::size_t> counts;
};

const SplitCase kSplitCases[] = {
    {1000, 256, 3, {250, 250, 250, 250}},
    {1000, 10, 3, {125, 125, 125, 125, 125, 125, 125, 125}},
    {10, 1, 1, {3, 3, 3, 1}},
    {1000, 10, 0, {1000}},
    {1000000,
     1,
     100,
     {62500, 62500, 62500, 62500, 62500, 62500, 62500, 62500, 62500, 62500, 62500, 62500, 62500, 62500, 62500, 62500}},
    // Cases outside the plain formula: no items, a minimum of 0.
    {0, 10, 3, {}},
    {0, 0, 0, {}},
    {5, 0, 3, {1, 1, 1, 1, 1}},
};

TEST(JobRangesTest, SplitJobRangesTable)
{
    for (const SplitCase& test : kSplitCases)
    {
        std::unique_ptr<GlobalScheduler> global;
        if (test.workers > 0)
            global = std::make_unique<GlobalScheduler>(test.workers);
        JobRange ranges[kMaxJobRanges];
        const int count = SplitJobRanges(ranges, test.items, test.minimum);
        EXPECT_EQ(JobSliceCount(test.items, test.minimum), count);
        ASSERT_EQ(static_cast<std::size_t>(count), test.counts.size())
            << test.items << " items, minimum " << test.minimum << ", " << test.workers << " workers";
        std::size_t start = 0;
        for (int i = 0; i < count; ++i)
        {
            EXPECT_EQ(ranges[i].start, start);
            EXPECT_EQ(ranges[i].count, test.counts[i]);
            EXPECT_EQ(ranges[i].totalRanges, static_cast<std::size_t>(count));
            start += ranges[i].count;
        }
        EXPECT_EQ(start, test.items);
        EXPECT_EQ(JobRangesEnd(ranges, count), test.items);
    }
}

TEST(JobRangesTest, SlicesAndWorkerSlicesTolerateZero)
{
    JobRange ranges[8];
    EXPECT_EQ(SplitJobRangesIntoSlices(ranges, 0, 4), 0);
    EXPECT_EQ(SplitJobRangesIntoSlices(ranges, 10, 0), 1);
    EXPECT_EQ(ranges[0].count, 10u);
    EXPECT_EQ(SplitJobRangesIntoSlices(ranges, 10, 4), 4);
    EXPECT_EQ(ranges[3].count, 1u);
    EXPECT_EQ(JobWorkerSliceCount(100, 1), 0) << "no workers";
    GlobalScheduler global(3);
    EXPECT_EQ(JobWorkerSliceCount(100, 1), 3);
    EXPECT_EQ(JobWorkerSliceCount(100, 60), 2);
    EXPECT_EQ(JobWorkerSliceCount(0, 0), 1);
}

TEST(JobRangesTest, TakeLastScansDownToTheLowestRange)
{
    JobRange ranges[3] = {{0, 4, 3}, {4, 0, 3}, {4, 2, 3}};
    EXPECT_EQ(JobRangesTakeLast(ranges, 3, 0), 5);
    EXPECT_EQ(JobRangesTakeLast(ranges, 3, 0), 4);
    EXPECT_EQ(JobRangesTakeLast(ranges, 3, 0), -1) << "range 0 is the lowest and is not taken from";
    EXPECT_EQ(JobRangesTakeLast(ranges, 3, -1), 3);
    JobRange empty[2] = {{0, 0, 2}, {0, 0, 2}};
    EXPECT_EQ(JobRangesTakeLast(empty, 2, -1), -1);
    EXPECT_EQ(empty[0].count, 0u);
    EXPECT_EQ(empty[1].count, 0u);
    EXPECT_EQ(JobRangesEnd(empty, 2), 0u);
}

TEST(JobRangesTest, AppendRangesInBlocksFillsBlocksAcrossCalls)
{
    JobRangeBlockState state(10);
    dynamic_array<JobRange> ranges(kMemTempJobAlloc);
    dynamic_array<int> blockIndices(kMemTempJobAlloc);
    JobRangeAppendResult first{};
    ASSERT_TRUE(AppendRangesInBlocks(first, state, 25, ranges, blockIndices));
    EXPECT_EQ(first.firstRange, 0u);
    EXPECT_EQ(first.rangeCount, 3u);
    JobRangeAppendResult second{};
    ASSERT_TRUE(AppendRangesInBlocks(second, state, 7, ranges, blockIndices));
    EXPECT_EQ(second.firstRange, 3u);
    EXPECT_EQ(second.rangeCount, 2u);
    const std::size_t starts[] = {0, 10, 20, 0, 5};
    const std::size_t counts[] = {10, 10, 5, 5, 2};
    const int groups[] = {0, 0, 0, 1, 1};
    ASSERT_EQ(ranges.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(ranges[i].start, starts[i]);
        EXPECT_EQ(ranges[i].count, counts[i]);
        EXPECT_EQ(blockIndices[i], groups[i]);
    }
    ASSERT_EQ(state.blocks.size(), 4u);
    EXPECT_EQ(state.blocks[2].rangeCount, 2u) << "the third block holds the 5 left plus 5 of the next call";
    EXPECT_EQ(state.blocks[3].firstRange, 4u);
}

struct ThreadProbe
{
    std::atomic<int> ran{0};
    pthread_t thread{};
    static void Run(void* data)
    {
        ThreadProbe* probe = static_cast<ThreadProbe*>(data);
        probe->thread = pthread_self();
        probe->ran.fetch_add(1);
    }
};

TEST(JobBatchSubmitterTest, AutoFlushPerWorkerPublishesAtTheWorkerCount)
{
    GlobalScheduler global(3);
    ThreadProbe probes[3];
    JobSyncPoint syncPoints[3];
    JobBatchSubmitter batch(kJobSubmitQueued, JobBatchSubmitter::kFlushPerWorker);
    EXPECT_EQ(batch.GetAutoFlushCount(), 3);
    EXPECT_EQ(batch.QueueJob(syncPoints[0], &ThreadProbe::Run, &probes[0]), 1);
    EXPECT_EQ(batch.QueueJob(syncPoints[1], &ThreadProbe::Run, &probes[1]), 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(probes[0].ran.load() + probes[1].ran.load(), 0) << "nothing is published before the third";
    EXPECT_EQ(batch.QueueJob(syncPoints[2], &ThreadProbe::Run, &probes[2]), 0);
    for (int i = 0; i < 3; ++i)
    {
        for (int spin = 0; spin < 2000 && probes[i].ran.load() == 0; ++spin)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(probes[i].ran.load(), 1) << "a worker runs the published job " << i;
        CompleteJobSyncPoint(syncPoints[i]);
    }
}

TEST(JobBatchSubmitterTest, NeverFlushPublishesOnFlushOrDestruction)
{
    GlobalScheduler global(3);
    std::atomic<int> ran{0};
    JobSyncPoint syncPoints[4];
    {
        JobBatchSubmitter batch(kJobSubmitQueued, JobBatchSubmitter::kNeverFlush);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(batch.QueueJob(syncPoints[i], &Increment, &ran), i + 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(ran.load(), 0);
        batch.Flush();
        EXPECT_EQ(batch.GetQueuedCount(), 0);
        for (JobSyncPoint& syncPoint : syncPoints)
            CompleteJobSyncPoint(syncPoint);
        EXPECT_EQ(ran.load(), 4);

        EXPECT_EQ(batch.QueueJob(syncPoints[0], &Increment, &ran), 1);
    }
    CompleteJobSyncPoint(syncPoints[0]);
    EXPECT_EQ(ran.load(), 5);

    JobBatchSubmitter idle;
    idle.Flush(); // never given work: nothing to publish
    EXPECT_EQ(idle.GetQueuedCount(), 0);
}

TEST(JobBatchSubmitterTest, WaitingBeforeTheFlushRunsTheJobOnTheWaiter)
{
    GlobalScheduler global(3);
    ThreadProbe probe;
    JobSyncPoint syncPoint;
    JobBatchSubmitter batch;
    batch.QueueJob(syncPoint, &ThreadProbe::Run, &probe);
    CompleteJobSyncPoint(syncPoint);
    EXPECT_EQ(probe.ran.load(), 1);
    EXPECT_TRUE(pthread_equal(probe.thread, pthread_self()));
    batch.Flush(); // handles the completed bundle
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(probe.ran.load(), 1);
}

TEST(JobSyncPointGroupTest, FinishWithoutAGroupSubmitsNothing)
{
    GlobalScheduler global(3);
    JobSyncPoint holder;
    const JobSyncPoint result = JobSyncPointGroup::Finish(holder);
    EXPECT_TRUE(result.IsEmpty());
    EXPECT_TRUE(holder.IsEmpty());
    JobSyncPointGroup::Begin(holder, 0);
    EXPECT_TRUE(holder.IsEmpty());
    EXPECT_TRUE(JobSyncPointGroup::Finish(holder).IsEmpty());
}

TEST(JobSyncPointGroupTest, GroupCompletesAfterEveryParallelJob)
{
    GlobalScheduler global(3);
    struct Counter
    {
        std::atomic<int> ran{0};
        static void Run(void* data, unsigned)
        {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            static_cast<Counter*>(data)->ran.fetch_add(1);
        }
    } counters[3];
    JobSyncPoint holder;
    JobSyncPointGroup::Begin(holder, 3);
    EXPECT_TRUE(JobSyncPointGroup::IsGroup(holder));
    for (int i = 0; i < 3; ++i)
        JobSyncPointGroup::AddParallelJob(holder, &Counter::Run, &counters[i], 5 + i, JobSyncPoint());
    const JobSyncPoint finished = JobSyncPointGroup::Finish(holder);
    EXPECT_FALSE(finished.IsEmpty());
    EXPECT_FALSE(JobSyncPointGroup::IsGroup(holder));
    CompleteJobSyncPoint(holder);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(counters[i].ran.load(), 5 + i);
}

TEST(JobSubmissionTest, WithoutASchedulerWorkRunsOnTheCaller)
{
    ThreadProbe probe;
    JobSyncPoint syncPoint;
    SubmitJob(syncPoint, &ThreadProbe::Run, &probe);
    EXPECT_EQ(probe.ran.load(), 1);
    EXPECT_TRUE(syncPoint.IsEmpty());
    EXPECT_TRUE(IsJobSyncPointDone(syncPoint));
}
} // namespace
