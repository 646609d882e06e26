#include "Runtime/Memory/FixedBlockPool.h"

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/AsanPoisoning.h"
#include "Runtime/Memory/MemoryManager.h"

#include <cstdio>
#include <new>

namespace
{
constexpr int32_t kChunkGranularity = 4096;

struct FixedBlockPoolList
{
    FixedBlockPool** pools;
    size_t count;
    size_t capacity;
};

FixedBlockPoolList* g_PoolList = nullptr;
} // namespace

FixedBlockPool::FixedBlockPool(MemoryLabel label, const char*, int32_t blockSize, int32_t chunkSize,
                               int32_t chunkAlignment)
    : m_BlockSize(blockSize < 8 ? 8 : blockSize),
      m_ChunkSize((chunkSize + kChunkGranularity - 1) / kChunkGranularity * kChunkGranularity),
      m_BlocksPerChunk(m_ChunkSize / m_BlockSize), m_Chunks(nullptr), m_ChunkCount(0), m_ChunkCapacity(0),
      m_FreeList(nullptr), m_MayGrow(true), m_ChunkAlignment(chunkAlignment), m_Label(label)
{
}

FixedBlockPool::~FixedBlockPool()
{
    FreeAllChunks();
}

ORVIX_ALLOCATOR_INTERNAL void* FixedBlockPool::Allocate(size_t size)
{
    if (size > static_cast<size_t>(m_BlockSize))
    {
        char message[128];
        std::snprintf(message, sizeof(message), "requested larger amount than block size! requested: %d, blocksize: %d",
                      static_cast<int32_t>(size), m_BlockSize);
        LogMessage(message, 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return nullptr;
    }
    if (m_FreeList == nullptr)
    {
        if (!m_MayGrow)
            return nullptr;
        AddChunk();
        if (m_FreeList == nullptr)
            return nullptr;
    }
    FreeBlock* block = m_FreeList;
    m_FreeList = block->next;
    ExposeBlock(block, size, static_cast<size_t>(m_BlockSize));
    return block;
}

ORVIX_ALLOCATOR_INTERNAL void FixedBlockPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    FreeBlock* freed = static_cast<FreeBlock*>(block);
    freed->next = m_FreeList;
    m_FreeList = freed;
    PoisonMemory(block, static_cast<size_t>(m_BlockSize));
}

void FixedBlockPool::AddChunk()
{
    if (m_BlocksPerChunk <= 0)
        return;
    char* chunk =
        static_cast<char*>(AllocateMemory(static_cast<size_t>(m_ChunkSize), static_cast<size_t>(m_ChunkAlignment),
                                          m_Label, kAllocateOptionNone, "", __LINE__));
    if (chunk == nullptr)
    {
        LogMessage("out of memory!", 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return;
    }
    if (m_ChunkCount == m_ChunkCapacity)
    {
        const size_t grown = m_ChunkCapacity != 0 ? m_ChunkCapacity * 2 : 1;
        void* resized = ReallocateMemory(m_Chunks, sizeof(void*) * grown, 16, m_Label);
        if (resized == nullptr)
        {
            FreeMemory(chunk, m_Label);
            LogMessage("out of memory!", 0, "", __LINE__, kLogModeError, 0, 0, 0);
            return;
        }
        m_Chunks = static_cast<void**>(resized);
        m_ChunkCapacity = grown;
    }
    m_Chunks[m_ChunkCount++] = chunk;

    const size_t step = static_cast<size_t>(m_BlockSize);
    for (int32_t index = 0; index + 1 < m_BlocksPerChunk; ++index)
        reinterpret_cast<FreeBlock*>(chunk + index * step)->next =
            reinterpret_cast<FreeBlock*>(chunk + (index + 1) * step);
    reinterpret_cast<FreeBlock*>(chunk + (m_BlocksPerChunk - 1) * step)->next = m_FreeList;
    m_FreeList = reinterpret_cast<FreeBlock*>(chunk);
    // Free blocks and their links are poisoned to callers.
    PoisonMemory(chunk, static_cast<size_t>(m_ChunkSize));
}

void FixedBlockPool::FreeAllChunks()
{
    for (size_t index = 0; index < m_ChunkCount; ++index)
    {
        UnpoisonMemory(m_Chunks[index], static_cast<size_t>(m_ChunkSize));
        FreeMemory(m_Chunks[index], m_Label);
    }
    FreeMemory(m_Chunks, m_Label);
    m_Chunks = nullptr;
    m_ChunkCount = 0;
    m_ChunkCapacity = 0;
    m_FreeList = nullptr;
}

void CreateFixedBlockPoolList()
{
    if (g_PoolList != nullptr)
        return;
    void* memory = AllocateMemory(sizeof(FixedBlockPoolList), 16, kMemPoolAlloc);
    if (memory == nullptr)
        return;
    g_PoolList = new (memory) FixedBlockPoolList{nullptr, 0, 0};
}

void DestroyFixedBlockPoolList()
{
    if (g_PoolList == nullptr)
        return;
    FreeMemory(g_PoolList->pools, kMemPoolAlloc);
    FreeMemory(g_PoolList, kMemPoolAlloc);
    g_PoolList = nullptr;
}

void RegisterFixedBlockPool(FixedBlockPool* pool)
{
    if (g_PoolList == nullptr)
        return;
    FixedBlockPoolList& list = *g_PoolList;
    if (list.count == list.capacity)
    {
        const size_t grown = list.capacity != 0 ? list.capacity * 2 : 1;
        void* resized = ReallocateMemory(list.pools, sizeof(FixedBlockPool*) * grown, 16, kMemPoolAlloc);
        if (resized == nullptr)
            return;
        list.pools = static_cast<FixedBlockPool**>(resized);
        list.capacity = grown;
    }
    list.pools[list.count++] = pool;
}

size_t GetRegisteredFixedBlockPoolCount()
{
    return g_PoolList != nullptr ? g_PoolList->count : 0;
}
