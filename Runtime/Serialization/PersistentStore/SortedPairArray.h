#pragma once
// {key, value} pairs of 32-bit integers sorted by key without duplicates;
// lookups halve the range, insertions land at the first key not less.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Runtime/Core/DynamicArray.h"

class SortedPairArray
{
public:
    struct Pair
    {
        int32_t key = 0;
        int32_t value = 0;
    };

    explicit SortedPairArray(MemoryLabel label) : m_Pairs(label) {}

    const int32_t* Find(int32_t key) const
    {
        const Pair* found = LowerBound(key);
        return found != m_Pairs.end() && found->key == key ? &found->value : nullptr;
    }
    // Inserts, or overwrites the value of an existing key.
    bool Set(int32_t key, int32_t value)
    {
        const size_t index = static_cast<size_t>(LowerBound(key) - m_Pairs.begin());
        if (index < m_Pairs.size() && m_Pairs[index].key == key)
        {
            m_Pairs[index].value = value;
            return true;
        }
        if (!m_Pairs.push_back(Pair{}))
            return false;
        std::memmove(static_cast<void*>(m_Pairs.begin() + index + 1), m_Pairs.begin() + index,
                     (m_Pairs.size() - 1 - index) * sizeof(Pair));
        m_Pairs[index] = Pair{key, value};
        return true;
    }
    void Clear() { m_Pairs.FreeStorage(); }
    size_t size() const { return m_Pairs.size(); }
    const Pair* begin() const { return m_Pairs.begin(); }
    const Pair* end() const { return m_Pairs.end(); }

private:
    const Pair* LowerBound(int32_t key) const
    {
        return std::lower_bound(m_Pairs.begin(), m_Pairs.end(), key,
                                [](const Pair& pair, int32_t wanted) { return pair.key < wanted; });
    }

    dynamic_array<Pair> m_Pairs;
};
