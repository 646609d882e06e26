#include "Runtime/Profiling/ProfilerBlockPool.h"

#include <new>

#include "Runtime/Memory/MemoryManager.h"

ProfilerBlockPool::ProfilerBlockPool(MemoryLabel label, uint32_t blockSize, uint32_t count)
    : m_PooledBytes(0), m_AllocatedBytes(0), m_InitialBytes(blockSize * count), m_PoolLimit(blockSize * count),
      m_Threshold(10 * blockSize * count), m_BlockSize(blockSize), m_ThresholdCallback(nullptr),
      m_ThresholdUserData(nullptr), m_Label(label)
{
    Preallocate(count, blockSize);
}

ProfilerBlockPool::~ProfilerBlockPool()
{
    // Blocks still lent out are not ours to free.
    while (LockFreeNode* node = m_FreeStack.Pop())
        FreeBlock(static_cast<ProfilerBlock*>(node));
}

ProfilerBlock* ProfilerBlockPool::AllocateBlock(uint32_t size)
{
    void* data = AllocateMemory(size, 16, m_Label, 0, "", __LINE__);
    if (data == nullptr)
        return nullptr;
    void* record = AllocateMemory(sizeof(ProfilerBlock), 16, m_Label, 0, "", __LINE__);
    if (record == nullptr)
    {
        FreeMemory(data, m_Label);
        return nullptr;
    }
    ProfilerBlock* block = ::new (record) ProfilerBlock;
    block->next = nullptr;
    block->data = static_cast<uint8_t*>(data);
    block->usedSize = 0;
    block->capacityAndReferences.store((size << 8) | 1u, std::memory_order_relaxed);
    const uint32_t before = m_AllocatedBytes.fetch_add(size, std::memory_order_relaxed);
    if (m_ThresholdCallback != nullptr && m_Threshold >= before && m_Threshold - before < size)
        m_ThresholdCallback(true, m_ThresholdUserData);
    return block;
}

void ProfilerBlockPool::Preallocate(uint32_t count, uint32_t size)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        ProfilerBlock* block = AllocateBlock(size);
        if (block == nullptr)
            break;
        m_FreeStack.Push(block);
    }
    m_PooledBytes.store(count * size, std::memory_order_relaxed);
}

ProfilerBlock* ProfilerBlockPool::AcquireBlock(uint32_t size)
{
    if (size <= m_BlockSize)
    {
        if (LockFreeNode* node = m_FreeStack.Pop())
        {
            ProfilerBlock* block = static_cast<ProfilerBlock*>(node);
            m_PooledBytes.fetch_sub(block->GetCapacity(), std::memory_order_relaxed);
            return block;
        }
    }
    if (size > kMaxBlockSize)
        return nullptr;
    return AllocateBlock(size > m_BlockSize ? size : m_BlockSize);
}

void ProfilerBlockPool::ReleaseBlock(ProfilerBlock* block)
{
    if (block == nullptr)
        return;
    const uint32_t capacity = block->GetCapacity();
    if (m_PooledBytes.load(std::memory_order_relaxed) < m_PoolLimit)
    {
        block->usedSize = 0;
        block->SetSingleReference();
        m_PooledBytes.fetch_add(capacity, std::memory_order_relaxed);
        m_FreeStack.Push(block);
        return;
    }
    FreeBlock(block);
    const uint32_t before = m_AllocatedBytes.fetch_sub(capacity, std::memory_order_relaxed);
    const uint32_t after = before - capacity;
    const uint32_t middle = static_cast<uint32_t>((static_cast<uint64_t>(m_Threshold) + m_PoolLimit) / 2);
    if (m_ThresholdCallback != nullptr && middle >= after && middle < before)
        m_ThresholdCallback(false, m_ThresholdUserData);
}

void ProfilerBlockPool::FreeBlock(ProfilerBlock* block)
{
    FreeMemory(block->data, m_Label);
    block->~ProfilerBlock();
    FreeMemory(block, m_Label);
}

void ProfilerBlockPool::SetPoolLimit(uint32_t bytes)
{
    m_PoolLimit = bytes > m_InitialBytes ? bytes : m_InitialBytes;
    if (m_Threshold < m_PoolLimit)
        m_Threshold = m_PoolLimit;
}

void ProfilerBlockPool::SetThreshold(uint32_t bytes)
{
    m_Threshold = bytes > m_PoolLimit ? bytes : m_PoolLimit;
}

void ProfilerBlockPool::SetThresholdCallback(ProfilerBlockPoolThresholdCallback callback, void* userData)
{
    m_ThresholdCallback = callback;
    m_ThresholdUserData = userData;
}
