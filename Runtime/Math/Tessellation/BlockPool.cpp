#include "Runtime/Math/Tessellation/BlockPool.h"

#include "Runtime/Math/Tessellation/TessAllocator.h"

#include <cstdlib>

namespace
{
void* HeapAllocate(void*, size_t size)
{
    return std::malloc(size);
}

void* HeapReallocate(void*, void* pointer, size_t size)
{
    return std::realloc(pointer, size);
}

void HeapFree(void*, void* pointer)
{
    std::free(pointer);
}

const TessAllocator kDefaultAllocator = {HeapAllocate, HeapReallocate, HeapFree, nullptr, 0, 0, 0, 0, 0, 0};
} // namespace

const TessAllocator& TessDefaultAllocator()
{
    return kDefaultAllocator;
}

int32_t ClampTessItemsPerBlock(int32_t items)
{
    if (items < 16)
        return 16;
    if (items > 4096)
        return 4096;
    return items;
}

BlockPool* BlockPool::Create(TessAllocator* allocator, const char* name, uint32_t itemSize, uint32_t itemsPerBlock)
{
    BlockPool* pool = static_cast<BlockPool*>(allocator->allocate(allocator->userData, sizeof(BlockPool)));
    if (pool == nullptr)
        return nullptr;
    pool->freeList = nullptr;
    pool->blocks = nullptr;
    pool->itemSize = itemSize < sizeof(void*) ? static_cast<uint32_t>(sizeof(void*)) : itemSize;
    // Keep every item pointer-aligned: the free list lives in the items.
    pool->itemSize =
        (pool->itemSize + static_cast<uint32_t>(sizeof(void*)) - 1) & ~static_cast<uint32_t>(sizeof(void*) - 1);
    pool->itemsPerBlock = itemsPerBlock;
    pool->name = name;
    pool->allocator = allocator;
    if (!pool->AddBlock())
    {
        allocator->free(allocator->userData, pool);
        return nullptr;
    }
    return pool;
}

bool BlockPool::AddBlock()
{
    const size_t header = sizeof(void*);
    unsigned char* block = static_cast<unsigned char*>(
        allocator->allocate(allocator->userData, header + static_cast<size_t>(itemSize) * itemsPerBlock));
    if (block == nullptr)
        return false;
    *reinterpret_cast<void**>(block) = blocks;
    blocks = block;
    // Threaded from the last item to the first, so the first is handed out first.
    unsigned char* items = block + header;
    for (uint32_t i = itemsPerBlock; i-- > 0;)
    {
        void* item = items + static_cast<size_t>(i) * itemSize;
        *static_cast<void**>(item) = freeList;
        freeList = item;
    }
    return true;
}

void* BlockPool::Alloc()
{
    // The last free item is never handed out before a successor exists.
    if (freeList == nullptr || *static_cast<void**>(freeList) == nullptr)
    {
        if (!AddBlock())
            return nullptr;
    }
    void* item = freeList;
    freeList = *static_cast<void**>(item);
    return item;
}

void BlockPool::Free(void* item)
{
    *static_cast<void**>(item) = freeList;
    freeList = item;
}

void BlockPool::Destroy(BlockPool* pool)
{
    if (pool == nullptr)
        return;
    TessAllocator* allocator = pool->allocator;
    void* block = pool->blocks;
    while (block != nullptr)
    {
        void* next = *static_cast<void**>(block);
        allocator->free(allocator->userData, block);
        block = next;
    }
    allocator->free(allocator->userData, pool);
}
