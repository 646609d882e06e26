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
            if (entry.hash != hash || entry.length != length)
                continue;
            if (length <= kShortName ? !ShortNamesEqual(entry.shortName, name, length)
                                     : std::memcmp(axes[m_Order[entry.start]].m_Name.c_str(), name, length) != 0)
                continue;
            for (uint32_t i = 0; i < entry.count; ++i)
                visit(axes[m_Order[entry.start + i]]);
            return true;
        }
    }

    static uint32_t HashName(const char* name, size_t length);

private:
    static constexpr size_t kShortName = 16;

    // Equal bytes of two names of one length up to 16, by overlapping word
    // loads that stay inside the length; a call to the C library's compare
    // would cost more than the rest of the lookup.
    static bool ShortNamesEqual(const char* a, const char* b, size_t length)
    {
        if (length >= 8)
            return Word<uint64_t>(a) == Word<uint64_t>(b) &&
                   Word<uint64_t>(a + length - 8) == Word<uint64_t>(b + length - 8);
        if (length >= 4)
            return Word<uint32_t>(a) == Word<uint32_t>(b) &&
                   Word<uint32_t>(a + length - 4) == Word<uint32_t>(b + length - 4);
        for (size_t i = 0; i < length; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    template<class T> static T Word(const char* bytes)
    {
        T value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }

    struct Slot
    {
        uint32_t hash;
        uint32_t start;
        // 0: an empty slot.
        uint32_t count;
        uint32_t length;
        // The name itself when it is short, so a probe reads nothing else.
        char shortName[kShortName];
    };

    dynamic_array<Slot> m_Slots{kMemInput};
    // Axis positions grouped by name, each group in list order.
    dynamic_array<uint32_t> m_Order{kMemInput};
    size_t m_AxisCount = static_cast<size_t>(-1);
};
