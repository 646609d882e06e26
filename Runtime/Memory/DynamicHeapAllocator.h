#pragma once

// The engine's general heap: large pools from the C library, each managed as a
// two-level segregated-fit pool, and direct C-library blocks ("large
// allocations") for requests too big for a pool.
//
// A heap without locking keeps a short list per size class of blocks freed
// to it, handed out again before the pools are searched. They count as free
// in every statistic; the last live block of a pool takes its pool's listed
// blocks back with it, and the lists go back before the heap grows.
//
// A heap with locking lets each thread keep such lists of blocks that the
// thread freed to it, for the one such heap the thread first frees to or
// allocates from; the thread takes from them
// without the lock. A request that finds its list and the shared one empty
// also carves a few more blocks of its class for the list. A thread's
// full list moves whole to lists that the heap shares among its threads,
// which they take from when theirs run dry. Those blocks count as free in
// every statistic and go back on thread exit and on ThreadCleanup and
// FrameMaintenance of that thread; until then their pools stay. The lists
// are arrays of the blocks' addresses: a listed block is never written.

#include "Runtime/Memory/AllocatorInterface.h"
#include "Runtime/Memory/AsanPoisoning.h"
#include "Runtime/Memory/Tlsf.h"
#include "Runtime/Threading/Mutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// What one thread's lists (or the shared lists) of a locking heap hold, for
// the heap's statistics: the heap's counters count listed blocks as used and
// subtract these on reading, so that no list operation writes shared memory.
struct HeapCacheRecord
{
    // Written by the owner alone (relaxed stores); read by the heap's checks.
    std::atomic<uint64_t> cachedBytes{0};
    std::atomic<int32_t> cachedBlocks{0};
    // The cached bytes at the heap's last peak check, written by the checks
    // under the heap's lock and read by the owner (relaxed): dropping below
    // it means the used bytes may pass what the check saw.
    std::atomic<uint64_t> floor{0};
    // The heap's list of records; guarded by the heap's lock.
    HeapCacheRecord* next = nullptr;
    bool registered = false;
};

// One per thread, for the one locking heap the thread keeps freed blocks for.
// Trivial, so that the paths reach it without a per-access guard.
struct HeapThreadLists
{
    // The size classes of the heap's lists (DynamicHeapAllocator::FreeLists).
    static constexpr int kClassCount = 64 + 32 + 32 + 1;
    static constexpr uint32_t kBlocksPerClass = 32;
    static constexpr size_t kMaximumBytes = 4 * 1024 * 1024;
    // Blocks carved for an empty list beside the request that found it empty:
    // a few of the largest, more of the smaller ones, in a few pages each.
    static constexpr uint32_t kMostFillBlocks = 16;
    static constexpr size_t kFillBytes = 16 * 1024;
    static constexpr uint32_t FillBlocks(size_t width)
    {
        return width * kMostFillBlocks <= kFillBytes ? kMostFillBlocks : static_cast<uint32_t>(kFillBytes / width);
    }

    // What the lists hold, kept in the record alone, so that a push or a pop
    // writes each figure once. Relaxed: only the owner writes; readers are
    // the heap's checks and statistics, exact once the threads have
    // synchronised with the reader.
    size_t Bytes() const { return record.cachedBytes.load(std::memory_order_relaxed); }
    int32_t BlockCount() const { return record.cachedBlocks.load(std::memory_order_relaxed); }
    void Hold(size_t bytes, int32_t blockCount)
    {
        record.cachedBytes.store(bytes, std::memory_order_relaxed);
        record.cachedBlocks.store(blockCount, std::memory_order_relaxed);
    }

    // 0 while the thread keeps lists for no heap.
    uint64_t ownerSerial;
    bool exitHookSet;
    // Set once the thread's exit hook has run: later frees skip the lists.
    bool leaving;
    // The heap's slot index once it has one, so that a free reads no more of
    // the heap than its serial (the index lives as long as the heap).
    const void* slotIndex;
    // In the line of the fields above, which every push and pop reads too.
    HeapCacheRecord record;
    uint32_t counts[kClassCount];
    // By class, then depth: a class's top stays in the one or two cache
    // lines its frees and requests take turns on.
    void* blocks[kClassCount][kBlocksPerClass];
};
extern thread_local constinit HeapThreadLists t_HeapLists;

class DynamicHeapAllocator : public AllocatorInterface
{
public:
    // Requests whose rounded size is below splitLimit use the small-pool list,
    // all others the large-pool list (0: every request on the large-pool list).
    // Without locking, only the main thread may change the heap.
    DynamicHeapAllocator(uint32_t poolSize, size_t splitLimit, bool useLocking, const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) override;
    bool CheckIntegrity() override;
    // Both give the calling thread's lists back to the pools.
    void ThreadCleanup() override;
    void FrameMaintenance(bool cleanup) override;
    // On a heap with locking the threads' listed blocks count as free.
    size_t GetUsedBytes() const override;
    size_t GetPeakUsedBytes() const override;
    int32_t GetAllocationCount() const override;

    // Where the heap's pools, records and large blocks come from: the C
    // library unless replaced (before the first allocation). Blocks must be
    // 16-byte aligned.
    using SystemAllocateFunction = void* (*)(size_t size);
    using SystemFreeFunction = void (*)(void* ptr);
    void SetSystemMemoryFunctions(SystemAllocateFunction allocate, SystemFreeFunction release);

    // The largest size that the heap's lists (and the thread lists) hold.
    static constexpr size_t kLargestListedSize = 4096;
    // The listed blocks of a heap without locking, for the routing fast path
    // on the main thread: size 1 to 4096 at alignment 16 or less; null, or
    // false, when the request takes the full way.
    void* AllocateListedBlock(size_t size);
    // A freed block to its list in two steps, tried in this order: a block of
    // a pool that recent blocks were listed from, no search; then one of any
    // other pool, by the search (false for a recent pool's block, whose
    // refusal by the first step stands).
    bool FreeToRecentPool(void* ptr);
    bool FreeToOlderPool(void* ptr);
    // The calling thread's lists of a heap with locking, for the routing fast
    // path on other threads: size 1 to 4096 at alignment 16 or less, the way
    // Allocate and TryDeallocate would reach them; null, or false, when the
    // request takes the full way.
    void* AllocateFromOwnThreadList(size_t size);
    bool FreeToOwnThreadList(void* ptr);
    // Their common cases alone, calling nothing: null, or false, when the
    // request needs the two above.
    void* PopOwnThreadList(size_t size);
    bool PushOwnThreadList(void* ptr);

    // True when ptr lies in one of the first few pools, read without the
    // lock from any thread; false says nothing (a later pool, or a large block).
    bool IsInRecordedPool(const void* ptr) const { return InPoolSlots(ptr); }

    // Bytes between the raw C-library start of a large block and the block,
    // and the header written in the 8 bytes before the block: bit 0 set when
    // padding precedes the header, bits 1 to 63 the requested size.
    static constexpr uint64_t kLargeHeaderPaddingFlag = 1;
    static constexpr unsigned char kLargePaddingFill = 0xAA;

private:
    struct HeapPool;
    struct LargeAllocation;
    struct PoolList
    {
        HeapPool* first = nullptr;
        HeapPool* last = nullptr;
    };

    // A pool with its bounds, so that a test of an address loads nothing
    // through the pool; an unused one covers no address.
    struct RecentPool
    {
        uintptr_t begin = 0;
        uintptr_t bytes = 0;
        HeapPool* pool = nullptr;
        PoolList* list = nullptr;
    };
    struct FreeLists;
    struct SharedLists;

    // A listed block of a heap without locking stays poisoned: its links are
    // the allocator's own, in the line its header's read just brought in. The
    // first word links the next block, the second names the block's pool.
    // Only the main thread lists and takes such blocks, so no other core's
    // cache holds the line.
    ORVIX_ALLOCATOR_INTERNAL static void* ListedNext(void* block) { return static_cast<void**>(block)[0]; }
    ORVIX_ALLOCATOR_INTERNAL static void* ListedPool(void* block) { return static_cast<void**>(block)[1]; }
    ORVIX_ALLOCATOR_INTERNAL static void WriteListedLinks(void* block, void* next, void* pool)
    {
        static_cast<void**>(block)[0] = next;
        static_cast<void**>(block)[1] = pool;
    }

    // Where the heap's first pools lie, readable without the lock: each slot
    // one word, the pool's start in the low 48 bits and its size in 4 KB
    // pages (rounded down) above them, 0 while free.
    static constexpr int kPoolSlots = 64;
    static constexpr int kSlotAddressBits = 48;
    static constexpr size_t kSlotPageBytes = 4096;
    static uintptr_t SlotWordStart(uint64_t word)
    {
        return static_cast<uintptr_t>(word & ((uint64_t(1) << kSlotAddressBits) - 1));
    }
    static uintptr_t SlotWordBytes(uint64_t word)
    {
        return static_cast<uintptr_t>(word >> kSlotAddressBits) * kSlotPageBytes;
    }
    static bool SlotWordCovers(uint64_t word, uintptr_t address)
    {
        return address - SlotWordStart(word) < SlotWordBytes(word);
    }

    static int ListClassOfRequest(size_t size, size_t align, size_t& width);
    void* AllocateFromThreadLists(size_t size, size_t align);
    bool FreeToThreadLists(void* ptr);
    bool InPoolSlots(const void* ptr) const;
    void WritePoolSlot(const HeapPool* pool, bool added);
    void WriteSlotIndex(uint64_t word, bool added);
    void ReturnThreadLists();
    bool AdoptThreadLists();
    bool SpillThreadList(int sizeClass);
    bool RefillThreadList(int sizeClass);
    void* AllocateFillingThreadList(size_t size, size_t align, int sizeClass);
    bool SharedListsHoldBlocks() const;
    void ReturnBlocksLocked(void* const* blocks, uint32_t count, size_t width);
    void ReturnSharedLists();
    static void ReturnThreadListsAtExit();
    void CountAllocation(size_t bytes);
    void CountDeallocation(size_t bytes);
    void AddOwnBytes(size_t bytes);
    void SubtractOwnBytes(size_t bytes);
    void CheckPeakLocked() const;
    void CheckPeak() const;
    uint64_t CachedBytesLocked() const;
    void RegisterRecordLocked(HeapCacheRecord* record);
    void UnregisterRecordLocked(HeapCacheRecord* record);
    friend struct HeapThreadListsReaper;

    void* AllocateLocked(size_t size, size_t align);
    void* AllocateInPools(size_t size, size_t roundedSize, size_t align);
    void* PopListedBlock(size_t size, size_t roundedSize);
    void* PopListedClass(size_t size, int sizeClass, size_t roundedSize);
    bool ListBlock(HeapPool* pool, void* ptr, size_t blockSize);
    static HeapPool* FindPoolIn(const PoolList& list, const void* ptr);
    static bool InPool(const HeapPool* pool, const void* ptr);
    const RecentPool* RecentPoolOf(const void* ptr) const;
    void NoteRecentPool(PoolList& list, HeapPool* pool);
    bool FreeInPool(PoolList& list, HeapPool* pool, void* ptr);
    bool ListInPool(HeapPool* pool, void* ptr);
    void ReturnListedBlocks(const HeapPool* onlyPool);
    void* AllocateFromList(PoolList& list, size_t size, size_t roundedSize, size_t align);
    void* AllocateInNewPool(PoolList& list, size_t size, size_t roundedSize, size_t align);
    void* AllocateLarge(size_t size, size_t align);
    void* RegisterPoolBlock(HeapPool* pool, void* block, size_t size);
    bool FreeLocked(void* ptr);
    HeapPool* FindPool(const void* ptr) const;
    LargeAllocation* FindLargeAllocation(const void* ptr) const;
    void MoveToFront(PoolList& list, HeapPool* pool);
    void PushFront(PoolList& list, HeapPool* pool);
    void Unlink(PoolList& list, HeapPool* pool);
    void ReleasePool(PoolList& list, HeapPool* pool);
    bool LocksForQueries() const;

    // A class's listed head and count side by side: a pop or a push touches
    // one line. In the heap itself, so that a pop follows no pointer first and
    // another thread's statistics may sum the counts at any time.
    struct ListedClass
    {
        void* head = nullptr;
        std::atomic<uint32_t> count{0};
    };
    static constexpr int kListedClassCount = HeapThreadLists::kClassCount;

    size_t m_SplitLimit;
    PoolList m_SmallPools;
    PoolList m_LargePools;
    mutable Mutex m_Mutex;
    bool m_UseLocking;
    uint64_t m_PoolSize;
    LargeAllocation* m_LargeAllocations;
    SystemAllocateFunction m_SystemAllocate;
    SystemFreeFunction m_SystemFree;
    // Tells a thread's lists' heap from a later one at the same address.
    uint64_t m_Serial;
    DynamicHeapAllocator* m_NextLive;
    std::atomic<uint64_t> m_PoolSlots[kPoolSlots];
    // The slots' words again, by the megabytes of address each pool covers,
    // so that a lookup reads one bucket instead of every slot. Built with a
    // locking heap's first slot under the lock, released with the heap; read
    // with acquire.
    static constexpr int kIndexGranuleBits = 20;
    static constexpr size_t kIndexBuckets = 4096;
    static constexpr int kIndexWays = 2;
    struct SlotIndex
    {
        std::atomic<uint64_t> words[kIndexBuckets][kIndexWays];
        // Set for good once a bucket had no room: a miss then says nothing.
        std::atomic<bool> incomplete;
    };
    SlotIndex* m_SlotIndex;
    // Whether the index shows ptr in one of this heap's pools; a miss says
    // nothing while the index is incomplete.
    static bool IndexCovers(const SlotIndex* index, const void* ptr);
    // One past the highest slot ever written: the readers' scan stops there.
    std::atomic<int32_t> m_PoolSlotsSeen;
    // Built on a locking heap's first overflowing thread list, under the
    // heap's lock; read with acquire.
    SharedLists* m_SharedLists;
    // The heap's statistics, listed blocks counted as used: on a locking
    // heap written under its lock, on the other by the main thread; read
    // without the lock (relaxed).
    std::atomic<uint64_t> m_PublishedBytes;
    std::atomic<int32_t> m_PublishedCount;
    // The peak of published bytes less every record's cached bytes (less the
    // listed bytes without locking), and the sum of the records' floors at the
    // last check (under the heap's lock); without locking, the listed bytes
    // below which the used bytes pass the peak, so that a list's pop compares
    // once and a push not at all.
    mutable std::atomic<uint64_t> m_CheckedPeak;
    mutable uint64_t m_FloorSum;
    // The bytes the lists of a heap without locking hold: the main thread
    // writes, other threads' statistics read (relaxed). Their blocks are the
    // sum of the classes' counts, read only by the statistics.
    std::atomic<uint64_t> m_ListedBytes;
    // The records of the threads keeping lists for this heap and of the
    // shared lists; under the heap's lock.
    HeapCacheRecord* m_CacheRecords;
    // Only a heap without locking lists blocks; written by the main thread.
    // The pools of the last two blocks freed from different pools, latest
    // first: the next one is most often a neighbour of one of them (small and
    // large requests live in pools of their own).
    RecentPool m_RecentPools[2];
    ListedClass m_ListedClasses[kListedClassCount];
};

struct DynamicHeapAllocator::HeapPool
{
    HeapPool* previous;
    HeapPool* next;
    tlsf_t control;
    void* memory;
    uint32_t size;
    // Blocks handed out or waiting on the free lists; listedBlocks of them wait.
    uint32_t liveBlocks;
    uint32_t listedBlocks;
};

// Size classes of the rounded request sizes: 16-byte steps to 1 KB, 32-byte
// steps to 2 KB, 64-byte steps to 4 KB.
struct DynamicHeapAllocator::FreeLists
{
    static constexpr size_t kLargestSize = kLargestListedSize;
    static constexpr int kClassCount = kListedClassCount;
    static constexpr uint32_t kBlocksPerClass = 256;
    static constexpr size_t kMaximumBytes = 8 * 1024 * 1024;

    // The class and width of each request size of 1 to 4096 bytes by its
    // 16-byte steps ((size + 15) / 16), side by side so that neither load
    // waits for the other, instead of the rounding and the range tests.
    static constexpr size_t kStepCount = kLargestSize / 16 + 1;
    struct StepClass
    {
        uint16_t width;
        uint8_t sizeClass;
    };
    struct ClassTables
    {
        StepClass ofSteps[kStepCount];
        // The class whose width is exactly quarters * 4 bytes, 0 for none (no
        // class is 0): the free's lookup in one load instead of two in a row,
        // and by quarters so that a block size, a multiple of 4, needs no
        // test of its low bits.
        uint8_t exactClassOfQuarters[kLargestSize / 4 + 1];
    };
    static constexpr ClassTables MakeClassTables()
    {
        ClassTables tables{};
        for (size_t steps = 1; steps < kStepCount; ++steps)
        {
            const size_t size = steps * 16;
            const size_t width = size <= 1024 ? size : size <= 2048 ? (size + 31) & ~size_t(31) : (size + 63) & ~size_t(63);
            const int sizeClass = ClassOf(width);
            tables.ofSteps[steps] = StepClass{static_cast<uint16_t>(width), static_cast<uint8_t>(sizeClass)};
            tables.exactClassOfQuarters[size / 4] = static_cast<uint8_t>(ClassOf(size) < 0 ? 0 : ClassOf(size));
        }
        return tables;
    }
    static const ClassTables kClassTables;
    static constexpr int ExactClassOf(size_t size);
    static constexpr bool ExactClassesMatch();

    // -1 for a size that is no class's exact width.
    static constexpr int ClassOf(size_t size)
    {
        if (size == 0 || size > kLargestSize)
            return -1;
        if (size <= 1024)
            return size % 16 == 0 ? static_cast<int>(size / 16) : -1;
        if (size <= 2048)
            return size % 32 == 0 ? static_cast<int>(64 + (size - 1024) / 32) : -1;
        return size % 64 == 0 ? static_cast<int>(96 + (size - 2048) / 64) : -1;
    }
};

inline constexpr DynamicHeapAllocator::FreeLists::ClassTables DynamicHeapAllocator::FreeLists::kClassTables =
    DynamicHeapAllocator::FreeLists::MakeClassTables();

// ClassOf by the table of exact widths: a free asks it of every block.
constexpr int DynamicHeapAllocator::FreeLists::ExactClassOf(size_t size)
{
    if (size - 1 >= kLargestSize || (size & 3) != 0)
        return -1;
    const int sizeClass = kClassTables.exactClassOfQuarters[size >> 2];
    return sizeClass != 0 ? sizeClass : -1;
}

// Every block size, past the largest class too, gets ClassOf's answer from the tables.
constexpr bool DynamicHeapAllocator::FreeLists::ExactClassesMatch()
{
    for (size_t size = 0; size <= kLargestSize + 64; ++size)
    {
        if (ExactClassOf(size) != ClassOf(size))
            return false;
    }
    return ExactClassOf(~size_t(0)) == -1 && ExactClassOf(~size_t(15)) == -1;
}

inline void* DynamicHeapAllocator::PopListedBlock(size_t size, size_t roundedSize)
{
    const int sizeClass = FreeLists::ClassOf(roundedSize);
    if (sizeClass < 0)
        return nullptr;
    return PopListedClass(size, sizeClass, roundedSize);
}

inline void* DynamicHeapAllocator::PopListedClass(size_t size, int sizeClass, size_t roundedSize)
{
    ListedClass& list = m_ListedClasses[sizeClass];
    const uint32_t count = list.count.load(std::memory_order_relaxed);
    if (count == 0)
        return nullptr;
    void* block = list.head;
    list.head = ListedNext(block);
    list.count.store(count - 1, std::memory_order_relaxed);
    // The published figures count listed blocks as used: only the lists' change.
    const uint64_t listed = m_ListedBytes.load(std::memory_order_relaxed) - roundedSize;
    m_ListedBytes.store(listed, std::memory_order_relaxed);
    --static_cast<HeapPool*>(ListedPool(block))->listedBlocks;
    if (listed < m_FloorSum) [[unlikely]]
    {
        // Past the peak: inline, as a call would cost every path here a frame.
        m_CheckedPeak.store(m_PublishedBytes.load(std::memory_order_relaxed) - listed, std::memory_order_relaxed);
        m_FloorSum = listed;
    }
    ExposeBlock(block, size, roundedSize);
    return block;
}

// Keeps a freed block for a later request of its class; false when it goes
// back to its pool instead: no list room, or the pool's last block handed out.
inline bool DynamicHeapAllocator::ListBlock(HeapPool* pool, void* ptr, size_t blockSize)
{
    const int sizeClass = FreeLists::ExactClassOf(blockSize);
    const uint64_t listed = m_ListedBytes.load(std::memory_order_relaxed) + blockSize;
    if (sizeClass < 0 || pool->liveBlocks - pool->listedBlocks <= 1)
        return false;
    ListedClass& list = m_ListedClasses[sizeClass];
    const uint32_t count = list.count.load(std::memory_order_relaxed);
    if (count >= FreeLists::kBlocksPerClass || listed > FreeLists::kMaximumBytes)
        return false;
    WriteListedLinks(ptr, list.head, pool);
    list.head = ptr;
    list.count.store(count + 1, std::memory_order_relaxed);
    // The used bytes fall with the listing alone; the peak cannot rise.
    m_ListedBytes.store(listed, std::memory_order_relaxed);
    ++pool->listedBlocks;
    return true;
}

inline void* DynamicHeapAllocator::AllocateListedBlock(size_t size)
{
    // Empty lists refuse by their counts.
    // The rounding of AllocateLocked at alignment 16, read from the tables.
    const FreeLists::StepClass& step = FreeLists::kClassTables.ofSteps[(size + 15) >> 4];
    return PopListedClass(size, step.sizeClass, step.width);
}

inline bool DynamicHeapAllocator::FreeToRecentPool(void* ptr)
{
    // Which of the two holds the block follows its size class (small and
    // large requests live in pools of their own), which the next free's need
    // not share: the second is picked by index when the first misses, no
    // branch to guess; one unsigned compare each, as below the start wraps.
    // A recent pool in use always names its pool; an unused one covers no
    // address. A heap with locking has none.
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    const RecentPool* recent = m_RecentPools + (address - m_RecentPools[0].begin >= m_RecentPools[0].bytes);
    HeapPool* pool = recent->pool;
    if (address - recent->begin >= recent->bytes)
        return false;
    return ListInPool(pool, ptr);
}

inline bool DynamicHeapAllocator::FreeToOlderPool(void* ptr)
{
    if (m_UseLocking)
        return false;
    // Pools never overlap: the one that holds the block is the one the
    // search of FreeLocked would find.
    PoolList* list = &m_SmallPools;
    HeapPool* pool = FindPoolIn(m_SmallPools, ptr);
    if (pool == nullptr)
    {
        list = &m_LargePools;
        pool = FindPoolIn(m_LargePools, ptr);
        if (pool == nullptr)
            return false;
    }
    const RecentPool* recent = m_RecentPools;
    if (pool == recent[0].pool || pool == recent[1].pool)
        return false;
    NoteRecentPool(*list, pool);
    return ListInPool(pool, ptr);
}

inline const DynamicHeapAllocator::RecentPool* DynamicHeapAllocator::RecentPoolOf(const void* ptr) const
{
    const RecentPool* recent = m_RecentPools;
    // One unsigned compare each: below the start wraps to a huge offset.
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    if (address - recent[0].begin < recent[0].bytes)
        return &recent[0];
    if (address - recent[1].begin < recent[1].bytes)
        return &recent[1];
    return nullptr;
}

inline void DynamicHeapAllocator::NoteRecentPool(PoolList& list, HeapPool* pool)
{
    RecentPool* recent = m_RecentPools;
    recent[1] = recent[0];
    recent[0] = RecentPool{reinterpret_cast<uintptr_t>(pool->memory), pool->size, pool, &list};
}

inline bool DynamicHeapAllocator::ListInPool(HeapPool* pool, void* ptr)
{
    const size_t blockSize = TlsfUsedBlockSize(ptr);
    if (!ListBlock(pool, ptr, blockSize))
        return false;
    PoisonMemory(ptr, blockSize);
    return true;
}

inline bool DynamicHeapAllocator::InPool(const HeapPool* pool, const void* ptr)
{
    // One unsigned compare: below the start wraps to a huge offset.
    const uintptr_t begin = reinterpret_cast<uintptr_t>(pool->memory);
    return reinterpret_cast<uintptr_t>(ptr) - begin < pool->size;
}

inline DynamicHeapAllocator::HeapPool* DynamicHeapAllocator::FindPoolIn(const PoolList& list, const void* ptr)
{
    for (HeapPool* pool = list.first; pool != nullptr; pool = pool->next)
    {
        if (ptr >= pool->memory && ptr < static_cast<const char*>(pool->memory) + pool->size)
            return pool;
    }
    return nullptr;
}

inline bool DynamicHeapAllocator::IndexCovers(const SlotIndex* index, const void* ptr)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    const std::atomic<uint64_t>* bucket = index->words[(address >> kIndexGranuleBits) % kIndexBuckets];
    bool found = false;
    for (int way = 0; way < kIndexWays; ++way)
    {
        // Acquire: as for the slots; the caller's block keeps its pool, and so its word.
        found = found || SlotWordCovers(bucket[way].load(std::memory_order_acquire), address);
    }
    return found;
}

// The common case of AllocateFromThreadLists inline, for the routing fast
// path: the thread keeps lists for this heap and the request's list holds a
// block that it may take without a check of the peak. Null otherwise; calls
// nothing, so that the first fast step needs no frame.
inline void* DynamicHeapAllocator::PopOwnThreadList(size_t size)
{
    HeapThreadLists& lists = t_HeapLists;
    if (size - 1 >= FreeLists::kLargestSize || lists.ownerSerial != m_Serial)
        return nullptr;
    // The rounding of AllocateLocked at alignment 16, read from the tables.
    const FreeLists::StepClass& step = FreeLists::kClassTables.ofSteps[(size + 15) >> 4];
    const int sizeClass = step.sizeClass;
    const uint32_t count = lists.counts[sizeClass];
    const size_t roundedSize = step.width;
    // A list that holds a block holds its bytes: no wrap. Relaxed: the floor
    // is the last check's; below it the used bytes may pass the peak.
    const size_t bytes = lists.Bytes() - roundedSize;
    if (count == 0 || bytes < lists.record.floor.load(std::memory_order_relaxed)) [[unlikely]]
        return nullptr;
    void* block = lists.blocks[sizeClass][count - 1];
    lists.counts[sizeClass] = count - 1;
    lists.Hold(bytes, lists.BlockCount() - 1);
    ExposeBlock(block, size, roundedSize);
    return block;
}

inline void* DynamicHeapAllocator::AllocateFromOwnThreadList(size_t size)
{
    if (void* block = PopOwnThreadList(size)) [[likely]]
        return block;
    return AllocateFromThreadLists(size, 16);
}

// The common case of FreeToThreadLists inline, for the routing fast path: a
// block that the slot index places in this heap, and room on its list. False
// otherwise; calls nothing, so that the first fast step needs no frame.
inline bool DynamicHeapAllocator::PushOwnThreadList(void* ptr)
{
    HeapThreadLists& lists = t_HeapLists;
    const SlotIndex* index = static_cast<const SlotIndex*>(lists.slotIndex);
    if (lists.ownerSerial != m_Serial || index == nullptr) [[unlikely]]
        return false;
    if (!IndexCovers(index, ptr))
        return false;
    const size_t blockSize = TlsfUsedBlockSize(ptr);
    const int sizeClass = FreeLists::ExactClassOf(blockSize);
    if (sizeClass < 0)
        return false;
    const uint32_t count = lists.counts[sizeClass];
    const size_t bytes = lists.Bytes() + blockSize;
    if (count >= HeapThreadLists::kBlocksPerClass || bytes > HeapThreadLists::kMaximumBytes) [[unlikely]]
        return false;
    PoisonMemory(ptr, blockSize);
    lists.blocks[sizeClass][count] = ptr;
    lists.counts[sizeClass] = count + 1;
    lists.Hold(bytes, lists.BlockCount() + 1);
    return true;
}

// What the push leaves, the full way decides, but for a block that the
// complete slot index places in no pool of this heap: another's, no call.
inline bool DynamicHeapAllocator::FreeToOwnThreadList(void* ptr)
{
    if (PushOwnThreadList(ptr))
        return true;
    const HeapThreadLists& lists = t_HeapLists;
    const SlotIndex* index = static_cast<const SlotIndex*>(lists.slotIndex);
    // Relaxed: set under the lock before any word it lacks could be looked for.
    if (lists.ownerSerial == m_Serial && index != nullptr && !index->incomplete.load(std::memory_order_relaxed) &&
        !IndexCovers(index, ptr))
        return false;
    return FreeToThreadLists(ptr);
}
