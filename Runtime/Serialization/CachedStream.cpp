#include "Runtime/Serialization/CachedStream.h"

#include <cstring>

bool MemoryCacheWriter::Resize(size_t length)
{
    // Whole blocks, so that a locked block is always complete storage.
    const size_t blocks = (length + m_BlockSize - 1) / m_BlockSize;
    if (!m_Bytes.resize_uninitialized(blocks * m_BlockSize))
        return false;
    m_Length = length;
    return true;
}

bool CachedStreamWriter::Write(const void* data, size_t size)
{
    if (size == 0)
        return true;
    if (m_Position + size < m_Position || !m_Store.Resize(m_Position + size))
        return false;
    const size_t blockSize = m_Store.GetBlockSize();
    const uint8_t* source = static_cast<const uint8_t*>(data);
    while (size != 0)
    {
        const size_t block = m_Position / blockSize;
        const size_t offset = m_Position % blockSize;
        const size_t chunk = size < blockSize - offset ? size : blockSize - offset;
        auto* storage = static_cast<uint8_t*>(m_Store.LockCacheBlock(block));
        std::memcpy(storage + offset, source, chunk);
        m_Store.UnlockCacheBlock(block);
        source += chunk;
        size -= chunk;
        m_Position += chunk;
    }
    return true;
}

bool CachedStreamReader::Read(void* destination, size_t size)
{
    if (size > m_Size - m_Position)
        return false;
    if (size != 0)
        std::memcpy(destination, m_Begin + m_Position, size);
    m_Position += size;
    return true;
}

bool CachedStreamReader::Skip(size_t size)
{
    if (size > m_Size - m_Position)
        return false;
    m_Position += size;
    return true;
}
