#include "Runtime/Serialization/CachedStream.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Serialization/ResourceImage.h"

namespace
{
constexpr LogModeFlags kCorruptedDataMode = 0x8011;
} // namespace

void* CacheReaderBase::GetAddressOfMemory()
{
    LogMessage("GetAddressOfMemory called on CacheReaderBase which does not support it", 0, "", __LINE__, kLogModeError,
               0, 0, 0);
    return nullptr;
}

void* CacheWriterBase::GetAddressOfMemory()
{
    LogMessage("GetAddressOfMemory called on CacheWriterBase which does not support it", 0, "", __LINE__, kLogModeError,
               0, 0, 0);
    return nullptr;
}

void CachedStreamReader::LockBlock(int32_t block)
{
    char* start = nullptr;
    char* end = nullptr;
    m_Cache->LockCacheBlock(block, start, end);
    m_Block = block;
    m_BlockStart = start;
    m_BlockBase = static_cast<uint64_t>(block) * m_BlockSize;
    m_BlockLength = (start != nullptr && end > start) ? static_cast<uint64_t>(end - start) : 0;
}

void CachedStreamReader::UnlockBlock()
{
    if (m_Block >= 0 && m_Cache != nullptr)
        m_Cache->UnlockCacheBlock(m_Block);
    m_Block = -1;
    m_BlockStart = nullptr;
    m_BlockLength = 0;
}

void CachedStreamReader::InitRead(CacheReaderBase& cache, uint64_t position, uint64_t size)
{
    if (m_Block >= 0)
        UnlockBlock();
    m_Cache = &cache;
    m_BlockSize = cache.GetCacheSize();
    if (m_BlockSize == 0)
        m_BlockSize = 1;
    m_RangeStart = position;
    m_RangeEnd = position + size;
    LockBlock(static_cast<int32_t>(position / m_BlockSize));
    // The range may end inside the first block: reads past it take the slow path.
    if (m_RangeEnd - m_BlockBase < m_BlockLength)
        m_BlockLength = m_RangeEnd > m_BlockBase ? m_RangeEnd - m_BlockBase : 0;
    if (m_OutOfBounds)
        return;
    CheckReadRange(position, 0);
    if (m_OutOfBounds)
        return;
    Seek(position);
}

uint64_t CachedStreamReader::End()
{
    const uint64_t position = m_Position;
    if (!m_OutOfBounds && m_Cache != nullptr)
        CheckReadRange(position, 0);
    UnlockBlock();
    return position;
}

void CachedStreamReader::ReportOutOfBounds()
{
    char message[1200];
    std::snprintf(message, sizeof message,
                  "The file '%s' is corrupted! Remove it and launch orvix again!\n[Position out of bounds!]",
                  GetPathName().c_str());
    LogMessage(message, 0, "", __LINE__, kCorruptedDataMode, 0, 0, 0);
    m_OutOfBounds = true;
}

void CachedStreamReader::CheckReadRange(uint64_t position, uint64_t size)
{
    const uint64_t end = position + size;
    const bool wraps = end < position;
    if (wraps || end > m_Cache->GetFileLength())
        ReportOutOfBounds();
    if (wraps || end > m_RangeEnd)
        ReportOutOfBounds();
    if (position < m_RangeStart)
        ReportOutOfBounds();
}

void CachedStreamReader::Seek(uint64_t position)
{
    const int32_t block = static_cast<int32_t>(position / m_BlockSize);
    if (block != m_Block)
    {
        UnlockBlock();
        LockBlock(block);
    }
    m_Position = position;
}

void CachedStreamReader::CopyFromHeldBlock(void* dst, uint64_t position, uint64_t n)
{
    // Only the part of [position, position + n) inside the held block.
    const uint64_t blockEnd = m_BlockBase + m_BlockLength;
    const uint64_t from = std::max(position, m_BlockBase);
    const uint64_t to = std::min(position + n, blockEnd);
    if (m_BlockStart == nullptr || from >= to)
        return;
    std::memcpy(static_cast<char*>(dst) + (from - position), m_BlockStart + (from - m_BlockBase), to - from);
}

void CachedStreamReader::Read(void* dst, uint64_t n)
{
    if (m_OutOfBounds || m_Cache == nullptr)
    {
        std::memset(dst, 0, n);
        return;
    }
    const uint64_t p = m_Position;
    CheckReadRange(p, n);
    if (m_OutOfBounds)
    {
        std::memset(dst, 0, n);
        return;
    }
    CheckReadRange(p, 0);
    if (!m_OutOfBounds)
        Seek(p);
    CopyFromHeldBlock(dst, p, n);
    if (p + n <= m_BlockBase + m_BlockLength)
    {
        m_Position = p + n;
        return;
    }
    CheckReadRange(p + n, 0);
    if (!m_OutOfBounds)
        Seek(p + n);
    CopyFromHeldBlock(dst, p, n);
    m_Position = p + n;
}

void CachedStreamReader::ReadDirect(void* dst, uint64_t n)
{
    const uint64_t offset = m_Position - m_BlockBase;
    if (offset <= m_BlockLength && n <= m_BlockLength - offset)
    {
        if (n != 0)
            std::memcpy(dst, m_BlockStart + offset, n);
        m_Position += n;
        return;
    }
    if (m_OutOfBounds || m_Cache == nullptr)
    {
        std::memset(dst, 0, n);
        return;
    }
    uint64_t p = m_Position;
    CheckReadRange(p, n);
    if (m_OutOfBounds)
    {
        std::memset(dst, 0, n);
        return;
    }
    char* out = static_cast<char*>(dst);
    if (p % m_BlockSize != 0)
    {
        const uint64_t head = std::min(n, (p / m_BlockSize + 1) * m_BlockSize - p);
        Read(out, head);
        out += head;
        p += head;
        n -= head;
    }
    const uint64_t fileLength = m_Cache->GetFileLength();
    const uint64_t limit = std::min(fileLength, p + n);
    const uint64_t wholeBlocks = limit > p ? (limit - p) / m_BlockSize : 0;
    if (wholeBlocks > 0)
    {
        const uint64_t bytes = wholeBlocks * m_BlockSize;
        m_Cache->DirectRead(out, p, bytes);
        out += bytes;
        p += bytes;
        n -= bytes;
        m_Position = p;
    }
    while (n > 0)
    {
        const uint64_t chunk = std::min(m_BlockSize, n);
        Read(out, chunk);
        out += chunk;
        n -= chunk;
    }
}

void CachedStreamReader::Skip(uint64_t n)
{
    const uint64_t offset = m_Position - m_BlockBase;
    if (offset <= m_BlockLength && n <= m_BlockLength - offset)
    {
        m_Position += n;
        return;
    }
    if (m_OutOfBounds || m_Cache == nullptr)
        return;
    // A length past the range end is refused before the sum can wrap round
    // to a position inside the range.
    if (n > GetBytesLeftInRange())
    {
        ReportOutOfBounds();
        return;
    }
    CheckReadRange(m_Position + n, 0);
    if (!m_OutOfBounds)
        Seek(m_Position + n);
}

void CachedStreamReader::SetPosition(uint64_t position)
{
    if (m_OutOfBounds || m_Cache == nullptr)
        return;
    CheckReadRange(position, 0);
    if (!m_OutOfBounds)
        Seek(position);
}

void CachedStreamReader::SetResourceImages(ResourceImage* images[3])
{
    for (int i = 0; i < 3; ++i)
        m_ResourceImages[i] = images[i];
}

void* CachedStreamReader::FetchResourceImageData(int32_t kind, uint64_t offset, uint64_t size)
{
    ResourceImage* image = (kind >= 0 && kind < 3) ? m_ResourceImages[kind] : nullptr;
    if (image == nullptr)
    {
        char message[1200];
        std::snprintf(message, sizeof message, "Resource image for '%s' couldn't be loaded!", GetPathName().c_str());
        LogMessage(message, 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return nullptr;
    }
    // A range outside the image would hand out memory that is not the image's.
    if (offset > image->size || size > image->size - offset || image->data == nullptr)
    {
        char message[1200];
        std::snprintf(message, sizeof message, "Resource image for '%s' is smaller than the requested data!",
                      GetPathName().c_str());
        LogMessage(message, 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return nullptr;
    }
    return static_cast<char*>(image->data) + offset;
}

EngineString CachedStreamReader::GetPathName() const
{
    return m_Cache != nullptr ? m_Cache->GetPathName() : EngineString();
}

void CachedStreamWriter::MoveToBlock(int32_t block)
{
    if (m_Block >= 0 && m_Cache != nullptr)
        m_Cache->UnlockCacheBlock(m_Block);
    char* start = nullptr;
    char* end = nullptr;
    m_Cache->LockCacheBlock(block, start, end);
    m_Block = block;
    if (start == nullptr || end <= start)
    {
        m_Failed = true;
        start = end = nullptr;
    }
    m_BlockStart = start;
    m_BlockEnd = end;
    m_Cursor = start;
}

void CachedStreamWriter::InitWrite(CacheWriterBase& cache)
{
    m_Cache = &cache;
    m_BlockSize = cache.GetCacheSize();
    m_Block = -1;
    m_Failed = false;
    MoveToBlock(0);
}

bool CachedStreamWriter::CompleteWriting()
{
    if (m_Cache == nullptr)
        return false;
    const uint64_t position = GetPosition();
    if (m_Block >= 0)
        m_Cache->UnlockCacheBlock(m_Block);
    return m_Cache->CompleteWriting(position) && !m_Failed;
}

void CachedStreamWriter::Write(const void* src, uint64_t n)
{
    if (m_Cache == nullptr)
        return;
    const uint64_t p = GetPosition();
    const uint64_t blockBase = static_cast<uint64_t>(m_Block) * m_BlockSize;
    const uint64_t inBlock = std::min(n, static_cast<uint64_t>(m_BlockEnd - m_Cursor));
    if (inBlock > 0)
        std::memcpy(m_Cursor, src, inBlock);
    const uint64_t q = p + n;
    const int32_t next = static_cast<int32_t>(q / m_BlockSize);
    if (next != m_Block)
    {
        MoveToBlock(next);
        const uint64_t newBase = static_cast<uint64_t>(next) * m_BlockSize;
        if (m_BlockStart != nullptr)
        {
            m_Cursor = m_BlockStart + (q - newBase);
            // The tail of [p, q) that falls into the new block.
            const uint64_t from = std::max(p, newBase);
            if (q > from)
                std::memcpy(m_BlockStart + (from - newBase), static_cast<const char*>(src) + (from - p), q - from);
        }
    }
    else if (m_BlockStart != nullptr)
    {
        m_Cursor = m_BlockStart + (q - blockBase);
    }
}

void CachedStreamWriter::WriteLarge(const void* src, uint64_t n)
{
    if (static_cast<uint64_t>(m_BlockEnd - m_Cursor) > n)
    {
        if (n != 0)
            std::memcpy(m_Cursor, src, n);
        m_Cursor += n;
        return;
    }
    const char* in = static_cast<const char*>(src);
    while (n > 0)
    {
        const uint64_t chunk = std::min(m_BlockSize, n);
        Write(in, chunk);
        in += chunk;
        n -= chunk;
    }
}

void CachedStreamWriter::Align()
{
    const char zero = 0;
    while (((m_Cursor - m_BlockStart) & 3) != 0)
        WriteFast(&zero, 1);
}

void CachedStreamWriter::SetPosition(uint64_t position)
{
    if (m_Cache == nullptr)
        return;
    const int32_t block = static_cast<int32_t>(position / m_BlockSize);
    if (block != m_Block)
        MoveToBlock(block);
    if (m_BlockStart != nullptr)
        m_Cursor = m_BlockStart + (position - static_cast<uint64_t>(block) * m_BlockSize);
}
