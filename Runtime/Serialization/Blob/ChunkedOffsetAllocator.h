#pragma once
// A linear allocator over a list of chunks whose allocations get
// consecutive, aligned offsets in one address space, so that the chunks can
// later be joined into one blob.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Memory/MemoryLabel.h"

class ChunkedOffsetAllocator
{
public:
    ChunkedOffsetAllocator(MemoryLabel label, uint64_t chunkSize);
    ~ChunkedOffsetAllocator();
    ChunkedOffsetAllocator(const ChunkedOffsetAllocator&) = delete;
    ChunkedOffsetAllocator& operator=(const ChunkedOffsetAllocator&) = delete;

    // alignment is a power of two. Null only when memory is exhausted.
    void* Allocate(uint64_t size, uint64_t alignment);
    void Deallocate(void*) {}
    void AddChunk(uint64_t size, uint64_t startOffset);
    // 0 when no chunk holds p.
    uint64_t OffsetOf(const void* p) const;
    uint64_t TotalSize() const;
    uint64_t OffsetAfterChunk(int32_t index) const;
    void CopyTo(void* destination) const;
    void CopyToArray(dynamic_array<uint8_t>& destination) const;
    size_t GetChunkCount() const { return m_Chunks.size(); }

private:
    struct Chunk
    {
        uint8_t* pointer = nullptr;
        uint64_t startOffset = 0;
        uint64_t used = 0;
        uint64_t capacity = 0;
    };

    MemoryLabel m_Label;
    uint64_t m_ChunkSize;
    dynamic_array<Chunk> m_Chunks;
};
