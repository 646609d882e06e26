#pragma once

// Small blocks without a global lock: a few size classes cut from 16 KB
// pages, the pages cut from a few large blocks of system memory, and one
// lock-free stack of free blocks per class. The split allocators share one.
// Each thread keeps an array of free blocks per class in front of the shared
// stacks, for the one bucket allocator it uses first; the arrays go back on
// thread exit, on ThreadCleanup and on FrameMaintenance. Cached blocks count
// as free in every statistic. A block in an array is never written to, so a
// block freed on another thread than its last owner's costs no transfer of
// its memory.
//
// The shared counts move only when blocks enter or leave the shared stacks:
// blocks in use are those taken from the stacks less those the threads hold.
// The peak needs no shared write per request either: each thread records a
// floor per class, and only an allocation that takes its count below that
// floor looks at the peak, under the class's lock. The peak never falls
// below the blocks taken less the sum of the floors, which bounds the blocks
// in use while every count stays at or above its floor; so it is never below
// the use at a quiescent point. It is exact for one caching thread's history,
// and for threads that cache one after another; while several hold arrays,
// a new peak may include blocks waiting in another thread's array.

#include "Runtime/Memory/AllocatorInterface.h"
#include "Runtime/Memory/AsanPoisoning.h"
#include "Runtime/Threading/LockFreeNode.h"
#include "Runtime/Threading/Mutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class BucketAllocator;
class MemoryManager;

// One per thread, for the one bucket allocator that the thread caches for.
// Trivially destructible and constant-initialised, so that the hot paths reach
// it without a per-access guard.
struct BucketThreadCache
{
    // Classes past this many are served from the shared stacks only.
    static constexpr int32_t kClasses = 8;
    // Blocks kept per class before half of them go back.
    static constexpr int32_t kCacheLimit = 128;

    BucketAllocator* owner;
    // The owner's serial, 0 while the thread caches for none.
    uint64_t ownerSerial;
    // The owner's list of caching threads, whose counts its totals subtract.
    BucketThreadCache* nextCache;
    bool exitHookSet;
    // Set once the thread's exit hook has run: later frees skip the array.
    bool leaving;
    // Per class, the slot past the last block held: the fast paths move
    // one pointer, with no index to scale. Written by this thread alone
    // (relaxed stores, plain moves); other threads read them when they sum
    // the statistics. Valid while the thread caches for an allocator.
    // The entry past the classes stays null, top and end alike: the page
    // header of every class past them names it, and a free finds it full.
    std::atomic<void**> tops[kClasses + 1];
    // An allocation that takes a top below its floor looks at the peak.
    // Changed by this thread alone, under the class's count lock, never
    // above the top.
    void** floors[kClasses];
    // Each array's end, so that a free needs one compare.
    void** ends[kClasses + 1];
    void* blocks[kClasses][kCacheLimit];

    int32_t Count(size_t index) const
    {
        return static_cast<int32_t>(tops[index].load(std::memory_order_relaxed) - blocks[index]);
    }
    void SetCount(size_t index, int32_t count)
    {
        tops[index].store(const_cast<void**>(blocks[index]) + count, std::memory_order_relaxed);
    }
    int32_t Floor(size_t index) const { return static_cast<int32_t>(floors[index] - blocks[index]); }
    void SetFloor(size_t index, int32_t floor) { floors[index] = blocks[index] + floor; }
};
extern thread_local constinit BucketThreadCache t_BucketThreadCache;

// The calling thread's cache by its plain address: the fast paths then reach
// every field from one register, where the compiler would otherwise mix
// thread-relative and plain addresses of the same fields.
[[gnu::always_inline]] inline BucketThreadCache& ThisThreadBucketCache()
{
    BucketThreadCache* cache = &t_BucketThreadCache;
    asm volatile("" : "+r"(cache));
    return *cache;
}
// What a free needs to tell a block of an allocator's first large block and
// give it to the calling thread's array, in one record: the process
// manager's entry points reach it through one pointer, before any label.
// A record with no range (bytes 0) names no block.
struct BucketFreeRoute
{
    const char* firstBlockBegin;
    uintptr_t firstBlockBytes; // 0 until the block is taken: no address is in it
    // The allocator's serial when the thread arrays serve the fast paths,
    // which take every cached class of a 16-byte granularity; else no
    // thread's serial. One compare then tells both.
    uint64_t fastSerial;
    // For the poisoning of cached blocks alone.
    const BucketAllocator* allocator;

    // Addresses below the block wrap past its size: one unsigned compare.
    bool InFirstLargeBlock(const void* ptr) const
    {
        return reinterpret_cast<uintptr_t>(ptr) - reinterpret_cast<uintptr_t>(firstBlockBegin) < firstBlockBytes;
    }
    // ptr a block of the allocator: false when its array is full or caches
    // for another allocator.
    bool FreeToThreadCache(void* ptr) const;
};

class BucketAllocator final : public AllocatorInterface
{
public:
    static constexpr size_t kPageSize = 16 * 1024;
    // The fast path's class shift: a granularity of 16 bytes.
    static constexpr int32_t kFastShift = 4;

    // Classes of granularity, 2 x granularity, ... classCount x granularity
    // bytes; at most maxLargeBlocks blocks of largeBlockSize bytes. The class
    // records come from the manager (null: the process manager) under Default.
    BucketAllocator(const char* name, int32_t granularity, int32_t classCount, int32_t largeBlockSize,
                    int32_t maxLargeBlocks, MemoryManager* manager = nullptr);
    ~BucketAllocator() override;

    // Null for sizes above the largest class and alignments above 16: the
    // caller then uses another allocator.
    void* Allocate(size_t size, size_t align) override;
    // Allocate and Deallocate for the routing fast path: size 1 to the largest
    // class, alignment 16 or less; ptr a block of this allocator.
    void* AllocateSmall(size_t size);
    void DeallocateSmall(void* ptr);
    // The same served from the calling thread's own list only: null, or
    // false, when that takes another way.
    void* AllocateFromThreadCache(size_t size);
    bool FreeToThreadCache(void* ptr);
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    // The class's block size, 0 for an address outside the large blocks.
    size_t GetPtrSize(const void* ptr) override;

    size_t GetUsedBytes() const override;
    size_t GetPeakUsedBytes() const override;
    size_t GetReservedBytes() const override;
    size_t GetBookkeepingBytes() const override { return 0; }
    // Both give the calling thread's cached blocks back to the shared stacks.
    void ThreadCleanup() override;
    void FrameMaintenance(bool cleanup) override;

    // Nearly always the only large block: one unsigned compare, addresses
    // below it wrap past its size.
    bool InFirstLargeBlock(const void* ptr) const { return m_FreeRoute.InFirstLargeBlock(ptr); }
    bool ContainsSmall(const void* ptr) const
    {
        // The first block tested before the acquire load.
        if (InFirstLargeBlock(ptr))
            return true;
        return m_LargeBlockCount.load(std::memory_order_relaxed) > 1 &&
               ContainsInLaterBlocks(static_cast<const char*>(ptr));
    }

    size_t GetLargestBlockSize() const { return static_cast<size_t>(m_LargestSize); }
    // The sizes the thread arrays may serve: 1 to this many bytes, and the
    // serial a thread's cache must hold for them (see BucketFreeRoute).
    size_t GetCachedBlockLimit() const;
    uint64_t GetFastSerial() const { return m_FreeRoute.fastSerial; }
    const BucketFreeRoute& GetFreeRoute() const { return m_FreeRoute; }
    // AllocateFromThreadCache for a size of 1 to GetCachedBlockLimit(), given
    // less one, with the allocator's fast serial: what the routing keeps of
    // an allocator in its label table. The allocator only for poisoning.
    static void* PopFromThreadCache(const BucketAllocator* allocator, uint64_t fastSerial, size_t sizeLessOne);
    int32_t GetLargeBlockCount() const { return m_LargeBlockCount.load(std::memory_order_acquire); }

private:
    struct Bucket;
    struct LargeBlock
    {
        char* begin;
        char* end;
        char* aligned;
    };

    Bucket* BucketFor(size_t size) const;
    bool ContainsInLaterBlocks(const char* address) const;
    void* AllocateThroughCache(int32_t index);
    void FreeThroughCache(void* ptr, int32_t index);
    LockFreeNode* PopOrGrow(Bucket& bucket);
    static void PushCachedBlocks(Bucket& bucket, void* const* blocks, int32_t count);
    void CountAllocatedShared(Bucket& bucket);
    static void CountFreedShared(Bucket& bucket);
    void LinkCache();
    void UnlinkCache();
    void ExposeCachedBlock(void* block, size_t size, int32_t index) const;
    void PoisonCachedBlock(void* ptr, int32_t index) const;
    bool AddPage(Bucket& bucket);
    bool TakeLargeBlock();
    static int32_t PageBlockSize(const void* ptr);
    static uint32_t PageClassIndex(const void* ptr);
    bool OwnsThreadCache() const;
    bool MayAdoptThreadCache() const;
    void ReturnThreadCache();
    static void ReturnThreadCacheAtExit();

    friend struct BucketThreadCacheReaper;
    friend struct BucketFreeRoute;

    // Read by the routing fast path, together at the front.
    BucketFreeRoute m_FreeRoute;
    // Tells a thread cache's owner from a later allocator at the same address.
    uint64_t m_Serial;
    int32_t m_Granularity;
    int32_t m_Shift;
    int32_t m_LargestSize;
    int32_t m_LargeBlockSize;
    LargeBlock* m_LargeBlocks;
    // Release on adding a block, acquire on reading: a counted block's record is complete.
    std::atomic<int32_t> m_LargeBlockCount;
    // Low 8 bits: the large block being cut; the rest: the offset of its next
    // page from the block's aligned start. One atomic add claims a page.
    std::atomic<int32_t> m_PageCursor;
    int32_t m_MaxLargeBlocks;
    Bucket** m_Buckets;
    int32_t m_BucketCount;
    Mutex m_Mutex;
    MemoryManager* m_Manager;
    // Live allocators, for a thread leaving with blocks of one in its cache.
    BucketAllocator* m_NextLive;
    // The threads caching for this allocator; under the live-list lock.
    BucketThreadCache* m_Caches;
};

inline size_t BucketAllocator::GetCachedBlockLimit() const
{
    constexpr size_t kCachedLimit = size_t(BucketThreadCache::kClasses) << kFastShift;
    return GetLargestBlockSize() < kCachedLimit ? GetLargestBlockSize() : kCachedLimit;
}

[[gnu::always_inline]] inline void* BucketAllocator::PopFromThreadCache(const BucketAllocator* allocator,
                                                                         uint64_t fastSerial, size_t sizeLessOne)
{
    // Nothing here calls out: an empty array, or a top at its floor, takes
    // the full way.
    BucketThreadCache& cache = ThisThreadBucketCache();
    if (cache.ownerSerial != fastSerial)
        return nullptr;
    const size_t index = sizeLessOne >> kFastShift;
    // Floors never lie below their array: a top above its floor holds a block.
    void** top = cache.tops[index].load(std::memory_order_relaxed);
    if (top <= cache.floors[index])
        return nullptr;
    --top;
    void* block = *top;
    cache.tops[index].store(top, std::memory_order_relaxed);
    // The arrays hold blocks only: callers need not test for null.
    if (block == nullptr)
        __builtin_unreachable();
#if defined(ORVIX_ASAN_POISONING)
    allocator->ExposeCachedBlock(block, sizeLessOne + 1, static_cast<int32_t>(index));
#else
    (void)allocator;
#endif
    return block;
}

inline void* BucketAllocator::AllocateFromThreadCache(size_t size)
{
    // Size 0 wraps to a class past every served one. Sizes past them are
    // refused before the cache's address is formed.
    if ((size - 1) >> kFastShift >= BucketThreadCache::kClasses)
        return nullptr;
    return PopFromThreadCache(this, m_FreeRoute.fastSerial, size - 1);
}

inline void* BucketAllocator::AllocateSmall(size_t size)
{
    if (void* block = AllocateFromThreadCache(size))
        return block;
    return Allocate(size, 16);
}

[[gnu::always_inline]] inline bool BucketFreeRoute::FreeToThreadCache(void* ptr) const
{
    BucketThreadCache& cache = ThisThreadBucketCache();
    // At most kClasses: no test of its own.
    const size_t index = BucketAllocator::PageClassIndex(ptr);
    if (cache.ownerSerial != fastSerial)
        return false;
    void** top = cache.tops[index].load(std::memory_order_relaxed);
    if (top >= cache.ends[index])
        return false;
#if defined(ORVIX_ASAN_POISONING)
    allocator->PoisonCachedBlock(ptr, static_cast<int32_t>(index));
#endif
    *top = ptr;
    cache.tops[index].store(top + 1, std::memory_order_relaxed);
    return true;
}

inline bool BucketAllocator::FreeToThreadCache(void* ptr)
{
    return m_FreeRoute.FreeToThreadCache(ptr);
}

inline void BucketAllocator::DeallocateSmall(void* ptr)
{
    if (!FreeToThreadCache(ptr))
        Deallocate(ptr);
}

ORVIX_ALLOCATOR_INTERNAL inline int32_t BucketAllocator::PageBlockSize(const void* ptr)
{
    // The page header (the class's block size) is poisoned to callers.
    return *reinterpret_cast<const int32_t*>(reinterpret_cast<uintptr_t>(ptr) & ~uintptr_t(kPageSize - 1));
}

ORVIX_ALLOCATOR_INTERNAL inline uint32_t BucketAllocator::PageClassIndex(const void* ptr)
{
    // Next to the block size, so that a free reads its thread array with no
    // arithmetic: kClasses for the classes that have none.
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<uintptr_t>(ptr) & ~uintptr_t(kPageSize - 1))[1];
}
