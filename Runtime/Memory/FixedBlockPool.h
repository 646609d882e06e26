#pragma once

// Blocks of one fixed size from chunks taken under a label, free blocks kept
// in an intrusive list. Used by one thread at a time, or under its owner's lock.

#include "Runtime/Memory/MemoryLabel.h"

#include <cstddef>
#include <cstdint>

class FixedBlockPool
{
public:
    // The block size is raised to 8 and the chunk size rounded up to 4096.
    // The name is for the caller's reference and is not kept.
    FixedBlockPool(MemoryLabel label, const char* name, int32_t blockSize, int32_t chunkSize, int32_t chunkAlignment);
    ~FixedBlockPool();

    FixedBlockPool(const FixedBlockPool&) = delete;
    FixedBlockPool& operator=(const FixedBlockPool&) = delete;

    // Null for a size above the block size (logged) or when no chunk can be had.
    void* Allocate(size_t size);
    void* Allocate() { return Allocate(static_cast<size_t>(m_BlockSize)); }
    void Deallocate(void* block);
    void AddChunk();
    // Every block still in use becomes invalid.
    void FreeAllChunks();

    void SetMayGrow(bool mayGrow) { m_MayGrow = mayGrow; }
    int32_t GetBlockSize() const { return m_BlockSize; }
    int32_t GetChunkSize() const { return m_ChunkSize; }
    int32_t GetBlocksPerChunk() const { return m_BlocksPerChunk; }
    size_t GetChunkCount() const { return m_ChunkCount; }

private:
    struct FreeBlock
    {
        FreeBlock* next;
    };

    int32_t m_BlockSize;
    int32_t m_ChunkSize;
    int32_t m_BlocksPerChunk;
    void** m_Chunks;
    size_t m_ChunkCount;
    size_t m_ChunkCapacity;
    FreeBlock* m_FreeList;
    bool m_MayGrow;
    int32_t m_ChunkAlignment;
    MemoryLabel m_Label;
};

// The global list of the "mempoolalloc" pools. The list exists between the
// runtime initialiser that creates it and the matching clean-up; pools are
// neither destroyed nor freed by it.
void CreateFixedBlockPoolList();
void DestroyFixedBlockPoolList();
void RegisterFixedBlockPool(FixedBlockPool* pool);
size_t GetRegisteredFixedBlockPoolCount();
