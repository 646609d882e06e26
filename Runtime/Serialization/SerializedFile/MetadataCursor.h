#pragma once
// A bounded read position over a metadata block held in memory, in the
// block's byte order. Every read checks the bytes left first and fails
// without moving when they are too few, so no read leaves the block.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Core/EngineString.h"

class MetadataCursor
{
public:
    MetadataCursor(const uint8_t* block, size_t size, bool swap)
        : m_Begin(block), m_Position(block), m_End(block + size), m_Swap(swap)
    {
    }

    size_t BytesLeft() const { return static_cast<size_t>(m_End - m_Position); }
    bool AtEnd() const { return m_Position == m_End; }
    bool IsSwapped() const { return m_Swap; }
    const uint8_t*& Position() { return m_Position; }
    const uint8_t* End() const { return m_End; }

    bool ReadU8(uint8_t& value) { return ReadRaw(&value, 1); }
    bool ReadI16(int16_t& value) { return ReadSwapped(value); }
    bool ReadI32(int32_t& value) { return ReadSwapped(value); }
    bool ReadU32(uint32_t& value) { return ReadSwapped(value); }
    bool ReadI64(int64_t& value) { return ReadSwapped(value); }
    // Hashes and GUIDs: four words, each in the block's byte order.
    bool ReadWords(uint32_t (&words)[4])
    {
        if (BytesLeft() < 16)
            return false;
        for (uint32_t& word : words)
            ReadSwapped(word);
        return true;
    }
    bool Skip(size_t count)
    {
        if (BytesLeft() < count)
            return false;
        m_Position += count;
        return true;
    }
    // To the next multiple of 4 from the first byte of the block.
    bool Align4()
    {
        const size_t offset = static_cast<size_t>(m_Position - m_Begin);
        return Skip(((offset + 3) & ~size_t(3)) - offset);
    }

private:
    bool ReadRaw(void* destination, size_t size)
    {
        if (BytesLeft() < size)
            return false;
        std::memcpy(destination, m_Position, size);
        m_Position += size;
        return true;
    }
    template<typename T> bool ReadSwapped(T& value)
    {
        if (!ReadRaw(&value, sizeof(T)))
            return false;
        if (m_Swap)
        {
            if constexpr (sizeof(T) == 2)
                value = static_cast<T>(__builtin_bswap16(static_cast<uint16_t>(value)));
            else if constexpr (sizeof(T) == 4)
                value = static_cast<T>(__builtin_bswap32(static_cast<uint32_t>(value)));
            else
                value = static_cast<T>(__builtin_bswap64(static_cast<uint64_t>(value)));
        }
        return true;
    }

    const uint8_t* m_Begin;
    const uint8_t* m_Position;
    const uint8_t* m_End;
    bool m_Swap;
};
