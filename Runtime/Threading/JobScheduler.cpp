#include "Runtime/Threading/JobScheduler.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Player/MainThreadID.h"
#include "Runtime/Threading/LockFreeQueue.h"
#include "Runtime/Threading/MemoryFence.h"
#include "Runtime/Threading/Mutex.h"
#include "Runtime/Threading/SleepSeconds.h"
#include "Runtime/Threading/Thread.h"

#include <climits>
#include <new>
#include <sched.h>
#include <unistd.h>

namespace
{
// Pools shared by every scheduler. Nodes popped concurrently must stay
// readable, so nothing is freed while any scheduler is alive: every node
// ever allocated is recorded and all of them go at once when the last
// scheduler has stopped (nothing can pop from the pools after that).
LockFreeStack s_BundlePool; // carrier nodes; payload 0 names the bundle
LockFreeStack s_EntryPool;
std::atomic<int> s_LiveSchedulers{0};

struct PoolAllocations
{
    Mutex mutex;
    dynamic_array<void*> blocks{kMemThread};
};

PoolAllocations& GetPoolAllocations()
{
    static PoolAllocations allocations;
    return allocations;
}

void* AllocatePoolBlock(std::size_t size)
{
    void* block = AllocateMemory(size, 16, kMemThread, 0, __FILE__, __LINE__);
    if (block == nullptr)
        return nullptr;
    PoolAllocations& allocations = GetPoolAllocations();
    Mutex::AutoLock lock(allocations.mutex);
    if (!allocations.blocks.push_back(block))
    {
        FreeMemory(block, kMemThread);
        return nullptr;
    }
    return block;
}

void TrackPoolBlock(void* block)
{
    PoolAllocations& allocations = GetPoolAllocations();
    Mutex::AutoLock lock(allocations.mutex);
    allocations.blocks.push_back(block);
}

void EmptyPools()
{
    s_BundlePool.PopAll();
    s_EntryPool.PopAll();
    PoolAllocations& allocations = GetPoolAllocations();
    Mutex::AutoLock lock(allocations.mutex);
    for (void* block : allocations.blocks)
        FreeMemory(block, kMemThread);
    allocations.blocks.clear();
    allocations.blocks.FreeStorage();
}

JobEntry* PopEntry()
{
    if (LockFreeNode* node = s_EntryPool.Pop())
        return static_cast<JobEntry*>(node);
    void* memory = AllocatePoolBlock(sizeof(JobEntry));
    return memory != nullptr ? new (memory) JobEntry() : nullptr;
}

void PushEntry(JobEntry* entry)
{
    s_EntryPool.Push(entry);
}

LockFreeQueueNode* PopCarrier()
{
    if (LockFreeNode* node = s_BundlePool.Pop())
        return static_cast<LockFreeQueueNode*>(node);
    void* nodeMemory = AllocatePoolBlock(sizeof(LockFreeQueueNode));
    if (nodeMemory == nullptr)
        return nullptr;
    void* bundleMemory = AllocatePoolBlock(sizeof(JobBundle));
    if (bundleMemory == nullptr)
    {
        // Recorded already: it rests in the pool as a node without a bundle
        // would be useless, so it simply waits for the final emptying.
        return nullptr;
    }
    LockFreeQueueNode* carrier = LockFreeQueueNode::CreateIn(nodeMemory);
    JobBundle* bundle = new (bundleMemory) JobBundle();
    InitializeTaggedPointer(&bundle->head, nullptr, 0);
    bundle->remaining.store(0, std::memory_order_relaxed);
    bundle->carrier = carrier;
    carrier->StorePayload(0, bundle);
    return carrier;
}

void PushCarrier(LockFreeQueueNode* carrier)
{
    s_BundlePool.Push(carrier);
}

std::uint64_t LoadTag(const JobBundle* bundle)
{
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer keys synchronisation by address and size: an 8-byte
    // load of the tag half does not pair with the 16-byte exchange that
    // completed the bundle. A compare-exchange of the whole word with itself
    // reads it the way it understands (and changes nothing).
    TaggedPointer* head = const_cast<TaggedPointer*>(&bundle->head);
    TaggedPointer observed = LoadTaggedPointer(head);
    CompareExchangeTaggedPointer(head, observed, observed);
    return observed.tag;
#else
    // Acquire: the work of a completed use is visible to whoever sees its tag.
    return __atomic_load_n(&bundle->head.tag, __ATOMIC_ACQUIRE);
#endif
}

// The marker function of waiter nodes on a dependents list.
void PostWaiterSemaphore(void* semaphore)
{
    static_cast<Semaphore*>(semaphore)->Signal();
}

Semaphore& GetThreadWaitSemaphore()
{
    // Only the main thread sleeps while waiting, so only it ever makes one.
    static thread_local Semaphore semaphore;
    return semaphore;
}

inline void SpinWaitHint()
{
    __builtin_ia32_pause();
}

// The processors the calling thread may run on, or 0 when unknown. The set
// is sized for the machine: a fixed cpu_set_t stops at 1024 processors and
// the call fails beyond that.
int CountAllowedProcessors()
{
    const long online = sysconf(_SC_NPROCESSORS_CONF);
    int setSize = online > CPU_SETSIZE && online < 1 << 20 ? static_cast<int>(online) : CPU_SETSIZE;
    for (int attempt = 0; attempt < 4; ++attempt, setSize *= 2)
    {
        cpu_set_t* allowed = CPU_ALLOC(setSize);
        if (allowed == nullptr)
            return 0;
        const std::size_t bytes = CPU_ALLOC_SIZE(setSize);
        CPU_ZERO_S(bytes, allowed);
        const bool known = sched_getaffinity(0, bytes, allowed) == 0;
        const int count = known ? CPU_COUNT_S(bytes, allowed) : 0;
        CPU_FREE(allowed);
        if (known)
            return count;
    }
    return 0;
}

int QueryProcessorCountFromLibrary()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 && count < INT_MAX ? static_cast<int>(count) : 1;
}

// A container or a pinned run gets workers for its own share of the machine,
// not for all of it, whatever the processor query says.
int ProcessorsForWorkers(int reported)
{
    const int allowed = CountAllowedProcessors();
    return allowed > 0 && allowed < reported ? allowed : reported;
}

std::atomic<JobProcessorCountFunction> s_ProcessorCountFunction{nullptr};
JobScheduler* s_GlobalScheduler = nullptr;
} // namespace

void SetJobProcessorCountFunction(JobProcessorCountFunction function)
{
    s_ProcessorCountFunction.store(function, std::memory_order_relaxed);
}

JobScheduler::JobScheduler(int workerCount, std::size_t tempAllocatorSize, int firstProcessor, const char* name,
                           const char* workerThreadName)
    : m_BundleQueue(nullptr), m_WorkerCount(0), m_Workers(nullptr), m_WakeCount(0), m_WakeMaximum(0),
      m_SearchingCount(0), m_SpinnerPresent(false), m_PendingCount(0), m_AwakeCount(0), m_StopMode(kJobStopRunning),
      m_Joined(false), m_Name(name), m_WorkerThreadName(workerThreadName)
{
    s_LiveSchedulers.fetch_add(1, std::memory_order_seq_cst);

    m_BundleQueue = CreateLockFreeQueue(kMemThread);
    // Dequeues hand the first dummy on as a bundle carrier: from here on it
    // belongs to the pools like every other carrier.
    if (m_BundleQueue != nullptr)
        TrackPoolBlock(m_BundleQueue->GetTail());

    JobBundle* sentinel = AllocateBundle(0, nullptr, 0);
    if (sentinel != nullptr)
    {
        m_DefaultDependency.bundle = sentinel;
        m_DefaultDependency.version = static_cast<std::uint32_t>(LoadTag(sentinel) + 2);
    }

    if (workerCount < 0)
        workerCount = 0;
    if (workerCount > kMaxWorkers)
        workerCount = kMaxWorkers;
    if (workerCount > 0)
    {
        void* memory = AllocateMemory(sizeof(Thread) * workerCount, alignof(Thread), kMemThread, 0, __FILE__, __LINE__);
        if (memory != nullptr)
        {
            m_Workers = static_cast<Thread*>(memory);
            for (int i = 0; i < workerCount; ++i)
                new (m_Workers + i) Thread();
            m_WorkerCount = workerCount;
        }
    }
    m_WakeMaximum = m_WorkerCount;

    for (int i = 0; i < m_WorkerCount; ++i)
    {
        Thread& worker = m_Workers[i];
        worker.SetName(m_WorkerThreadName);
        worker.SetTempAllocatorSize(tempAllocatorSize);
        const int shift = firstProcessor + i;
        const int mask = firstProcessor < 0 || shift >= 31 ? -1 : 1 << shift;
        worker.Start(&JobScheduler::WorkerLoopEntry, this, 0, mask);
    }
}

JobScheduler::~JobScheduler()
{
    Shutdown(kJobStopNow);
    // Sync points kept across a shutdown still read their bundles, so the
    // sentinel and the pools go only with the scheduler itself.
    if (m_DefaultDependency.bundle != nullptr)
        PushCarrier(m_DefaultDependency.bundle->carrier);
    m_DefaultDependency = JobSyncPoint();
    if (s_LiveSchedulers.fetch_sub(1, std::memory_order_seq_cst) == 1)
        EmptyPools();
}

Thread* JobScheduler::GetWorker(int index) const
{
    return index >= 0 && index < m_WorkerCount ? m_Workers + index : nullptr;
}

bool JobScheduler::IsNoDependency(const JobBundle* bundle) const
{
    return bundle == nullptr || bundle == m_DefaultDependency.bundle;
}

bool JobScheduler::IsBundleDone(const JobBundle* bundle, std::uint32_t version)
{
    if (bundle == nullptr)
        return true;
    const std::uint32_t tag = static_cast<std::uint32_t>(LoadTag(bundle));
    return tag != version - 2 && tag != version - 1;
}

bool JobScheduler::HasPendingDependency(const JobBundle* bundle) const
{
    return !IsNoDependency(bundle->dependency) && !IsBundleDone(bundle->dependency, bundle->dependencyVersion);
}

JobBundle* JobScheduler::AllocateBundle(int entryCount, JobBundle* dependency, std::uint32_t dependencyVersion)
{
    if (entryCount < 0)
        entryCount = 0;
    LockFreeQueueNode* carrier = PopCarrier();
    if (carrier == nullptr)
        return nullptr;
    JobBundle* bundle = static_cast<JobBundle*>(carrier->LoadPayload(0));

    JobEntry* first = nullptr;
    JobEntry* last = nullptr;
    for (int i = 0; i < entryCount; ++i)
    {
        JobEntry* entry = PopEntry();
        if (entry == nullptr)
        {
            // Out of memory: hand back what was taken; the failure was reported.
            while (first != nullptr)
            {
                JobEntry* next = static_cast<JobEntry*>(first->LoadNext());
                PushEntry(first);
                first = next;
            }
            PushCarrier(carrier);
            return nullptr;
        }
        entry->StoreNext(nullptr);
        entry->function = nullptr;
        entry->userData = nullptr;
        entry->indexAndFlags = 0;
        entry->bundle = bundle;
        if (last != nullptr)
            last->StoreNext(entry);
        else
            first = entry;
        last = entry;
    }

    bundle->remaining.store(static_cast<std::uint32_t>(entryCount), std::memory_order_relaxed);
    bundle->lastEntry = last;
    bundle->combineFunction = nullptr;
    bundle->combineData = nullptr;
    bundle->carrier = carrier;
    bundle->dependency = dependency;
    bundle->dependencyVersion = dependencyVersion;
    bundle->submitMode = kJobModeQueued;
    carrier->StoreNext(nullptr);
    // Keeps the tag: the previous use completed at exactly this value, which
    // is what stale sync points of that use compare against.
    const std::uint64_t tag = __atomic_load_n(&bundle->head.tag, __ATOMIC_RELAXED);
    StoreTaggedPointer(&bundle->head, first, tag);
    return bundle;
}

JobBundle* JobScheduler::CreateSingleJobBundle(JobFunction function, void* userData, JobBundle* dependency,
                                               std::uint32_t dependencyVersion)
{
    JobBundle* bundle = AllocateBundle(1, dependency, dependencyVersion);
    if (bundle == nullptr)
        return nullptr;
    JobEntry* entry = static_cast<JobEntry*>(__atomic_load_n(&bundle->head.pointer, __ATOMIC_RELAXED));
    entry->function = reinterpret_cast<void*>(function);
    entry->userData = userData;
    return bundle;
}

JobSyncPoint JobScheduler::ScheduleSingle(JobFunction function, void* userData, JobBundle* dependency,
                                          std::uint32_t dependencyVersion, int mode)
{
    return SubmitBundle(CreateSingleJobBundle(function, userData, dependency, dependencyVersion), mode);
}

namespace
{
void FillParallelEntries(JobBundle* bundle, JobForEachFunction function, void* userData, JobFunction combine)
{
    std::uint32_t count = 0;
    for (JobEntry* entry = static_cast<JobEntry*>(__atomic_load_n(&bundle->head.pointer, __ATOMIC_RELAXED));
         entry != nullptr; entry = static_cast<JobEntry*>(entry->LoadNext()))
    {
        entry->function = reinterpret_cast<void*>(function);
        entry->userData = userData;
        entry->indexAndFlags = JobEntry::kCallWithIndex; // the index is taken as it starts
        ++count;
    }
    bundle->frontIndex.store(0, std::memory_order_relaxed);
    bundle->backIndex.store(count, std::memory_order_relaxed);
    bundle->waiterHelps.store(false, std::memory_order_relaxed);
    bundle->combineFunction = combine;
    bundle->combineData = userData;
    if (combine != nullptr)
        bundle->remaining.fetch_add(1, std::memory_order_relaxed);
}

// Only on a bundle no other thread can reach yet (not queued, no sync point
// handed out for this use): a locked operation would buy nothing.
void SetHeldBit(JobBundle* bundle)
{
    bundle->remaining.store(bundle->remaining.load(std::memory_order_relaxed) | JobBundle::kHeldBit,
                            std::memory_order_relaxed);
}

void MarkHeldAfter(JobBundle* bundle, JobBundle* previousHeld)
{
    SetHeldBit(bundle);
    if (previousHeld != nullptr)
        previousHeld->carrier->StoreNext(bundle->carrier);
}
} // namespace

JobSyncPoint JobScheduler::ScheduleParallel(JobForEachFunction function, void* userData, int count, JobFunction combine,
                                            int mode, JobBundle* dependency, std::uint32_t dependencyVersion)
{
    JobBundle* bundle = AllocateBundle(count, dependency, dependencyVersion);
    if (bundle == nullptr)
        return JobSyncPoint();
    FillParallelEntries(bundle, function, userData, combine);
    return SubmitBundle(bundle, mode);
}

JobBundle* JobScheduler::CreateHeldJobBundle(JobFunction function, void* userData, JobBundle* dependency,
                                             std::uint32_t dependencyVersion, JobBundle* previousHeld)
{
    JobBundle* bundle = CreateSingleJobBundle(function, userData, dependency, dependencyVersion);
    if (bundle != nullptr)
        MarkHeldAfter(bundle, previousHeld);
    return bundle;
}

JobBundle* JobScheduler::CreateHeldParallelBundle(JobForEachFunction function, void* userData, int count,
                                                  JobFunction combine, JobBundle* previousHeld, JobBundle* dependency,
                                                  std::uint32_t dependencyVersion)
{
    JobBundle* bundle = AllocateBundle(count, dependency, dependencyVersion);
    if (bundle == nullptr)
        return nullptr;
    FillParallelEntries(bundle, function, userData, combine);
    MarkHeldAfter(bundle, previousHeld);
    return bundle;
}

namespace
{
int JobEntryCount(const JobBundle* bundle, std::uint32_t remaining)
{
    const int count = static_cast<int>(remaining & JobBundle::kCountMask);
    // A completed bundle has nothing left, combine function or not.
    return count > 0 && bundle->combineFunction != nullptr ? count - 1 : count;
}
} // namespace

JobSyncPoint JobScheduler::SubmitBundle(JobBundle* bundle, int mode)
{
    if (bundle == nullptr)
        return JobSyncPoint();
    const int entries = JobEntryCount(bundle, bundle->remaining.load(std::memory_order_relaxed));
    if (entries <= 0)
    {
        PushCarrier(bundle->carrier);
        return JobSyncPoint();
    }

    const std::uint64_t tag = __atomic_load_n(&bundle->head.tag, __ATOMIC_RELAXED);
    m_PendingCount.fetch_add(entries, std::memory_order_relaxed);
    bundle->submitMode = mode;
    if (mode == kJobModeImmediate)
    {
        JobEntry* first = static_cast<JobEntry*>(__atomic_load_n(&bundle->head.pointer, __ATOMIC_RELAXED));
        // No one else may dispatch it yet (stale sync points only read): a store does.
        StoreTaggedPointer(&bundle->head, nullptr, tag + 1);
        if (HasPendingDependency(bundle))
            ChainOnDependency(bundle, first, bundle->lastEntry);
        else
            PushReady(first, bundle->lastEntry);
    }
    else
    {
        // Held until the dispatcher that dequeues it lets go: the carrier it
        // dequeues must not be recycled under it.
        SetHeldBit(bundle);
        if (m_BundleQueue != nullptr)
            m_BundleQueue->Enqueue(bundle->carrier);
    }
    WakeWorkersForWork(entries < m_WorkerCount ? entries : m_WorkerCount);
    return JobSyncPoint{bundle, static_cast<std::uint32_t>(tag + 2)};
}

void JobScheduler::SubmitHeldBundles(JobBundle* first, JobBundle* last)
{
    if (first == nullptr || m_BundleQueue == nullptr)
        return;
    int sum = 0;
    LockFreeQueueNode* lastCarrier = first->carrier;
    for (LockFreeQueueNode* carrier = first->carrier; carrier != nullptr;
         carrier = static_cast<LockFreeQueueNode*>(carrier->LoadNext()))
    {
        JobBundle* bundle = static_cast<JobBundle*>(carrier->LoadPayload(0));
        sum += JobEntryCount(bundle, bundle->remaining.load(std::memory_order_relaxed));
        lastCarrier = carrier;
        if (bundle == last)
            break;
    }
    m_PendingCount.fetch_add(sum, std::memory_order_relaxed);
    m_BundleQueue->EnqueueList(first->carrier, lastCarrier);
    WakeWorkersForWork(sum < m_WorkerCount ? sum : m_WorkerCount);
}

void JobScheduler::PushReady(JobEntry* first, JobEntry* last)
{
    m_ReadyStack.PushList(first, last);
}

bool JobScheduler::ClaimEntries(JobBundle* bundle, TaggedPointer& observed)
{
    const std::uint64_t pendingTag = observed.tag;
    for (;;)
    {
        if (observed.tag != pendingTag || observed.pointer == nullptr)
            return false;
        // Full barrier; a torn snapshot only fails and retries here.
        TaggedPointer expected = observed;
        if (CompareExchangeTaggedPointer(&bundle->head, expected, TaggedPointer{nullptr, pendingTag + 1}))
            return true;
        observed = expected;
    }
}

bool JobScheduler::ParkOnDependents(JobBundle* bundle, std::uint64_t tag, JobEntry* first, JobEntry* last)
{
    TaggedPointer observed = LoadTaggedPointer(&bundle->head);
    for (;;)
    {
        // Tags only grow: once it moved on, the bundle completed and will not
        // release anything parked later.
        if (observed.tag != tag)
            return false;
        last->StoreNext(static_cast<LockFreeNode*>(observed.pointer));
        if (CompareExchangeTaggedPointer(&bundle->head, observed, TaggedPointer{first, tag}))
            return true;
    }
}

void JobScheduler::ChainOnDependency(JobBundle* bundle, JobEntry* first, JobEntry* last)
{
    for (;;)
    {
        JobBundle* dependency = bundle->dependency;
        const std::uint32_t version = bundle->dependencyVersion;
        if (IsNoDependency(dependency))
        {
            PushReady(first, last);
            return;
        }
        TaggedPointer observed = LoadTaggedPointer(&dependency->head);
        const std::uint32_t tag = static_cast<std::uint32_t>(observed.tag);
        if (tag == version - 2)
        {
            JobEntry* dependencyFirst = static_cast<JobEntry*>(observed.pointer);
            const std::uint64_t pendingTag = observed.tag;
            if (ClaimEntries(dependency, observed))
            {
                // We dispatched it: nothing can complete it before its
                // entries run, so the park cannot miss.
                ParkOnDependents(dependency, pendingTag + 1, first, last);
                bundle = dependency;
                first = dependencyFirst;
                last = dependency->lastEntry;
                continue;
            }
            continue; // someone else dispatched it meanwhile: look again
        }
        if (tag == version - 1)
        {
            if (!ParkOnDependents(dependency, observed.tag, first, last))
                PushReady(first, last);
            return;
        }
        PushReady(first, last);
        return;
    }
}

void JobScheduler::RunClaimedRun(JobBundle* bundle, JobEntry* first, std::uint32_t decrement, bool forWaiter)
{
    JobEntry* rest = static_cast<JobEntry*>(first->LoadNext());
    if (rest != nullptr)
        PushReady(rest, bundle->lastEntry);
    ExecuteJob(first, decrement, forWaiter);
}

void JobScheduler::WaitForDependency(JobBundle* bundle)
{
    JobBundle* dependency = bundle->dependency;
    const std::uint32_t version = bundle->dependencyVersion;
    TaggedPointer observed = LoadTaggedPointer(&dependency->head);
    if (static_cast<std::uint32_t>(observed.tag) == version - 2)
    {
        JobEntry* first = static_cast<JobEntry*>(observed.pointer);
        if (ClaimEntries(dependency, observed))
        {
            if (HasPendingDependency(dependency))
                ChainOnDependency(dependency, first, dependency->lastEntry);
            else
                RunClaimedRun(dependency, first, 1);
        }
    }
    while (static_cast<std::uint32_t>(LoadTag(dependency)) == version - 1)
    {
        LockFreeNode* node = m_ReadyStack.Pop();
        if (node == nullptr)
        {
            SpinWaitHint();
            continue;
        }
        JobEntry* entry = static_cast<JobEntry*>(node);
        JobBundle* entryBundle = entry->bundle;
        if (ExecuteJob(entry, 1) && entryBundle == dependency)
            return;
    }
}

bool JobScheduler::ExecuteJob(JobEntry* entry, std::uint32_t decrement, bool forWaiter)
{
    m_PendingCount.fetch_sub(1, std::memory_order_relaxed);
    JobBundle* bundle = entry->bundle;
    const JobFunction combine = bundle->combineFunction;
    void* const combineData = bundle->combineData;
    if (HasPendingDependency(bundle))
        WaitForDependency(bundle);

    if ((entry->indexAndFlags & JobEntry::kCallWithIndex) != 0)
    {
        // Every entry takes exactly one index and there are as many indices
        // as entries, so the two ends never hand out the same one.
        std::uint32_t index;
        if (forWaiter)
        {
            if (!bundle->waiterHelps.load(std::memory_order_relaxed))
                bundle->waiterHelps.store(true, std::memory_order_relaxed);
            index = bundle->frontIndex.fetch_add(1, std::memory_order_relaxed);
        }
        else if (bundle->waiterHelps.load(std::memory_order_relaxed))
            index = bundle->backIndex.fetch_sub(1, std::memory_order_relaxed) - 1;
        else
            index = bundle->frontIndex.fetch_add(1, std::memory_order_relaxed);
        reinterpret_cast<JobForEachFunction>(entry->function)(entry->userData, index & JobEntry::kIndexMask);
    }
    else
        reinterpret_cast<JobFunction>(entry->function)(entry->userData);

    // acq_rel: the last finisher sees every other entry's work. When all that
    // is left is this entry's own share, no one else can change the count any
    // more, and the acquiring read has seen the others' work already.
    std::uint32_t now = 0;
    if (bundle->remaining.load(std::memory_order_acquire) == decrement)
        bundle->remaining.store(0, std::memory_order_relaxed);
    else
        now = bundle->remaining.fetch_sub(decrement, std::memory_order_acq_rel) - decrement;
    if ((now & JobBundle::kCountMask) == 1 && combine != nullptr)
    {
        combine(combineData);
        now = bundle->remaining.fetch_sub(1, std::memory_order_acq_rel) - 1;
    }
    else if ((now & JobBundle::kCountMask) != 0)
    {
        PushEntry(entry);
        return false;
    }

    CompleteBundle(bundle);
    // With the held bit still set, whoever removes it recycles the carrier.
    if (now == 0)
        PushCarrier(bundle->carrier);
    PushEntry(entry);
    return true;
}

void JobScheduler::CompleteBundle(JobBundle* bundle)
{
    TaggedPointer observed = LoadTaggedPointer(&bundle->head);
    while (!CompareExchangeTaggedPointer(&bundle->head, observed, TaggedPointer{nullptr, observed.tag + 1}))
    {
    }

    JobEntry* runFirst = nullptr;
    JobEntry* runLast = nullptr;
    int runLength = 0;
    JobEntry* waiters = nullptr;
    JobEntry* node = static_cast<JobEntry*>(observed.pointer);
    while (node != nullptr)
    {
        JobEntry* next = static_cast<JobEntry*>(node->LoadNext());
        if (node->function == reinterpret_cast<void*>(&PostWaiterSemaphore))
        {
            PostWaiterSemaphore(node->userData);
            node->StoreNext(waiters);
            waiters = node;
        }
        else
        {
            node->StoreNext(nullptr);
            if (runLast != nullptr)
                runLast->StoreNext(node);
            else
                runFirst = node;
            runLast = node;
            ++runLength;
        }
        node = next;
    }
    if (runFirst != nullptr)
    {
        PushReady(runFirst, runLast);
        WakeWorkersForWork(runLength < m_WorkerCount ? runLength : m_WorkerCount);
    }
    while (waiters != nullptr)
    {
        JobEntry* next = static_cast<JobEntry*>(waiters->LoadNext());
        PushEntry(waiters);
        waiters = next;
    }
}

bool JobScheduler::TryRunJob()
{
    LockFreeNode* node = m_ReadyStack.Pop();
    if (node == nullptr)
        return false;
    ExecuteJob(static_cast<JobEntry*>(node), 1);
    return true;
}

bool JobScheduler::TryDispatchQueuedBundle()
{
    return DispatchQueuedBundle(nullptr);
}

bool JobScheduler::DispatchQueuedBundle(WorkerState* state)
{
    if (m_BundleQueue == nullptr)
        return false;
    LockFreeQueueNode* carrier = m_BundleQueue->Dequeue();
    if (carrier == nullptr)
        return false;
    DispatchCarrier(carrier, state);
    return true;
}

void JobScheduler::DispatchCarrier(LockFreeQueueNode* carrier, WorkerState* state)
{
    JobBundle* bundle = static_cast<JobBundle*>(carrier->LoadPayload(0));
    bundle->carrier = carrier;

    bool heldRemoved = false;
    TaggedPointer observed = LoadTaggedPointer(&bundle->head);
    if (observed.pointer != nullptr && (observed.tag & 1) == 0)
    {
        JobEntry* first = static_cast<JobEntry*>(observed.pointer);
        if (ClaimEntries(bundle, observed))
        {
            if (HasPendingDependency(bundle))
                ChainOnDependency(bundle, first, bundle->lastEntry);
            else
            {
                if (state != nullptr)
                    StopSearching(*state);
                RunClaimedRun(bundle, first, JobBundle::kHeldBit + 1);
                heldRemoved = true;
            }
        }
    }
    if (!heldRemoved)
    {
        const std::uint32_t now =
            bundle->remaining.fetch_sub(JobBundle::kHeldBit, std::memory_order_acq_rel) - JobBundle::kHeldBit;
        if (now == 0)
        {
            // The last entry may still be completing the bundle.
            while ((LoadTag(bundle) & 1) != 0)
                SpinWaitHint();
            PushCarrier(carrier);
        }
    }
}

void JobScheduler::RunOwnClaimedRun(JobBundle* bundle, JobEntry* first)
{
    // Its carrier at the front of the queue waits only for the held bit to
    // go: taking it off here, before the run, spares a worker the round trip
    // and the bundle one more change, and leaves the queue sooner empty.
    LockFreeQueueNode* carrier = nullptr;
    if (m_BundleQueue != nullptr && bundle->submitMode != kJobModeImmediate &&
        m_BundleQueue->PeekFirstPayload() == bundle)
        carrier = m_BundleQueue->Dequeue();
    if (carrier != nullptr && carrier->LoadPayload(0) == bundle)
    {
        bundle->carrier = carrier;
        RunClaimedRun(bundle, first, JobBundle::kHeldBit + 1);
        return;
    }
    RunClaimedRun(bundle, first, 1);
    // Ours was taken meanwhile: the one dequeued instead is dispatched.
    if (carrier != nullptr)
        DispatchCarrier(carrier, nullptr);
}

bool JobScheduler::TryRunJobOrDispatch()
{
    return TryRunJob() || TryDispatchQueuedBundle();
}

void JobScheduler::WakeWorkers(int count)
{
    if (count <= 0)
        return;
    std::int32_t observed = m_WakeCount.load(std::memory_order_relaxed);
    std::int32_t desired;
    for (;;)
    {
        const std::int64_t raised = static_cast<std::int64_t>(observed) + count;
        desired = raised < m_WakeMaximum ? static_cast<std::int32_t>(raised) : m_WakeMaximum;
        if (desired == observed)
            return;
        if (m_WakeCount.compare_exchange_weak(observed, desired, std::memory_order_seq_cst))
            break;
    }
    const int posts = (desired < 0 ? desired : 0) - (observed < 0 ? observed : 0);
    if (posts > 0)
    {
        // Counted before they run, so that the submissions in between leave
        // the remaining sleepers alone.
        m_SearchingCount.fetch_add(posts, std::memory_order_seq_cst);
        m_WakeSemaphore.Signal(posts);
    }
}

void JobScheduler::WakeWorkersForWork(int count)
{
    // The work was published by a locked exchange before this read; a worker
    // that stops searching re-checks for work after its own change of the
    // count, so one of the two always sees the other.
    WakeWorkers(count - m_SearchingCount.load(std::memory_order_seq_cst));
}

void JobScheduler::StartSearching(WorkerState& state)
{
    if (state.searching)
        return;
    state.searching = true;
    m_SearchingCount.fetch_add(1, std::memory_order_seq_cst);
}

void JobScheduler::StopSearching(WorkerState& state)
{
    if (state.spinning)
    {
        state.spinning = false;
        m_SpinnerPresent.store(false, std::memory_order_release);
    }
    if (!state.searching)
        return;
    state.searching = false;
    // Submissions seen while this worker was searching woke no one for the
    // work it leaves behind.
    if (m_SearchingCount.fetch_sub(1, std::memory_order_seq_cst) == 1 && HasQueuedOrReadyWork())
        WakeWorkers(1);
}

bool JobScheduler::HasQueuedOrReadyWork() const
{
    return !m_ReadyStack.IsEmpty() || (m_BundleQueue != nullptr && !m_BundleQueue->IsEmpty());
}

bool JobScheduler::SleepWorker()
{
    std::int32_t observed = m_WakeCount.load(std::memory_order_relaxed);
    for (;;)
    {
        if (observed == INT32_MIN + 1 || observed == INT32_MIN)
            return false;
        if (m_WakeCount.compare_exchange_weak(observed, observed - 1, std::memory_order_seq_cst))
            break;
    }
    const bool waits = observed - 1 < 0;
    if (waits)
        m_WakeSemaphore.WaitForSignal();
    FullMemoryFence();
    return waits;
}

bool JobScheduler::SpinForWork(int quietSpins) const
{
    for (int spin = 0; spin < quietSpins && spin < kSpinsBeforeSleep; ++spin)
        SpinWaitHint();
    for (int spin = quietSpins; spin < kSpinsBeforeSleep; ++spin)
    {
        // Plain reads only: the submitter's lines stay where they are.
        if (HasQueuedOrReadyWork() || m_StopMode.load(std::memory_order_relaxed) != kJobStopRunning)
            return true;
        SpinWaitHint();
    }
    return false;
}

void* JobScheduler::WorkerLoopEntry(void* scheduler)
{
    static_cast<JobScheduler*>(scheduler)->WorkerLoop();
    return nullptr;
}

void JobScheduler::WorkerLoop()
{
    m_AwakeCount.fetch_add(1, std::memory_order_seq_cst);
    WorkerState state = {false, false, 0};
    StartSearching(state);
    int idlePasses = 0;
    for (;;)
    {
        if (m_StopMode.load(std::memory_order_seq_cst) == kJobStopNow)
            break;

        bool ranAny = false;
        bool stopNow = false;
        while (LockFreeNode* node = m_ReadyStack.Pop())
        {
            StopSearching(state);
            ExecuteJob(static_cast<JobEntry*>(node), 1);
            ranAny = true;
            if (m_StopMode.load(std::memory_order_seq_cst) == kJobStopNow)
            {
                stopNow = true;
                break;
            }
        }
        if (stopNow)
            break;
        if (ranAny)
        {
            idlePasses = 0;
            state.quietSpins = 0;
        }

        if (DispatchQueuedBundle(&state))
        {
            idlePasses = 0;
            if (!state.searching)
                state.quietSpins = 0;
            continue;
        }
        StartSearching(state);
        if (m_StopMode.load(std::memory_order_seq_cst) == kJobStopWhenIdle)
            break;

        if (m_PendingCount.load(std::memory_order_relaxed) < m_AwakeCount.load(std::memory_order_relaxed) ||
            idlePasses == 10)
        {
            // Work often follows work: watching for it a little while costs
            // the submitter no wake-up call and this worker no sleep.
            if (!state.spinning && !m_SpinnerPresent.load(std::memory_order_relaxed) &&
                !m_SpinnerPresent.exchange(true, std::memory_order_acquire))
                state.spinning = true;
            if (state.spinning && SpinForWork(state.quietSpins))
            {
                // Doubled on every look that finds nothing left to take.
                state.quietSpins = state.quietSpins == 0
                                       ? 1
                                       : (state.quietSpins < kMaxQuietSpins ? state.quietSpins * 2 : kMaxQuietSpins);
                continue;
            }
            if (state.spinning)
            {
                state.spinning = false;
                m_SpinnerPresent.store(false, std::memory_order_release);
            }
            // No longer searching, then a last look: a submission that still
            // counted this worker as searching woke no one for its work.
            m_SearchingCount.fetch_sub(1, std::memory_order_seq_cst);
            state.searching = false;
            FullMemoryFence();
            if (HasQueuedOrReadyWork() || m_StopMode.load(std::memory_order_seq_cst) != kJobStopRunning)
            {
                StartSearching(state);
                continue;
            }
            m_AwakeCount.fetch_sub(1, std::memory_order_seq_cst);
            // A post counted this worker as searching already.
            if (SleepWorker())
                state.searching = true;
            else
                StartSearching(state);
            m_AwakeCount.fetch_add(1, std::memory_order_seq_cst);
            idlePasses = 0;
            continue;
        }
        SleepSeconds(0);
        ++idlePasses;
    }
    StopSearching(state);
    m_AwakeCount.fetch_sub(1, std::memory_order_seq_cst);
}

bool JobScheduler::AddWaiter(JobBundle* bundle, std::uint32_t version, Semaphore* semaphore)
{
    TaggedPointer observed = LoadTaggedPointer(&bundle->head);
    if (static_cast<std::uint32_t>(observed.tag) != version - 1)
        return false;
    JobEntry* waiter = PopEntry();
    if (waiter == nullptr)
        return false;
    waiter->function = reinterpret_cast<void*>(&PostWaiterSemaphore);
    waiter->userData = semaphore;
    waiter->indexAndFlags = 0;
    waiter->bundle = nullptr;
    if (ParkOnDependents(bundle, observed.tag, waiter, waiter))
        return true;
    PushEntry(waiter);
    return false;
}

void JobScheduler::WaitForBundle(JobBundle* bundle, std::uint32_t version)
{
    // A stopped scheduler runs nothing more: its bundles stay as they are.
    if (bundle == nullptr || IsJoined())
        return;
    TaggedPointer observed = LoadTaggedPointer(&bundle->head);
    if (static_cast<std::uint32_t>(observed.tag) == version - 2)
    {
        JobEntry* first = static_cast<JobEntry*>(observed.pointer);
        if (ClaimEntries(bundle, observed))
        {
            if (HasPendingDependency(bundle))
            {
                ChainOnDependency(bundle, first, bundle->lastEntry);
                if (m_BundleQueue != nullptr && m_BundleQueue->PeekFirstPayload() == bundle)
                    TryDispatchQueuedBundle();
            }
            else if (first->LoadNext() != nullptr)
            {
                // Entries for the workers too: they go out first, and the
                // carrier is let go after this one's share, as the workers
                // have the queue's lines to themselves while they take them.
                // Told before they go out that they work from the back.
                bundle->waiterHelps.store(true, std::memory_order_relaxed);
                RunClaimedRun(bundle, first, 1, true);
                if (m_BundleQueue != nullptr && m_BundleQueue->PeekFirstPayload() == bundle)
                    TryDispatchQueuedBundle();
            }
            else
                RunOwnClaimedRun(bundle, first);
        }
    }
    const bool onMainThread = IsMainThread();
    int spins = 0;
    while (static_cast<std::uint32_t>(LoadTag(bundle)) == version - 1 && !IsJoined())
    {
        if (LockFreeNode* node = m_ReadyStack.Pop())
        {
            JobEntry* entry = static_cast<JobEntry*>(node);
            JobBundle* entryBundle = entry->bundle;
            if (ExecuteJob(entry, 1, entryBundle == bundle) && entryBundle == bundle)
                return;
            continue;
        }
        if (onMainThread && spins < kSpinsBeforeSleep)
        {
            // The last entries are often about to finish on the workers:
            // a short watch spares the sleep and the post that ends it.
            ++spins;
            SpinWaitHint();
        }
        else if (onMainThread)
        {
            spins = 0;
            // Sleeps only when the waiter made it onto the list before the
            // bundle completed; the completion posts exactly once for it.
            Semaphore& semaphore = GetThreadWaitSemaphore();
            if (AddWaiter(bundle, version, &semaphore))
                semaphore.WaitForSignal();
        }
        else
            SpinWaitHint();
    }
}

void JobScheduler::SetWorkerPriority(int level)
{
    for (int i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].ApplyPriority(level);
}

void JobScheduler::Shutdown(int mode)
{
    int expected = kJobStopRunning;
    if (mode == kJobStopRunning || !m_StopMode.compare_exchange_strong(expected, mode, std::memory_order_seq_cst))
        return;
    WakeWorkers(m_WorkerCount);
    for (int i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].Join(true);
    for (int i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].~Thread();
    if (m_Workers != nullptr)
        FreeMemory(m_Workers, kMemThread);
    m_Workers = nullptr;
    m_WorkerCount = 0;
    m_WakeMaximum = 0;

    if (m_BundleQueue != nullptr)
    {
        // Its last dummy was once a carrier that a lagging consumer of another
        // scheduler's queue may still read: it stays a recorded pool block,
        // freed with the pools.
        DestroyLockFreeQueueKeepingLastNode(m_BundleQueue, kMemThread);
        m_BundleQueue = nullptr;
    }
    // Dropped ready entries stay with the recorded blocks until the emptying.
    m_ReadyStack.PopAll();
    m_Joined.store(true, std::memory_order_release);
}

JobScheduler* CreateJobScheduler(const char* name, const char* workerThreadName, int workerCount)
{
    if (s_GlobalScheduler != nullptr)
        return s_GlobalScheduler;
    if (workerCount == -1)
    {
        const JobProcessorCountFunction query = s_ProcessorCountFunction.load(std::memory_order_relaxed);
        workerCount = ProcessorsForWorkers(query != nullptr ? query() : QueryProcessorCountFromLibrary()) - 1;
    }
    if (workerCount < 1)
        workerCount = 1;
    if (workerCount > JobScheduler::kMaxWorkers)
        workerCount = JobScheduler::kMaxWorkers;
    void* memory = AllocateMemory(sizeof(JobScheduler), alignof(JobScheduler), kMemJobScheduler, 0, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    s_GlobalScheduler =
        new (memory) JobScheduler(workerCount, JobScheduler::kWorkerTempAllocatorSize, -1, name, workerThreadName);
    return s_GlobalScheduler;
}

void DestroyJobScheduler()
{
    JobScheduler* scheduler = s_GlobalScheduler;
    if (scheduler == nullptr)
        return;
    scheduler->Shutdown(kJobStopNow);
    s_GlobalScheduler = nullptr;
    DeleteLabelled(scheduler, kMemJobScheduler);
}

JobScheduler* GetJobScheduler()
{
    return s_GlobalScheduler;
}

bool JobSchedulerExists()
{
    return s_GlobalScheduler != nullptr;
}

int GetJobWorkerCount()
{
    return s_GlobalScheduler != nullptr ? s_GlobalScheduler->GetWorkerCount() : 0;
}

void JobSchedulerHelpOnce()
{
    if (s_GlobalScheduler != nullptr)
        s_GlobalScheduler->TryRunJobOrDispatch();
}

namespace
{
std::size_t CountStack(LockFreeStack& stack)
{
    // Diagnostics for quiet moments only: walks the chain without claiming it.
    std::size_t count = 0;
    for (LockFreeNode* node = static_cast<LockFreeNode*>(stack.LoadHead().pointer); node != nullptr;
         node = node->LoadNext())
        ++count;
    return count;
}
} // namespace

std::size_t GetJobBundlePoolSize()
{
    return CountStack(s_BundlePool);
}

std::size_t GetJobEntryPoolSize()
{
    return CountStack(s_EntryPool);
}
