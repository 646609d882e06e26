#pragma once
// 64-byte-aligned byte buffer that grows by at least a fixed increment, so a
// stream of small writes reallocates rarely.
#include <cstddef>
#include <cstdint>

#include "Runtime/Memory/MemoryLabel.h"

class GrowableBuffer
{
public:
    GrowableBuffer() = default;
    GrowableBuffer(const GrowableBuffer&) = delete;
    GrowableBuffer& operator=(const GrowableBuffer&) = delete;
    ~GrowableBuffer() { Free(); }

    // False when the allocator gave no block; the buffer is then empty.
    bool Init(MemoryLabel label, size_t initialCapacity, size_t increment);
    bool CopyFrom(const GrowableBuffer& other);
    void Free();
    // The span [from, to) no longer fits: grow by the larger of the increment
    // and the span. Written bytes stay; false leaves the buffer as it was.
    bool Grow(size_t from, size_t to);

    uint8_t* GetData() const { return m_Data; }
    size_t GetCapacity() const { return m_Capacity; }
    size_t GetSize() const { return m_Size; }
    void SetSize(size_t size) { m_Size = size; }
    size_t GetIncrement() const { return m_Increment; }
    MemoryLabel GetMemoryLabel() const { return m_Label; }

private:
    MemoryLabel m_Label = kMemDefault;
    uint8_t* m_Data = nullptr;
    size_t m_Capacity = 0;
    size_t m_Size = 0;
    size_t m_Increment = 0;
};
