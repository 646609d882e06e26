#include "Runtime/Memory/AllocatorInterface.h"

namespace
{
// Incremented before use, so the first allocator built is 1.
std::atomic<int32_t> s_NextAllocatorIdentifier{0};

} // namespace

AllocatorInterface::AllocatorInterface(const char* name)
    : m_Name(name), m_AllocatorIdentifier(s_NextAllocatorIdentifier.fetch_add(1, std::memory_order_relaxed) + 1)
{
}

AllocatorInterface::~AllocatorInterface() = default;

bool AllocatorInterface::TryDeallocate(void* ptr)
{
    if (!Contains(ptr))
        return false;
    Deallocate(ptr);
    return true;
}
