#pragma once
// The two cursors through which every serialized byte passes. Neither owns
// storage: each works on one block at a time of a cache that hands out
// fixed-size blocks of a larger byte range. Reads and writes of 1, 4 and 8
// bytes are an inline bounds test and a copy; everything else is out of line.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Core/EngineString.h"

struct ResourceImage;

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() = default;
    virtual void DirectRead(void* dst, uint64_t position, uint64_t size) = 0;
    // The block's bytes [start, end); end - start is the block size, or less
    // for the last block; both null when the block lies past the range.
    virtual void LockCacheBlock(int32_t block, char*& start, char*& end) = 0;
    virtual void UnlockCacheBlock(int32_t block) = 0;
    virtual uint64_t GetCacheSize() const = 0;
    virtual EngineString GetPathName() const = 0;
    virtual uint64_t GetFileLength() const = 0;
    // The whole range when it is contiguous memory; the base logs and gives null.
    virtual void* GetAddressOfMemory();
};

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() = default;
    virtual bool CompleteWriting(uint64_t size) = 0;
    // Nothing depends on it; every writer answers 0.
    virtual int32_t GetReservedQuery() const { return 0; }
    // Makes the block writable, creating it when needed; both null when it
    // could not be had.
    virtual void LockCacheBlock(int32_t block, char*& start, char*& end) = 0;
    virtual void UnlockCacheBlock(int32_t block) = 0;
    virtual uint64_t GetCacheSize() const = 0;
    virtual EngineString GetPathName() const = 0;
    virtual void* GetAddressOfMemory();
};

// The reader keeps its cursor as an absolute position and forms pointers only
// inside the held block, so a cursor placed outside the block is never an
// out-of-object pointer; a read there takes the slow path, which seeks.
class CachedStreamReader
{
public:
    CachedStreamReader() = default;
    CachedStreamReader(const CachedStreamReader&) = default;
    CachedStreamReader& operator=(const CachedStreamReader&) = default;

    void InitRead(CacheReaderBase& cache, uint64_t position, uint64_t size);
    // Final range check; releases the block and gives the position reached.
    uint64_t End();

    template<class T> void ReadValue(T& value)
    {
        // Unsigned: a cursor before the block wraps to a large offset.
        const uint64_t offset = m_Position - m_BlockBase;
        if (offset < m_BlockLength && sizeof(T) <= m_BlockLength - offset)
        {
            std::memcpy(&value, m_BlockStart + offset, sizeof(T));
            m_Position += sizeof(T);
        }
        else
        {
            Read(&value, sizeof(T));
        }
    }
    void Read1Byte(void* dst) { ReadFast(dst, 1); }
    void Read4Bytes(void* dst) { ReadFast(dst, 4); }
    void ReadUInt32(uint32_t& value) { ReadValue(value); }
    void ReadFast(void* dst, uint64_t n)
    {
        const uint64_t offset = m_Position - m_BlockBase;
        if (offset < m_BlockLength && n <= m_BlockLength - offset)
        {
            std::memcpy(dst, m_BlockStart + offset, n);
            m_Position += n;
        }
        else
        {
            Read(dst, n);
        }
    }

    // The slow path; n must not exceed the block size.
    void Read(void* dst, uint64_t n);
    // Any size.
    void ReadDirect(void* dst, uint64_t n);
    void Skip(uint64_t n);
    void SetPosition(uint64_t position);
    void Align() { m_Position = m_BlockBase + ((m_Position - m_BlockBase + 3) & ~uint64_t(3)); }
    uint64_t GetPosition() const { return m_Position; }
    // Places the cursor for the next read without seeking: the next read
    // seeks when the position lies outside the held block.
    void PlaceCursor(uint64_t position) { m_Position = position; }

    uint64_t GetRangeStart() const { return m_RangeStart; }
    uint64_t GetRangeEnd() const { return m_RangeEnd; }
    // Bytes between the cursor and the range end (0 when past it).
    uint64_t GetBytesLeftInRange() const { return m_Position < m_RangeEnd ? m_RangeEnd - m_Position : 0; }
    bool IsOutOfBounds() const { return m_OutOfBounds; }
    // For a caller that refuses a stored count on its own: the corrupted-data
    // message and the flag, as a failed range check gives them.
    void ReportOutOfBounds();
    // A stored count that cannot fit: reported as above, once per flagged
    // reader (a flagged reader still copies bytes inside its held block).
    void RefuseStoredCount()
    {
        if (!m_OutOfBounds)
            ReportOutOfBounds();
    }
    int32_t GetBlock() const { return m_Block; }
    CacheReaderBase* GetCache() const { return m_Cache; }

    void SetResourceImages(ResourceImage* images[3]);
    void* FetchResourceImageData(int32_t kind, uint64_t offset, uint64_t size);
    EngineString GetPathName() const;

private:
    void CheckReadRange(uint64_t position, uint64_t size);
    void Seek(uint64_t position);
    void LockBlock(int32_t block);
    void UnlockBlock();
    void CopyFromHeldBlock(void* dst, uint64_t position, uint64_t n);

    char* m_BlockStart = nullptr;
    uint64_t m_BlockBase = 0;
    uint64_t m_BlockLength = 0;
    uint64_t m_Position = 0;
    CacheReaderBase* m_Cache = nullptr;
    int32_t m_Block = -1;
    uint64_t m_BlockSize = 0;
    uint64_t m_RangeStart = 0;
    uint64_t m_RangeEnd = 0;
    bool m_OutOfBounds = false;
    ResourceImage* m_ResourceImages[3] = {nullptr, nullptr, nullptr};
};

class CachedStreamWriter
{
public:
    CachedStreamWriter() = default;
    CachedStreamWriter(const CachedStreamWriter&) = default;
    CachedStreamWriter& operator=(const CachedStreamWriter&) = default;

    void InitWrite(CacheWriterBase& cache);
    // Unlocks the block and completes the cache with the position reached.
    bool CompleteWriting();

    template<class T> void WriteValue(const T& value)
    {
        if (static_cast<uint64_t>(m_BlockEnd - m_Cursor) > sizeof(T))
        {
            std::memcpy(m_Cursor, &value, sizeof(T));
            m_Cursor += sizeof(T);
        }
        else
        {
            Write(&value, sizeof(T));
        }
    }
    void Write1Byte(const void* src) { WriteFast(src, 1); }
    void Write4Bytes(const void* src) { WriteFast(src, 4); }
    void Write4Bytes2(const void* src) { WriteFast(src, 4); }
    void WriteFast(const void* src, uint64_t n)
    {
        if (static_cast<uint64_t>(m_BlockEnd - m_Cursor) > n)
        {
            std::memcpy(m_Cursor, src, n);
            m_Cursor += n;
        }
        else
        {
            Write(src, n);
        }
    }

    // Slow path for n up to the block size.
    void Write(const void* src, uint64_t n);
    void WriteLarge(const void* src, uint64_t n);
    void Align();
    uint64_t GetPosition() const
    {
        return static_cast<uint64_t>(m_Block < 0 ? 0 : m_Block) * m_BlockSize +
               static_cast<uint64_t>(m_Cursor - m_BlockStart);
    }
    void SetPosition(uint64_t position);
    int32_t GetBlock() const { return m_Block; }
    CacheWriterBase* GetCache() const { return m_Cache; }
    // A block that the cache could not hand out; what fell into it is lost.
    bool HasFailed() const { return m_Failed; }

private:
    void MoveToBlock(int32_t block);

    char* m_Cursor = nullptr;
    char* m_BlockStart = nullptr;
    char* m_BlockEnd = nullptr;
    int32_t m_Block = -1;
    CacheWriterBase* m_Cache = nullptr;
    uint64_t m_BlockSize = 0;
    bool m_Failed = false;
};
