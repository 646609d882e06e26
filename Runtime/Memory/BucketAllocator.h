#pragma once

// Small blocks without a global lock: a few size classes cut from 16 KB
// pages, the pages cut from a few large blocks of system memory, and one
// lock-free stack of free blocks per class. The split allocators share one.
// Each thread keeps a short list of free blocks per class in front of the
// shared stacks, for the one bucket allocator it uses first; the lists go back
// on thread exit, on ThreadCleanup and on FrameMaintenance. Cached blocks count
// as free in every statistic.

#include "Runtime/Memory/AllocatorInterface.h"
#include "Runtime/Threading/Mutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class MemoryManager;

class BucketAllocator final : public AllocatorInterface
{
public:
    static constexpr size_t kPageSize = 16 * 1024;

    // Classes of granularity, 2 x granularity, ... classCount x granularity
    // bytes; at most maxLargeBlocks blocks of largeBlockSize bytes. The class
    // records come from the manager (null: the process manager) under Default.
    BucketAllocator(const char* name, int32_t granularity, int32_t classCount, int32_t largeBlockSize,
                    int32_t maxLargeBlocks, MemoryManager* manager = nullptr);
    ~BucketAllocator() override;

    // Null for sizes above the largest class and alignments above 16: the
    // caller then uses another allocator.
    void* Allocate(size_t size, size_t align) override;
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
    bool AddPage(Bucket& bucket);
    bool TakeLargeBlock();
    static int32_t PageBlockSize(const void* ptr);
    void CountAllocated(Bucket& bucket);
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
};
