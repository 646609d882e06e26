#pragma once

// A pair of heaps behind one allocator: one that only the main thread
// allocates from (no locking), one with locking for every other thread, and
// the shared bucket allocator for small blocks. A block of the main heap that
// another thread frees waits on a deferred list until the main thread
// empties it.

#include "Runtime/Memory/AllocatorInterface.h"
#include "Runtime/Memory/DynamicHeapAllocator.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class BucketAllocator;
class MemoryManager;

class ThreadSplitAllocator final : public AllocatorInterface
{
public:
    // The deferred list comes from the manager (null: the process manager) under Manager.
    ThreadSplitAllocator(const char* name, BucketAllocator* bucketAllocator, DynamicHeapAllocator* mainHeap,
                         DynamicHeapAllocator* threadHeap, MemoryManager* manager = nullptr);
    // Releases nothing: the heaps belong to whoever built them.
    ~ThreadSplitAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) override;
    bool CheckIntegrity() override;
    size_t GetUsedBytes() const override;
    size_t GetReservedBytes() const override;
    size_t GetBookkeepingBytes() const override;
    size_t GetPeakUsedBytes() const override;
    int32_t GetAllocationCount() const override;
    void FrameMaintenance(bool cleanup) override;
    void ThreadCleanup() override;

    BucketAllocator* GetBucketAllocator() const { return m_BucketAllocator; }

    // The routing fast path on the main thread, for requests that the bucket
    // allocator does not take: the main heap's listed blocks, the way
    // Allocate and TryDeallocate would reach them. Null, or false, when the
    // request takes the full way.
    // mainHeap is this allocator's main heap, as the caller keeps it at hand.
    void* AllocateListedOnMainThread(size_t size, DynamicHeapAllocator* mainHeap)
    {
        if (m_DeferredPending.load(std::memory_order_relaxed) != 0)
            return nullptr;
        return mainHeap->AllocateListedBlock(size);
    }
    // The same on any other thread: the thread heap's lists of the calling
    // thread; a freed block of the main heap's recorded pools goes to the
    // deferred list, as TryDeallocate would send it.
    void* AllocateListedOffMainThread(size_t size) { return m_ThreadHeap->AllocateFromOwnThreadList(size); }
    bool FreeToListOffMainThread(void* ptr) { return m_ThreadHeap->FreeToOwnThreadList(ptr) || DeferMainHeapBlock(ptr); }
    // Their common cases alone, calling nothing, for the first fast step:
    // null, or false, leaves the request to the two above.
    void* PopListOffMainThread(size_t size) { return m_ThreadHeap->PopOwnThreadList(size); }
    bool PushListOffMainThread(void* ptr) { return m_ThreadHeap->PushOwnThreadList(ptr); }
    DynamicHeapAllocator* GetMainHeap() const { return m_MainHeap; }
    DynamicHeapAllocator* GetThreadHeap() const { return m_ThreadHeap; }
    // Entries waiting for the main thread, and room for them (0 without a list).
    uint32_t GetDeferredCount() const;
    uint32_t GetDeferredCapacity() const;

private:
    struct DeferredFreeList;

    DynamicHeapAllocator* SideHeap() const;
    DynamicHeapAllocator* OtherHeap() const;
    bool BucketHolds(const void* ptr) const;
    bool Defer(void* ptr);
    bool DeferMainHeapBlock(void* ptr);
    void FlushDeferred();

    BucketAllocator* m_BucketAllocator;
    DynamicHeapAllocator* m_MainHeap;
    DynamicHeapAllocator* m_ThreadHeap;
    // Created under the process-wide creation lock; read with acquire.
    DeferredFreeList* m_DeferredList;
    // Set while the deferred list holds entries, cleared by its flush; read
    // without the lock as a hint.
    std::atomic<int32_t> m_DeferredPending;
    MemoryManager* m_Manager;
};
