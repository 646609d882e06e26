#pragma once
// Handles of 24-bit slot indices with an 8-bit version that changes on every
// allocation, so a stale handle can be told from the current one. A free
// slot holds the index of the next free slot; slot 0 is never handed out.

#include <cstdint>

#include "Runtime/Core/DynamicArray.h"

class VersionedIndexPool
{
public:
    static constexpr uint32_t kIndexMask = 0xFFFFFF;

    explicit VersionedIndexPool(MemoryLabel label) : m_Slots(label) {}

    // 0 when no slot is left (all 2^24 - 1 in use) or memory ran out.
    uint32_t Allocate();
    bool IsCurrent(uint32_t handle) const;
    // A handle that is not current is left alone; false then.
    bool ReleaseHandle(uint32_t handle);
    void ReleaseAll();
    void Reset();
    // Slots in use.
    uint32_t GetUsedCount() const { return m_Used; }

private:
    dynamic_array<uint32_t> m_Slots;
    uint32_t m_FreeHead = 0;
    uint32_t m_Used = 0;
};
