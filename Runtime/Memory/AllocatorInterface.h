#pragma once

// The abstract allocator behind every memory label. The memory manager routes
// each request to one of these; the kinds decide how memory is found.

#include <atomic>
#include <cstddef>
#include <cstdint>

class AllocatorInterface
{
public:
    // The name is not owned; reports print it.
    explicit AllocatorInterface(const char* name);
    virtual ~AllocatorInterface();

    AllocatorInterface(const AllocatorInterface&) = delete;
    AllocatorInterface& operator=(const AllocatorInterface&) = delete;

    // A block of at least size bytes aligned to align, or null.
    virtual void* Allocate(size_t size, size_t align) = 0;
    // The block that holds the data afterwards, or null with the old block left valid.
    virtual void* Reallocate(void* ptr, size_t size, size_t align) = 0;
    // ptr must be a block of this allocator.
    virtual void Deallocate(void* ptr) = 0;
    // Returns the block and answers true when it is this allocator's; false otherwise.
    virtual bool TryDeallocate(void* ptr);
    // Whether the address lies in memory that this allocator hands out.
    virtual bool Contains(const void* ptr) = 0;
    // The usable size of a block of this allocator.
    virtual size_t GetPtrSize(const void* ptr) = 0;

    virtual bool IsActive() { return true; }
    virtual bool CheckIntegrity() { return true; }

    virtual size_t GetUsedBytes() const { return m_UsedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetReservedBytes() const { return m_ReservedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetPeakUsedBytes() const { return m_PeakUsedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetBookkeepingBytes() const { return m_BookkeepingBytes.load(std::memory_order_relaxed); }
    virtual int32_t GetAllocationCount() const { return m_AllocationCount.load(std::memory_order_relaxed); }

    // Thread set-up hands the calling thread its allocator (the per-thread stack kind uses it).
    virtual void ThreadInitialize(AllocatorInterface* allocator) { (void)allocator; }
    // Called for every registered allocator when a thread ends.
    virtual void ThreadCleanup() {}
    // Called once per frame; cleanup is true at shutdown.
    virtual void FrameMaintenance(bool cleanup) { (void)cleanup; }

    const char* GetName() const { return m_Name; }
    int32_t GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }

protected:
    // Statistics. Writers are serialised by the kind (its lock, or one owning
    // thread), so each update is a relaxed load and store rather than a locked
    // read-modify-write; readers on other threads (reports) see whole values.
    // Inline: the stack and bucket paths update them on every request.
    void RegisterAllocation(size_t usedBytes)
    {
        Store(m_AllocationCount, m_AllocationCount.load(std::memory_order_relaxed) + 1);
        AddUsedBytes(usedBytes);
    }
    void RegisterDeallocation(size_t usedBytes)
    {
        Store(m_AllocationCount, m_AllocationCount.load(std::memory_order_relaxed) - 1);
        SubtractUsedBytes(usedBytes);
    }
    void AddUsedBytes(size_t bytes)
    {
        const uint64_t used = m_UsedBytes.load(std::memory_order_relaxed) + bytes;
        Store(m_UsedBytes, used);
        if (used > m_PeakUsedBytes.load(std::memory_order_relaxed))
            Store(m_PeakUsedBytes, used);
    }
    void SubtractUsedBytes(size_t bytes) { Store(m_UsedBytes, m_UsedBytes.load(std::memory_order_relaxed) - bytes); }
    // The same for a kind whose writers are not all serialised: each update
    // is one locked read-modify-write, and the peak the largest total any of
    // them reached.
    void RegisterAllocationShared(size_t usedBytes)
    {
        m_AllocationCount.fetch_add(1, std::memory_order_relaxed);
        AddUsedBytesShared(usedBytes);
    }
    void RegisterDeallocationShared(size_t usedBytes)
    {
        m_AllocationCount.fetch_sub(1, std::memory_order_relaxed);
        SubtractUsedBytesShared(usedBytes);
    }
    void AddUsedBytesShared(size_t bytes)
    {
        const uint64_t used = m_UsedBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
        uint64_t peak = m_PeakUsedBytes.load(std::memory_order_relaxed);
        while (used > peak && !m_PeakUsedBytes.compare_exchange_weak(peak, used, std::memory_order_relaxed))
        {
        }
    }
    void SubtractUsedBytesShared(size_t bytes) { m_UsedBytes.fetch_sub(bytes, std::memory_order_relaxed); }
    void AddReservedBytes(size_t bytes)
    {
        Store(m_ReservedBytes, m_ReservedBytes.load(std::memory_order_relaxed) + bytes);
    }
    void SubtractReservedBytes(size_t bytes)
    {
        Store(m_ReservedBytes, m_ReservedBytes.load(std::memory_order_relaxed) - bytes);
    }
    void AddBookkeepingBytes(size_t bytes)
    {
        Store(m_BookkeepingBytes, m_BookkeepingBytes.load(std::memory_order_relaxed) + bytes);
    }
    void SubtractBookkeepingBytes(size_t bytes)
    {
        Store(m_BookkeepingBytes, m_BookkeepingBytes.load(std::memory_order_relaxed) - bytes);
    }

private:
    template<typename T, typename V> static void Store(std::atomic<T>& field, V value)
    {
        field.store(static_cast<T>(value), std::memory_order_relaxed);
    }

    const char* m_Name;
    int32_t m_AllocatorIdentifier;
    std::atomic<int32_t> m_AllocationCount{0};
    std::atomic<uint64_t> m_UsedBytes{0};
    std::atomic<uint64_t> m_ReservedBytes{0};
    std::atomic<uint64_t> m_PeakUsedBytes{0};
    std::atomic<uint64_t> m_BookkeepingBytes{0};
};
