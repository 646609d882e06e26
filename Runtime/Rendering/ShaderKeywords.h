#pragma once
// Shader keywords by name: each name gets a fixed index below 256 for the
// life of the process, the bit it owns in a keyword set.
#include <cstdint>

#include "Runtime/Memory/MemoryLabel.h"

inline constexpr int kMaxShaderKeywords = 256;

// 256 keywords; keyword n is bit n mod 64 of word n / 64.
struct KeywordBitSet
{
    uint64_t words[kMaxShaderKeywords / 64] = {};

    void Set(int index) { words[index >> 6] |= uint64_t(1) << (index & 63); }
    bool IsSet(int index) const { return (words[index >> 6] >> (index & 63)) & 1u; }
    int Count() const;
    bool Intersects(const KeywordBitSet& other) const;
    void Add(const KeywordBitSet& other);
};

namespace KeywordRegistry
{
// The index of the name, registering it on first use. Past the limit the
// keyword is reported and shares the last index. -1 for a null name.
int Create(const char* name);
// The index of a registered name, or -1.
int Find(const char* name);
int Count();
// Forgets every keyword; its runtime clean-up.
void Clear();
} // namespace KeywordRegistry
