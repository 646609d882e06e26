#include "Runtime/GfxDevice/threaded/GfxStreamBlockPool.h"

#include <atomic>
#include <new>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threading/LockFreeStack.h"

namespace
{
// Set and cleared at engine start and shut-down, while no job writes a
// stream; read by job threads and the worker. Acquire pairs with the
// release of creation so a reader sees a constructed pool.
std::atomic<StreamBlockPool*> gStreamBlockPool{nullptr};

// The link, then the cached block.
struct BlockNode
{
    LockFreeNode link;
    void* block;
};

BlockNode* AsBlockNode(LockFreeNode* node)
{
    return reinterpret_cast<BlockNode*>(node);
}

void* AllocateStreamBlock()
{
    return AllocateMemory(StreamBlockPool::kBlockSize, 16, kMemGfxThread, kAllocateOptionNone, __FILE__, __LINE__);
}

void CreatePoolAtStart(void*)
{
    CreateStreamBlockPool();
}

void DestroyPoolAtShutdown(void*)
{
    DestroyStreamBlockPool();
}
RegisterRuntimeInitializeAndCleanup gStreamBlockPoolRegistration(CreatePoolAtStart, DestroyPoolAtShutdown);
} // namespace

StreamBlockPool::StreamBlockPool() : m_FreeBlocks(CreateLockFreeStack()), m_SpareNodes(CreateLockFreeStack()) {}

StreamBlockPool::~StreamBlockPool()
{
    TrimCached();
    DestroyLockFreeStack(m_FreeBlocks);
    DestroyLockFreeStack(m_SpareNodes);
}

void* StreamBlockPool::TakeBlock()
{
    LockFreeNode* node = m_FreeBlocks != nullptr ? m_FreeBlocks->Pop() : nullptr;
    if (node == nullptr)
        return AllocateStreamBlock();
    void* block = AsBlockNode(node)->block;
    AsBlockNode(node)->block = nullptr;
    if (m_SpareNodes != nullptr)
        m_SpareNodes->Push(node);
    else
        FreeMemory(node, kMemThread);
    return block;
}

void StreamBlockPool::KeepBlock(void* block)
{
    LockFreeNode* node = m_SpareNodes != nullptr ? m_SpareNodes->Pop() : nullptr;
    if (node == nullptr)
    {
        void* memory = AllocateMemory(sizeof(BlockNode), 16, kMemThread, kAllocateOptionNone, __FILE__, __LINE__);
        if (memory == nullptr || m_FreeBlocks == nullptr)
        {
            // Nowhere to keep it: it goes back to memory now.
            if (memory != nullptr)
                FreeMemory(memory, kMemThread);
            FreeMemory(block, kMemGfxThread);
            return;
        }
        node = &(new (memory) BlockNode{{nullptr}, nullptr})->link;
    }
    AsBlockNode(node)->block = block;
    m_FreeBlocks->Push(node);
}

void StreamBlockPool::TrimCached()
{
    if (m_FreeBlocks != nullptr)
    {
        while (LockFreeNode* node = m_FreeBlocks->Pop())
        {
            FreeMemory(AsBlockNode(node)->block, kMemGfxThread);
            FreeMemory(node, kMemThread);
        }
    }
    if (m_SpareNodes != nullptr)
    {
        while (LockFreeNode* node = m_SpareNodes->Pop())
            FreeMemory(node, kMemThread);
    }
}

std::size_t StreamBlockPool::CountCached() const
{
    // Only while nobody takes or gives back blocks.
    std::size_t count = 0;
    for (LockFreeNode* node = static_cast<LockFreeNode*>(m_FreeBlocks->LoadHead().pointer); node != nullptr;
         node = node->LoadNext())
        ++count;
    return count;
}

void* StreamBlockPool::Allocate(std::size_t size)
{
    if (size != kBlockSize)
        return AllocateMemory(size, 16, kMemTempJobAlloc, kAllocateOptionNone, __FILE__, __LINE__);
    StreamBlockPool* pool = gStreamBlockPool.load(std::memory_order_acquire);
    return pool != nullptr ? pool->TakeBlock() : AllocateStreamBlock();
}

void StreamBlockPool::Free(void* block, std::size_t size)
{
    if (block == nullptr)
        return;
    if (size != kBlockSize)
    {
        FreeMemory(block, kMemTempJobAlloc);
        return;
    }
    StreamBlockPool* pool = gStreamBlockPool.load(std::memory_order_acquire);
    if (pool != nullptr)
        pool->KeepBlock(block);
    else
        FreeMemory(block, kMemGfxThread);
}

void StreamBlockPool::Trim()
{
    if (StreamBlockPool* pool = gStreamBlockPool.load(std::memory_order_acquire))
        pool->TrimCached();
}

std::size_t StreamBlockPool::CachedBlockCount()
{
    StreamBlockPool* pool = gStreamBlockPool.load(std::memory_order_acquire);
    return pool != nullptr ? pool->CountCached() : 0;
}

void CreateStreamBlockPool()
{
    if (gStreamBlockPool.load(std::memory_order_acquire) != nullptr)
        return;
    auto* pool = new (kMemThread, 16, __FILE__, __LINE__) StreamBlockPool();
    gStreamBlockPool.store(pool, std::memory_order_release);
}

void DestroyStreamBlockPool()
{
    StreamBlockPool* pool = gStreamBlockPool.exchange(nullptr, std::memory_order_acq_rel);
    DeleteLabelled(pool, kMemThread);
}

StreamBlockPool* GetStreamBlockPool()
{
    return gStreamBlockPool.load(std::memory_order_acquire);
}
