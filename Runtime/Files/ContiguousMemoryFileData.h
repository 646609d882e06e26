#pragma once
// Memory file content in one contiguous byte array, which may be a caller's
// buffer: an external buffer is never reallocated nor freed, so writes are
// cut to its capacity.
#include <cstdint>

#include "Runtime/Files/MemoryFileData.h"
#include "Runtime/Threading/Mutex.h"

class ContiguousMemoryFileData final : public MemoryFileData
{
public:
    // With a buffer and a size, adopts the buffer (owned with takeOwnership,
    // else external); without a buffer, reserves size bytes and stays empty.
    ContiguousMemoryFileData(MemoryLabel label, void* buffer, uint64_t size, bool takeOwnership);
    ~ContiguousMemoryFileData() override;

    bool Lock(void*& data) override;
    void Unlock(void* data) override;
    uint64_t ReadAt(uint64_t position, uint64_t size, void* buffer) override;
    uint64_t WriteAt(uint64_t position, uint64_t size, const void* data) override;
    void SetLength(uint64_t length) override;
    uint64_t GetSize() override;
    MemoryFileData* Clone() override;

    bool IsExternal() const { return !m_Owned && m_Bytes != nullptr; }
    uint64_t GetCapacity() const { return m_Capacity; }

private:
    // Moves the content into an owned array of exactly `capacity` bytes.
    bool Reallocate(uint64_t capacity);

    uint8_t* m_Bytes;
    uint64_t m_Size;
    uint64_t m_Capacity;
    bool m_Owned;
    Mutex m_Mutex;
};
