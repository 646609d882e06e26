#include "Runtime/Memory/AllocatorInterface.h"

namespace
{
// Incremented before use, so the first allocator built is 1.
std::atomic<int32_t> s_NextAllocatorIdentifier{0};

template <typename T>
void StoreSum(std::atomic<T>& field, T delta)
{
    field.store(field.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}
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

void AllocatorInterface::RegisterAllocation(size_t usedBytes)
{
    StoreSum<int32_t>(m_AllocationCount, 1);
    AddUsedBytes(usedBytes);
}

void AllocatorInterface::RegisterDeallocation(size_t usedBytes)
{
    StoreSum<int32_t>(m_AllocationCount, -1);
    SubtractUsedBytes(usedBytes);
}

void AllocatorInterface::AddUsedBytes(size_t bytes)
{
    const uint64_t used = m_UsedBytes.load(std::memory_order_relaxed) + bytes;
    m_UsedBytes.store(used, std::memory_order_relaxed);
    if (used > m_PeakUsedBytes.load(std::memory_order_relaxed))
        m_PeakUsedBytes.store(used, std::memory_order_relaxed);
}

void AllocatorInterface::SubtractUsedBytes(size_t bytes)
{
    StoreSum<uint64_t>(m_UsedBytes, -static_cast<uint64_t>(bytes));
}

void AllocatorInterface::AddReservedBytes(size_t bytes)
{
    StoreSum<uint64_t>(m_ReservedBytes, bytes);
}

void AllocatorInterface::SubtractReservedBytes(size_t bytes)
{
    StoreSum<uint64_t>(m_ReservedBytes, -static_cast<uint64_t>(bytes));
}

void AllocatorInterface::AddBookkeepingBytes(size_t bytes)
{
    StoreSum<uint64_t>(m_BookkeepingBytes, bytes);
}

void AllocatorInterface::SubtractBookkeepingBytes(size_t bytes)
{
    StoreSum<uint64_t>(m_BookkeepingBytes, -static_cast<uint64_t>(bytes));
}
