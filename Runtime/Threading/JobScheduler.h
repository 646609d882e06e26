#pragma once

// The pool of worker threads that runs jobs from a lock-free ready stack and
// a queue of submitted bundles. Waiting threads help: they run ready jobs
// until the awaited bundle completes. Bundles and entries come from pools
// shared by every scheduler and are never freed while a scheduler runs.

#include "Runtime/Threading/AtomicTaggedPointer.h"
#include "Runtime/Threading/JobTypes.h"
#include "Runtime/Threading/LockFreeNode.h"
#include "Runtime/Threading/LockFreeStack.h"
#include "Runtime/Threading/Semaphore.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class LockFreeQueue;
struct LockFreeQueueNode;
class Thread;

struct JobEntry : LockFreeNode
{
    static constexpr std::uint32_t kIndexMask = (1u << 30) - 1;
    static constexpr std::uint32_t kCallWithIndex = 1u << 31;

    void* function; // JobFunction, or JobForEachFunction with kCallWithIndex
    void* userData;
    std::uint32_t indexAndFlags;
    JobBundle* bundle;
};

struct alignas(16) JobBundle
{
    static constexpr std::uint32_t kHeldBit = 1u << 31;
    static constexpr std::uint32_t kCountMask = kHeldBit - 1;

    // Pending: {first own entry, t}; dispatched: {dependents, t + 1};
    // complete: {null, t + 2}. Changed only by 16-byte compare-exchange.
    TaggedPointer head;
    // Entries not finished (+1 for a combine function); bit 31 held.
    std::atomic<std::uint32_t> remaining;
    // A parallel entry takes its index as it starts: a waiter of the bundle
    // from the front, the others from the back once a waiter helps. Each
    // thread so keeps to its own end of the items from one submission to the
    // next and finds them still in its cache.
    std::atomic<std::uint32_t> frontIndex;
    JobEntry* lastEntry;
    JobFunction combineFunction;
    void* combineData;
    LockFreeQueueNode* carrier;
    JobBundle* dependency;
    std::uint32_t dependencyVersion;
    int submitMode;
    std::atomic<std::uint32_t> backIndex; // one past the next index from the back
    std::atomic<bool> waiterHelps;
};

// Processor count used for a worker count of -1. The platform layer registers
// its query; without one the scheduler asks the C library.
typedef int (*JobProcessorCountFunction)();
void SetJobProcessorCountFunction(JobProcessorCountFunction function);

class JobScheduler
{
public:
    static constexpr int kMaxWorkers = 128;
    static constexpr std::size_t kWorkerTempAllocatorSize = 262144;
    // How long an idle worker, or the main thread waiting, watches before it
    // sleeps: long enough to outlast the uneven ends of back-to-back parallel
    // loops, as a sleeper costs the next submission (or the completion) a
    // system call and then its own wake-up.
    static constexpr int kSpinsBeforeSleep = 8192;
    // The longest wait before an idle worker looks again after finding the
    // work it saw already taken.
    static constexpr int kMaxQuietSpins = 256;

    JobScheduler(int workerCount, std::size_t tempAllocatorSize, int firstProcessor, const char* name,
                 const char* workerThreadName);
    ~JobScheduler();

    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    JobBundle* AllocateBundle(int entryCount, JobBundle* dependency, std::uint32_t dependencyVersion);
    JobBundle* CreateSingleJobBundle(JobFunction function, void* userData, JobBundle* dependency,
                                     std::uint32_t dependencyVersion);
    JobSyncPoint ScheduleSingle(JobFunction function, void* userData, JobBundle* dependency,
                                std::uint32_t dependencyVersion, int mode);
    JobSyncPoint ScheduleParallel(JobForEachFunction function, void* userData, int count, JobFunction combine, int mode,
                                  JobBundle* dependency, std::uint32_t dependencyVersion);
    JobBundle* CreateHeldJobBundle(JobFunction function, void* userData, JobBundle* dependency,
                                   std::uint32_t dependencyVersion, JobBundle* previousHeld);
    JobBundle* CreateHeldParallelBundle(JobForEachFunction function, void* userData, int count, JobFunction combine,
                                        JobBundle* previousHeld, JobBundle* dependency,
                                        std::uint32_t dependencyVersion);

    JobSyncPoint SubmitBundle(JobBundle* bundle, int mode);
    void SubmitHeldBundles(JobBundle* first, JobBundle* last);

    void WaitForBundle(JobBundle* bundle, std::uint32_t version);
    static bool IsBundleDone(const JobBundle* bundle, std::uint32_t version);

    void SetWorkerPriority(int level);
    void Shutdown(int mode);

    // One ready job, or else one queued bundle dispatched; false when idle.
    bool TryRunJobOrDispatch();

    int GetWorkerCount() const { return m_WorkerCount; }
    Thread* GetWorker(int index) const;
    const char* GetName() const { return m_Name; }
    const char* GetWorkerThreadName() const { return m_WorkerThreadName; }
    int GetStopMode() const { return m_StopMode.load(std::memory_order_relaxed); }
    // True once Shutdown has joined the workers.
    bool IsJoined() const { return m_Joined.load(std::memory_order_acquire); }
    JobSyncPoint GetDefaultDependency() const { return m_DefaultDependency; }
    bool IsNoDependency(const JobBundle* bundle) const;

private:
    static void* WorkerLoopEntry(void* scheduler);
    void WorkerLoop();
    // `forWaiter`: run by a thread waiting for the entry's own bundle.
    bool ExecuteJob(JobEntry* entry, std::uint32_t decrement, bool forWaiter = false);
    void CompleteBundle(JobBundle* bundle);
    bool HasPendingDependency(const JobBundle* bundle) const;
    void ChainOnDependency(JobBundle* bundle, JobEntry* first, JobEntry* last);
    void WaitForDependency(JobBundle* bundle);
    bool TryRunJob();
    bool TryDispatchQueuedBundle();
    bool AddWaiter(JobBundle* bundle, std::uint32_t version, Semaphore* semaphore);
    // Posts for the sleepers that `count` more wake-ups cover; each worker so
    // woken is counted as searching from here on.
    void WakeWorkers(int count);
    // New work for `count` workers: the searching ones find it themselves,
    // only the rest are woken.
    void WakeWorkersForWork(int count);
    struct WorkerState
    {
        bool searching; // counted in m_SearchingCount
        bool spinning;  // holds m_SpinnerPresent
        // Work seen but taken by others (a waiter running its own job):
        // looking again at once would only fight it for the same lines.
        int quietSpins;
    };
    // A searching worker that takes a job stops searching; the last one to
    // stop wakes a sleeper when more work is waiting.
    void StopSearching(WorkerState& state);
    void StartSearching(WorkerState& state);
    bool HasQueuedOrReadyWork() const;
    // True when the worker waited on the semaphore (and was posted).
    bool SleepWorker();
    bool DispatchQueuedBundle(WorkerState* state);
    // The rest of a dispatch once `carrier` was dequeued.
    void DispatchCarrier(LockFreeQueueNode* carrier, WorkerState* state);
    // A waiter runs the bundle it claimed, letting its carrier go first.
    void RunOwnClaimedRun(JobBundle* bundle, JobEntry* first);
    // True when work or a stop request showed up within a short spin. The
    // first `quietSpins` of it only wait.
    bool SpinForWork(int quietSpins) const;
    // Claims a pending bundle's own entries; false when someone else did.
    static bool ClaimEntries(JobBundle* bundle, TaggedPointer& observed);
    // Parks a run on a dispatched bundle's dependents while its tag is `tag`.
    static bool ParkOnDependents(JobBundle* bundle, std::uint64_t tag, JobEntry* first, JobEntry* last);
    void PushReady(JobEntry* first, JobEntry* last);
    // Runs the claimed run first..last here (first) and on the workers (rest).
    void RunClaimedRun(JobBundle* bundle, JobEntry* first, std::uint32_t decrement, bool forWaiter = false);

    LockFreeStack m_ReadyStack;
    LockFreeQueue* m_BundleQueue;
    JobSyncPoint m_DefaultDependency; // the sentinel: never completes, means "none"
    int m_WorkerCount;
    Thread* m_Workers;
    // Negative: that many workers sleep; positive: wake-ups not yet consumed.
    std::atomic<std::int32_t> m_WakeCount;
    std::int32_t m_WakeMaximum;
    Semaphore m_WakeSemaphore;
    // Awake workers without a job, watching for one. Submitters read it on
    // every submission and workers change it when they go idle or busy: a
    // line of its own keeps it off the counts beside it.
    alignas(64) std::atomic<int> m_SearchingCount;
    // One idle worker at a time watches for work; the others sleep, so that
    // a stream of small submissions is not fought over by every worker.
    std::atomic<bool> m_SpinnerPresent;
    alignas(64) std::atomic<int> m_PendingCount;
    std::atomic<int> m_AwakeCount;
    std::atomic<int> m_StopMode;
    std::atomic<bool> m_Joined;
    const char* m_Name;
    const char* m_WorkerThreadName;
};

// The global scheduler.
JobScheduler* CreateJobScheduler(const char* name, const char* workerThreadName, int workerCount);
void DestroyJobScheduler();
JobScheduler* GetJobScheduler();
bool JobSchedulerExists();
int GetJobWorkerCount();
void JobSchedulerHelpOnce();

// The number of bundles and of entries resting in the shared pools.
std::size_t GetJobBundlePoolSize();
std::size_t GetJobEntryPoolSize();
