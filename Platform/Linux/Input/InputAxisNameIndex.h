#pragma once
// Where the axes of each name lie in the input manager's list, so that a
// query by name probes a small table instead of walking every axis. The
// walk's answer is kept: every axis of the name, in list order. The index
// hashes with a word-at-a-time hash; the axes' own FNV hash stays theirs.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Platform/Linux/Input/InputAxis.h"
#include "Runtime/Core/DynamicArray.h"

class InputAxisNameIndex
{
public:
    // False, with the index empty, when its tables cannot be allocated.
    bool Rebuild(const dynamic_array<InputAxis>& axes);

    // Calls visit(axis) for each axis named so, in list order. False when the
    // index no longer describes axes (their count changed): rebuild and ask again.
    template<class Visit>
    bool ForEachNamed(const dynamic_array<InputAxis>& axes, const char* name, size_t length, Visit visit) const
    {
        if (axes.size() != m_AxisCount)
            return false;
        const uint32_t hash = HashName(name, length);
        const size_t mask = m_Slots.size() - 1;
        for (size_t slot = hash & mask;; slot = (slot + 1) & mask)
        {
            const Slot& entry = m_Slots[slot];
            if (entry.count == 0)
                return true;
            if (entry.hash != hash)
                continue;
            const InputAxis& first = axes[m_Order[entry.start]];
            if (first.m_Name.size() != length || std::memcmp(first.m_Name.c_str(), name, length) != 0)
                continue;
            for (uint32_t i = 0; i < entry.count; ++i)
                visit(axes[m_Order[entry.start + i]]);
            return true;
        }
    }

    static uint32_t HashName(const char* name, size_t length);

private:
    struct Slot
    {
        uint32_t hash;
        uint32_t start;
        // 0: an empty slot.
        uint32_t count;
    };

    dynamic_array<Slot> m_Slots{kMemInput};
    // Axis positions grouped by name, each group in list order.
    dynamic_array<uint32_t> m_Order{kMemInput};
    size_t m_AxisCount = static_cast<size_t>(-1);
};
