#pragma once
// Plain bit arrays: (bits + 31) / 32 words that the caller owns; bit i is
// bit (i mod 32) of word i / 32. The whole-word operations also write the
// spare bits past the end of the last word.
#include <cstddef>
#include <cstdint>

#include "Runtime/Memory/MemoryLabel.h"

inline size_t BitArrayWordCount(size_t bits)
{
    return (bits + 31) / 32;
}

// All words cleared; null when the allocator had no memory.
uint32_t* AllocateBitArray(size_t bits, MemoryLabel label);
void FreeBitArray(uint32_t*& words, MemoryLabel label);

void ClearBitArray(uint32_t* words, size_t bits);
void CopyBitArray(const uint32_t* source, size_t bits, uint32_t* destination);
// target = target AND NOT mask, word by word.
void RemoveBits(const uint32_t* mask, size_t bits, uint32_t* target);

inline bool GetBit(const uint32_t* words, size_t index)
{
    return (words[index >> 5] >> (index & 31)) & 1u;
}
inline void SetBit(uint32_t* words, size_t index, bool value)
{
    const uint32_t bit = 1u << (index & 31);
    if (value)
        words[index >> 5] |= bit;
    else
        words[index >> 5] &= ~bit;
}

void SetBitRange(uint32_t* words, size_t start, size_t count, bool value);
void CopyBitRange(const uint32_t* source, size_t sourceStart, size_t count, uint32_t* destination,
                  size_t destinationStart);
// Overlapping ranges come out right: last bit first when moving up.
void MoveBitRange(uint32_t* words, size_t from, size_t count, size_t to);
