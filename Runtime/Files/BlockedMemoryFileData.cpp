#include "Runtime/Files/BlockedMemoryFileData.h"

#include <cstring>
#include <new>

#include "Runtime/Memory/MemoryManager.h"

BlockedMemoryFileData::BlockedMemoryFileData(MemoryLabel label, uint64_t blockSize)
    : MemoryFileData(label, label), m_BlockSize(blockSize == 0 ? 1 : blockSize), m_Blocks(label), m_Size(0)
{
    m_Blocks.reserve(64);
}

BlockedMemoryFileData::~BlockedMemoryFileData()
{
    FreeBlocksFrom(0);
}

void BlockedMemoryFileData::FreeBlocksFrom(size_t first)
{
    for (size_t i = first; i < m_Blocks.size(); ++i)
    {
        if (m_Blocks[i] != nullptr)
            FreeMemory(m_Blocks[i], m_DataLabel);
        m_Blocks[i] = nullptr;
    }
}

bool BlockedMemoryFileData::GrowTable(uint64_t entries)
{
    if (entries <= m_Blocks.size())
        return true;
    if (entries > m_Blocks.capacity())
    {
        uint64_t capacity = m_Blocks.capacity() * 2;
        if (capacity < entries)
            capacity = entries;
        if (!m_Blocks.reserve(static_cast<size_t>(capacity)))
            return false;
    }
    while (m_Blocks.size() < entries)
        m_Blocks.push_back(nullptr);
    return true;
}

uint64_t BlockedMemoryFileData::ReadAt(uint64_t position, uint64_t size, void* buffer)
{
    Mutex::AutoLock lock(m_Mutex);
    if (position >= m_Size)
        return 0;
    if (size > m_Size - position)
        size = m_Size - position;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t copied = 0;
    while (copied < size)
    {
        const uint64_t at = position + copied;
        const uint64_t index = at / m_BlockSize;
        if (index >= m_Blocks.size())
            break;
        const uint64_t offset = at % m_BlockSize;
        uint64_t take = m_BlockSize - offset;
        if (take > size - copied)
            take = size - copied;
        if (m_Blocks[index] != nullptr)
            std::memcpy(out + copied, m_Blocks[index] + offset, static_cast<size_t>(take));
        else
            std::memset(out + copied, 0, static_cast<size_t>(take));
        copied += take;
    }
    return copied;
}

uint64_t BlockedMemoryFileData::WriteAt(uint64_t position, uint64_t size, const void* data)
{
    Mutex::AutoLock lock(m_Mutex);
    // A write that would reach past 64 bits of position stores nothing.
    if (size > UINT64_MAX - position)
        return 0;
    if (!GrowTable((position + size) / m_BlockSize + 1))
        return 0;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    uint64_t written = 0;
    while (written < size)
    {
        const uint64_t at = position + written;
        const uint64_t index = at / m_BlockSize;
        const uint64_t offset = at % m_BlockSize;
        if (m_Blocks[index] == nullptr)
        {
            // Cleared: the bytes of a new block around the write read as zeros, as an absent block does.
            m_Blocks[index] = static_cast<uint8_t*>(
                AllocateZeroed(static_cast<size_t>(m_BlockSize), 1, 16, m_DataLabel, kAllocateMayFail, "", __LINE__));
            if (m_Blocks[index] == nullptr)
                break;
        }
        uint64_t take = m_BlockSize - offset;
        if (take > size - written)
            take = size - written;
        std::memcpy(m_Blocks[index] + offset, in + written, static_cast<size_t>(take));
        written += take;
    }
    if (position + written > m_Size)
        m_Size = position + written;
    return written;
}

void BlockedMemoryFileData::SetLength(uint64_t length)
{
    Mutex::AutoLock lock(m_Mutex);
    const uint64_t entries = length / m_BlockSize + 1;
    if (entries < m_Blocks.size())
    {
        FreeBlocksFrom(static_cast<size_t>(entries));
        while (m_Blocks.size() > entries)
            m_Blocks.pop_back();
    }
    else if (!GrowTable(entries))
    {
        return;
    }
    m_Size = length;
}

uint64_t BlockedMemoryFileData::GetSize()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Size;
}

bool BlockedMemoryFileData::Lock(void*& data)
{
    m_Mutex.Lock();
    data = nullptr;
    if (m_Size == 0)
        return true;
    if (m_Size <= m_BlockSize)
    {
        // A first block never written (length set without data) yields null.
        data = m_Blocks.empty() ? nullptr : m_Blocks[0];
        return true;
    }
    uint8_t* copy = static_cast<uint8_t*>(
        AllocateMemory(static_cast<size_t>(m_Size), 16, m_DataLabel, kAllocateMayFail, "", __LINE__));
    if (copy == nullptr)
    {
        // Unlock is only called after a successful Lock.
        m_Mutex.Unlock();
        return false;
    }
    // The lock is held: read the blocks directly rather than through ReadAt.
    for (uint64_t at = 0; at < m_Size; at += m_BlockSize)
    {
        const uint64_t index = at / m_BlockSize;
        uint64_t take = m_Size - at < m_BlockSize ? m_Size - at : m_BlockSize;
        if (index < m_Blocks.size() && m_Blocks[index] != nullptr)
            std::memcpy(copy + at, m_Blocks[index], static_cast<size_t>(take));
        else
            std::memset(copy + at, 0, static_cast<size_t>(take));
    }
    data = copy;
    return true;
}

void BlockedMemoryFileData::Unlock(void* data)
{
    if (data != nullptr && (m_Blocks.empty() || data != m_Blocks[0]))
        FreeMemory(data, m_DataLabel);
    m_Mutex.Unlock();
}

MemoryFileData* BlockedMemoryFileData::Clone()
{
    Mutex::AutoLock lock(m_Mutex);
    BlockedMemoryFileData* copy = new (kMemFile, 16, "", __LINE__) BlockedMemoryFileData(kMemFile, m_BlockSize);
    if (copy == nullptr)
        return nullptr;
    if (!copy->GrowTable(m_Blocks.size()))
    {
        copy->Release();
        return nullptr;
    }
    for (size_t i = 0; i < m_Blocks.size(); ++i)
    {
        if (m_Blocks[i] == nullptr)
            continue;
        copy->m_Blocks[i] = static_cast<uint8_t*>(
            AllocateMemory(static_cast<size_t>(m_BlockSize), 16, kMemFile, kAllocateMayFail, "", __LINE__));
        if (copy->m_Blocks[i] == nullptr)
        {
            copy->Release();
            return nullptr;
        }
        std::memcpy(copy->m_Blocks[i], m_Blocks[i], static_cast<size_t>(m_BlockSize));
    }
    copy->m_Size = m_Size;
    return copy;
}
