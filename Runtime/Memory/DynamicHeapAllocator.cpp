#include "Runtime/Memory/DynamicHeapAllocator.h"

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/AlignmentRounding.h"
#include "Runtime/Memory/AsanPoisoning.h"
#include "Runtime/Memory/SystemMemory.h"
#include "Runtime/Memory/Tlsf.h"
#include "Runtime/Player/MainThreadID.h"
#include "Runtime/Threading/SleepSeconds.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

struct DynamicHeapAllocator::LargeAllocation
{
    LargeAllocation* next;
    void* rawBlock;
    void* block;
    uint64_t rawSize;
    uint64_t size;
};

constinit thread_local HeapThreadLists t_HeapLists{};

namespace
{
constexpr size_t kMaximumSize = ~size_t(0);
constexpr int kLargeAllocationAttempts = 5;
constexpr double kProbeSleepSeconds = 0.05;

// Takes the heap's lock only when the heap was made with locking.
class ConditionalLock
{
public:
    ConditionalLock(Mutex& mutex, bool take) : m_Mutex(take ? &mutex : nullptr)
    {
        if (m_Mutex != nullptr)
            m_Mutex->LockAfterBriefSpin();
    }
    ~ConditionalLock()
    {
        if (m_Mutex != nullptr)
            m_Mutex->Unlock();
    }
    ConditionalLock(const ConditionalLock&) = delete;
    ConditionalLock& operator=(const ConditionalLock&) = delete;

private:
    Mutex* m_Mutex;
};

bool RoundUp(size_t value, size_t align, size_t& rounded)
{
    if (value > kMaximumSize - (align - 1))
        return false;
    rounded = RoundUpToMultiple(value, align);
    return true;
}

// Rounds to the width of the segregated-fit class, so that a block of exactly
// this size fits its class and freed blocks are reused exactly.
bool RoundToClassWidth(size_t size, size_t align, size_t& rounded)
{
    if (!RoundUp(size, align, rounded))
        return false;
    if (rounded > 32)
    {
        const int highest = 63 - __builtin_clzll(rounded / 32);
        return RoundUp(rounded, size_t(1) << highest, rounded);
    }
    return true;
}

void ReportSizeOverflow()
{
    LogMessage("Size overflow in allocator.", 0, "", __LINE__, kLogModeError | kLogModeSevere, 0, 0, 0);
}

void* SystemAllocate(size_t size)
{
    return SystemMemoryAllocate(size);
}

void SystemFree(void* ptr)
{
    SystemMemoryFree(ptr);
}

void IgnoreBlock(void*, size_t, int, void*) {}

constexpr int kThreadListClasses = HeapThreadLists::kClassCount;

// The width of a list class: every block on its lists is exactly this large.
constexpr size_t ListClassWidth(int sizeClass)
{
    if (sizeClass <= 64)
        return static_cast<size_t>(sizeClass) * 16;
    if (sizeClass <= 96)
        return 1024 + static_cast<size_t>(sizeClass - 64) * 32;
    return 2048 + static_cast<size_t>(sizeClass - 96) * 64;
}

// Constant-initialised and never destroyed: threads may leave after the statics are gone.
constinit std::mutex g_LiveHeapsMutex;
constinit DynamicHeapAllocator* g_LiveHeaps = nullptr;
std::atomic<uint64_t> g_NextHeapSerial{1};

void ForgetThreadLists()
{
    HeapThreadLists& lists = t_HeapLists;
    lists.ownerSerial = 0;
    lists.slotIndex = nullptr;
    for (uint32_t& count : lists.counts)
        count = 0;
    lists.Hold(0, 0);
    // Relaxed: the record belongs to no heap any more.
    lists.record.floor.store(0, std::memory_order_relaxed);
    lists.record.next = nullptr;
    lists.record.registered = false;
}

// The header of a large block sits in bytes poisoned to callers.
ORVIX_ALLOCATOR_INTERNAL uint64_t ReadLargeHeader(const void* block)
{
    return *reinterpret_cast<const uint64_t*>(static_cast<const unsigned char*>(block) - 8);
}
} // namespace

// Blocks that threads' lists of a locking heap overflowed with, whole lists
// at a time, for any thread whose list of the class runs dry. They count as
// free, as on the threads' lists, and go back to the pools on FrameMaintenance,
// ThreadCleanup, at every thread's exit and before the heap grows.
struct DynamicHeapAllocator::SharedLists
{
    static constexpr size_t kMaximumBytes = 4 * 1024 * 1024;
    static constexpr uint32_t kBlocksPerClass = 4 * HeapThreadLists::kBlocksPerClass;

    // Guards blocks, counts, bytes and the record's cached figures; taken
    // after the heap's lock, never before it.
    Mutex lock;
    // Written under the lock; read without it (relaxed) as a hint that a
    // class has blocks.
    std::atomic<uint32_t> counts[kThreadListClasses] = {};
    size_t bytes = 0;
    int32_t blockCount = 0;
    HeapCacheRecord record;
    void* blocks[kThreadListClasses][kBlocksPerClass];

    void Publish()
    {
        // Relaxed: written under the lock; the heap's checks read them.
        record.cachedBytes.store(bytes, std::memory_order_relaxed);
        record.cachedBlocks.store(blockCount, std::memory_order_relaxed);
    }
};

DynamicHeapAllocator::DynamicHeapAllocator(uint32_t poolSize, size_t splitLimit, bool useLocking, const char* name)
    : AllocatorInterface(name), m_SplitLimit(splitLimit), m_UseLocking(useLocking),
      m_PoolSize(poolSize), m_LargeAllocations(nullptr), m_SystemAllocate(SystemAllocate), m_SystemFree(SystemFree),
      m_Serial(g_NextHeapSerial.fetch_add(1, std::memory_order_relaxed)), m_NextLive(nullptr),
      m_PoolSlots(), m_SlotIndex(nullptr), m_PoolSlotsSeen(0), m_SharedLists(nullptr), m_PublishedBytes(0),
      m_PublishedCount(0), m_CheckedPeak(0), m_FloorSum(0), m_ListedBytes(0),
      m_CacheRecords(nullptr)
{
    static_assert(FreeLists::kClassCount == kThreadListClasses, "one set of size classes for both kinds of list");
    static_assert(FreeLists::ExactClassesMatch(), "the free's class lookup differs from ClassOf");
    if (m_UseLocking)
    {
        std::lock_guard<std::mutex> guard(g_LiveHeapsMutex);
        m_NextLive = g_LiveHeaps;
        g_LiveHeaps = this;
    }
}

// Its destructor gives the leaving thread's listed blocks back.
struct HeapThreadListsReaper
{
    ~HeapThreadListsReaper() { DynamicHeapAllocator::ReturnThreadListsAtExit(); }
};

namespace
{
thread_local HeapThreadListsReaper t_HeapListsReaper;
} // namespace

void DynamicHeapAllocator::ReturnThreadListsAtExit()
{
    t_HeapLists.leaving = true;
    if (t_HeapLists.ownerSerial == 0)
        return;
    std::lock_guard<std::mutex> guard(g_LiveHeapsMutex);
    for (DynamicHeapAllocator* live = g_LiveHeaps; live != nullptr; live = live->m_NextLive)
    {
        if (live->m_Serial == t_HeapLists.ownerSerial)
        {
            live->ReturnThreadLists();
            return;
        }
    }
    ForgetThreadLists(); // the heap is gone, and its pools with it
}

void DynamicHeapAllocator::ThreadCleanup()
{
    if (m_UseLocking && t_HeapLists.ownerSerial == m_Serial)
        ReturnThreadLists();
    else if (SharedListsHoldBlocks())
    {
        Mutex::AutoLock lock(m_Mutex);
        ReturnSharedLists();
    }
}

void DynamicHeapAllocator::FrameMaintenance(bool)
{
    ThreadCleanup();
}

bool DynamicHeapAllocator::SharedListsHoldBlocks() const
{
    // Acquire: pairs with the release that published the record.
    const SharedLists* shared = __atomic_load_n(&m_SharedLists, __ATOMIC_ACQUIRE);
    if (shared == nullptr)
        return false;
    for (const std::atomic<uint32_t>& count : shared->counts)
    {
        if (count.load(std::memory_order_relaxed) != 0)
            return true;
    }
    return false;
}

namespace
{
// Called with the heap's lock held, after the record's cached bytes fell:
// keeps every floor at or below its cached bytes, and the floors' sum with them.
void LowerHeapCacheFloor(HeapCacheRecord& record, uint64_t& floorSum)
{
    // Relaxed: floors change under the heap's lock only.
    const uint64_t cached = record.cachedBytes.load(std::memory_order_relaxed);
    const uint64_t floor = record.floor.load(std::memory_order_relaxed);
    if (cached < floor)
    {
        floorSum -= floor - cached;
        record.floor.store(cached, std::memory_order_relaxed);
    }
}

// Called under the shared lists' lock, after bytes moved from one record's
// cache to another's: the floor drop of the giver goes to the taker, so the
// floors' sum stays and each floor stays at or below its cached bytes. A
// check running at the same time may overwrite these floors: that can only
// happen while threads run at once, and the reading of the peak checks again.
void MoveHeapCacheFloor(HeapCacheRecord& giver, HeapCacheRecord& taker)
{
    // Relaxed: floors change under the heap's lock only.
    const uint64_t cached = giver.cachedBytes.load(std::memory_order_relaxed);
    const uint64_t floor = giver.floor.load(std::memory_order_relaxed);
    if (cached >= floor)
        return;
    giver.floor.store(cached, std::memory_order_relaxed);
    taker.floor.store(taker.floor.load(std::memory_order_relaxed) + (floor - cached), std::memory_order_relaxed);
}
} // namespace

// Called with the heap's lock held: listed blocks of one class back to their pools.
ORVIX_ALLOCATOR_INTERNAL void DynamicHeapAllocator::ReturnBlocksLocked(void* const* blocks, uint32_t count,
                                                                       size_t width)
{
    for (uint32_t index = 0; index < count; ++index)
    {
        void* block = blocks[index];
        PoolList* list = &m_SmallPools;
        HeapPool* pool = FindPoolIn(m_SmallPools, block);
        if (pool == nullptr)
        {
            list = &m_LargePools;
            pool = FindPoolIn(m_LargePools, block);
        }
        CountDeallocation(width);
        --pool->liveBlocks;
        tlsf_free(pool->control, block);
        if (pool->liveBlocks == 0)
            ReleasePool(*list, pool);
    }
}

// Called with the heap's lock held.
ORVIX_ALLOCATOR_INTERNAL void DynamicHeapAllocator::ReturnSharedLists()
{
    SharedLists* shared = __atomic_load_n(&m_SharedLists, __ATOMIC_ACQUIRE);
    if (shared == nullptr)
        return;
    Mutex::AutoLock sharedLock(shared->lock);
    for (int sizeClass = 0; sizeClass < kThreadListClasses; ++sizeClass)
    {
        const uint32_t count = shared->counts[sizeClass].load(std::memory_order_relaxed);
        ReturnBlocksLocked(shared->blocks[sizeClass], count, ListClassWidth(sizeClass));
        shared->counts[sizeClass].store(0, std::memory_order_relaxed);
    }
    shared->bytes = 0;
    shared->blockCount = 0;
    shared->Publish();
    LowerHeapCacheFloor(shared->record, m_FloorSum);
}

// Moves the calling thread's whole list of a class to the shared lists, or
// when they are full back to the pools; false when neither was possible.
ORVIX_ALLOCATOR_INTERNAL bool DynamicHeapAllocator::SpillThreadList(int sizeClass)
{
    HeapThreadLists& lists = t_HeapLists;
    const uint32_t count = lists.counts[sizeClass];
    const size_t bytes = static_cast<size_t>(count) * ListClassWidth(sizeClass);
    SharedLists* shared = __atomic_load_n(&m_SharedLists, __ATOMIC_ACQUIRE);
    if (shared == nullptr)
    {
        Mutex::AutoLock lock(m_Mutex);
        shared = __atomic_load_n(&m_SharedLists, __ATOMIC_ACQUIRE);
        if (shared == nullptr)
        {
            void* memory = m_SystemAllocate(sizeof(SharedLists));
            if (memory == nullptr)
                return false;
            shared = new (memory) SharedLists();
            RegisterRecordLocked(&shared->record);
            // Release: the record is complete before other threads find it.
            __atomic_store_n(&m_SharedLists, shared, __ATOMIC_RELEASE);
        }
    }
    {
        // The blocks change hands between two records: the heap's lock is
        // not needed, as the used bytes stay.
        Mutex::BriefAutoLock sharedLock(shared->lock);
        const uint32_t sharedCount = shared->counts[sizeClass].load(std::memory_order_relaxed);
        if (shared->bytes + bytes <= SharedLists::kMaximumBytes && sharedCount + count <= SharedLists::kBlocksPerClass)
        {
            for (uint32_t index = 0; index < count; ++index)
                shared->blocks[sizeClass][sharedCount + index] = lists.blocks[sizeClass][index];
            shared->counts[sizeClass].store(sharedCount + count, std::memory_order_relaxed);
            shared->bytes += bytes;
            shared->blockCount += static_cast<int32_t>(count);
            shared->Publish();
            lists.counts[sizeClass] = 0;
            lists.Hold(lists.Bytes() - bytes, lists.BlockCount() - static_cast<int32_t>(count));
            MoveHeapCacheFloor(lists.record, shared->record);
            return true;
        }
    }
    Mutex::BriefAutoLock lock(m_Mutex);
    ReturnBlocksLocked(lists.blocks[sizeClass], count, ListClassWidth(sizeClass));
    lists.counts[sizeClass] = 0;
    lists.Hold(lists.Bytes() - bytes, lists.BlockCount() - static_cast<int32_t>(count));
    LowerHeapCacheFloor(lists.record, m_FloorSum);
    return true;
}

// Takes blocks of the shared list of a class for the calling thread, whose list of it is empty.
ORVIX_ALLOCATOR_INTERNAL bool DynamicHeapAllocator::RefillThreadList(int sizeClass)
{
    SharedLists* shared = __atomic_load_n(&m_SharedLists, __ATOMIC_ACQUIRE);
    // Relaxed: a hint only; the count is read again under the lock.
    if (shared == nullptr || shared->counts[sizeClass].load(std::memory_order_relaxed) == 0)
        return false;
    HeapThreadLists& lists = t_HeapLists;
    Mutex::BriefAutoLock sharedLock(shared->lock);
    const uint32_t sharedCount = shared->counts[sizeClass].load(std::memory_order_relaxed);
    if (sharedCount == 0)
        return false;
    // Half a list, so that the thread's next frees of the class find room
    // before the list spills again.
    constexpr uint32_t kRefillBlocks = HeapThreadLists::kBlocksPerClass / 2;
    const uint32_t count = sharedCount < kRefillBlocks ? sharedCount : kRefillBlocks;
    const size_t bytes = static_cast<size_t>(count) * ListClassWidth(sizeClass);
    for (uint32_t index = 0; index < count; ++index)
        lists.blocks[sizeClass][index] = shared->blocks[sizeClass][sharedCount - count + index];
    shared->counts[sizeClass].store(sharedCount - count, std::memory_order_relaxed);
    shared->bytes -= bytes;
    shared->blockCount -= static_cast<int32_t>(count);
    shared->Publish();
    lists.counts[sizeClass] = count;
    lists.Hold(lists.Bytes() + bytes, lists.BlockCount() + static_cast<int32_t>(count));
    MoveHeapCacheFloor(shared->record, lists.record);
    return true;
}

// The calling thread starts to keep lists for this heap, unless it keeps them
// for another one or is leaving.
bool DynamicHeapAllocator::AdoptThreadLists()
{
    HeapThreadLists& lists = t_HeapLists;
    if (lists.ownerSerial == m_Serial)
        return true;
    if (lists.ownerSerial != 0 || lists.leaving || !m_UseLocking)
        return false;
    if (!lists.exitHookSet)
    {
        lists.exitHookSet = true;
        // Referring to it sets up its destructor for this thread's exit.
        HeapThreadListsReaper* volatile reaper = &t_HeapListsReaper;
        (void)reaper;
    }
    {
        Mutex::AutoLock lock(m_Mutex);
        RegisterRecordLocked(&lists.record);
    }
    lists.ownerSerial = m_Serial;
    return true;
}

void DynamicHeapAllocator::ReturnThreadLists()
{
    Mutex::AutoLock lock(m_Mutex);
    HeapThreadLists& lists = t_HeapLists;
    for (int sizeClass = 0; sizeClass < kThreadListClasses; ++sizeClass)
        ReturnBlocksLocked(lists.blocks[sizeClass], lists.counts[sizeClass], ListClassWidth(sizeClass));
    UnregisterRecordLocked(&lists.record);
    ForgetThreadLists();
    ReturnSharedLists();
}

// Called with the heap's lock held.
void DynamicHeapAllocator::RegisterRecordLocked(HeapCacheRecord* record)
{
    if (record->registered)
        return;
    // Relaxed: floors change under the heap's lock only.
    const uint64_t cached = record->cachedBytes.load(std::memory_order_relaxed);
    record->floor.store(cached, std::memory_order_relaxed);
    m_FloorSum += cached;
    record->next = m_CacheRecords;
    record->registered = true;
    m_CacheRecords = record;
}

// Called with the heap's lock held.
void DynamicHeapAllocator::UnregisterRecordLocked(HeapCacheRecord* record)
{
    if (!record->registered)
        return;
    for (HeapCacheRecord** link = &m_CacheRecords; *link != nullptr; link = &(*link)->next)
    {
        if (*link == record)
        {
            *link = record->next;
            break;
        }
    }
    m_FloorSum -= record->floor.load(std::memory_order_relaxed);
    record->floor.store(0, std::memory_order_relaxed);
    record->next = nullptr;
    record->registered = false;
}

// Called with the heap's lock held.
uint64_t DynamicHeapAllocator::CachedBytesLocked() const
{
    uint64_t cached = 0;
    for (const HeapCacheRecord* record = m_CacheRecords; record != nullptr; record = record->next)
        cached += record->cachedBytes.load(std::memory_order_relaxed);
    return cached;
}

// Called with the heap's lock held: the used bytes now against the peak. The
// room left below the peak is shared out among the records as floors below
// their cached bytes, so that the records' owners may take blocks from their
// lists down to their floors without a check: the used bytes stay at or below
// the published bytes less the floors' sum, which stays at or below the peak.
void DynamicHeapAllocator::CheckPeakLocked() const
{
    uint64_t cached = 0;
    uint64_t records = 0;
    for (const HeapCacheRecord* record = m_CacheRecords; record != nullptr; record = record->next)
    {
        // Relaxed: the owners' latest stores; exact once they synchronised with this thread.
        cached += record->cachedBytes.load(std::memory_order_relaxed);
        ++records;
    }
    const uint64_t published = m_PublishedBytes.load(std::memory_order_relaxed);
    const uint64_t used = published > cached ? published - cached : 0;
    uint64_t peak = m_CheckedPeak.load(std::memory_order_relaxed);
    if (used > peak)
    {
        peak = used;
        m_CheckedPeak.store(peak, std::memory_order_relaxed);
    }
    const uint64_t share = records != 0 ? (peak - used) / records : 0;
    uint64_t floorSum = 0;
    uint64_t given = 0;
    for (HeapCacheRecord* record = m_CacheRecords; record != nullptr; record = record->next)
    {
        // An owner may have taken blocks since the first pass: its budget
        // comes out of what it holds now, and the budgets never pass the room.
        const uint64_t bytes = record->cachedBytes.load(std::memory_order_relaxed);
        uint64_t budget = bytes < share ? bytes : share;
        if (given + budget > peak - used)
            budget = peak - used - given;
        given += budget;
        record->floor.store(bytes - budget, std::memory_order_relaxed);
        floorSum += bytes - budget;
    }
    m_FloorSum = floorSum;
}

void DynamicHeapAllocator::CheckPeak() const
{
    Mutex::BriefAutoLock lock(m_Mutex);
    CheckPeakLocked();
}

size_t DynamicHeapAllocator::GetUsedBytes() const
{
    if (!m_UseLocking)
    {
        // Relaxed: exact once the main thread synchronised with the reader.
        const uint64_t published = m_PublishedBytes.load(std::memory_order_relaxed);
        const uint64_t listed = m_ListedBytes.load(std::memory_order_relaxed);
        return published > listed ? published - listed : 0;
    }
    Mutex::AutoLock lock(m_Mutex);
    const uint64_t published = m_PublishedBytes.load(std::memory_order_relaxed);
    const uint64_t cached = CachedBytesLocked();
    return published > cached ? published - cached : 0;
}

size_t DynamicHeapAllocator::GetPeakUsedBytes() const
{
    if (!m_UseLocking)
        return m_CheckedPeak.load(std::memory_order_relaxed);
    Mutex::AutoLock lock(m_Mutex);
    // The reading itself is a check, so the peak is never below the bytes used now.
    CheckPeakLocked();
    return m_CheckedPeak.load(std::memory_order_relaxed);
}

int32_t DynamicHeapAllocator::GetAllocationCount() const
{
    if (!m_UseLocking)
    {
        int32_t count = m_PublishedCount.load(std::memory_order_relaxed);
        for (const ListedClass& listed : m_ListedClasses)
            count -= static_cast<int32_t>(listed.count.load(std::memory_order_relaxed));
        return count;
    }
    Mutex::AutoLock lock(m_Mutex);
    int32_t count = m_PublishedCount.load(std::memory_order_relaxed);
    for (const HeapCacheRecord* record = m_CacheRecords; record != nullptr; record = record->next)
        count -= record->cachedBlocks.load(std::memory_order_relaxed);
    return count;
}

// A slot names a pool of this heap while the pool lives; the caller's block
// keeps its pool alive, so one acquire load per slot reads a settled word.
bool DynamicHeapAllocator::InPoolSlots(const void* ptr) const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    // Acquire: pairs with the release that published the index.
    if (const SlotIndex* index = __atomic_load_n(&m_SlotIndex, __ATOMIC_ACQUIRE))
    {
        if (IndexCovers(index, ptr))
            return true;
        // Relaxed: set under the lock before any word it lacks could be looked for.
        if (!index->incomplete.load(std::memory_order_relaxed))
            return false;
    }
    const int32_t seen = m_PoolSlotsSeen.load(std::memory_order_acquire);
    for (int32_t index = 0; index < seen; ++index)
    {
        if (SlotWordCovers(m_PoolSlots[index].load(std::memory_order_acquire), address))
            return true;
    }
    return false;
}

// Called with the lock held, as WritePoolSlot: the word in every bucket its
// pool's megabytes fall in, or out of them.
void DynamicHeapAllocator::WriteSlotIndex(uint64_t word, bool added)
{
    SlotIndex* index = m_SlotIndex;
    if (index == nullptr)
    {
        // Only a locking heap keeps one, for its whole life: lookups from
        // any thread read it without the lock. A heap without locking holds
        // no system memory once empty.
        if (!added || !m_UseLocking)
            return;
        void* memory = m_SystemAllocate(sizeof(SlotIndex));
        if (memory == nullptr)
            return; // lookups keep scanning the slots
        index = new (memory) SlotIndex();
        // Release: the empty index is complete before readers find it.
        __atomic_store_n(&m_SlotIndex, index, __ATOMIC_RELEASE);
    }
    const uint64_t begin = SlotWordStart(word);
    const uint64_t bytes = SlotWordBytes(word);
    if (bytes == 0)
        return;
    const uint64_t first = begin >> kIndexGranuleBits;
    const uint64_t last = (begin + bytes - 1) >> kIndexGranuleBits;
    // A pool wider than the whole index only shows in the slots.
    if (last - first >= kIndexBuckets)
    {
        if (added)
            index->incomplete.store(true, std::memory_order_relaxed);
        return;
    }
    for (uint64_t granule = first; granule <= last; ++granule)
    {
        std::atomic<uint64_t>* bucket = index->words[granule % kIndexBuckets];
        bool placed = false;
        for (int way = 0; way < kIndexWays && !placed; ++way)
        {
            const uint64_t current = bucket[way].load(std::memory_order_relaxed);
            if (added ? current != 0 : current != word)
                continue;
            // Release: a reader that finds the word finds the pool's memory set up.
            bucket[way].store(added ? word : 0, std::memory_order_release);
            placed = true;
        }
        if (added && !placed)
            index->incomplete.store(true, std::memory_order_relaxed);
    }
}

// Called with the lock held, or on a heap without locking by the main thread
// alone. A pool without a free slot is only found under the lock; so is one
// whose start does not fit the slot's address bits.
void DynamicHeapAllocator::WritePoolSlot(const HeapPool* pool, bool added)
{
    const uint64_t begin = reinterpret_cast<uintptr_t>(pool->memory);
    if (begin >> kSlotAddressBits != 0)
        return;
    uint64_t pages = pool->size / kSlotPageBytes;
    constexpr uint64_t kMostPages = (uint64_t(1) << (64 - kSlotAddressBits)) - 1;
    if (pages > kMostPages)
        pages = kMostPages;
    const uint64_t word = begin | (pages << kSlotAddressBits);
    for (int32_t index = 0; index < kPoolSlots; ++index)
    {
        const uint64_t current = m_PoolSlots[index].load(std::memory_order_relaxed);
        if (added ? current != 0 : SlotWordStart(current) != begin || current == 0)
            continue;
        if (!added)
            WriteSlotIndex(current, false);
        // Release: a reader that finds the word finds the pool's memory set up.
        m_PoolSlots[index].store(added ? word : 0, std::memory_order_release);
        if (added)
            WriteSlotIndex(word, true);
        if (added && index >= m_PoolSlotsSeen.load(std::memory_order_relaxed))
            m_PoolSlotsSeen.store(index + 1, std::memory_order_release);
        return;
    }
}

// The list class of a request of at most 16-byte alignment, and its width,
// as AllocateLocked rounds it; -1 when its rounded size is no class's width.
inline int DynamicHeapAllocator::ListClassOfRequest(size_t size, size_t align, size_t& width)
{
    // At 16, the rounding of every request of 1 to 4096 bytes is in the tables.
    if (align == 16 && size - 1 < FreeLists::kLargestSize)
    {
        const FreeLists::StepClass& step = FreeLists::kClassTables.ofSteps[(size + 15) >> 4];
        width = step.width;
        return step.sizeClass;
    }
    if (!RoundToClassWidth(size, align == 0 ? 1 : align, width))
        return -1;
    return FreeLists::ClassOf(width);
}

void* DynamicHeapAllocator::AllocateFromThreadLists(size_t size, size_t align)
{
    HeapThreadLists& lists = t_HeapLists;
    if (align > 16 || (lists.ownerSerial != m_Serial && !AdoptThreadLists()))
        return nullptr;
    size_t roundedSize;
    const int sizeClass = ListClassOfRequest(size, align, roundedSize);
    if (sizeClass < 0 || (lists.counts[sizeClass] == 0 && !RefillThreadList(sizeClass)))
        return nullptr;
    void* block = lists.blocks[sizeClass][--lists.counts[sizeClass]];
    lists.Hold(lists.Bytes() - roundedSize, lists.BlockCount() - 1);
    // Relaxed: the floor is the last check's; below it the used bytes may pass the peak.
    if (lists.Bytes() < lists.record.floor.load(std::memory_order_relaxed))
        CheckPeak();
    ExposeBlock(block, size, roundedSize);
    return block;
}

// The calling thread's list of the class and the shared one are empty: the
// one taking of the lock that the request needs also carves a batch of the
// class for the list from the request's pool, so that the next requests of
// the class take no lock. Pools are not added for the batch.
ORVIX_ALLOCATOR_INTERNAL void* DynamicHeapAllocator::AllocateFillingThreadList(size_t size, size_t align, int sizeClass)
{
    const size_t width = ListClassWidth(sizeClass);
    Mutex::BriefAutoLock lock(m_Mutex);
    HeapPool* pool = (width < m_SplitLimit ? m_SmallPools : m_LargePools).first;
    // The request's block exact too, as AllocateInPools would take it from
    // the first pool: freed, it fits its list.
    void* block = nullptr;
    if (pool != nullptr && size < m_PoolSize)
    {
        if (void* carved = tlsf_memalign_exact(pool->control, 16, width))
            block = RegisterPoolBlock(pool, carved, size);
    }
    if (block == nullptr)
    {
        block = AllocateLocked(size, align);
        pool = (width < m_SplitLimit ? m_SmallPools : m_LargePools).first;
    }
    if (block == nullptr || pool == nullptr || !InPool(pool, block))
        return block;
    HeapThreadLists& lists = t_HeapLists;
    uint32_t added = 0;
    const uint32_t fill = HeapThreadLists::FillBlocks(width);
    while (added < fill && lists.Bytes() + (added + 1) * width <= HeapThreadLists::kMaximumBytes)
    {
        // At 16, as every listed block serves requests aligned up to 16; and
        // exact, as a block a few bytes wider fits no list.
        void* extra = tlsf_memalign_exact(pool->control, 16, width);
        if (extra == nullptr)
            break;
        if (tlsf_block_size(extra) != width)
        {
            tlsf_free(pool->control, extra);
            break;
        }
        // Still poisoned, as the pool's free memory is.
        lists.blocks[sizeClass][added++] = extra;
    }
    if (added == 0)
        return block;
    // Pops take the top first: reversed, the batch is handed out in the
    // order of its addresses, so objects made in a row are walked forward.
    std::reverse(lists.blocks[sizeClass], lists.blocks[sizeClass] + added);
    pool->liveBlocks += added;
    const uint64_t bytes = static_cast<uint64_t>(added) * width;
    // The batch counts as used and as cached at once, and the record's floor
    // rises with its cached bytes: the used bytes and the room below the
    // peak stay, so no check is due.
    m_PublishedBytes.store(m_PublishedBytes.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
    m_PublishedCount.store(m_PublishedCount.load(std::memory_order_relaxed) + static_cast<int32_t>(added),
                           std::memory_order_relaxed);
    lists.counts[sizeClass] = added;
    lists.Hold(lists.Bytes() + bytes, lists.BlockCount() + static_cast<int32_t>(added));
    lists.record.floor.store(lists.record.floor.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
    m_FloorSum += bytes;
    return block;
}

// The block stays live to its pool while it waits, so the pool stays too.
bool DynamicHeapAllocator::FreeToThreadLists(void* ptr)
{
    HeapThreadLists& lists = t_HeapLists;
    if ((lists.ownerSerial != m_Serial && !AdoptThreadLists()) || !InPoolSlots(ptr))
        return false;
    // Acquire: pairs with the release that published the index.
    lists.slotIndex = __atomic_load_n(&m_SlotIndex, __ATOMIC_ACQUIRE);
    const size_t blockSize = TlsfUsedBlockSize(ptr);
    const int sizeClass = FreeLists::ExactClassOf(blockSize);
    if (sizeClass < 0)
        return false;
    if (lists.counts[sizeClass] >= HeapThreadLists::kBlocksPerClass ||
        lists.Bytes() + blockSize > HeapThreadLists::kMaximumBytes)
    {
        // The full list makes way as a whole, so the next full list is a batch again.
        if (lists.counts[sizeClass] == 0 || !SpillThreadList(sizeClass) ||
            lists.Bytes() + blockSize > HeapThreadLists::kMaximumBytes)
            return false;
    }
    PoisonMemory(ptr, blockSize);
    lists.blocks[sizeClass][lists.counts[sizeClass]++] = ptr;
    lists.Hold(lists.Bytes() + blockSize, lists.BlockCount() + 1);
    return true;
}

// A locking heap's counts change under its lock only; the threads' lists
// keep their own figures beside them.
void DynamicHeapAllocator::CountAllocation(size_t bytes)
{
    if (!m_UseLocking)
    {
        m_PublishedCount.store(m_PublishedCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        AddOwnBytes(bytes);
        return;
    }
    // Relaxed: written under the heap's lock; read without it by reports.
    const uint64_t published = m_PublishedBytes.load(std::memory_order_relaxed) + bytes;
    m_PublishedBytes.store(published, std::memory_order_relaxed);
    m_PublishedCount.store(m_PublishedCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (published > m_FloorSum && published - m_FloorSum > m_CheckedPeak.load(std::memory_order_relaxed))
        CheckPeakLocked();
}

void DynamicHeapAllocator::CountDeallocation(size_t bytes)
{
    if (!m_UseLocking)
    {
        m_PublishedCount.store(m_PublishedCount.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
        SubtractOwnBytes(bytes);
        return;
    }
    // Relaxed: written under the heap's lock; read without it by reports.
    m_PublishedBytes.store(m_PublishedBytes.load(std::memory_order_relaxed) - bytes, std::memory_order_relaxed);
    m_PublishedCount.store(m_PublishedCount.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
}

// A heap without locking, on the main thread: the used bytes are the
// published less the listed ones, and the floor the listed bytes at which
// they would reach the peak.
void DynamicHeapAllocator::AddOwnBytes(size_t bytes)
{
    const uint64_t published = m_PublishedBytes.load(std::memory_order_relaxed) + bytes;
    m_PublishedBytes.store(published, std::memory_order_relaxed);
    const uint64_t used = published - m_ListedBytes.load(std::memory_order_relaxed);
    uint64_t peak = m_CheckedPeak.load(std::memory_order_relaxed);
    if (used > peak)
    {
        peak = used;
        m_CheckedPeak.store(peak, std::memory_order_relaxed);
    }
    m_FloorSum = published > peak ? published - peak : 0;
}

void DynamicHeapAllocator::SubtractOwnBytes(size_t bytes)
{
    const uint64_t published = m_PublishedBytes.load(std::memory_order_relaxed) - bytes;
    m_PublishedBytes.store(published, std::memory_order_relaxed);
    const uint64_t peak = m_CheckedPeak.load(std::memory_order_relaxed);
    m_FloorSum = published > peak ? published - peak : 0;
}

DynamicHeapAllocator::~DynamicHeapAllocator()
{
    if (m_UseLocking)
    {
        std::lock_guard<std::mutex> guard(g_LiveHeapsMutex);
        for (DynamicHeapAllocator** link = &g_LiveHeaps; *link != nullptr; link = &(*link)->m_NextLive)
        {
            if (*link == this)
            {
                *link = m_NextLive;
                break;
            }
        }
        // Other threads' lists keep a stale serial: no later heap takes their blocks.
        if (t_HeapLists.ownerSerial == m_Serial)
            ForgetThreadLists();
    }
    Mutex::AutoLock lock(m_Mutex);
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        HeapPool* pool = list->first;
        while (pool != nullptr)
        {
            HeapPool* next = pool->next;
            UnpoisonMemory(pool->memory, pool->size);
            m_SystemFree(pool->memory);
            m_SystemFree(pool);
            pool = next;
        }
        list->first = list->last = nullptr;
    }
    if (m_SlotIndex != nullptr)
    {
        m_SlotIndex->~SlotIndex();
        m_SystemFree(m_SlotIndex);
        m_SlotIndex = nullptr;
    }
    // Its blocks lay in the pools just released.
    if (m_SharedLists != nullptr)
    {
        m_SharedLists->~SharedLists();
        m_SystemFree(m_SharedLists);
        m_SharedLists = nullptr;
    }
    // Outstanding large allocations stay with their holders.
}

void DynamicHeapAllocator::SetSystemMemoryFunctions(SystemAllocateFunction allocate, SystemFreeFunction release)
{
    m_SystemAllocate = allocate != nullptr ? allocate : SystemAllocate;
    m_SystemFree = release != nullptr ? release : SystemFree;
}

void* DynamicHeapAllocator::Allocate(size_t size, size_t align)
{
    if (m_UseLocking)
    {
        if (void* block = AllocateFromThreadLists(size, align))
            return block;
        // The calling thread's list of the request's class ran dry.
        size_t roundedSize;
        const HeapThreadLists& lists = t_HeapLists;
        if (lists.ownerSerial == m_Serial && align <= 16)
        {
            const int sizeClass = ListClassOfRequest(size, align, roundedSize);
            if (sizeClass >= 0 && lists.counts[sizeClass] == 0)
                return AllocateFillingThreadList(size, align, sizeClass);
        }
    }
    else if (align == 16 && size - 1 < FreeLists::kLargestSize)
    {
        // The main heap's common request: the rounding of AllocateLocked at
        // alignment 16, read from the tables, and no lock to take.
        const FreeLists::StepClass& step = FreeLists::kClassTables.ofSteps[(size + 15) >> 4];
        const size_t roundedSize = step.width;
        if (void* block = PopListedClass(size, step.sizeClass, roundedSize))
            return block;
        return AllocateInPools(size, roundedSize, align);
    }
    ConditionalLock lock(m_Mutex, m_UseLocking);
    return AllocateLocked(size, align);
}

void* DynamicHeapAllocator::AllocateLocked(size_t size, size_t align)
{
    if (align == 0)
        align = 1;
    size_t roundedSize;
    if (!RoundToClassWidth(size, align, roundedSize))
    {
        ReportSizeOverflow();
        return nullptr;
    }

    if (align <= 16)
    {
        if (void* block = PopListedBlock(size, roundedSize))
            return block;
    }
    return AllocateInPools(size, roundedSize, align);
}

void* DynamicHeapAllocator::AllocateInPools(size_t size, size_t roundedSize, size_t align)
{
    PoolList& list = roundedSize < m_SplitLimit ? m_SmallPools : m_LargePools;
    if (size < m_PoolSize && list.first != nullptr)
    {
        // The common case: the most recently successful pool has room.
        if (void* block = tlsf_memalign(list.first->control, align, roundedSize))
            return RegisterPoolBlock(list.first, block, size);
    }
    if (size >= m_PoolSize / 4)
        return AllocateLarge(size, align);
    return AllocateFromList(list, size, roundedSize, align);
}

void* DynamicHeapAllocator::AllocateFromList(PoolList& list, size_t size, size_t roundedSize, size_t align)
{
    for (HeapPool* pool = list.last; pool != nullptr; pool = pool->previous)
    {
        if (void* block = tlsf_memalign(pool->control, align, roundedSize))
        {
            MoveToFront(list, pool);
            return RegisterPoolBlock(pool, block, size);
        }
    }
    return AllocateInNewPool(list, size, roundedSize, align);
}

// Gives listed blocks back to their pools: all of them, or one pool's.
ORVIX_ALLOCATOR_INTERNAL void DynamicHeapAllocator::ReturnListedBlocks(const HeapPool* onlyPool)
{
    if (m_ListedBytes.load(std::memory_order_relaxed) == 0)
        return;
    for (int sizeClass = 0; sizeClass < FreeLists::kClassCount; ++sizeClass)
    {
        ListedClass& list = m_ListedClasses[sizeClass];
        void** link = &list.head;
        while (*link != nullptr)
        {
            void* block = *link;
            HeapPool* pool = static_cast<HeapPool*>(ListedPool(block));
            void* next = ListedNext(block);
            if (onlyPool != nullptr && pool != onlyPool)
            {
                link = static_cast<void**>(block);
                continue;
            }
            *link = next;
            list.count.store(list.count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
            // Free already: out of the published figures and the lists' alike.
            const size_t blockSize = tlsf_block_size(block);
            m_ListedBytes.store(m_ListedBytes.load(std::memory_order_relaxed) - blockSize, std::memory_order_relaxed);
            m_PublishedCount.store(m_PublishedCount.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
            SubtractOwnBytes(blockSize);
            --pool->listedBlocks;
            --pool->liveBlocks;
            tlsf_free(pool->control, block);
        }
    }
}

void* DynamicHeapAllocator::AllocateInNewPool(PoolList& list, size_t size, size_t roundedSize, size_t align)
{
    // Blocks waiting on the shared lists may be what the pools lack.
    if (SharedListsHoldBlocks())
    {
        ReturnSharedLists();
        for (HeapPool* pool = list.last; pool != nullptr; pool = pool->previous)
        {
            if (void* block = tlsf_memalign(pool->control, align, roundedSize))
            {
                MoveToFront(list, pool);
                return RegisterPoolBlock(pool, block, size);
            }
        }
    }
    // Listed blocks may be what the pools lack, once merged with their neighbours.
    if (m_ListedBytes.load(std::memory_order_relaxed) != 0)
    {
        ReturnListedBlocks(nullptr);
        for (HeapPool* pool = list.last; pool != nullptr; pool = pool->previous)
        {
            if (void* block = tlsf_memalign(pool->control, align, roundedSize))
            {
                MoveToFront(list, pool);
                return RegisterPoolBlock(pool, block, size);
            }
        }
    }

    // Halve the pool while the C library refuses it and it stays well above the request.
    uint64_t poolBytes = m_PoolSize;
    void* memory = nullptr;
    while (2 * size < poolBytes && poolBytes >= kTlsfMinimumPoolBytes)
    {
        memory = m_SystemAllocate(poolBytes);
        if (memory != nullptr)
            break;
        poolBytes /= 2;
    }
    if (memory == nullptr)
        return AllocateLarge(size, align);

    HeapPool* pool = static_cast<HeapPool*>(m_SystemAllocate(sizeof(HeapPool)));
    if (pool == nullptr)
    {
        m_SystemFree(memory);
        return AllocateLarge(size, align);
    }
    AddReservedBytes(poolBytes);
    pool->control = tlsf_create(memory, poolBytes);
    // The whole pool is free memory or the pool's own bookkeeping to callers.
    PoisonMemory(memory, poolBytes);
    pool->memory = memory;
    pool->size = static_cast<uint32_t>(poolBytes);
    pool->liveBlocks = 0;
    pool->listedBlocks = 0;
    PushFront(list, pool);
    WritePoolSlot(pool, true);

    if (void* block = tlsf_memalign(pool->control, align, roundedSize))
        return RegisterPoolBlock(pool, block, size);
    // A pool lives only while it holds a block.
    ReleasePool(list, pool);
    return AllocateLarge(size, align);
}

void* DynamicHeapAllocator::RegisterPoolBlock(HeapPool* pool, void* block, size_t size)
{
    ++pool->liveBlocks;
    const size_t blockSize = tlsf_block_size(block);
    CountAllocation(blockSize);
    ExposeBlock(block, size, blockSize);
    return block;
}

void* DynamicHeapAllocator::AllocateLarge(size_t size, size_t align)
{
    if (size > kMaximumSize - align - 7)
    {
        ReportSizeOverflow();
        return nullptr;
    }
    const uint64_t rawSize = size + align + 7;

    void* raw = nullptr;
    for (int attempt = 1; attempt <= kLargeAllocationAttempts; ++attempt)
    {
        raw = m_SystemAllocate(rawSize);
        if (raw != nullptr)
            break;
        if (attempt < kLargeAllocationAttempts)
        {
            LogPrintf(
                "DynamicHeapAllocator allocation probe %d failed - Could not get memory for large allocation %llu.\n",
                attempt, static_cast<unsigned long long>(size));
            SleepSeconds(attempt * kProbeSleepSeconds);
        }
        else
        {
            LogPrintf("DynamicHeapAllocator out of memory - Could not get memory for large allocation %llu!\n",
                      static_cast<unsigned long long>(size));
            return nullptr;
        }
    }

    LargeAllocation* record = static_cast<LargeAllocation*>(m_SystemAllocate(sizeof(LargeAllocation)));
    if (record == nullptr)
    {
        m_SystemFree(raw);
        return nullptr;
    }

    // The block starts at the first multiple of align at least 8 bytes in; the
    // 8 bytes before it hold the header, anything before that is padding.
    const uintptr_t rawStart = reinterpret_cast<uintptr_t>(raw);
    size_t blockStart = 0;
    RoundUp(rawStart + 8, align, blockStart);
    unsigned char* block = reinterpret_cast<unsigned char*>(blockStart);
    const size_t padding = blockStart - rawStart - 8;
    uint64_t header = static_cast<uint64_t>(size) << 1;
    if (padding != 0)
    {
        std::memset(raw, kLargePaddingFill, padding);
        if (padding >= sizeof(uint32_t))
        {
            const uint32_t paddingLength = static_cast<uint32_t>(padding);
            std::memcpy(block - 8 - sizeof(uint32_t), &paddingLength, sizeof(uint32_t));
        }
        header |= kLargeHeaderPaddingFlag;
    }
    std::memcpy(block - 8, &header, sizeof(header));
    // Padding and header before the block, the unused rest after it.
    PoisonMemory(raw, static_cast<size_t>(block - static_cast<unsigned char*>(raw)));
    PoisonMemory(block + size, static_cast<size_t>(static_cast<unsigned char*>(raw) + rawSize - (block + size)));

    record->rawBlock = raw;
    record->block = block;
    record->rawSize = rawSize;
    record->size = size;
    AddReservedBytes(size);
    {
        Mutex::AutoLock lock(m_Mutex);
        record->next = m_LargeAllocations;
        m_LargeAllocations = record;
    }
    CountAllocation(size);
    AddBookkeepingBytes(rawSize - size);
    return block;
}

void DynamicHeapAllocator::Deallocate(void* ptr)
{
    TryDeallocate(ptr);
}

bool DynamicHeapAllocator::TryDeallocate(void* ptr)
{
    if (ptr == nullptr)
        return true;
    if (m_UseLocking && FreeToThreadLists(ptr))
        return true;
    ConditionalLock lock(m_Mutex, m_UseLocking);
    return FreeLocked(ptr);
}

inline bool DynamicHeapAllocator::FreeInPool(PoolList& list, HeapPool* pool, void* ptr)
{
    const size_t blockSize = tlsf_block_size(ptr);
    PoisonMemory(ptr, blockSize);
    // A listed block stays in the published figures, as the lists' own. A
    // heap with locking lists none.
    if (!m_UseLocking && ListBlock(pool, ptr, blockSize))
        return true;
    CountDeallocation(blockSize);
    --pool->liveBlocks;
    tlsf_free(pool->control, ptr);
    // The last block out takes the pool's listed blocks with it.
    if (pool->listedBlocks != 0 && pool->liveBlocks == pool->listedBlocks)
        ReturnListedBlocks(pool);
    if (pool->liveBlocks == 0)
        ReleasePool(list, pool);
    return true;
}

bool DynamicHeapAllocator::FreeLocked(void* ptr)
{
    // A heap with lists remembers the pools of its last frees: those first,
    // no search (pools never overlap, so the search would find the same).
    if (!m_UseLocking)
    {
        if (const RecentPool* recent = RecentPoolOf(ptr))
            return FreeInPool(*recent->list, recent->pool, ptr);
    }
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        for (HeapPool* pool = list->first; pool != nullptr; pool = pool->next)
        {
            const char* memory = static_cast<const char*>(pool->memory);
            if (ptr < memory || ptr >= memory + pool->size)
                continue;
            if (!m_UseLocking)
                NoteRecentPool(*list, pool);
            return FreeInPool(*list, pool, ptr);
        }
    }

    Mutex::AutoLock lock(m_Mutex);
    LargeAllocation** link = &m_LargeAllocations;
    for (LargeAllocation* record = m_LargeAllocations; record != nullptr; record = record->next)
    {
        if (record->block == ptr)
        {
            CountDeallocation(record->size);
            SubtractBookkeepingBytes(record->rawSize - record->size);
            *link = record->next;
            SubtractReservedBytes(record->size);
            UnpoisonMemory(record->rawBlock, record->rawSize);
            m_SystemFree(record->rawBlock);
            m_SystemFree(record);
            return true;
        }
        link = &record->next;
    }
    return false;
}

void* DynamicHeapAllocator::Reallocate(void* ptr, size_t size, size_t align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    if (size == 0)
    {
        Deallocate(ptr);
        return nullptr;
    }
    if (align == 0)
        align = 1;

    ConditionalLock lock(m_Mutex, m_UseLocking);
    size_t oldSize;
    if (HeapPool* pool = FindPool(ptr))
    {
        oldSize = tlsf_block_size(ptr);
        size_t roundedSize;
        if (RoundUp(size, align, roundedSize))
        {
            // May move the block inside its pool; the pool's block count stays.
            // Its requested size is not kept, so all of it is open meanwhile.
            UnpoisonMemory(ptr, oldSize);
            if (void* resized = tlsf_memalign_realloc(pool->control, ptr, align, roundedSize))
            {
                const size_t newSize = tlsf_block_size(resized);
                if (m_UseLocking)
                {
                    // The block count stays: one up, one down.
                    CountAllocation(newSize);
                    CountDeallocation(oldSize);
                }
                else
                {
                    AddOwnBytes(newSize);
                    SubtractOwnBytes(oldSize);
                }
                PoisonMemory(ptr, oldSize);
                ExposeBlock(resized, size, newSize);
                return resized;
            }
        }
    }
    else if (LargeAllocation* record = FindLargeAllocation(ptr))
    {
        oldSize = record->size;
    }
    else
    {
        // Not this heap's block: its size is unknown, so it cannot be moved.
        return nullptr;
    }

    void* moved = AllocateLocked(size, align);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, ptr, size < oldSize ? size : oldSize);
    FreeLocked(ptr);
    return moved;
}

bool DynamicHeapAllocator::LocksForQueries() const
{
    return m_UseLocking || !IsMainThread();
}

bool DynamicHeapAllocator::Contains(const void* ptr)
{
    ConditionalLock lock(m_Mutex, LocksForQueries());
    return FindPool(ptr) != nullptr || FindLargeAllocation(ptr) != nullptr;
}

size_t DynamicHeapAllocator::GetPtrSize(const void* ptr)
{
    ConditionalLock lock(m_Mutex, LocksForQueries());
    if (FindPool(ptr) != nullptr)
        return tlsf_block_size(ptr);
    return static_cast<size_t>(ReadLargeHeader(ptr) >> 1);
}

bool DynamicHeapAllocator::CheckIntegrity()
{
    Mutex::AutoLock lock(m_Mutex);
    bool intact = true;
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        for (HeapPool* pool = list->first; pool != nullptr; pool = pool->next)
        {
            if (tlsf_check(pool->control) != 0)
                intact = false;
            tlsf_walk_pool(pool->control, IgnoreBlock, nullptr);
        }
    }
    return intact;
}

DynamicHeapAllocator::HeapPool* DynamicHeapAllocator::FindPool(const void* ptr) const
{
    HeapPool* pool = FindPoolIn(m_SmallPools, ptr);
    return pool != nullptr ? pool : FindPoolIn(m_LargePools, ptr);
}

DynamicHeapAllocator::LargeAllocation* DynamicHeapAllocator::FindLargeAllocation(const void* ptr) const
{
    for (LargeAllocation* record = m_LargeAllocations; record != nullptr; record = record->next)
    {
        if (record->block == ptr)
            return record;
    }
    return nullptr;
}

// List changes take the lock even on a heap without locking: queries from
// other threads walk the lists under it.
void DynamicHeapAllocator::MoveToFront(PoolList& list, HeapPool* pool)
{
    if (list.first == pool)
        return;
    Mutex::AutoLock lock(m_Mutex);
    Unlink(list, pool);
    PushFront(list, pool);
}

void DynamicHeapAllocator::PushFront(PoolList& list, HeapPool* pool)
{
    Mutex::AutoLock lock(m_Mutex);
    pool->previous = nullptr;
    pool->next = list.first;
    if (list.first != nullptr)
        list.first->previous = pool;
    else
        list.last = pool;
    list.first = pool;
}

void DynamicHeapAllocator::Unlink(PoolList& list, HeapPool* pool)
{
    Mutex::AutoLock lock(m_Mutex);
    if (pool->previous != nullptr)
        pool->previous->next = pool->next;
    else
        list.first = pool->next;
    if (pool->next != nullptr)
        pool->next->previous = pool->previous;
    else
        list.last = pool->previous;
    pool->previous = pool->next = nullptr;
}

void DynamicHeapAllocator::ReleasePool(PoolList& list, HeapPool* pool)
{
    for (RecentPool& recent : m_RecentPools)
    {
        if (recent.pool == pool)
            recent = RecentPool{};
    }
    WritePoolSlot(pool, false);
    Unlink(list, pool);
    SubtractReservedBytes(pool->size);
    tlsf_destroy(pool->control);
    UnpoisonMemory(pool->memory, pool->size);
    m_SystemFree(pool->memory);
    m_SystemFree(pool);
}
