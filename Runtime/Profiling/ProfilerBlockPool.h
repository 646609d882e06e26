#pragma once
// Profiler data moves in blocks. The pool lends them to the thread streams,
// keeps a bounded number of free ones on a lock-free stack and warns its
// owner when the bytes in flight cross a threshold.
#include <atomic>
#include <cstdint>

#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Threading/LockFreeStack.h"

struct ProfilerBlock : LockFreeNode
{
    uint8_t* data;
    uint32_t usedSize; // header, payload and footer
    // Capacity in bytes shifted left by 8; the reference count in the low 8 bits.
    std::atomic<uint32_t> capacityAndReferences;

    uint32_t GetCapacity() const { return capacityAndReferences.load(std::memory_order_relaxed) >> 8; }
    uint32_t GetReferences() const { return capacityAndReferences.load(std::memory_order_relaxed) & 0xFFu; }
    void SetSingleReference() { capacityAndReferences.store((GetCapacity() << 8) | 1u, std::memory_order_relaxed); }
    // Acq_rel: the last holder sees every write of the others before recycling.
    void AddReference() { capacityAndReferences.fetch_add(1, std::memory_order_acq_rel); }
    // True when that was the last reference.
    bool RemoveReference() { return (capacityAndReferences.fetch_sub(1, std::memory_order_acq_rel) & 0xFFu) == 1; }
};

// over is true when the allocated bytes cross the threshold, false when they
// fall back below the middle between pool limit and threshold.
using ProfilerBlockPoolThresholdCallback = void (*)(bool over, void* userData);

class ProfilerBlockPool
{
public:
    // Requests above this are refused.
    static constexpr uint32_t kMaxBlockSize = 8 * 1024 * 1024;

    ProfilerBlockPool(MemoryLabel label, uint32_t blockSize, uint32_t count);
    ~ProfilerBlockPool();
    ProfilerBlockPool(const ProfilerBlockPool&) = delete;
    ProfilerBlockPool& operator=(const ProfilerBlockPool&) = delete;

    ProfilerBlock* AcquireBlock(uint32_t size);
    void ReleaseBlock(ProfilerBlock* block);

    void SetPoolLimit(uint32_t bytes);
    void SetThreshold(uint32_t bytes);
    void SetThresholdCallback(ProfilerBlockPoolThresholdCallback callback, void* userData);

    ProfilerBlock* AllocateBlock(uint32_t size);
    void Preallocate(uint32_t count, uint32_t size);

    uint32_t GetPooledBytes() const { return m_PooledBytes.load(std::memory_order_relaxed); }
    uint32_t GetAllocatedBytes() const { return m_AllocatedBytes.load(std::memory_order_relaxed); }
    uint32_t GetPoolLimit() const { return m_PoolLimit; }
    uint32_t GetThreshold() const { return m_Threshold; }
    uint32_t GetBlockSize() const { return m_BlockSize; }

private:
    void FreeBlock(ProfilerBlock* block);

    LockFreeStack m_FreeStack;
    std::atomic<uint32_t> m_PooledBytes;
    std::atomic<uint32_t> m_AllocatedBytes;
    uint32_t m_InitialBytes;
    uint32_t m_PoolLimit;
    uint32_t m_Threshold;
    uint32_t m_BlockSize;
    ProfilerBlockPoolThresholdCallback m_ThresholdCallback;
    void* m_ThresholdUserData;
    MemoryLabel m_Label;
};
