#include "Runtime/Core/VersionedIndexPool.h"

namespace
{
constexpr uint32_t kVersionStep = 1u << 24;
} // namespace

uint32_t VersionedIndexPool::Allocate()
{
    if (m_Slots.empty() && !m_Slots.push_back(0))
        return 0;
    uint32_t index = m_FreeHead;
    if (index != 0)
    {
        // A free slot holds its successor in the low bits and keeps its version above.
        m_FreeHead = m_Slots[index] & kIndexMask;
    }
    else
    {
        if (m_Slots.size() > kIndexMask || !m_Slots.push_back(0))
            return 0;
        index = static_cast<uint32_t>(m_Slots.size() - 1);
    }
    const uint32_t version = (m_Slots[index] & ~kIndexMask) + kVersionStep;
    m_Slots[index] = version | index;
    ++m_Used;
    return m_Slots[index];
}

bool VersionedIndexPool::IsCurrent(uint32_t handle) const
{
    const uint32_t index = handle & kIndexMask;
    return index != 0 && index < m_Slots.size() && m_Slots[index] == handle;
}

bool VersionedIndexPool::ReleaseHandle(uint32_t handle)
{
    if (!IsCurrent(handle))
        return false;
    const uint32_t index = handle & kIndexMask;
    m_Slots[index] = (m_Slots[index] & ~kIndexMask) | m_FreeHead;
    m_FreeHead = index;
    --m_Used;
    return true;
}

void VersionedIndexPool::ReleaseAll()
{
    for (uint32_t index = 1; index < m_Slots.size(); ++index)
    {
        if ((m_Slots[index] & kIndexMask) == index)
            ReleaseHandle(m_Slots[index]);
    }
}

void VersionedIndexPool::Reset()
{
    m_Slots.FreeStorage();
    m_FreeHead = 0;
    m_Used = 0;
}
