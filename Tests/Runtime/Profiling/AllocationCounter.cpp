#include "Tests/Runtime/Profiling/AllocationCounter.h"

#include <cstddef>

#include "Runtime/Memory/MemoryLabel.h"

namespace
{
thread_local uint64_t t_Allocations = 0;
} // namespace

extern "C"
{
    void* __real__Z14AllocateMemorymm11MemoryLabeljPKci(size_t size, size_t align, MemoryLabel label, uint32_t options,
                                                        const char* file, int32_t line);
    void* __real__Z16ReallocateMemoryPvmm11MemoryLabeljPKci(void* ptr, size_t size, size_t align, MemoryLabel label,
                                                            uint32_t options, const char* file, int32_t line);

    void* __wrap__Z14AllocateMemorymm11MemoryLabeljPKci(size_t size, size_t align, MemoryLabel label, uint32_t options,
                                                        const char* file, int32_t line)
    {
        ++t_Allocations;
        return __real__Z14AllocateMemorymm11MemoryLabeljPKci(size, align, label, options, file, line);
    }

    void* __wrap__Z16ReallocateMemoryPvmm11MemoryLabeljPKci(void* ptr, size_t size, size_t align, MemoryLabel label,
                                                            uint32_t options, const char* file, int32_t line)
    {
        ++t_Allocations;
        return __real__Z16ReallocateMemoryPvmm11MemoryLabeljPKci(ptr, size, align, label, options, file, line);
    }
}

namespace orvix::test
{
uint64_t ThreadAllocationCount()
{
    return t_Allocations;
}
} // namespace orvix::test
