#pragma once
// The memory of the graphics-job clients' command streams: blocks of one
// size are cached on a lock-free stack, so that once a frame's jobs have
// grown the pool, their streams take and return blocks without allocating.
// Job threads take blocks while the worker gives them back.

#include <cstddef>
#include <cstdint>

class LockFreeStack;

class StreamBlockPool
{
public:
    static constexpr std::size_t kBlockSize = 0x20000;

    StreamBlockPool();
    ~StreamBlockPool();
    StreamBlockPool(const StreamBlockPool&) = delete;
    StreamBlockPool& operator=(const StreamBlockPool&) = delete;

    // The block-stream callbacks. Blocks of another size are plain job
    // memory; without a pool every block is plain memory of the threaded device.
    static void* Allocate(std::size_t size);
    static void Free(void* block, std::size_t size);
    // Every cached block and spare node goes back to memory.
    static void Trim();

    // How many blocks are cached now (for the tests of block reuse).
    static std::size_t CachedBlockCount();

    void* TakeBlock();
    void KeepBlock(void* block);
    void TrimCached();
    std::size_t CountCached() const;

private:
    LockFreeStack* m_FreeBlocks;
    LockFreeStack* m_SpareNodes;
};

// The process-wide pool, made at engine start and destroyed at shut-down.
void CreateStreamBlockPool();
void DestroyStreamBlockPool();
StreamBlockPool* GetStreamBlockPool();
