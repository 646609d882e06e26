#pragma once
// File content held in memory, shared by reference count: every holder adds
// a reference and the release that reaches 0 destroys the object and frees
// it with the label it was allocated with. The creator holds the first.
#include <atomic>
#include <cstdint>

#include "Runtime/Memory/MemoryLabel.h"

class MemoryFileData
{
public:
    MemoryFileData(MemoryLabel label, MemoryLabel dataLabel) : m_Label(label), m_RefCount(1), m_DataLabel(dataLabel) {}
    virtual ~MemoryFileData() = default;
    MemoryFileData(const MemoryFileData&) = delete;
    MemoryFileData& operator=(const MemoryFileData&) = delete;

    // Takes the object's lock and yields one contiguous pointer to the whole
    // content; the lock stays held until Unlock.
    virtual bool Lock(void*& data) = 0;
    virtual void Unlock(void* data) = 0;
    // Bytes copied.
    virtual uint64_t ReadAt(uint64_t position, uint64_t size, void* buffer) = 0;
    // Bytes stored.
    virtual uint64_t WriteAt(uint64_t position, uint64_t size, const void* data) = 0;
    virtual void SetLength(uint64_t length) = 0;
    virtual uint64_t GetSize() = 0;
    // An independent copy holding one reference, or null where not supported.
    virtual MemoryFileData* Clone() = 0;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    MemoryLabel GetLabel() const { return m_Label; }
    MemoryLabel GetDataLabel() const { return m_DataLabel; }
    int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

private:
    MemoryLabel m_Label;
    std::atomic<int> m_RefCount;

protected:
    MemoryLabel m_DataLabel;
};
