#pragma once
// A labelled set of bits stored in 32-bit words: bit n is bit n % 32 of word
// n / 32. The input manager's key states are three of these.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Memory/MemoryManager.h"

class DynamicBitSet
{
public:
    explicit DynamicBitSet(MemoryLabel label) : m_Label(label) {}
    DynamicBitSet(const DynamicBitSet&) = delete;
    DynamicBitSet& operator=(const DynamicBitSet&) = delete;
    ~DynamicBitSet() { FreeMemory(m_Words, m_Label); }

    static constexpr size_t WordCountFor(size_t bitCount) { return (bitCount + 31) / 32; }

    // Keeps the old bits, sets the added ones to fill and clears the bits of
    // the last word beyond the count; false (the set unchanged) when the
    // words cannot be allocated.
    bool Resize(size_t bitCount, bool fill)
    {
        if (bitCount == 0)
        {
            FreeMemory(m_Words, m_Label);
            m_Words = nullptr;
            m_BitCount = 0;
            m_WordCount = 0;
            return true;
        }
        const size_t wordCount = WordCountFor(bitCount);
        uint32_t* words = static_cast<uint32_t*>(
            AllocateMemory(wordCount * sizeof(uint32_t), 4, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
        if (words == nullptr)
            return false;
        std::memset(words, fill ? 0xFF : 0, wordCount * sizeof(uint32_t));
        const size_t kept = m_BitCount < bitCount ? m_BitCount : bitCount;
        for (size_t bit = 0; bit < kept; ++bit)
        {
            const uint32_t mask = 1u << (bit % 32);
            if (Test(bit))
                words[bit / 32] |= mask;
            else
                words[bit / 32] &= ~mask;
        }
        FreeMemory(m_Words, m_Label);
        m_Words = words;
        m_BitCount = bitCount;
        m_WordCount = wordCount;
        ClearBitsBeyondCount();
        return true;
    }

    size_t BitCount() const { return m_BitCount; }
    size_t WordCount() const { return m_WordCount; }
    uint32_t* Words() { return m_Words; }
    const uint32_t* Words() const { return m_Words; }

    bool Test(size_t bit) const { return bit < m_BitCount && (m_Words[bit / 32] >> (bit % 32) & 1u) != 0; }
    void Set(size_t bit, bool value)
    {
        if (bit >= m_BitCount)
            return;
        const uint32_t mask = 1u << (bit % 32);
        if (value)
            m_Words[bit / 32] |= mask;
        else
            m_Words[bit / 32] &= ~mask;
    }
    void ClearAll()
    {
        if (m_Words != nullptr)
            std::memset(m_Words, 0, m_WordCount * sizeof(uint32_t));
    }
    bool Any() const
    {
        for (size_t i = 0; i < m_WordCount; ++i)
            if (m_Words[i] != 0)
                return true;
        return false;
    }
    void ClearBitsBeyondCount()
    {
        if (m_WordCount != 0 && m_BitCount % 32 != 0)
            m_Words[m_WordCount - 1] &= (1u << (m_BitCount % 32)) - 1u;
    }

private:
    MemoryLabel m_Label;
    uint32_t* m_Words = nullptr;
    size_t m_BitCount = 0;
    size_t m_WordCount = 0;
};
