#pragma once
// Hands out small slot indexes and versioned handles, (version << 24) | index,
// that turn invalid when their slot is released and handed out again. The
// free list lives inside the entries; slot 0 is reserved so handle 0 means none.
#include <cstddef>
#include <cstdint>

#include "Runtime/Memory/MemoryLabel.h"

class IndexFreeList
{
public:
    static constexpr uint32_t kIndexMask = 0x00FFFFFFu;
    static constexpr uint64_t kNotOwnedBit = uint64_t(1) << 63;

    explicit IndexFreeList(MemoryLabel label);
    ~IndexFreeList();
    IndexFreeList(const IndexFreeList&) = delete;
    IndexFreeList& operator=(const IndexFreeList&) = delete;

    uint32_t Allocate();
    uint32_t AllocateHandle();
    // Only slots in use; returns the slot's new entry.
    uint32_t Release(uint32_t index);
    uint32_t ReleaseHandle(uint32_t handle) { return Release(handle & kIndexMask); }
    // Only handles that this list handed out.
    bool IsValidHandle(uint32_t handle) const { return m_Entries[handle & kIndexMask] == handle; }
    void ReleaseAll();
    bool Grow();

    // Wraps caller storage of count entries that the list does not own; the
    // first growth copies it into owned storage.
    void AssignExternal(uint32_t* entries, size_t size, size_t capacity, uint32_t freeHead);

    size_t size() const { return static_cast<size_t>(m_Size); }
    size_t capacity() const { return static_cast<size_t>(m_Capacity & ~kNotOwnedBit); }
    bool IsOwned() const { return (m_Capacity & kNotOwnedBit) == 0; }
    uint32_t GetFreeHead() const { return m_FreeHead; }
    uint32_t GetEntry(uint32_t index) const { return m_Entries[index]; }

private:
    uint32_t TakeSlot();
    void FreeOwnedStorage();

    uint32_t* m_Entries;
    MemoryLabel m_Label;
    uint64_t m_Size;
    uint64_t m_Capacity;
    uint32_t m_FreeHead;
};
