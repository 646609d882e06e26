#pragma once

// One thread's last-in-first-out buffer behind TempAlloc. Blocks are pushed
// on the top; a block freed out of order is only marked, and its space comes
// back when the blocks above it are popped. What the buffer cannot serve goes
// to the allocator of a fallback label.

#include "Runtime/Memory/AllocatorInterface.h"
#include "Runtime/Memory/AsanPoisoning.h"
#include "Runtime/Memory/MemoryLabel.h"

#include <cstddef>
#include <cstdint>

class MemoryManager;

class StackAllocator final : public AllocatorInterface
{
public:
    // The buffer comes from the C library, not through a label. The fallback
    // label is resolved on the manager (null: the process manager).
    StackAllocator(size_t bufferSize, MemoryLabel fallbackLabel, const char* name, MemoryManager* manager = nullptr);
    ~StackAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    void Deallocate(void* ptr) override;
    // Always true: a block outside the buffer goes to the fallback allocator.
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) override;
    // One header per live block: kept as the block count.
    size_t GetBookkeepingBytes() const override { return kHeaderSize * static_cast<size_t>(GetAllocationCount()); }
    // Applies a requested size when the stack is empty.
    void FrameMaintenance(bool cleanup) override;

    // Replaces the buffer at once when the stack is empty, else at the next
    // frame maintenance that finds it empty. A refused resize keeps the old buffer.
    void RequestSize(size_t size);

    size_t GetBufferSize() const { return m_BufferSize; }
    size_t GetRequestedSize() const { return m_RequestedSize; }
    MemoryLabel GetFallbackLabel() const { return m_FallbackLabel; }
    bool IsEmpty() const { return m_Top == nullptr; }
    bool OwnsAddress(const void* ptr) const;

    // The size field of the header before a block.
    static size_t ReadBlockSize(const void* ptr);

    // The push and the pop of the buffer alone, for the routing fast path:
    // alignment 16 or less. Null, or false, when the request takes the full
    // way (no room, size 0, or a block that is not the top one).
    void* TryPush(size_t size);
    bool TryPopTop(void* ptr);

private:
    static constexpr size_t kHeaderSize = 16;
    static constexpr uint32_t kFreedFlag = 1;

    struct BlockHeader
    {
        char* previous;
        uint32_t sizeAndFlag; // bit 0 freed, bits 1 to 31 the size
        uint32_t unused;
    };
    static_assert(sizeof(BlockHeader) == kHeaderSize);

    static BlockHeader* HeaderOf(const void* ptr)
    {
        return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(ptr)) - kHeaderSize);
    }

    AllocatorInterface* FallbackAllocator() const;
    // The new top block at blockStart, its header before it.
    void* PushBlock(uintptr_t blockStart, size_t size);
    // After the top block was popped: down through the blocks below it that
    // were freed out of order.
    void PopFreedBlocks();
    char* FreeSpaceStart() const;
    bool ResizeBuffer(size_t size);

    char* m_Buffer;
    size_t m_BufferSize;
    size_t m_RequestedSize;
    MemoryLabel m_FallbackLabel;
    char* m_Top;
    // The end of the top block (the buffer's start when empty).
    char* m_FreeStart;
    // Blocks below the top marked freed, waiting for the blocks above them.
    size_t m_FreedBelowTop;
    MemoryManager* m_Manager;
};

ORVIX_ALLOCATOR_INTERNAL inline void* StackAllocator::TryPush(size_t size)
{
    // Allocate's way at alignment 16, where the header takes 16 bytes. The
    // room is signed: a free start rounded past the end, or a missing buffer
    // (no bytes, free start null), leaves none.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(m_FreeStart) + 15) & ~uintptr_t(15);
    const intptr_t room = static_cast<intptr_t>(reinterpret_cast<uintptr_t>(m_Buffer) + m_BufferSize - start);
    // Size 0 wraps past the limit with the sizes beyond 31 bits: one compare.
    if (size - 1 >= (size_t(1) << 31) - 1 || static_cast<intptr_t>((size + kHeaderSize + 15) & ~size_t(15)) > room)
        return nullptr;
    return PushBlock(start + kHeaderSize, size);
}

ORVIX_ALLOCATOR_INTERNAL inline void* StackAllocator::PushBlock(uintptr_t blockStart, size_t size)
{
    char* block = reinterpret_cast<char*>(blockStart);
    BlockHeader* header = HeaderOf(block);
    header->previous = m_Top;
    header->sizeAndFlag = static_cast<uint32_t>(size) << 1;
    m_Top = block;
    m_FreeStart = block + size;
    RegisterAllocation(size);
    UnpoisonMemory(block, size);
    return block;
}

ORVIX_ALLOCATOR_INTERNAL inline bool StackAllocator::TryPopTop(void* ptr)
{
    if (ptr != m_Top || ptr == nullptr)
        return false;
    BlockHeader* header = HeaderOf(ptr);
    const size_t size = header->sizeAndFlag >> 1;
    RegisterDeallocation(size);
    PoisonMemory(ptr, size);
    char* below = header->previous;
    m_Top = below;
    // Nothing freed out of order: the block below is the new top, no header
    // needs to be looked at for its freed mark.
    if (m_FreedBelowTop != 0)
        PopFreedBlocks();
    else
        m_FreeStart = below != nullptr ? below + (HeaderOf(below)->sizeAndFlag >> 1) : m_Buffer;
    return true;
}

ORVIX_ALLOCATOR_INTERNAL inline void StackAllocator::PopFreedBlocks()
{
    while (m_Top != nullptr && (HeaderOf(m_Top)->sizeAndFlag & kFreedFlag))
    {
        m_Top = HeaderOf(m_Top)->previous;
        --m_FreedBelowTop;
    }
    m_FreeStart = m_Top != nullptr ? m_Top + (HeaderOf(m_Top)->sizeAndFlag >> 1) : m_Buffer;
}
