#include "Runtime/Serialization/MemoryCache.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

void MemoryCacheReader::DirectRead(void* dst, uint64_t position, uint64_t size)
{
    if (position > m_Bytes.size() || size > m_Bytes.size() - position)
        return;
    std::memcpy(dst, m_Bytes.data() + position, size);
}

void MemoryCacheReader::LockCacheBlock(int32_t block, char*& start, char*& end)
{
    ++m_LockCount;
    const uint64_t offset = static_cast<uint64_t>(block) * kMemoryCacheBlockSize;
    if (block < 0 || offset >= m_Bytes.size())
    {
        start = end = nullptr;
        return;
    }
    start = reinterpret_cast<char*>(m_Bytes.data()) + offset;
    end = start + std::min<uint64_t>(kMemoryCacheBlockSize, m_Bytes.size() - offset);
}

void MemoryCacheReader::UnlockCacheBlock(int32_t)
{
    --m_LockCount;
}

EngineString MemoryCacheReader::GetPathName() const
{
    return EngineString("MemoryStream");
}

bool MemoryCacheWriter::CompleteWriting(uint64_t size)
{
    if (size > m_Bytes.size())
        return false;
    m_Bytes.resize_uninitialized(static_cast<size_t>(size));
    if (m_Bytes.IsOwned() && m_Bytes.capacity() != size)
    {
        // Trim the storage to exactly what was written.
        dynamic_array<uint8_t> exact(m_Bytes.GetMemoryLabel());
        if (size != 0)
        {
            if (!exact.resize_uninitialized(static_cast<size_t>(size), true))
                return true;
            std::memcpy(exact.data(), m_Bytes.data(), static_cast<size_t>(size));
        }
        // The array has no move assignment: replace it in place.
        m_Bytes.~dynamic_array();
        ::new (static_cast<void*>(&m_Bytes)) dynamic_array<uint8_t>(std::move(exact));
    }
    return true;
}

void MemoryCacheWriter::LockCacheBlock(int32_t block, char*& start, char*& end)
{
    ++m_LockCount;
    start = end = nullptr;
    if (block < 0)
        return;
    const size_t needed = (static_cast<size_t>(block) + 1) * kMemoryCacheBlockSize;
    if (m_Bytes.size() < needed && !m_Bytes.resize_uninitialized(needed))
        return;
    start = reinterpret_cast<char*>(m_Bytes.data()) + static_cast<size_t>(block) * kMemoryCacheBlockSize;
    end = start + kMemoryCacheBlockSize;
}

void MemoryCacheWriter::UnlockCacheBlock(int32_t)
{
    --m_LockCount;
}

EngineString MemoryCacheWriter::GetPathName() const
{
    return EngineString("MemoryStream");
}

void BlockListCacheReader::DirectRead(void* dst, uint64_t position, uint64_t size)
{
    ReadFromCacheBlocks(*this, dst, position, size);
}

void BlockListCacheReader::LockCacheBlock(int32_t block, char*& start, char*& end)
{
    const uint64_t offset = static_cast<uint64_t>(block) * m_BlockSize;
    if (block < 0 || m_Blocks == nullptr || offset >= m_Length)
    {
        start = end = nullptr;
        return;
    }
    start = m_Blocks[block];
    end = start + std::min(m_BlockSize, m_Length - offset);
}

EngineString BlockListCacheReader::GetPathName() const
{
    return EngineString("none");
}

void ReadFromCacheBlocks(CacheReaderBase& cache, void* dst, uint64_t position, uint64_t size)
{
    const uint64_t blockSize = cache.GetCacheSize();
    if (size == 0 || blockSize == 0)
        return;
    const uint64_t last = (position + size - 1) / blockSize;
    for (uint64_t block = position / blockSize; block <= last; ++block)
    {
        char* start = nullptr;
        char* end = nullptr;
        cache.LockCacheBlock(static_cast<int32_t>(block), start, end);
        const uint64_t base = block * blockSize;
        const uint64_t from = std::max(position, base);
        const uint64_t to = std::min(position + size, base + static_cast<uint64_t>(end - start));
        if (start != nullptr && from < to)
            std::memcpy(static_cast<char*>(dst) + (from - position), start + (from - base), to - from);
        cache.UnlockCacheBlock(static_cast<int32_t>(block));
    }
}
