#include "Runtime/Threading/JobScheduler.h"

#include "Runtime/Player/MainThreadID.h"
#include "Runtime/Threading/BackgroundJobQueue.h"
#include "Runtime/Threading/JobSystem.h"
#include "Runtime/Threading/Thread.h"
#include "SemaphoreCallRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <sched.h>
#include <thread>
#include <vector>

namespace
{
int s_ProcessorCount = 1;
int ProcessorCountForTest()
{
    return s_ProcessorCount;
}

struct WorkerCountCase
{
    int processors;
    int requested;
    int expected;
};

// Rows for -1 stay within the processors any test run is given: beyond those
// the allowed set decides (see WorkerCountFollowsTheAllowedProcessors).
const WorkerCountCase kWorkerCounts[] = {
    {1, -1, 1}, {2, -1, 1}, {4, 500, 128}, {4, 0, 1}, {4, -5, 1}, {4, 3, 3},
};

TEST(JobSchedulerTest, CreateClampsTheWorkerCount)
{
    SetJobProcessorCountFunction(&ProcessorCountForTest);
    for (const WorkerCountCase& test : kWorkerCounts)
    {
        s_ProcessorCount = test.processors;
        JobScheduler* scheduler = CreateJobScheduler("Test", "Test Worker", test.requested);
        ASSERT_NE(scheduler, nullptr);
        EXPECT_TRUE(JobSchedulerExists());
        EXPECT_EQ(GetJobWorkerCount(), test.expected)
            << "processors " << test.processors << " requested " << test.requested;
        DestroyJobScheduler();
        EXPECT_FALSE(JobSchedulerExists());
        EXPECT_EQ(GetJobScheduler(), nullptr);
    }
    SetJobProcessorCountFunction(nullptr);
}

TEST(JobSchedulerTest, InitializeJobSystemNamesItsWorkersAndBackgroundQueue)
{
    // Two processors: a run given only two (a small container) still gets
    // what the query says.
    SetJobProcessorCountFunction(&ProcessorCountForTest);
    s_ProcessorCount = 2;
    InitializeJobSystem();
    JobScheduler* global = GetJobScheduler();
    ASSERT_NE(global, nullptr);
    EXPECT_STREQ(global->GetName(), "Orvix Job System");
    ASSERT_EQ(global->GetWorkerCount(), 1);
    for (int i = 0; i < global->GetWorkerCount(); ++i)
    {
        EXPECT_STREQ(global->GetWorker(i)->GetName(), "Worker Thread");
        EXPECT_EQ(global->GetWorker(i)->GetTempAllocatorSize(), 262144u);
    }
    ASSERT_NE(GetBackgroundJobQueue(), nullptr);
    JobScheduler* background = GetBackgroundJobQueue()->GetScheduler();
    ASSERT_NE(background, nullptr);
    EXPECT_STREQ(background->GetName(), "BackgroundWorker");
    ASSERT_EQ(background->GetWorkerCount(), 16);
    for (int i = 0; i < background->GetWorkerCount(); ++i)
    {
        EXPECT_STREQ(background->GetWorker(i)->GetName(), "BackgroundWorker");
        EXPECT_EQ(background->GetWorker(i)->GetTempAllocatorSize(), 32768u);
        EXPECT_EQ(background->GetWorker(i)->GetPriority(), 0);
    }
    ShutdownJobSystem();
    DestroyJobSystem();
    EXPECT_EQ(GetJobScheduler(), nullptr);
    EXPECT_EQ(GetBackgroundJobQueue(), nullptr);
    SetJobProcessorCountFunction(nullptr);
}

// A scheduler of its own per test; the test thread plays the main thread.
class JobSchedulerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_PreviousMain = GetMainThreadID();
        SetMainThreadID(pthread_self());
        m_Scheduler = new JobScheduler(3, 65536, -1, "Test", "Test Worker");
    }
    void TearDown() override
    {
        delete m_Scheduler;
        SetMainThreadID(m_PreviousMain);
    }

    JobScheduler* m_Scheduler = nullptr;
    pthread_t m_PreviousMain{};
};

struct ParallelRecord
{
    std::atomic<int> entriesDone{0};
    std::atomic<int> combines{0};
    std::atomic<int> entriesDoneAtCombine{-1};
    std::mutex lock;
    std::vector<pthread_t> entryThreads;
    pthread_t combineThread{};
    std::vector<std::atomic<int>>* perIndex = nullptr;
};

void ParallelEntry(void* data, unsigned index)
{
    ParallelRecord* record = static_cast<ParallelRecord*>(data);
    (*record->perIndex)[index].fetch_add(1);
    {
        std::lock_guard<std::mutex> guard(record->lock);
        record->entryThreads.push_back(pthread_self());
    }
    record->entriesDone.fetch_add(1);
}

void ParallelCombine(void* data)
{
    ParallelRecord* record = static_cast<ParallelRecord*>(data);
    record->entriesDoneAtCombine = record->entriesDone.load();
    record->combineThread = pthread_self();
    record->combines.fetch_add(1);
}

TEST_F(JobSchedulerFixture, ParallelBundleRunsCombineOnceAfterAllEntries)
{
    const int counts[] = {1, 2, 7, 64, 1000};
    const int modes[] = {kJobModeQueued, kJobModeImmediate};
    for (int mode : modes)
    {
        for (int count : counts)
        {
            ParallelRecord record;
            std::vector<std::atomic<int>> perIndex(count);
            record.perIndex = &perIndex;
            JobSyncPoint syncPoint =
                m_Scheduler->ScheduleParallel(&ParallelEntry, &record, count, &ParallelCombine, mode, nullptr, 0);
            m_Scheduler->WaitForBundle(syncPoint.bundle, syncPoint.version);
            EXPECT_TRUE(JobScheduler::IsBundleDone(syncPoint.bundle, syncPoint.version));
            EXPECT_EQ(record.combines.load(), 1) << count;
            EXPECT_EQ(record.entriesDoneAtCombine.load(), count) << count;
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(perIndex[i].load(), 1) << "index " << i;
            bool combineOnEntryThread = false;
            for (pthread_t thread : record.entryThreads)
                combineOnEntryThread |= pthread_equal(thread, record.combineThread) != 0;
            EXPECT_TRUE(combineOnEntryThread) << "the combine runs on a thread that finished an entry";
        }
    }
}

// Indices are handed out as entries start, from either end depending on who
// runs them: any mix of waiters and workers must still run each exactly once.
struct IndexMixCase
{
    const char* name;
    int mode;
    int waiters;      // threads waiting on the bundle besides the workers
    bool waitersLate; // they start waiting once the workers are under way
};

struct IndexCounts
{
    std::vector<std::atomic<int>> runs;
    std::atomic<int> started{0};
    std::atomic<int> outOfRange{0};
    explicit IndexCounts(int count) : runs(count) {}
};

void CountIndex(void* data, unsigned index)
{
    IndexCounts* counts = static_cast<IndexCounts*>(data);
    counts->started.fetch_add(1);
    if (index >= counts->runs.size())
    {
        counts->outOfRange.fetch_add(1);
        return;
    }
    counts->runs[index].fetch_add(1);
    // Long enough for the other threads to take entries meanwhile.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
    while (std::chrono::steady_clock::now() < until)
    {
    }
}

TEST_F(JobSchedulerFixture, EveryParallelIndexRunsOnceWhoeverTakesIt)
{
    const IndexMixCase cases[] = {
        {"no waiter", kJobModeQueued, 0, false},
        {"one waiter", kJobModeQueued, 1, false},
        {"one late waiter", kJobModeQueued, 1, true},
        {"three waiters", kJobModeQueued, 3, false},
        {"three late waiters, immediate", kJobModeImmediate, 3, true},
    };
    const int kCount = 37;
    for (const IndexMixCase& test : cases)
    {
        for (int round = 0; round < 20; ++round)
        {
            IndexCounts counts(kCount);
            JobSyncPoint sync =
                m_Scheduler->ScheduleParallel(&CountIndex, &counts, kCount, nullptr, test.mode, nullptr, 0);
            std::vector<std::thread> waiters;
            for (int w = 0; w < test.waiters; ++w)
            {
                waiters.emplace_back([&] {
                    while (test.waitersLate && counts.started.load() == 0)
                        std::this_thread::yield();
                    m_Scheduler->WaitForBundle(sync.bundle, sync.version);
                });
            }
            for (std::thread& waiter : waiters)
                waiter.join();
            // Without waiters only the workers run it: watched, not helped.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!JobScheduler::IsBundleDone(sync.bundle, sync.version) &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            ASSERT_TRUE(JobScheduler::IsBundleDone(sync.bundle, sync.version)) << test.name;
            EXPECT_EQ(counts.outOfRange.load(), 0) << test.name;
            for (int i = 0; i < kCount; ++i)
                ASSERT_EQ(counts.runs[i].load(), 1) << test.name << ", round " << round << ", index " << i;
        }
    }
}

TEST_F(JobSchedulerFixture, ParallelBundleOfNoEntriesIsTheEmptySyncPoint)
{
    ParallelRecord record;
    std::vector<std::atomic<int>> perIndex(1);
    record.perIndex = &perIndex;
    // Warm the pool so that its size is measurable.
    JobSyncPoint warm = m_Scheduler->ScheduleParallel(&ParallelEntry, &record, 1, nullptr, 0, nullptr, 0);
    m_Scheduler->WaitForBundle(warm.bundle, warm.version);
    record.entriesDone = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::size_t bundles = GetJobBundlePoolSize();
    const std::size_t entries = GetJobEntryPoolSize();

    JobSyncPoint syncPoint =
        m_Scheduler->ScheduleParallel(&ParallelEntry, &record, 0, &ParallelCombine, kJobModeQueued, nullptr, 0);
    EXPECT_TRUE(syncPoint.IsEmpty());
    EXPECT_EQ(syncPoint.version, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(record.combines.load(), 0);
    EXPECT_EQ(GetJobBundlePoolSize(), bundles);
    EXPECT_EQ(GetJobEntryPoolSize(), entries);
}

struct OrderRecord
{
    std::mutex lock;
    std::vector<int> order;
};
struct OrderedJob
{
    OrderRecord* record;
    int id;
};
void RecordOrder(void* data)
{
    OrderedJob* job = static_cast<OrderedJob*>(data);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::lock_guard<std::mutex> guard(job->record->lock);
    job->record->order.push_back(job->id);
}

TEST_F(JobSchedulerFixture, ThreeUndispatchedBundlesRunInDependencyOrder)
{
    OrderRecord record;
    OrderedJob jobs[3] = {{&record, 0}, {&record, 1}, {&record, 2}};
    JobBundle* a = m_Scheduler->CreateHeldJobBundle(&RecordOrder, &jobs[0], nullptr, 0, nullptr);
    const std::uint32_t va = static_cast<std::uint32_t>(a->head.tag + 2);
    JobBundle* b = m_Scheduler->CreateHeldJobBundle(&RecordOrder, &jobs[1], a, va, a);
    const std::uint32_t vb = static_cast<std::uint32_t>(b->head.tag + 2);
    JobBundle* c = m_Scheduler->CreateHeldJobBundle(&RecordOrder, &jobs[2], b, vb, b);
    const std::uint32_t vc = static_cast<std::uint32_t>(c->head.tag + 2);

    m_Scheduler->WaitForBundle(c, vc);
    EXPECT_TRUE(JobScheduler::IsBundleDone(a, va));
    EXPECT_TRUE(JobScheduler::IsBundleDone(b, vb));
    ASSERT_EQ(record.order.size(), 3u);
    EXPECT_EQ(record.order, (std::vector<int>{0, 1, 2}));
    // The held chain still goes through the queue so that its carriers return.
    m_Scheduler->SubmitHeldBundles(a, c);
}

struct DependencyProbe
{
    std::atomic<int> firstDone{0};
    std::atomic<int> violations{0};
    int firstCount = 0;
};
void SlowFirst(void* data, unsigned)
{
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    static_cast<DependencyProbe*>(data)->firstDone.fetch_add(1);
}
void CheckAfterFirst(void* data, unsigned)
{
    DependencyProbe* probe = static_cast<DependencyProbe*>(data);
    if (probe->firstDone.load() != probe->firstCount)
        probe->violations.fetch_add(1);
}

TEST_F(JobSchedulerFixture, NoEntryRunsBeforeItsDependencyCompletes)
{
    const int modes[] = {kJobModeQueued, kJobModeImmediate};
    for (int mode : modes)
    {
        for (int round = 0; round < 20; ++round)
        {
            DependencyProbe probe;
            probe.firstCount = 16;
            JobSyncPoint first = m_Scheduler->ScheduleParallel(&SlowFirst, &probe, 16, nullptr, mode, nullptr, 0);
            JobSyncPoint second =
                m_Scheduler->ScheduleParallel(&CheckAfterFirst, &probe, 8, nullptr, mode, first.bundle, first.version);
            m_Scheduler->WaitForBundle(second.bundle, second.version);
            EXPECT_EQ(probe.violations.load(), 0);
            EXPECT_TRUE(JobScheduler::IsBundleDone(first.bundle, first.version));
        }
    }
}

void RecordThread(void* data)
{
    *static_cast<pthread_t*>(data) = pthread_self();
}

TEST_F(JobSchedulerFixture, WaitingOnAnUntakenBundleRunsItOnTheWaiter)
{
    pthread_t ranOn{};
    JobBundle* bundle = m_Scheduler->CreateHeldJobBundle(&RecordThread, &ranOn, nullptr, 0, nullptr);
    const std::uint32_t version = static_cast<std::uint32_t>(bundle->head.tag + 2);
    EXPECT_FALSE(JobScheduler::IsBundleDone(bundle, version));
    m_Scheduler->WaitForBundle(bundle, version);
    EXPECT_TRUE(pthread_equal(ranOn, pthread_self()));
    m_Scheduler->SubmitHeldBundles(bundle, bundle);
}

void Nothing(void*) {}

TEST_F(JobSchedulerFixture, RecycledBundleReadsDoneAndItsWaitReturnsAtOnce)
{
    JobSyncPoint old = m_Scheduler->ScheduleSingle(&Nothing, nullptr, nullptr, 0, kJobModeImmediate);
    m_Scheduler->WaitForBundle(old.bundle, old.version);
    // Let the finishing thread hand the bundle back.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The pool is LIFO: the next bundle is the one just recycled, now pending.
    pthread_t ranOn{};
    JobBundle* reused = m_Scheduler->CreateHeldJobBundle(&RecordThread, &ranOn, nullptr, 0, nullptr);
    ASSERT_EQ(reused, old.bundle);
    const std::uint32_t version = static_cast<std::uint32_t>(reused->head.tag + 2);
    EXPECT_FALSE(JobScheduler::IsBundleDone(reused, version));
    EXPECT_TRUE(JobScheduler::IsBundleDone(old.bundle, old.version));
    m_Scheduler->WaitForBundle(old.bundle, old.version);
    EXPECT_FALSE(JobScheduler::IsBundleDone(reused, version)) << "the stale wait must not run the new use";
    m_Scheduler->WaitForBundle(reused, version);
    m_Scheduler->SubmitHeldBundles(reused, reused);
}

void SleepFiftyMilliseconds(void*)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// True once a worker has taken the bundle's entries (its tag moved on from
// pending), within a generous limit for a loaded machine.
bool WorkerTakesItSoon(const JobSyncPoint& sync)
{
    for (int i = 0; i < 5000; ++i)
    {
        if (static_cast<std::uint32_t>(__atomic_load_n(&sync.bundle->head.tag, __ATOMIC_ACQUIRE)) != sync.version - 2)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST_F(JobSchedulerFixture, OnlyTheMainThreadSleepsWhileWaiting)
{
    SemaphoreCallRecorder recorder;
    JobSyncPoint onMain = m_Scheduler->ScheduleSingle(&SleepFiftyMilliseconds, nullptr, nullptr, 0, kJobModeQueued);
    // Let a worker take it so that the wait has nothing to help with.
    ASSERT_TRUE(WorkerTakesItSoon(onMain));
    m_Scheduler->WaitForBundle(onMain.bundle, onMain.version);
    EXPECT_GE(recorder.WaitsBy(pthread_self()), 1);

    pthread_t other{};
    std::thread waiter([&] {
        other = pthread_self();
        JobSyncPoint sync = m_Scheduler->ScheduleSingle(&SleepFiftyMilliseconds, nullptr, nullptr, 0, kJobModeQueued);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m_Scheduler->WaitForBundle(sync.bundle, sync.version);
        EXPECT_TRUE(JobScheduler::IsBundleDone(sync.bundle, sync.version));
    });
    waiter.join();
    EXPECT_EQ(recorder.WaitsStartedBy(other), 0);
}

void Increment(void* data)
{
    static_cast<std::atomic<int>*>(data)->fetch_add(1);
}

TEST(JobSchedulerShutdownTest, StopWhenIdleFinishesAllQueuedWork)
{
    JobScheduler scheduler(1, 65536, -1, "Test", "Test Worker");
    std::atomic<int> ran{0};
    for (int i = 0; i < 200; ++i)
        scheduler.ScheduleSingle(&Increment, &ran, nullptr, 0, i % 2 == 0 ? kJobModeQueued : kJobModeImmediate);
    scheduler.Shutdown(kJobStopWhenIdle);
    EXPECT_EQ(ran.load(), 200);
    EXPECT_EQ(scheduler.GetStopMode(), kJobStopWhenIdle);
    scheduler.Shutdown(kJobStopNow); // a second shutdown does nothing
    EXPECT_EQ(scheduler.GetStopMode(), kJobStopWhenIdle);
}

struct Gate
{
    std::atomic<bool> started{false};
    std::atomic<bool> open{false};
};
void WaitAtGate(void* data)
{
    Gate* gate = static_cast<Gate*>(data);
    gate->started = true;
    while (!gate->open)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(JobSchedulerShutdownTest, StopNowDropsUnstartedWork)
{
    JobScheduler scheduler(1, 65536, -1, "Test", "Test Worker");
    Gate gate;
    std::atomic<int> ran{0};
    scheduler.ScheduleSingle(&WaitAtGate, &gate, nullptr, 0, kJobModeQueued);
    while (!gate.started)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int i = 0; i < 20; ++i)
        scheduler.ScheduleSingle(&Increment, &ran, nullptr, 0, kJobModeQueued);
    std::thread stopper([&] { scheduler.Shutdown(kJobStopNow); });
    while (scheduler.GetStopMode() != kJobStopNow)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    gate.open = true;
    stopper.join();
    EXPECT_EQ(ran.load(), 0);
    scheduler.Shutdown(kJobStopWhenIdle);
    EXPECT_EQ(scheduler.GetStopMode(), kJobStopNow);
}

TEST(JobSystemLifecycleTest, ShutdownReturnsAfterQueuedBackgroundWorkRan)
{
    InitializeJobSystem();
    std::atomic<int> ran{0};
    struct Slow
    {
        static void Run(void* data)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            static_cast<std::atomic<int>*>(data)->fetch_add(1);
        }
    };
    for (int i = 0; i < 40; ++i)
        GetBackgroundJobQueue()->ScheduleJob(&Slow::Run, &ran);
    ShutdownJobSystem();
    EXPECT_EQ(ran.load(), 40);
    DestroyJobSystem();
}

// Jobs that wait on jobs they submit, from many threads, on both schedulers.
struct NestedWork
{
    JobScheduler* scheduler;
    std::atomic<int>* leaves;
    int depth;
};
void NestedJob(void* data)
{
    NestedWork* work = static_cast<NestedWork*>(data);
    if (work->depth == 0)
    {
        work->leaves->fetch_add(1);
        return;
    }
    NestedWork children[2] = {{work->scheduler, work->leaves, work->depth - 1},
                              {work->scheduler, work->leaves, work->depth - 1}};
    JobSyncPoint a = work->scheduler->ScheduleSingle(&NestedJob, &children[0], nullptr, 0, kJobModeImmediate);
    JobSyncPoint b = work->scheduler->ScheduleSingle(&NestedJob, &children[1], nullptr, 0, kJobModeQueued);
    work->scheduler->WaitForBundle(a.bundle, a.version);
    work->scheduler->WaitForBundle(b.bundle, b.version);
}

TEST(JobSchedulerStressTest, NestedWaitsFromManyThreadsOnBothSchedulers)
{
    SetJobProcessorCountFunction(&ProcessorCountForTest);
    s_ProcessorCount = 4;
    InitializeJobSystem();
    JobScheduler* schedulers[2] = {GetJobScheduler(), GetBackgroundJobQueue()->GetScheduler()};
    std::atomic<int> leaves{0};
    std::vector<std::thread> submitters;
    for (int t = 0; t < 6; ++t)
    {
        submitters.emplace_back([&, t] {
            for (int round = 0; round < 10; ++round)
            {
                NestedWork root = {schedulers[(t + round) % 2], &leaves, 4};
                JobSyncPoint sync = root.scheduler->ScheduleSingle(&NestedJob, &root, nullptr, 0, kJobModeQueued);
                root.scheduler->WaitForBundle(sync.bundle, sync.version);
            }
        });
    }
    for (std::thread& thread : submitters)
        thread.join();
    EXPECT_EQ(leaves.load(), 6 * 10 * 16);

    // The background scheduler goes while the global one keeps working.
    std::atomic<bool> keepGoing{true};
    std::atomic<int> globalRuns{0};
    std::thread globalUser([&] {
        while (keepGoing)
        {
            JobSyncPoint sync;
            SubmitJob(sync, &Increment, &globalRuns);
            CompleteJobSyncPoint(sync);
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    DestroyBackgroundJobQueue();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    keepGoing = false;
    globalUser.join();
    EXPECT_GT(globalRuns.load(), 0);
    ShutdownJobSystem();
    DestroyJobSystem();
    SetJobProcessorCountFunction(nullptr);
}
} // namespace

namespace
{
// Sync points kept across ShutdownJobSystem read the state their bundles
// reached; the bundles themselves live until the scheduler is destroyed.
TEST(JobSystemLifecycleTest, SyncPointsKeptAcrossShutdownReadTheStateTheirBundlesReached)
{
    SetJobProcessorCountFunction(&ProcessorCountForTest);
    s_ProcessorCount = 2; // one worker, held at the gate below
    const pthread_t previousMain = GetMainThreadID();
    SetMainThreadID(pthread_self());
    InitializeJobSystem();
    JobScheduler* scheduler = GetJobScheduler();
    ASSERT_NE(scheduler, nullptr);
    const JobSyncPoint defaultDependency = scheduler->GetDefaultDependency();

    std::atomic<int> ran{0};
    JobSyncPoint finished;
    SubmitJob(finished, &Increment, &ran);
    WaitForJobSyncPoint(finished);
    ASSERT_EQ(ran.load(), 1);

    Gate gate;
    JobSyncPoint gated;
    SubmitJob(gated, &WaitAtGate, &gate);
    while (!gate.started)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    JobSyncPoint dropped;
    SubmitJob(dropped, &Increment, &ran);

    std::thread stopper([] { ShutdownJobSystem(); });
    while (scheduler->GetStopMode() != kJobStopNow)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    gate.open = true;
    stopper.join();

    ASSERT_EQ(GetJobScheduler(), scheduler);
    EXPECT_TRUE(scheduler->IsJoined());
    EXPECT_GT(GetJobBundlePoolSize(), 0u);
    EXPECT_GT(GetJobEntryPoolSize(), 0u);
    EXPECT_TRUE(IsJobSyncPointDone(finished));
    EXPECT_TRUE(IsJobSyncPointDone(gated));
    EXPECT_FALSE(IsJobSyncPointDone(dropped));
    EXPECT_FALSE(IsJobSyncPointDone(defaultDependency));
    // Nothing runs on a stopped scheduler, and waiting does not hang.
    WaitForJobSyncPoint(dropped);
    EXPECT_FALSE(IsJobSyncPointDone(dropped));
    EXPECT_EQ(ran.load(), 1);

    DestroyJobSystem();
    EXPECT_EQ(GetJobScheduler(), nullptr);
    EXPECT_EQ(GetJobBundlePoolSize(), 0u);
    EXPECT_EQ(GetJobEntryPoolSize(), 0u);
    SetJobProcessorCountFunction(nullptr);
    SetMainThreadID(previousMain);
}

std::vector<int> AllowedProcessors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    std::vector<int> processors;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            processors.push_back(cpu);
    return processors;
}

struct AllowedProcessorCase
{
    int reported; // by the platform query; 0 for none registered
    std::size_t allowed;
    int expected;
};

// The worker count follows the processors the creating thread may run on
// when they are fewer than the platform reports (a pinned run, a container),
// and the platform's count when that is smaller.
TEST(JobSchedulerTest, WorkerCountFollowsTheAllowedProcessors)
{
    const std::vector<int> processors = AllowedProcessors();
    ASSERT_FALSE(processors.empty());
    const AllowedProcessorCase cases[] = {
        {0, 1, 1}, {0, 3, 2}, {64, 1, 1}, {64, 3, 2}, {2, 3, 1}, {3, 3, 2},
    };
    for (const AllowedProcessorCase& test : cases)
    {
        if (test.allowed > processors.size())
            continue;
        s_ProcessorCount = test.reported;
        SetJobProcessorCountFunction(test.reported > 0 ? &ProcessorCountForTest : nullptr);
        int workers = -1;
        std::thread creator([&] {
            cpu_set_t subset;
            CPU_ZERO(&subset);
            for (std::size_t i = 0; i < test.allowed; ++i)
                CPU_SET(processors[i], &subset);
            if (sched_setaffinity(0, sizeof(subset), &subset) != 0)
                return;
            if (CreateJobScheduler("Test", "Test Worker", -1) != nullptr)
                workers = GetJobWorkerCount();
            DestroyJobScheduler();
        });
        creator.join();
        EXPECT_EQ(workers, test.expected) << "reported " << test.reported << ", " << test.allowed << " allowed";
    }
    SetJobProcessorCountFunction(nullptr);
}

// Submitters that never help (they only watch the sync points) hand work to
// workers that keep going to sleep and waking between bursts: every job must
// still run, whether it was queued, pushed ready or released by a dependency.
struct StrandCase
{
    const char* name;
    int mode;
    bool afterPrevious;
    int parallelCount; // 0: a single job
};

void CountRun(void* data)
{
    static_cast<std::atomic<int>*>(data)->fetch_add(1, std::memory_order_relaxed);
}

void CountRunIndexed(void* data, unsigned)
{
    static_cast<std::atomic<int>*>(data)->fetch_add(1, std::memory_order_relaxed);
}

bool WaitWithoutHelping(const std::vector<JobSyncPoint>& syncPoints, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (const JobSyncPoint& sync : syncPoints)
        while (!JobScheduler::IsBundleDone(sync.bundle, sync.version))
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    return true;
}

TEST(JobSchedulerStressTest, NoJobIsStrandedWhileWorkersSleepAndWake)
{
    const StrandCase cases[] = {
        {"queued", kJobModeQueued, false, 0},
        {"immediate", kJobModeImmediate, false, 0},
        {"queued after the previous", kJobModeQueued, true, 0},
        {"immediate after the previous", kJobModeImmediate, true, 0},
        {"parallel", kJobModeQueued, false, 5},
    };
    const int kSubmitters = 4;
    const int kBursts = 60;
    for (const StrandCase& test : cases)
    {
        JobScheduler scheduler(3, 65536, -1, "Test", "Test Worker");
        std::atomic<int> runs{0};
        std::atomic<int> stranded{0};
        std::atomic<int> submitted{0};
        std::vector<std::thread> submitters;
        for (int t = 0; t < kSubmitters; ++t)
        {
            submitters.emplace_back([&, t] {
                std::vector<JobSyncPoint> syncPoints;
                JobSyncPoint previous;
                for (int burst = 0; burst < kBursts; ++burst)
                {
                    for (int job = 0; job < 1 + (burst + t) % 3; ++job)
                    {
                        JobBundle* dependency = test.afterPrevious ? previous.bundle : nullptr;
                        const std::uint32_t version = test.afterPrevious ? previous.version : 0;
                        previous = test.parallelCount > 0
                                       ? scheduler.ScheduleParallel(&CountRunIndexed, &runs, test.parallelCount,
                                                                    nullptr, test.mode, dependency, version)
                                       : scheduler.ScheduleSingle(&CountRun, &runs, dependency, version, test.mode);
                        syncPoints.push_back(previous);
                        submitted.fetch_add(test.parallelCount > 0 ? test.parallelCount : 1);
                    }
                    // Pauses around the idle workers' watch, so that bursts
                    // find them watching, going to sleep or asleep.
                    std::this_thread::sleep_for(std::chrono::microseconds((burst * 37 + t * 11) % 400));
                }
                if (!WaitWithoutHelping(syncPoints, std::chrono::seconds(20)))
                    stranded.fetch_add(1);
            });
        }
        for (std::thread& thread : submitters)
            thread.join();
        EXPECT_EQ(stranded.load(), 0) << test.name;
        EXPECT_EQ(runs.load(), submitted.load()) << test.name;
        scheduler.Shutdown(kJobStopWhenIdle);
    }
}
} // namespace
