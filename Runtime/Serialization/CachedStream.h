#pragma once
// Streams over a block store: the writer fills blocks that its store hands
// out one at a time; the reader walks one contiguous byte range and refuses
// any read past its end.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() = default;
    virtual size_t GetBlockSize() const = 0;
    // The storage of one block, valid until it is unlocked.
    virtual void* LockCacheBlock(size_t block) = 0;
    virtual void UnlockCacheBlock(size_t block) = 0;
    // False when the store cannot hold that many bytes.
    virtual bool Resize(size_t length) = 0;
    virtual size_t GetLength() const = 0;
};

// A block store in one growable array of the given label.
class MemoryCacheWriter : public CacheWriterBase
{
public:
    explicit MemoryCacheWriter(MemoryLabel label, size_t blockSize = 256) : m_Bytes(label), m_BlockSize(blockSize) {}

    size_t GetBlockSize() const override { return m_BlockSize; }
    void* LockCacheBlock(size_t block) override { return m_Bytes.data() + block * m_BlockSize; }
    void UnlockCacheBlock(size_t) override {}
    bool Resize(size_t length) override;
    size_t GetLength() const override { return m_Length; }

    const uint8_t* GetData() const { return m_Bytes.data(); }

private:
    dynamic_array<uint8_t> m_Bytes;
    size_t m_BlockSize;
    size_t m_Length = 0;
};

class CachedStreamWriter
{
public:
    explicit CachedStreamWriter(CacheWriterBase& store) : m_Store(store), m_Position(store.GetLength()) {}

    // False (and nothing written) when the store cannot grow.
    bool Write(const void* data, size_t size);
    size_t GetPosition() const { return m_Position; }

private:
    CacheWriterBase& m_Store;
    size_t m_Position;
};

class CachedStreamReader
{
public:
    CachedStreamReader(const void* data, size_t size)
        : m_Begin(static_cast<const uint8_t*>(data)), m_Position(0), m_Size(size)
    {
    }

    // False, with nothing read and the position kept, when fewer bytes are left.
    bool Read(void* destination, size_t size);
    bool Skip(size_t size);
    size_t GetPosition() const { return m_Position; }
    void SetPosition(size_t position) { m_Position = position <= m_Size ? position : m_Size; }
    size_t GetBytesLeft() const { return m_Size - m_Position; }
    size_t GetSize() const { return m_Size; }

private:
    const uint8_t* m_Begin;
    size_t m_Position;
    size_t m_Size;
};
