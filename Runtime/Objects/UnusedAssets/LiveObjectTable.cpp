#include "Runtime/Objects/UnusedAssets/LiveObjectTable.h"

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/Object.h"

namespace
{
// Lookups before the mapping is built probe this one empty slot.
const uint32_t kEmptyMapping[3] = {kRegistrySlotEmpty, 0, 0};
} // namespace

LiveObjectTable::LiveObjectTable(MemoryLabel label)
    : m_Entries(label), m_RootQueue(label), m_Slots(reinterpret_cast<Slot*>(const_cast<uint32_t*>(kEmptyMapping))),
      m_Label(label)
{
}

LiveObjectTable::~LiveObjectTable()
{
    FreeMapping();
}

void LiveObjectTable::DropEntry(size_t position)
{
    m_Entries[position] = m_Entries.back();
    m_Entries.pop_back();
}

void LiveObjectTable::FreeMapping()
{
    if (reinterpret_cast<const uint32_t*>(m_Slots) != kEmptyMapping)
        FreeMemory(m_Slots, m_Label);
    m_Slots = reinterpret_cast<Slot*>(const_cast<uint32_t*>(kEmptyMapping));
    m_Mask = 0;
}

bool LiveObjectTable::BuildMapping()
{
    FreeMapping();
    const uint64_t wanted = 3ull * m_Entries.size();
    uint64_t buckets = 1;
    while (buckets < wanted)
        buckets <<= 1;
    if (buckets > (1ull << 31))
        return false;
    Slot* slots = static_cast<Slot*>(
        AllocateMemory(static_cast<size_t>(buckets) * sizeof(Slot), alignof(Slot), m_Label, 0, __FILE__, __LINE__));
    if (slots == nullptr)
        return false;
    for (uint64_t i = 0; i < buckets; ++i)
        slots[i].hash = kRegistrySlotEmpty;
    m_Slots = slots;
    m_Mask = static_cast<uint32_t>(buckets - 1);

    for (size_t position = 0; position < m_Entries.size(); ++position)
    {
        const LiveObjectEntry& entry = m_Entries[position];
        if (entry.IsMarked())
            continue;
        const InstanceID id = entry.object->GetInstanceID();
        const uint32_t stored = HashInstanceID(static_cast<uint32_t>(id)) & kRegistryHashMask;
        uint32_t slot = stored & m_Mask;
        for (uint32_t step = 1; m_Slots[slot].hash != kRegistrySlotEmpty; ++step)
            slot = (slot + step) & m_Mask;
        m_Slots[slot] = Slot{stored, id, static_cast<int32_t>(position)};
    }
    return true;
}
