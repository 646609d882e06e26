#pragma once

// Short-lived memory that many threads take at once and give back within a
// few frames (the temporary memory of jobs): requests are cut from large
// blocks by one atomic add, and a block is reused whole once all its
// allocations are back. What does not fit goes to TempOverflow.

#include "Runtime/Memory/AllocatorInterface.h"
#include "Runtime/Threading/Mutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class MemoryManager;

class ThreadsafeLinearAllocator : public AllocatorInterface
{
public:
    // The header keeps a block index in 8 bits: at most 256 blocks.
    static constexpr int32_t kMaxBlockLimit = 256;
    static constexpr int32_t kFrameCount = 4;

    // Overflow requests go to TempOverflow of the manager (null: the process manager).
    ThreadsafeLinearAllocator(int32_t blockSize, int32_t maxBlocks, const char* name, MemoryManager* manager = nullptr);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) override;
    size_t GetUsedBytes() const override;
    size_t GetReservedBytes() const override;
    void FrameMaintenance(bool cleanup) override;

    int32_t GetBlockCount() const { return m_BlockCount.load(std::memory_order_acquire); }
    int32_t GetCurrentBlock() const { return m_CurrentBlock.load(std::memory_order_acquire); }
    int32_t GetOverflowCount() const { return m_OverflowCount.load(std::memory_order_relaxed); }
    // Live allocations of block index (for statistics and tests).
    int32_t GetBlockLiveCount(int32_t index) const;

private:
    struct BlockRecord
    {
        char* memory;
        std::atomic<int32_t> handedOut;
        std::atomic<int32_t> liveCount;
    };

    // Called with m_Mutex held.
    bool SelectBlock();
    void FreeBlock(void* ptr);

    BlockRecord* m_Blocks;
    std::atomic<int32_t> m_CurrentBlock;
    // Release on adding a block, acquire on reading: a counted record is complete.
    std::atomic<int32_t> m_BlockCount;
    std::atomic<int32_t> m_OverflowCount;
    int32_t m_BlockSize;
    int32_t m_MaxBlocks;
    // Serialises the choice of a new current block.
    Mutex m_Mutex;
    // Written by the main thread's frame maintenance; allocations read it relaxed.
    std::atomic<int32_t> m_FrameIndex;
    std::atomic<int32_t> m_FrameCounts[kFrameCount];
    MemoryManager* m_Manager;
};
