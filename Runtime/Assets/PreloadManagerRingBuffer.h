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
    uint32_t GetSize() const
    {
        return m_Pushed.load(std::memory_order_acquire) - m_Popped.load(std::memory_order_acquire);
    }
    uint32_t GetTotalCapacity() const { return m_TotalCapacity.load(std::memory_order_acquire); }
    // Consumer side: the capacity of each chained block, head first; at most
    // `max` are written. Returns the number of blocks.
    uint32_t GetBlockCapacities(uint32_t* out, uint32_t max) const;

private:
    static constexpr size_t kCacheLine = 64;

    // Each side's position sits on a cache line of its own, with that side's
    // last look at the other's, so that neither reloads the other's line on
    // every item.
    struct Block
    {
        uint8_t* data;
        bool ownsData;
        MemoryLabel label;
        uint32_t capacity;
        // Only the consumer advances it; release, so the producer reuses a
        // byte only after the consumer is done with it.
        alignas(kCacheLine) std::atomic<uint32_t> readPosition;
        // The consumer's last look at writePosition (never ahead of it).
        uint32_t consumerWrite;
        // Set once by the producer, after the block it points to is ready and
        // after its last write to this block; read by the consumer.
        std::atomic<Block*> next;
        // Only the producer advances it, after copying the item; release, so
        // the consumer sees the item's bytes.
        alignas(kCacheLine) std::atomic<uint32_t> writePosition;
        // The producer's last look at readPosition (never ahead of it).
        uint32_t producerRead;
    };

    Block* NewBlock(uint32_t minimumCapacity);
    void FreeBlock(Block* block);
    void GrowWhenFull();
    // Consumer: moves past a drained head that has a successor; true when it did.
    bool ReleaseDrainedHead();
    void AddPushed(uint32_t bytes);
    void AddPopped(uint32_t bytes);

    uint32_t m_MaxSize;
    uint32_t m_BlockSize;
    MemoryLabel m_Label;
    // Changed by both sides, once per block.
    std::atomic<uint32_t> m_TotalCapacity;
    // The size is what the producer added less what the consumer took; each
    // side writes only its own count, a cache line away from the other's.
    // Padding rather than alignment: the owners are allocated 16-aligned.
    char m_ProducerSeparation[kCacheLine];
    std::atomic<uint32_t> m_Pushed;
    // Only the producer moves the tail.
    Block* m_Tail;
    char m_ConsumerSeparation[kCacheLine];
    std::atomic<uint32_t> m_Popped;
    // Only the consumer moves the head.
    std::atomic<Block*> m_Head;
};
