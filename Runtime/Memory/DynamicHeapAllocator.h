#pragma once

// The engine's general heap: large pools from the C library, each managed as a
// two-level segregated-fit pool, and direct C-library blocks ("large
// allocations") for requests too big for a pool.

#include "Runtime/Memory/AllocatorInterface.h"
#include "Runtime/Threading/Mutex.h"

#include <cstddef>
#include <cstdint>

class DynamicHeapAllocator : public AllocatorInterface
{
public:
    // Requests whose rounded size is below splitLimit use the small-pool list,
    // all others the large-pool list (0: every request on the large-pool list).
    // Without locking, only the main thread may change the heap.
    DynamicHeapAllocator(uint32_t poolSize, size_t splitLimit, bool useLocking, const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) override;
    bool CheckIntegrity() override;

    // Where the heap's pools, records and large blocks come from: the C
    // library unless replaced (before the first allocation). Blocks must be
    // 16-byte aligned.
    using SystemAllocateFunction = void* (*)(size_t size);
    using SystemFreeFunction = void (*)(void* ptr);
    void SetSystemMemoryFunctions(SystemAllocateFunction allocate, SystemFreeFunction release);

    // Bytes between the raw C-library start of a large block and the block,
    // and the header written in the 8 bytes before the block: bit 0 set when
    // padding precedes the header, bits 1 to 63 the requested size.
    static constexpr uint64_t kLargeHeaderPaddingFlag = 1;
    static constexpr unsigned char kLargePaddingFill = 0xAA;

private:
    struct HeapPool;
    struct LargeAllocation;
    struct PoolList
    {
        HeapPool* first = nullptr;
        HeapPool* last = nullptr;
    };

    void* AllocateLocked(size_t size, size_t align);
    void* AllocateFromList(PoolList& list, size_t size, size_t roundedSize, size_t align);
    void* AllocateInNewPool(PoolList& list, size_t size, size_t roundedSize, size_t align);
    void* AllocateLarge(size_t size, size_t align);
    void* RegisterPoolBlock(HeapPool* pool, void* block, size_t size);
    bool FreeLocked(void* ptr);
    HeapPool* FindPool(const void* ptr) const;
    LargeAllocation* FindLargeAllocation(const void* ptr) const;
    void MoveToFront(PoolList& list, HeapPool* pool);
    void PushFront(PoolList& list, HeapPool* pool);
    void Unlink(PoolList& list, HeapPool* pool);
    void ReleasePool(PoolList& list, HeapPool* pool);
    bool LocksForQueries() const;

    size_t m_SplitLimit;
    PoolList m_SmallPools;
    PoolList m_LargePools;
    Mutex m_Mutex;
    bool m_UseLocking;
    uint64_t m_PoolSize;
    LargeAllocation* m_LargeAllocations;
    SystemAllocateFunction m_SystemAllocate;
    SystemFreeFunction m_SystemFree;
};
