#pragma once

// One thread's last-in-first-out buffer behind TempAlloc. Blocks are pushed
// on the top; a block freed out of order is only marked, and its space comes
// back when the blocks above it are popped. What the buffer cannot serve goes
// to the allocator of a fallback label.

#include "Runtime/Memory/AllocatorInterface.h"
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

private:
    AllocatorInterface* FallbackAllocator() const;
    char* FreeSpaceStart() const;
    bool ResizeBuffer(size_t size);

    char* m_Buffer;
    size_t m_BufferSize;
    size_t m_RequestedSize;
    MemoryLabel m_FallbackLabel;
    char* m_Top;
    MemoryManager* m_Manager;
};
