#pragma once
// Makes the memory manager's allocation entry points answer null, as an
// exhausted allocator does, for the lifetime of the object. The core test
// binary wraps AllocateMemory and ReallocateMemory at link time for this.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Memory/MemoryLabel.h"

class ScopedAllocationFailure
{
public:
    // The first `allowed` requests still succeed, every later one fails.
    explicit ScopedAllocationFailure(int32_t allowed = 0);
    ~ScopedAllocationFailure();
    ScopedAllocationFailure(const ScopedAllocationFailure&) = delete;
    ScopedAllocationFailure& operator=(const ScopedAllocationFailure&) = delete;

    int32_t GetRefusedCount() const;
};

// Records every request made through the wrapped entry points while alive.
class ScopedAllocationRecord
{
public:
    struct Request
    {
        size_t size;
        size_t align;
        MemoryLabel label;
        bool reallocation;
    };

    ScopedAllocationRecord();
    ~ScopedAllocationRecord();
    ScopedAllocationRecord(const ScopedAllocationRecord&) = delete;
    ScopedAllocationRecord& operator=(const ScopedAllocationRecord&) = delete;

    const std::vector<Request>& GetRequests() const;
};
