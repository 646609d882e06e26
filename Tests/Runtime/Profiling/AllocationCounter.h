#pragma once
// Counts the calling thread's engine allocations (AllocateMemory and
// ReallocateMemory are wrapped at link time for this test binary).
#include <cstdint>

namespace orvix::test
{
uint64_t ThreadAllocationCount();
} // namespace orvix::test
