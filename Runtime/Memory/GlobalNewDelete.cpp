// The program's global operators new and delete, routed through the memory
// manager under NewDelete. None throws: a failure is reported and answers
// null, which the whole program is compiled to expect (-fcheck-new makes every
// new-expression test the result before it constructs).

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/AllocatorInterface.h"
#include "Runtime/Memory/MemoryManager.h"

#include <new>

namespace
{
// The sizes that could not stay within 64 bits once an allocator adds its room.
constexpr size_t kFirstImpossibleSize = 18446744073709486064ull;
constexpr size_t kOperatorNewAlignment = 16;

void* AllocateForOperator(size_t size, const char* site)
{
    MemoryManager& manager = GetMemoryManager();
    if (size >= kFirstImpossibleSize)
    {
        LogMessage("Overflow in memory allocator.", 0, "", __LINE__, kLogModeError | kLogModeSevere, 0, 0, 0);
        return nullptr;
    }
    AllocatorInterface* allocator =
        manager.IsInitialized() ? manager.GetAllocator(kMemNewDelete) : manager.GetFallbackAllocator();
    void* block = allocator != nullptr ? allocator->Allocate(size, kOperatorNewAlignment) : nullptr;
    if (block == nullptr)
        manager.ReportOutOfMemory(size, kOperatorNewAlignment, kMemNewDelete, 0, site);
    return block;
}

void FreeForOperator(void* ptr)
{
    // Once set up: NewDelete's allocator if it owns the block, else its owner,
    // else the C library; before set-up only a known owner takes it.
    GetMemoryManager().Deallocate(ptr, kMemNewDelete);
}
} // namespace

void* operator new(size_t size)
{
    return AllocateForOperator(size == 0 ? 4 : size, "Overloaded New");
}

void* operator new[](size_t size)
{
    return AllocateForOperator(size == 0 ? 4 : size, "Overloaded New[]");
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return AllocateForOperator(size == 0 ? 1 : size, "Overloaded New");
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return AllocateForOperator(size == 0 ? 1 : size, "Overloaded New[]");
}

void operator delete(void* ptr) noexcept
{
    FreeForOperator(ptr);
}

void operator delete[](void* ptr) noexcept
{
    FreeForOperator(ptr);
}

void operator delete(void* ptr, const std::nothrow_t&) noexcept
{
    FreeForOperator(ptr);
}

void operator delete[](void* ptr, const std::nothrow_t&) noexcept
{
    FreeForOperator(ptr);
}

// The compiler calls the sized forms for complete types; the size is not needed.
void operator delete(void* ptr, size_t) noexcept
{
    FreeForOperator(ptr);
}

void operator delete[](void* ptr, size_t) noexcept
{
    FreeForOperator(ptr);
}
