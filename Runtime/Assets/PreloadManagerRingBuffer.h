#pragma once
// The single-producer, single-consumer byte queue through which the loading
// thread hands loaded objects to the main thread: a chain of power-of-two
// blocks, each a ring of its own. The producer grows the chain when its block
// is full instead of waiting; the consumer frees the blocks it has drained.
// An item is never split across the end of a block: the bytes left at the
// end are skipped as filler by both sides.
#include <atomic>
#include <cstdint>

#include "Runtime/Memory/MemoryLabel.h"

class dynamic_ringbuffer
{
public:
    static constexpr uint32_t kNoSizeLimit = 0xffffffffu;

    // The first block holds the smallest power of two not below blockSize.
    dynamic_ringbuffer(uint32_t blockSize, MemoryLabel label, uint32_t maxSize = kNoSizeLimit);
    ~dynamic_ringbuffer() { ReleaseBlocks(); }
    dynamic_ringbuffer(const dynamic_ringbuffer&) = delete;
    dynamic_ringbuffer& operator=(const dynamic_ringbuffer&) = delete;

    // Producer. False when no byte fits (the size limit or no memory).
    bool Push(const void* item, uint32_t size);
    // Consumer. Null when no item of that size is stored.
    const void* Peek(uint32_t size);
    // Consumer, after a successful Peek of the same size.
    void Pop(uint32_t size);
    // Frees every block; neither side may run at the same time.
    void ReleaseBlocks();

    // Bytes stored, skipped filler included.
    uint32_t GetSize() const { return m_Size.load(std::memory_order_acquire); }
    uint32_t GetTotalCapacity() const { return m_TotalCapacity.load(std::memory_order_acquire); }
    // Consumer side: the capacity of each chained block, head first; at most
    // `max` are written. Returns the number of blocks.
    uint32_t GetBlockCapacities(uint32_t* out, uint32_t max) const;

private:
    struct Block
    {
        uint8_t* data;
        bool ownsData;
        MemoryLabel label;
        uint32_t capacity;
        // Only the consumer advances it; release, so the producer reuses a
        // byte only after the consumer is done with it.
        std::atomic<uint32_t> readPosition;
        // Only the producer advances it, after copying the item; release, so
        // the consumer sees the item's bytes.
        std::atomic<uint32_t> writePosition;
        // Set once by the producer, after the block it points to is ready and
        // after the last write to this block.
        std::atomic<Block*> next;
    };

    Block* NewBlock(uint32_t minimumCapacity);
    void FreeBlock(Block* block);
    void GrowWhenFull();
    // Consumer: moves past a drained head that has a successor; true when it did.
    bool ReleaseDrainedHead();

    uint32_t m_MaxSize;
    uint32_t m_BlockSize;
    MemoryLabel m_Label;
    std::atomic<uint32_t> m_TotalCapacity;
    std::atomic<uint32_t> m_Size;
    // Only the consumer moves the head; only the producer moves the tail.
    std::atomic<Block*> m_Head;
    Block* m_Tail;
};
