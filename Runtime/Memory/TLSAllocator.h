#pragma once

// The one allocator behind TempAlloc ("ALLOC_TEMP_THREAD"): it holds no
// memory and forwards each request to the calling thread's StackAllocator,
// found through a thread-local pointer.

#include "Runtime/Memory/AllocatorInterface.h"

#include <cstddef>
#include <cstdint>

class MemoryManager;
class StackAllocator;

class TLSAllocator final : public AllocatorInterface
{
public:
    static constexpr int kMaxThreads = 128;

    // Stacks are freed under Manager on the manager (null: the process manager).
    explicit TLSAllocator(const char* name, MemoryManager* manager = nullptr);
    ~TLSAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) override;
    // Whether the calling thread has a stack.
    bool IsActive() override;

    size_t GetUsedBytes() const override;
    size_t GetReservedBytes() const override;
    size_t GetBookkeepingBytes() const override;

    // Makes the stack (a StackAllocator) the calling thread's own.
    void ThreadInitialize(AllocatorInterface* stack) override;
    // Destroys the calling thread's stack.
    void ThreadCleanup() override;
    void FrameMaintenance(bool cleanup) override;

    // The calling thread's stack, or null. Inline: every TempAlloc request reads it.
    static StackAllocator* GetThreadStack() { return s_ThreadStack; }

private:
    static inline constinit thread_local StackAllocator* s_ThreadStack = nullptr;

    size_t SumOverStacks(size_t (AllocatorInterface::*read)() const) const;

    // Entries are changed and read under the table lock.
    StackAllocator* m_Threads[kMaxThreads];
    MemoryManager* m_Manager;
};
