#pragma once
// Memory file content in fixed-size blocks, so files grow without moving the
// bytes already written and clone block by block. A block never written reads
// as zeros.
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Files/MemoryFileData.h"
#include "Runtime/Threading/Mutex.h"

class BlockedMemoryFileData final : public MemoryFileData
{
public:
    BlockedMemoryFileData(MemoryLabel label, uint64_t blockSize);
    ~BlockedMemoryFileData() override;

    bool Lock(void*& data) override;
    void Unlock(void* data) override;
    uint64_t ReadAt(uint64_t position, uint64_t size, void* buffer) override;
    uint64_t WriteAt(uint64_t position, uint64_t size, const void* data) override;
    void SetLength(uint64_t length) override;
    uint64_t GetSize() override;
    MemoryFileData* Clone() override;

    uint64_t GetBlockSize() const { return m_BlockSize; }

private:
    bool GrowTable(uint64_t entries);
    void FreeBlocksFrom(size_t first);

    uint64_t m_BlockSize;
    dynamic_array<uint8_t*> m_Blocks;
    uint64_t m_Size;
    Mutex m_Mutex;
};
