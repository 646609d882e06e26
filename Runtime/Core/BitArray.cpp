#include "Runtime/Core/BitArray.h"

#include <cstring>

#include "Runtime/Memory/MemoryManager.h"

uint32_t* AllocateBitArray(size_t bits, MemoryLabel label)
{
    const size_t words = BitArrayWordCount(bits);
    uint32_t* array = static_cast<uint32_t*>(AllocateMemory(words * sizeof(uint32_t), 16, label));
    if (array != nullptr)
        std::memset(array, 0, words * sizeof(uint32_t));
    return array;
}

void FreeBitArray(uint32_t*& words, MemoryLabel label)
{
    FreeMemory(words, label);
    words = nullptr;
}

void ClearBitArray(uint32_t* words, size_t bits)
{
    std::memset(words, 0, BitArrayWordCount(bits) * sizeof(uint32_t));
}

void CopyBitArray(const uint32_t* source, size_t bits, uint32_t* destination)
{
    std::memcpy(destination, source, BitArrayWordCount(bits) * sizeof(uint32_t));
}

void RemoveBits(const uint32_t* mask, size_t bits, uint32_t* target)
{
    const size_t words = BitArrayWordCount(bits);
    for (size_t i = 0; i < words; ++i)
        target[i] &= ~mask[i];
}

void SetBitRange(uint32_t* words, size_t start, size_t count, bool value)
{
    for (size_t i = start; i < start + count; ++i)
        SetBit(words, i, value);
}

void CopyBitRange(const uint32_t* source, size_t sourceStart, size_t count, uint32_t* destination,
                  size_t destinationStart)
{
    size_t done = 0;
    if (count >= 64 && (sourceStart & 31) == (destinationStart & 31))
    {
        // Aligned alike: bits up to the word boundary, whole words, then the tail.
        while (((sourceStart + done) & 31) != 0)
        {
            SetBit(destination, destinationStart + done, GetBit(source, sourceStart + done));
            ++done;
        }
        const size_t wholeWords = (count - done) / 32;
        std::memcpy(destination + ((destinationStart + done) >> 5), source + ((sourceStart + done) >> 5),
                    wholeWords * sizeof(uint32_t));
        done += wholeWords * 32;
    }
    for (; done < count; ++done)
        SetBit(destination, destinationStart + done, GetBit(source, sourceStart + done));
}

void MoveBitRange(uint32_t* words, size_t from, size_t count, size_t to)
{
    if (from < to)
    {
        for (size_t i = count; i > 0; --i)
            SetBit(words, to + i - 1, GetBit(words, from + i - 1));
    }
    else
    {
        for (size_t i = 0; i < count; ++i)
            SetBit(words, to + i, GetBit(words, from + i));
    }
}
