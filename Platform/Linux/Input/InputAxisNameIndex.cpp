#include "Platform/Linux/Input/InputAxisNameIndex.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace
{
constexpr uint64_t kNameHashSeed = 0x51ed270b27a0f1c3ull;
} // namespace

uint32_t InputAxisNameIndex::HashLong(const char* name, size_t length)
{
    const uint64_t hash = XXH3_64bits_withSeed(name, length, kNameHashSeed);
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

const InputAxisNameIndex::Slot* InputAxisNameIndex::FindLong(const dynamic_array<InputAxis>& axes, const char* name,
                                                             size_t length) const
{
    const uint32_t hash = HashLong(name, length);
    const size_t mask = m_Slots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask)
    {
        const Slot& entry = m_Slots[slot];
        if (entry.count == 0)
            return nullptr;
        if (entry.hash == hash && entry.length == length &&
            std::memcmp(AxisAt(axes, m_Order[entry.start]).m_Name.c_str(), name, length) == 0)
            return &entry;
    }
}

bool InputAxisNameIndex::Rebuild(const dynamic_array<InputAxis>& axes)
{
    m_AxisCount = static_cast<size_t>(-1);
    m_Order.clear();
    m_Slots.clear();
    // Offsets are 32-bit; a list too long for them is walked instead.
    if (axes.size() > UINT32_MAX / sizeof(InputAxis))
        return false;
    size_t slotCount = 8;
    while (slotCount < axes.size() * 2)
        slotCount *= 2;
    dynamic_array<uint32_t> slotOfAxis(kMemInput);
    if (!m_Slots.resize_uninitialized(slotCount, true) || !m_Order.resize_uninitialized(axes.size(), true) ||
        !slotOfAxis.resize_uninitialized(axes.size(), true))
    {
        m_Slots.clear();
        m_Order.clear();
        return false;
    }
    for (Slot& entry : m_Slots)
        entry = Slot{};
    const size_t mask = slotCount - 1;
    // First pass: one slot per distinct name, counting its axes.
    for (size_t i = 0; i < axes.size(); ++i)
    {
        const EngineString& name = axes[i].m_Name;
        const uint32_t hash = HashName(name.c_str(), name.size());
        size_t slot = hash & mask;
        for (;; slot = (slot + 1) & mask)
        {
            Slot& entry = m_Slots[slot];
            if (entry.count == 0)
            {
                entry.hash = hash;
                entry.start = static_cast<uint32_t>(i);
                entry.length = static_cast<uint32_t>(name.size());
                if (name.size() <= kShortName)
                    entry.key = ShortKeyOf(name.c_str(), name.size());
                break;
            }
            if (entry.hash == hash && axes[entry.start].m_Name == name)
                break;
        }
        ++m_Slots[slot].count;
        slotOfAxis[i] = static_cast<uint32_t>(slot);
    }
    // Second pass: the groups one after another, each then filled in list order.
    uint32_t next = 0;
    for (Slot& entry : m_Slots)
    {
        const uint32_t count = entry.count;
        entry.start = next;
        entry.count = 0;
        next += count;
    }
    for (size_t i = 0; i < axes.size(); ++i)
    {
        Slot& entry = m_Slots[slotOfAxis[i]];
        const uint32_t offset = static_cast<uint32_t>(i * sizeof(InputAxis));
        m_Order[entry.start + entry.count] = offset;
        if (entry.count < kInlineAxes)
            entry.inlineOffsets[entry.count] = offset;
        ++entry.count;
    }
    m_AxisCount = axes.size();
    return true;
}
