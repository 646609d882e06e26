#pragma once

#include <cstddef>
#include <cstdint>

// The allocator record a caller may hand to the tessellator. Every byte the
// tessellator uses goes through these callbacks; the engine's callers leave
// them at the C library heap (TessDefaultAllocator).
struct TessAllocator
{
    void* (*allocate)(void* userData, size_t size);
    // May be null: the event queue then cannot grow past its first size.
    void* (*reallocate)(void* userData, void* pointer, size_t size);
    void (*free)(void* userData, void* pointer);
    void* userData;

    // 0 means the default of each (512, 512, 256, 512, 256).
    int32_t edgeItemsPerBlock;
    int32_t vertexItemsPerBlock;
    int32_t faceItemsPerBlock;
    int32_t dictionaryItemsPerBlock;
    int32_t regionItemsPerBlock;

    // Room in the event queue beyond the input vertices; below 8 counts as 8.
    int32_t extraVertices;
};

// malloc, realloc and free; all block settings 0.
const TessAllocator& TessDefaultAllocator();

int32_t ClampTessItemsPerBlock(int32_t items);
