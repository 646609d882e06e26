#pragma once

// Small blocks without a global lock: a few size classes cut from 16 KB
// pages, the pages cut from a few large blocks of system memory, and one
// lock-free stack of free blocks per class. The split allocators share one.
// Each thread keeps a short list of free blocks per class in front of the
// shared stacks, for the one bucket allocator it uses first; the lists go back
// on thread exit, on ThreadCleanup and on FrameMaintenance. Cached blocks count
// as free in every statistic.
//
// That thread also counts its own requests of that allocator and publishes
// them at the same moments (and whenever they pass a bound), so the common
// request touches no shared line. The peak stays exact because a thread may
// only rise within a share of the room below the peak that it was handed;
// past its share it asks again, and a request that finds no room left counts
// towards the peak at once, together with whatever room other threads hold.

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
    static constexpr int32_t kClasses = 16;
    // Blocks kept per class before the list goes back.
    static constexpr int32_t kCacheLimit = 128;

    BucketAllocator* owner;
    // The owner's serial, 0 while the thread caches for none.
    uint64_t ownerSerial;
    // The owner's list of caching threads, whose counts its totals add up.
    BucketThreadCache* nextCache;
    bool exitHookSet;
    // Set once the thread's exit hook has run: later frees skip the list.
    bool leaving;
    LockFreeNode* heads[kClasses];
    LockFreeNode* tails[kClasses];
    int32_t counts[kClasses];
    // Blocks allocated less blocks freed since the last publication; other
    // threads read them when they sum the statistics.
    std::atomic<int32_t> used[kClasses];
    // How far used may rise before the class's peak has to be looked at.
    int32_t room[kClasses];
};
extern thread_local constinit BucketThreadCache t_BucketThreadCache;

class BucketAllocator final : public AllocatorInterface
{
public:
    static constexpr size_t kPageSize = 16 * 1024;
    // Frees a thread counts before it publishes them: a long run of them
    // would otherwise hide room from every other thread.
    static constexpr int32_t kUnpublishedFrees = 128;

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

    bool ContainsSmall(const void* ptr) const
    {
        // Nearly always the only large block, tested before the acquire load.
        const char* address = static_cast<const char*>(ptr);
        if (address >= m_FirstBlockBegin && address < m_FirstBlockEnd)
            return true;
        return m_LargeBlockCount.load(std::memory_order_relaxed) > 1 && ContainsInLaterBlocks(address);
    }

    size_t GetLargestBlockSize() const { return static_cast<size_t>(m_LargestSize); }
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
    void CountAllocatedInCache(int32_t index);
    void CountFreedInCache(int32_t index);
    void PublishAndAskForRoom(int32_t index);
    void PublishCounts(int32_t index);
    static void CountAllocatedShared(Bucket& bucket);
    static void CountFreedShared(Bucket& bucket);
    void LinkCache();
    void UnlinkCache();
    void ExposeCachedBlock(void* block, size_t size, int32_t index) const;
    void CacheFreeBlock(void* ptr, int32_t index);
    void PoisonCachedBlock(void* ptr, int32_t index) const;
    bool AddPage(Bucket& bucket);
    bool TakeLargeBlock();
    static int32_t PageBlockSize(const void* ptr);
    bool OwnsThreadCache() const;
    bool MayAdoptThreadCache() const;
    void ReturnThreadCache();
    static void ReturnThreadCacheAtExit();

    friend struct BucketThreadCacheReaper;

    int32_t m_Granularity;
    int32_t m_Shift;
    int32_t m_LargestSize;
    int32_t m_LargeBlockSize;
    LargeBlock* m_LargeBlocks;
    // The first large block's bounds, for the ownership test of the fast path.
    const char* m_FirstBlockBegin;
    const char* m_FirstBlockEnd;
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
    // Tells a thread cache's owner from a later allocator at the same address.
    uint64_t m_Serial;
    // Live allocators, for a thread leaving with blocks of one in its cache.
    BucketAllocator* m_NextLive;
    // The threads caching for this allocator; under the live-list lock.
    BucketThreadCache* m_Caches;
};

inline void* BucketAllocator::AllocateFromThreadCache(size_t size)
{
    // Nothing here calls out: a block whose count needs the class's lock
    // takes the full way.
    BucketThreadCache& cache = t_BucketThreadCache;
    const int32_t index = static_cast<int32_t>((size - 1) >> m_Shift);
    if (index >= BucketThreadCache::kClasses || cache.counts[index] == 0 || cache.ownerSerial != m_Serial)
        return nullptr;
    const int32_t used = cache.used[index].load(std::memory_order_relaxed);
    if (used >= cache.room[index])
        return nullptr;
    cache.used[index].store(used + 1, std::memory_order_relaxed);
    LockFreeNode* node = cache.heads[index];
    cache.heads[index] = node->LoadNext();
    --cache.counts[index];
#if defined(ORVIX_ASAN_POISONING)
    ExposeCachedBlock(node, size, index);
#endif
    return node;
}

inline void* BucketAllocator::AllocateSmall(size_t size)
{
    if (void* block = AllocateFromThreadCache(size))
        return block;
    return Allocate(size, 16);
}

inline bool BucketAllocator::FreeToThreadCache(void* ptr)
{
    BucketThreadCache& cache = t_BucketThreadCache;
    const int32_t index = (PageBlockSize(ptr) - 1) >> m_Shift;
    if (cache.ownerSerial != m_Serial || index >= BucketThreadCache::kClasses ||
        cache.counts[index] >= BucketThreadCache::kCacheLimit)
        return false;
    const int32_t used = cache.used[index].load(std::memory_order_relaxed) - 1;
    if (used < -kUnpublishedFrees)
        return false;
    cache.used[index].store(used, std::memory_order_relaxed);
#if defined(ORVIX_ASAN_POISONING)
    PoisonCachedBlock(ptr, index);
#endif
    LockFreeNode* node = static_cast<LockFreeNode*>(ptr);
    if (cache.counts[index] == 0)
        cache.tails[index] = node;
    node->StoreNext(cache.heads[index]);
    cache.heads[index] = node;
    ++cache.counts[index];
    return true;
}

inline void BucketAllocator::DeallocateSmall(void* ptr)
{
    if (!FreeToThreadCache(ptr))
        Deallocate(ptr);
}

inline void BucketAllocator::CountAllocatedInCache(int32_t index)
{
    BucketThreadCache& cache = t_BucketThreadCache;
    const int32_t used = cache.used[index].load(std::memory_order_relaxed);
    if (used < cache.room[index])
        cache.used[index].store(used + 1, std::memory_order_relaxed);
    else
        PublishAndAskForRoom(index);
}

inline void BucketAllocator::CountFreedInCache(int32_t index)
{
    BucketThreadCache& cache = t_BucketThreadCache;
    const int32_t used = cache.used[index].load(std::memory_order_relaxed) - 1;
    cache.used[index].store(used, std::memory_order_relaxed);
    if (used < -kUnpublishedFrees)
        PublishCounts(index);
}

inline void BucketAllocator::CacheFreeBlock(void* ptr, int32_t index)
{
    BucketThreadCache& cache = t_BucketThreadCache;
#if defined(ORVIX_ASAN_POISONING)
    PoisonCachedBlock(ptr, index);
#endif
    LockFreeNode* node = static_cast<LockFreeNode*>(ptr);
    CountFreedInCache(index);
    if (cache.counts[index] == 0)
        cache.tails[index] = node;
    node->StoreNext(cache.heads[index]);
    cache.heads[index] = node;
    ++cache.counts[index];
}

ORVIX_ALLOCATOR_INTERNAL inline int32_t BucketAllocator::PageBlockSize(const void* ptr)
{
    // The page header (the class's block size) is poisoned to callers.
    return *reinterpret_cast<const int32_t*>(reinterpret_cast<uintptr_t>(ptr) & ~uintptr_t(kPageSize - 1));
}
