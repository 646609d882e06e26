#include "Runtime/Memory/StackAllocator.h"

#include "Runtime/Memory/AlignmentRounding.h"
#include "Runtime/Memory/AsanPoisoning.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/SystemMemory.h"

#include <cstring>

namespace
{
size_t RaiseToSixteen(size_t align)
{
    return ((align - 1) | 15) + 1;
}
} // namespace

StackAllocator::StackAllocator(size_t bufferSize, MemoryLabel fallbackLabel, const char* name, MemoryManager* manager)
    : AllocatorInterface(name), m_Buffer(nullptr), m_BufferSize(0), m_RequestedSize(bufferSize),
      m_FallbackLabel(fallbackLabel), m_Top(nullptr), m_FreeStart(nullptr), m_FreedBelowTop(0), m_Manager(manager != nullptr ? manager : &GetMemoryManager())
{
    m_Buffer = static_cast<char*>(SystemMemoryAllocate(bufferSize > 0 ? bufferSize : 1));
    // Without a buffer every request goes to the fallback label.
    if (m_Buffer != nullptr)
        m_BufferSize = bufferSize;
    m_FreeStart = m_Buffer;
    // Headers and free space are poisoned to callers.
    PoisonMemory(m_Buffer, m_BufferSize);
    AddReservedBytes(m_BufferSize);
}

StackAllocator::~StackAllocator()
{
    UnpoisonMemory(m_Buffer, m_BufferSize);
    SystemMemoryFree(m_Buffer);
}

AllocatorInterface* StackAllocator::FallbackAllocator() const
{
    return m_Manager->GetAllocator(m_FallbackLabel);
}

ORVIX_ALLOCATOR_INTERNAL size_t StackAllocator::ReadBlockSize(const void* ptr)
{
    return HeaderOf(ptr)->sizeAndFlag >> 1;
}

char* StackAllocator::FreeSpaceStart() const
{
    return m_FreeStart;
}

bool StackAllocator::OwnsAddress(const void* ptr) const
{
    const char* address = static_cast<const char*>(ptr);
    return m_Buffer != nullptr && address >= m_Buffer && address < m_Buffer + m_BufferSize;
}

ORVIX_ALLOCATOR_INTERNAL void* StackAllocator::Allocate(size_t size, size_t align)
{
    const uintptr_t bufferEnd = reinterpret_cast<uintptr_t>(m_Buffer) + m_BufferSize;
    const uintptr_t start = RoundUpToMultiple(reinterpret_cast<uintptr_t>(FreeSpaceStart()), align);
    const size_t headerSpace = RoundUpToMultiple(kHeaderSize, align);
    // Sizes live in 31 bits.
    if (m_Buffer != nullptr && start < bufferEnd && size < (size_t(1) << 31) &&
        RoundUpToMultiple(size + headerSpace, align) <= bufferEnd - start)
        return PushBlock(start + headerSpace, size);
    AllocatorInterface* fallback = FallbackAllocator();
    return fallback != nullptr ? fallback->Allocate(size, RaiseToSixteen(align)) : nullptr;
}

ORVIX_ALLOCATOR_INTERNAL bool StackAllocator::TryDeallocate(void* ptr)
{
    if (ptr == nullptr)
        return true;
    if (!OwnsAddress(ptr))
    {
        if (AllocatorInterface* fallback = FallbackAllocator())
            fallback->Deallocate(ptr);
        return true;
    }
    if (TryPopTop(ptr))
        return true;
    BlockHeader* header = HeaderOf(ptr);
    RegisterDeallocation(header->sizeAndFlag >> 1);
    PoisonMemory(ptr, header->sizeAndFlag >> 1);
    header->sizeAndFlag |= kFreedFlag;
    ++m_FreedBelowTop;
    return true;
}

void StackAllocator::Deallocate(void* ptr)
{
    TryDeallocate(ptr);
}

bool StackAllocator::Contains(const void* ptr)
{
    if (ptr != nullptr && ptr == m_Top)
        return true;
    if (m_Top != nullptr && OwnsAddress(ptr))
        return true;
    AllocatorInterface* fallback = FallbackAllocator();
    return fallback != nullptr && fallback->Contains(ptr);
}

size_t StackAllocator::GetPtrSize(const void* ptr)
{
    return ReadBlockSize(ptr);
}

ORVIX_ALLOCATOR_INTERNAL void* StackAllocator::Reallocate(void* ptr, size_t size, size_t align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    if (!OwnsAddress(ptr))
    {
        AllocatorInterface* fallback = FallbackAllocator();
        return fallback != nullptr ? fallback->Reallocate(ptr, size, RaiseToSixteen(align)) : nullptr;
    }
    const uintptr_t bufferEnd = reinterpret_cast<uintptr_t>(m_Buffer) + m_BufferSize;
    const uintptr_t freeStart = RoundUpToMultiple(reinterpret_cast<uintptr_t>(FreeSpaceStart()), align);
    const size_t freeBytes = freeStart < bufferEnd ? bufferEnd - freeStart : 0;
    BlockHeader* header = HeaderOf(ptr);
    const size_t oldSize = header->sizeAndFlag >> 1;
    const bool aligned = reinterpret_cast<uintptr_t>(ptr) % align == 0;
    const bool isTop = ptr == m_Top;
    if (aligned && (isTop || size <= oldSize) && size < oldSize + freeBytes && size < (size_t(1) << 31))
    {
        header->sizeAndFlag = (static_cast<uint32_t>(size) << 1) | (header->sizeAndFlag & kFreedFlag);
        if (isTop)
            m_FreeStart = static_cast<char*>(ptr) + size;
        PoisonMemory(ptr, oldSize);
        UnpoisonMemory(ptr, size);
        if (size >= oldSize)
            AddUsedBytes(size - oldSize);
        else
            SubtractUsedBytes(oldSize - size);
        return ptr;
    }
    void* moved = Allocate(size, align);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, ptr, size < oldSize ? size : oldSize);
    Deallocate(ptr);
    return moved;
}

bool StackAllocator::ResizeBuffer(size_t size)
{
    // Only an empty stack is resized: all of it is poisoned, before and after.
    UnpoisonMemory(m_Buffer, m_BufferSize);
    void* resized = SystemMemoryReallocate(m_Buffer, size > 0 ? size : 1);
    if (resized == nullptr)
    {
        PoisonMemory(m_Buffer, m_BufferSize);
        return false; // the old buffer and its size stay
    }
    SubtractReservedBytes(m_BufferSize);
    m_Buffer = static_cast<char*>(resized);
    m_BufferSize = size;
    m_FreeStart = m_Buffer;
    PoisonMemory(m_Buffer, m_BufferSize);
    AddReservedBytes(m_BufferSize);
    return true;
}

void StackAllocator::FrameMaintenance(bool)
{
    if (m_RequestedSize != m_BufferSize && m_Top == nullptr)
        ResizeBuffer(m_RequestedSize);
}

void StackAllocator::RequestSize(size_t size)
{
    m_RequestedSize = size;
    if (m_Top == nullptr && ResizeBuffer(size))
        m_RequestedSize = m_BufferSize;
}
