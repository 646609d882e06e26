#pragma once

// The debug allocator ("ALLOC_DEBUG"): every block gets its own mapping and
// ends just before a guard page; mappings go to ever-increasing addresses
// and are unmapped on free, so overruns and uses after free fault at once.

#include "Runtime/Memory/AllocatorInterface.h"
#include "Runtime/Threading/Mutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class MappedPageAllocator : public AllocatorInterface
{
public:
    enum GuardMode : int32_t
    {
        kGuardNone = 0,
        kGuardReadOnly = 1,
        // Inaccessible, and its memory given back to the system.
        kGuardInaccessible = 2,
    };

    explicit MappedPageAllocator(const char* name);
    ~MappedPageAllocator() override;

    void SetGuardMode(int32_t mode) { m_GuardMode = mode; }
    int32_t GetGuardMode() const { return m_GuardMode; }
    size_t GetPageSize() const { return m_PageSize; }

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) override;

    // The mapping that holds a block: its start and its length.
    static void* MappingStart(const void* ptr);
    static size_t MappingSize(const void* ptr);

private:
    void* MapPages(size_t bytes);

    size_t m_PageSize;
    size_t m_Granularity;
    int32_t m_GuardMode;
    // Guards the statistics only: mapping needs no lock.
    Mutex m_Mutex;
    // Advanced with one fetch-and-add, so concurrent mappings get disjoint ranges.
    std::atomic<uint64_t> m_AddressHint;
};
