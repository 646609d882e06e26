#pragma once
// Makes the memory manager's allocation entry points answer null, as an
// exhausted allocator does, for the lifetime of the object. The core test
// binary wraps AllocateMemory and ReallocateMemory at link time for this.
#include <cstdint>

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
