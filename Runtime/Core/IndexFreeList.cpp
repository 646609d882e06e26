#include "Runtime/Core/IndexFreeList.h"

#include <cstring>

#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr uint32_t kVersionMask = 0xFF000000u;
constexpr int kVersionShift = 24;
} // namespace

IndexFreeList::IndexFreeList(MemoryLabel label)
    : m_Entries(nullptr), m_Label(label), m_Size(0), m_Capacity(0), m_FreeHead(1)
{
    m_Entries = static_cast<uint32_t*>(AllocateMemory(sizeof(uint32_t), 4, label));
    if (m_Entries == nullptr)
        return;
    m_Capacity = 1;
    m_Size = 1;
    // Slot 0 is never handed out: a link with every index bit set, version 0.
    m_Entries[0] = kIndexMask;
}

IndexFreeList::~IndexFreeList()
{
    FreeOwnedStorage();
    m_Entries = nullptr;
    m_Size = 0;
    m_Capacity = 0;
    m_FreeHead = 0xFFFFFFFFu;
}

void IndexFreeList::FreeOwnedStorage()
{
    if (m_Entries != nullptr && IsOwned())
        FreeMemory(m_Entries, m_Label);
}

void IndexFreeList::AssignExternal(uint32_t* entries, size_t size, size_t capacity, uint32_t freeHead)
{
    FreeOwnedStorage();
    m_Entries = entries;
    m_Size = size;
    m_Capacity = static_cast<uint64_t>(capacity) | kNotOwnedBit;
    m_FreeHead = freeHead;
}

bool IndexFreeList::Grow()
{
    const uint64_t current = capacity();
    const uint64_t grown = current == 0 ? 1 : current * 2;
    // A doubling past the addressable size is not done.
    if (grown < current || grown > SIZE_MAX / sizeof(uint32_t))
        return false;
    void* block;
    if (IsOwned())
        block = ReallocateMemory(m_Entries, grown * sizeof(uint32_t), 4, m_Label);
    else
    {
        block = AllocateMemory(grown * sizeof(uint32_t), 4, m_Label);
        if (block != nullptr && m_Entries != nullptr)
            std::memcpy(block, m_Entries, m_Size * sizeof(uint32_t));
    }
    if (block == nullptr)
        return false;
    m_Entries = static_cast<uint32_t*>(block);
    m_Capacity = grown;
    return true;
}

uint32_t IndexFreeList::TakeSlot()
{
    const uint32_t n = m_FreeHead;
    if (n == m_Size)
    {
        if (capacity() < static_cast<uint64_t>(n) + 1 && !Grow())
            return 0;
        m_Size = static_cast<uint64_t>(n) + 1;
        m_Entries[n] = (n + 1) & kIndexMask;
    }
    const uint32_t entry = m_Entries[n];
    m_FreeHead = entry & kIndexMask;
    const uint32_t version = ((entry >> kVersionShift) + 1) & 0xFFu;
    m_Entries[n] = (version << kVersionShift) | n;
    return n;
}

uint32_t IndexFreeList::Allocate()
{
    return TakeSlot();
}

uint32_t IndexFreeList::AllocateHandle()
{
    const uint32_t n = TakeSlot();
    return n == 0 ? 0 : m_Entries[n];
}

uint32_t IndexFreeList::Release(uint32_t index)
{
    const uint32_t entry = (m_Entries[index] & kVersionMask) | m_FreeHead;
    m_Entries[index] = entry;
    m_FreeHead = index;
    return entry;
}

void IndexFreeList::ReleaseAll()
{
    for (uint64_t i = 1; i < m_Size; ++i)
    {
        const uint32_t index = static_cast<uint32_t>(i);
        if ((m_Entries[i] & kIndexMask) == index)
            Release(index);
    }
}
