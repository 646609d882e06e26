#pragma once

#include <cstdint>

struct TessAllocator;

// Equally sized items carved from large blocks, with an intrusive free list.
// Items go back to the allocator only with the whole pool.
struct BlockPool
{
    void* freeList;
    void* blocks;
    uint32_t itemSize;
    uint32_t itemsPerBlock;
    const char* name;
    TessAllocator* allocator;

    static BlockPool* Create(TessAllocator* allocator, const char* name, uint32_t itemSize, uint32_t itemsPerBlock);
    static void Destroy(BlockPool* pool);
    void* Alloc();
    void Free(void* item);

private:
    bool AddBlock();
};
