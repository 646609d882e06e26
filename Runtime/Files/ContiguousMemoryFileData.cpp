#include "Runtime/Files/ContiguousMemoryFileData.h"

#include <cstring>
#include <new>

#include "Runtime/Memory/MemoryManager.h"

ContiguousMemoryFileData::ContiguousMemoryFileData(MemoryLabel label, void* buffer, uint64_t size, bool takeOwnership)
    : MemoryFileData(label, label), m_Bytes(nullptr), m_Size(0), m_Capacity(0), m_Owned(true)
{
    if (buffer != nullptr && size != 0)
    {
        m_Bytes = static_cast<uint8_t*>(buffer);
        m_Size = size;
        m_Capacity = size;
        m_Owned = takeOwnership;
    }
    else if (buffer == nullptr && size != 0)
    {
        Reallocate(size);
    }
}

ContiguousMemoryFileData::~ContiguousMemoryFileData()
{
    if (m_Owned && m_Bytes != nullptr)
        FreeMemory(m_Bytes, m_DataLabel);
}

bool ContiguousMemoryFileData::Reallocate(uint64_t capacity)
{
    uint8_t* bytes = static_cast<uint8_t*>(
        AllocateMemory(static_cast<size_t>(capacity), 16, m_DataLabel, kAllocateMayFail, "", __LINE__));
    if (bytes == nullptr)
        return false;
    if (m_Size != 0)
        std::memcpy(bytes, m_Bytes, static_cast<size_t>(m_Size));
    if (m_Owned && m_Bytes != nullptr)
        FreeMemory(m_Bytes, m_DataLabel);
    m_Bytes = bytes;
    m_Capacity = capacity;
    m_Owned = true;
    return true;
}

uint64_t ContiguousMemoryFileData::ReadAt(uint64_t position, uint64_t size, void* buffer)
{
    Mutex::AutoLock lock(m_Mutex);
    if (position > m_Size)
        return 0;
    const uint64_t take = size < m_Size - position ? size : m_Size - position;
    if (take != 0)
        std::memcpy(buffer, m_Bytes + position, static_cast<size_t>(take));
    return take;
}

uint64_t ContiguousMemoryFileData::WriteAt(uint64_t position, uint64_t size, const void* data)
{
    Mutex::AutoLock lock(m_Mutex);
    if (!m_Owned)
    {
        // A caller's buffer never grows: the write stops at its capacity.
        if (position >= m_Capacity)
            return 0;
        if (size > m_Capacity - position)
            size = m_Capacity - position;
    }
    if (size == 0 || size > UINT64_MAX - position)
        return 0;
    const uint64_t end = position + size;
    if (end > m_Size)
    {
        if (end > m_Capacity)
        {
            const uint64_t doubled = m_Capacity * 2;
            if (!Reallocate(end > doubled ? end : doubled))
                return 0;
        }
        // Bytes between the old size and the position are not cleared.
        m_Size = end;
    }
    std::memcpy(m_Bytes + position, data, static_cast<size_t>(size));
    return size;
}

void ContiguousMemoryFileData::SetLength(uint64_t length)
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_Capacity < length && !Reallocate(length))
        return;
    m_Size = length;
}

uint64_t ContiguousMemoryFileData::GetSize()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Size;
}

bool ContiguousMemoryFileData::Lock(void*& data)
{
    m_Mutex.Lock();
    data = m_Size != 0 ? m_Bytes : nullptr;
    return true;
}

void ContiguousMemoryFileData::Unlock(void* data)
{
    (void)data;
    m_Mutex.Unlock();
}

MemoryFileData* ContiguousMemoryFileData::Clone()
{
    Mutex::AutoLock lock(m_Mutex);
    uint8_t* bytes = nullptr;
    if (m_Size != 0)
    {
        bytes = static_cast<uint8_t*>(
            AllocateMemory(static_cast<size_t>(m_Size), 16, kMemFile, kAllocateMayFail, "", __LINE__));
        if (bytes == nullptr)
            return nullptr;
        std::memcpy(bytes, m_Bytes, static_cast<size_t>(m_Size));
    }
    ContiguousMemoryFileData* copy =
        new (kMemFile, 16, "", __LINE__) ContiguousMemoryFileData(kMemFile, bytes, m_Size, true);
    if (copy == nullptr && bytes != nullptr)
        FreeMemory(bytes, kMemFile);
    return copy;
}
