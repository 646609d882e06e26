#include "Runtime/Core/GrowableBuffer.h"

#include <cstring>

#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr size_t kBufferAlignment = 64;
}

bool GrowableBuffer::Init(MemoryLabel label, size_t initialCapacity, size_t increment)
{
    Free();
    m_Label = label;
    m_Increment = increment;
    m_Size = 0;
    m_Data = static_cast<uint8_t*>(AllocateMemory(initialCapacity, kBufferAlignment, label, 0, "", __LINE__));
    m_Capacity = m_Data != nullptr ? initialCapacity : 0;
    return m_Data != nullptr;
}

bool GrowableBuffer::CopyFrom(const GrowableBuffer& other)
{
    if (this == &other)
        return true;
    Free();
    m_Label = other.m_Label;
    m_Increment = other.m_Increment;
    m_Data = static_cast<uint8_t*>(AllocateMemory(other.m_Capacity, kBufferAlignment, m_Label, 0, "", __LINE__));
    if (m_Data == nullptr)
    {
        m_Capacity = 0;
        m_Size = 0;
        return false;
    }
    m_Capacity = other.m_Capacity;
    m_Size = other.m_Size;
    if (m_Size != 0)
        std::memcpy(m_Data, other.m_Data, m_Size);
    return true;
}

void GrowableBuffer::Free()
{
    if (m_Data != nullptr)
        FreeMemory(m_Data, m_Label);
    m_Data = nullptr;
    m_Capacity = 0;
    m_Size = 0;
}

bool GrowableBuffer::Grow(size_t from, size_t to)
{
    const size_t span = to > from ? to - from : 0;
    const size_t step = span > m_Increment ? span : m_Increment;
    if (step > SIZE_MAX - m_Capacity)
        return false;
    const size_t grown = m_Capacity + step;
    void* block = ReallocateMemory(m_Data, grown, kBufferAlignment, m_Label, 0, "", __LINE__);
    if (block == nullptr)
        return false;
    m_Data = static_cast<uint8_t*>(block);
    m_Capacity = grown;
    return true;
}
