#include "Runtime/Memory/ThreadSplitAllocator.h"

#include "Runtime/Memory/AsanPoisoning.h"
#include "Runtime/Memory/BucketAllocator.h"
#include "Runtime/Memory/DynamicHeapAllocator.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Player/MainThreadID.h"
#include "Runtime/Threading/Mutex.h"

#include <atomic>
#include <cstring>
#include <new>

struct ThreadSplitAllocator::DeferredFreeList
{
    void** entries = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
    // An empty array of the entries' capacity that a flush trades for the
    // full one, so that the frees run without the lock that Add takes. Only
    // the flushing thread touches it, under flushLock.
    void** spare = nullptr;
    uint32_t spareCapacity = 0;
    // The owner's flag: set by Add, cleared by Flush.
    std::atomic<int32_t>* pending = nullptr;
    DynamicHeapAllocator* freeingAllocator = nullptr;
    DynamicHeapAllocator* storageAllocator = nullptr;
    // Guards entries, count and capacity.
    Mutex lock;
    // Serialises flushes and the spare array; taken before lock, never after it.
    Mutex flushLock;

    bool Add(void* ptr)
    {
        Mutex::AutoLock guard(lock);
        if (count + 1 > capacity)
        {
            const uint32_t grown = capacity * 2 > 128 ? capacity * 2 : 128;
            void** resized = static_cast<void**>(storageAllocator->Reallocate(entries, size_t(grown) * 8, 16));
            // Without room the block stays allocated: only the main thread may free it.
            if (resized == nullptr)
                return false;
            entries = resized;
            capacity = grown;
        }
        entries[count++] = ptr;
        pending->store(1, std::memory_order_relaxed);
        return true;
    }

    void Flush()
    {
        Mutex::AutoLock flushGuard(flushLock);
        uint32_t taken = 0;
        uint32_t wantedSpare = 0;
        {
            Mutex::AutoLock guard(lock);
            pending->store(0, std::memory_order_relaxed);
            if (count == 0)
                return;
            if (spareCapacity != capacity)
            {
                // No spare of the right size yet: the frees run under the lock.
                for (uint32_t index = 0; index < count; ++index)
                    freeingAllocator->Deallocate(entries[index]);
                count = 0;
                wantedSpare = capacity;
            }
            else
            {
                void** full = entries;
                entries = spare;
                spare = full;
                taken = count;
                count = 0;
            }
        }
        for (uint32_t index = 0; index < taken; ++index)
            freeingAllocator->Deallocate(spare[index]);
        if (wantedSpare != 0)
        {
            if (void** resized = static_cast<void**>(storageAllocator->Reallocate(spare, size_t(wantedSpare) * 8, 16)))
            {
                spare = resized;
                spareCapacity = wantedSpare;
            }
        }
    }

    void ReleaseStorage()
    {
        Mutex::AutoLock flushGuard(flushLock);
        Mutex::AutoLock guard(lock);
        storageAllocator->Deallocate(entries);
        entries = nullptr;
        capacity = 0;
        storageAllocator->Deallocate(spare);
        spare = nullptr;
        spareCapacity = 0;
    }
};

namespace
{
// Guards the creation of every split allocator's deferred list.
Mutex& DeferredListCreationMutex()
{
    static Mutex mutex;
    return mutex;
}
[[maybe_unused]] Mutex& s_CreationMutexAtLoad = DeferredListCreationMutex();
} // namespace

ThreadSplitAllocator::ThreadSplitAllocator(const char* name, BucketAllocator* bucketAllocator,
                                           DynamicHeapAllocator* mainHeap, DynamicHeapAllocator* threadHeap,
                                           MemoryManager* manager)
    : AllocatorInterface(name), m_BucketAllocator(bucketAllocator), m_MainHeap(mainHeap), m_ThreadHeap(threadHeap),
      m_DeferredList(nullptr), m_DeferredPending(0), m_Manager(manager != nullptr ? manager : &GetMemoryManager())
{
}

ThreadSplitAllocator::~ThreadSplitAllocator() = default;

DynamicHeapAllocator* ThreadSplitAllocator::SideHeap() const
{
    return IsMainThread() ? m_MainHeap : m_ThreadHeap;
}

DynamicHeapAllocator* ThreadSplitAllocator::OtherHeap() const
{
    return IsMainThread() ? m_ThreadHeap : m_MainHeap;
}

bool ThreadSplitAllocator::BucketHolds(const void* ptr) const
{
    return m_BucketAllocator != nullptr && m_BucketAllocator->ContainsSmall(ptr);
}

void* ThreadSplitAllocator::Allocate(size_t size, size_t align)
{
    if (m_BucketAllocator != nullptr && size <= m_BucketAllocator->GetLargestBlockSize() && align <= 16)
    {
        if (void* block = m_BucketAllocator->Allocate(size, align))
            return block;
    }
    DynamicHeapAllocator* heap = SideHeap();
    if (heap == m_MainHeap && m_DeferredPending.load(std::memory_order_relaxed) != 0)
    {
        if (DeferredFreeList* list = __atomic_load_n(&m_DeferredList, __ATOMIC_ACQUIRE))
            list->Flush();
    }
    return heap->Allocate(size, align);
}

bool ThreadSplitAllocator::Defer(void* ptr)
{
    DeferredFreeList* list = __atomic_load_n(&m_DeferredList, __ATOMIC_ACQUIRE);
    if (list == nullptr)
    {
        Mutex::AutoLock lock(DeferredListCreationMutex());
        list = __atomic_load_n(&m_DeferredList, __ATOMIC_ACQUIRE);
        if (list == nullptr)
        {
            void* memory =
                m_Manager->Allocate(sizeof(DeferredFreeList), 16, kMemManager, kAllocateOptionNone, "", __LINE__);
            if (memory == nullptr)
                return false;
            list = new (memory) DeferredFreeList();
            list->freeingAllocator = m_MainHeap;
            list->pending = &m_DeferredPending;
            list->storageAllocator = m_ThreadHeap;
            __atomic_store_n(&m_DeferredList, list, __ATOMIC_RELEASE);
        }
    }
    return list->Add(ptr);
}

// The way of TryDeallocate off the main thread for a block of the main heap's
// recorded pools, without the owner lookup that leads the full way there.
bool ThreadSplitAllocator::DeferMainHeapBlock(void* ptr)
{
    if (ptr == nullptr || BucketHolds(ptr) || IsMainThread() || !m_MainHeap->IsInRecordedPool(ptr))
        return false;
    Defer(ptr);
    return true;
}

bool ThreadSplitAllocator::TryDeallocate(void* ptr)
{
    if (ptr == nullptr)
        return true;
    if (BucketHolds(ptr))
    {
        m_BucketAllocator->DeallocateSmall(ptr);
        return true;
    }
    // The heaps' recorded pools tell most blocks' owner without either lock.
    if (IsMainThread())
    {
        if (m_ThreadHeap->IsInRecordedPool(ptr))
            return m_ThreadHeap->TryDeallocate(ptr);
        return m_MainHeap->TryDeallocate(ptr) || m_ThreadHeap->TryDeallocate(ptr);
    }
    if (m_MainHeap->IsInRecordedPool(ptr))
    {
        Defer(ptr);
        return true;
    }
    if (m_ThreadHeap->TryDeallocate(ptr))
        return true;
    // Only blocks of the main heap wait for the main thread; anything else is
    // not ours and goes back to the manager's owner lookup.
    if (!m_MainHeap->Contains(ptr))
        return false;
    Defer(ptr);
    return true;
}

void ThreadSplitAllocator::Deallocate(void* ptr)
{
    TryDeallocate(ptr);
}

void* ThreadSplitAllocator::Reallocate(void* ptr, size_t size, size_t align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    if (BucketHolds(ptr))
    {
        const size_t bucketSize = m_BucketAllocator->GetPtrSize(ptr);
        if (size <= m_BucketAllocator->GetLargestBlockSize() && align <= 16)
        {
            if (void* block = m_BucketAllocator->Reallocate(ptr, size, align))
                return block;
        }
        void* moved = Allocate(size, align);
        if (moved == nullptr)
            return nullptr;
        // The class size may pass the old request; the block is freed next.
        UnpoisonMemory(ptr, size < bucketSize ? size : bucketSize);
        std::memcpy(moved, ptr, size < bucketSize ? size : bucketSize);
        m_BucketAllocator->Deallocate(ptr);
        return moved;
    }
    DynamicHeapAllocator* side = SideHeap();
    if (side->Contains(ptr))
        return side->Reallocate(ptr, size, align);

    DynamicHeapAllocator* other = OtherHeap();
    const size_t oldSize = other->GetPtrSize(ptr);
    void* moved = side->Allocate(size, align);
    if (moved == nullptr)
        return nullptr;
    UnpoisonMemory(ptr, size < oldSize ? size : oldSize);
    std::memcpy(moved, ptr, size < oldSize ? size : oldSize);
    Deallocate(ptr);
    return moved;
}

bool ThreadSplitAllocator::Contains(const void* ptr)
{
    if (BucketHolds(ptr))
        return true;
    return SideHeap()->Contains(ptr) || OtherHeap()->Contains(ptr);
}

size_t ThreadSplitAllocator::GetPtrSize(const void* ptr)
{
    if (BucketHolds(ptr))
        return m_BucketAllocator->GetPtrSize(ptr);
    if (m_MainHeap->Contains(ptr))
        return m_MainHeap->GetPtrSize(ptr);
    return m_ThreadHeap->GetPtrSize(ptr);
}

bool ThreadSplitAllocator::CheckIntegrity()
{
    bool intact = m_ThreadHeap->CheckIntegrity();
    if (IsMainThread())
        intact = m_MainHeap->CheckIntegrity() && intact;
    return intact;
}

size_t ThreadSplitAllocator::GetUsedBytes() const
{
    return m_MainHeap->GetUsedBytes() + m_ThreadHeap->GetUsedBytes();
}

size_t ThreadSplitAllocator::GetReservedBytes() const
{
    return m_MainHeap->GetReservedBytes() + m_ThreadHeap->GetReservedBytes();
}

size_t ThreadSplitAllocator::GetBookkeepingBytes() const
{
    return m_MainHeap->GetBookkeepingBytes() + m_ThreadHeap->GetBookkeepingBytes();
}

size_t ThreadSplitAllocator::GetPeakUsedBytes() const
{
    return m_MainHeap->GetPeakUsedBytes() + m_ThreadHeap->GetPeakUsedBytes();
}

int32_t ThreadSplitAllocator::GetAllocationCount() const
{
    return m_MainHeap->GetAllocationCount() + m_ThreadHeap->GetAllocationCount();
}

void ThreadSplitAllocator::FlushDeferred()
{
    if (DeferredFreeList* list = __atomic_load_n(&m_DeferredList, __ATOMIC_ACQUIRE))
        list->Flush();
}

void ThreadSplitAllocator::FrameMaintenance(bool cleanup)
{
    m_ThreadHeap->FrameMaintenance(cleanup);
    DeferredFreeList* list = __atomic_load_n(&m_DeferredList, __ATOMIC_ACQUIRE);
    if (list == nullptr)
        return;
    list->Flush();
    if (cleanup)
    {
        list->ReleaseStorage();
        ThreadCleanup();
    }
}

void ThreadSplitAllocator::ThreadCleanup()
{
    m_ThreadHeap->ThreadCleanup();
    if (!IsMainThread())
        return;
    DeferredFreeList* list = __atomic_load_n(&m_DeferredList, __ATOMIC_ACQUIRE);
    if (list == nullptr)
        return;
    list->Flush();
    list->ReleaseStorage();
    __atomic_store_n(&m_DeferredList, nullptr, __ATOMIC_RELEASE);
    list->~DeferredFreeList();
    m_Manager->Deallocate(list, kMemManager);
}

uint32_t ThreadSplitAllocator::GetDeferredCount() const
{
    DeferredFreeList* list = __atomic_load_n(&m_DeferredList, __ATOMIC_ACQUIRE);
    if (list == nullptr)
        return 0;
    Mutex::AutoLock guard(list->lock);
    return list->count;
}

uint32_t ThreadSplitAllocator::GetDeferredCapacity() const
{
    DeferredFreeList* list = __atomic_load_n(&m_DeferredList, __ATOMIC_ACQUIRE);
    if (list == nullptr)
        return 0;
    Mutex::AutoLock guard(list->lock);
    return list->capacity;
}
