#pragma once
// Caches that live in memory: a growable byte array read or written in
// 256-byte blocks, and a reader over a list of equal-sized memory blocks.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Serialization/CachedStream.h"

inline constexpr uint64_t kMemoryCacheBlockSize = 256;

class MemoryCacheReader : public CacheReaderBase
{
public:
    explicit MemoryCacheReader(dynamic_array<uint8_t>& bytes) : m_Bytes(bytes) {}

    void DirectRead(void* dst, uint64_t position, uint64_t size) override;
    void LockCacheBlock(int32_t block, char*& start, char*& end) override;
    void UnlockCacheBlock(int32_t block) override;
    uint64_t GetCacheSize() const override { return kMemoryCacheBlockSize; }
    EngineString GetPathName() const override;
    uint64_t GetFileLength() const override { return m_Bytes.size(); }
    void* GetAddressOfMemory() override { return m_Bytes.data(); }

    int32_t GetLockedBlockCount() const { return m_LockCount; }

private:
    dynamic_array<uint8_t>& m_Bytes;
    int32_t m_LockCount = 0;
};

class MemoryCacheWriter : public CacheWriterBase
{
public:
    explicit MemoryCacheWriter(dynamic_array<uint8_t>& bytes) : m_Bytes(bytes) {}

    bool CompleteWriting(uint64_t size) override;
    void LockCacheBlock(int32_t block, char*& start, char*& end) override;
    void UnlockCacheBlock(int32_t block) override;
    uint64_t GetCacheSize() const override { return kMemoryCacheBlockSize; }
    EngineString GetPathName() const override;

private:
    dynamic_array<uint8_t>& m_Bytes;
    int32_t m_LockCount = 0;
};

class BlockListCacheReader : public CacheReaderBase
{
public:
    BlockListCacheReader(char** blocks, int32_t length, uint64_t blockSize)
        : m_Blocks(blocks), m_Length(static_cast<uint64_t>(length < 0 ? 0 : length)), m_BlockSize(blockSize)
    {
    }

    void DirectRead(void* dst, uint64_t position, uint64_t size) override;
    void LockCacheBlock(int32_t block, char*& start, char*& end) override;
    void UnlockCacheBlock(int32_t) override {}
    uint64_t GetCacheSize() const override { return m_BlockSize; }
    EngineString GetPathName() const override;
    uint64_t GetFileLength() const override { return m_Length; }
    void* GetAddressOfMemory() override { return m_Blocks != nullptr ? m_Blocks[0] : nullptr; }

private:
    char** m_Blocks;
    uint64_t m_Length;
    uint64_t m_BlockSize;
};

// Copies [position, position + size) block by block through the cache's
// lock and unlock; parts outside the cache's blocks are left as they are.
void ReadFromCacheBlocks(CacheReaderBase& cache, void* dst, uint64_t position, uint64_t size);
