#pragma once

// Allocators for routing tests: one that refuses everything, and one that
// records what it is asked and serves from a heap of its own.

#include "Runtime/Memory/AllocatorInterface.h"
#include "Runtime/Memory/DynamicHeapAllocator.h"

#include <atomic>

class RefusingAllocator : public AllocatorInterface
{
public:
    explicit RefusingAllocator(const char* name) : AllocatorInterface(name) {}

    void* Allocate(size_t size, size_t) override
    {
        lastSize = size;
        ++requests;
        return nullptr;
    }
    void* Reallocate(void*, size_t size, size_t) override
    {
        lastSize = size;
        ++requests;
        return nullptr;
    }
    void Deallocate(void*) override {}
    bool Contains(const void*) override { return false; }
    size_t GetPtrSize(const void*) override { return 0; }
    // A per-thread kind answers whether the calling thread has its state.
    bool IsActive() override { return active; }

    bool active = true;
    std::atomic<size_t> lastSize{0};
    std::atomic<int> requests{0};
};

class RecordingAllocator : public AllocatorInterface
{
public:
    explicit RecordingAllocator(const char* name) : AllocatorInterface(name), m_Heap(1024 * 1024, 0, true, name) {}

    void* Allocate(size_t size, size_t align) override
    {
        lastSize = size;
        lastAlign = align;
        ++allocations;
        return Refuse() ? nullptr : m_Heap.Allocate(size, align);
    }
    void* Reallocate(void* ptr, size_t size, size_t align) override
    {
        lastSize = size;
        lastAlign = align;
        ++reallocations;
        return Refuse() ? nullptr : m_Heap.Reallocate(ptr, size, align);
    }
    void Deallocate(void* ptr) override
    {
        ++deallocations;
        m_Heap.Deallocate(ptr);
    }
    bool Contains(const void* ptr) override { return m_Heap.Contains(ptr); }
    size_t GetPtrSize(const void* ptr) override { return m_Heap.GetPtrSize(ptr); }
    size_t GetUsedBytes() const override { return m_Heap.GetUsedBytes(); }
    size_t GetPeakUsedBytes() const override { return m_Heap.GetPeakUsedBytes(); }
    size_t GetReservedBytes() const override { return m_Heap.GetReservedBytes(); }
    int32_t GetAllocationCount() const override { return m_Heap.GetAllocationCount(); }

    // Written by the allocating thread; read by the test afterwards.
    std::atomic<size_t> lastSize{0};
    std::atomic<size_t> lastAlign{0};
    std::atomic<int> allocations{0};
    std::atomic<int> reallocations{0};
    std::atomic<int> deallocations{0};
    // Requests still served before every later one is refused; below 0, no limit.
    std::atomic<int> allowed{-1};

private:
    bool Refuse()
    {
        int left = allowed.load();
        while (left > 0 && !allowed.compare_exchange_weak(left, left - 1))
        {
        }
        return left == 0;
    }

    DynamicHeapAllocator m_Heap;
};
