#pragma once
// Where the axes of each name lie in the input manager's list, so that a
// query by name probes a small table instead of walking every axis. The
// walk's answer is kept: every axis of the name, in list order. The axes'
// own FNV hash stays theirs; the index hashes a name of up to 16 bytes from
// two words of it, and a longer one with a word-at-a-time hash.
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
        const Slot* entry;
        if (length <= kShortName)
        {
            const ShortKey key = ShortKeyOf(name, length);
            entry = FindShort(key, static_cast<uint32_t>(length));
        }
        else
        {
            entry = FindLong(axes, name, length);
        }
        if (entry == nullptr)
            return true;
        // Byte offsets, read from the slot itself for one or two axes: the
        // axis is one load away from the slot the probe already holds.
        const uint32_t* offsets = entry->count <= kInlineAxes ? entry->inlineOffsets : m_Order.data() + entry->start;
        for (uint32_t i = 0; i < entry->count; ++i)
            visit(AxisAt(axes, offsets[i]));
        return true;
    }

    static uint32_t HashName(const char* name, size_t length)
    {
        return length <= kShortName ? HashShort(ShortKeyOf(name, length), static_cast<uint32_t>(length))
                                    : HashLong(name, length);
    }

private:
    static constexpr size_t kShortName = 16;

    // Two words that hold every byte of a name of up to 16 bytes: for 8 or
    // more its first and last eight bytes, for 4 to 7 its first and last
    // four, below that its first, middle and last byte. With the length they
    // tell names apart, so a probe compares them instead of the bytes.
    struct ShortKey
    {
        uint64_t first;
        uint64_t last;
    };
    static ShortKey ShortKeyOf(const char* name, size_t length)
    {
        if (length >= 8)
            return {Word<uint64_t>(name), Word<uint64_t>(name + length - 8)};
        if (length >= 4)
            return {Word<uint32_t>(name), Word<uint32_t>(name + length - 4)};
        if (length == 0)
            return {0, 0};
        const uint64_t bytes = static_cast<uint64_t>(static_cast<uint8_t>(name[0])) |
                               static_cast<uint64_t>(static_cast<uint8_t>(name[length / 2])) << 8 |
                               static_cast<uint64_t>(static_cast<uint8_t>(name[length - 1])) << 16;
        return {bytes, 0};
    }
    // One 64 by 64-bit multiply, folded: every input bit reaches the low bits
    // the table takes.
    static uint32_t HashShort(const ShortKey& key, uint32_t length)
    {
        const unsigned __int128 product = static_cast<unsigned __int128>(key.first ^ 0x9e3779b97f4a7c15ull) *
                                          (key.last ^ (0xc2b2ae3d27d4eb4full + length));
        const uint64_t folded = static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
        return static_cast<uint32_t>(folded ^ (folded >> 32));
    }
    static uint32_t HashLong(const char* name, size_t length);
    static const InputAxis& AxisAt(const dynamic_array<InputAxis>& axes, uint32_t offset)
    {
        return *reinterpret_cast<const InputAxis*>(reinterpret_cast<const uint8_t*>(axes.data()) + offset);
    }
    template<class T> static T Word(const char* bytes)
    {
        T value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }

    static constexpr uint32_t kInlineAxes = 2;

    struct Slot
    {
        uint32_t hash;
        uint32_t start;
        // 0: an empty slot.
        uint32_t count;
        uint32_t length;
        // The name's key when it is short, so a probe reads nothing else.
        ShortKey key;
        // The axes' byte offsets in the list when there are at most two.
        uint32_t inlineOffsets[kInlineAxes];
    };

    const Slot* FindShort(const ShortKey& key, uint32_t length) const
    {
        const uint32_t hash = HashShort(key, length);
        const size_t mask = m_Slots.size() - 1;
        for (size_t slot = hash & mask;; slot = (slot + 1) & mask)
        {
            const Slot& entry = m_Slots[slot];
            if (entry.count == 0)
                return nullptr;
            if (entry.hash == hash && entry.length == length && entry.key.first == key.first &&
                entry.key.last == key.last)
                return &entry;
        }
    }
    const Slot* FindLong(const dynamic_array<InputAxis>& axes, const char* name, size_t length) const;

    dynamic_array<Slot> m_Slots{kMemInput};
    // Axis byte offsets grouped by name, each group in list order.
    dynamic_array<uint32_t> m_Order{kMemInput};
    size_t m_AxisCount = static_cast<size_t>(-1);
};
