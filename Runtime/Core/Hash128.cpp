#include "Runtime/Core/Hash128.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/HexDigit.h"

void Hash128FromBytes(Hash128& destination, const void* bytes, size_t count)
{
    uint8_t copy[16] = {};
    std::memcpy(copy, bytes, std::min<size_t>(count, 16));
    destination.SetBytes(copy);
}

EngineString Hash128ToString(const Hash128& hash)
{
    uint8_t bytes[16];
    hash.GetBytes(bytes);
    char text[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(text + 2 * i, 3, "%02hhx", bytes[i]);
    return EngineString(text, 32, kMemString);
}

EngineString Hash128ToStringFromWords(uint32_t word0, uint32_t word1, uint32_t word2, uint32_t word3)
{
    const uint32_t words[4] = {word0, word1, word2, word3};
    Hash128 hash;
    Hash128FromBytes(hash, words, sizeof(words));
    return Hash128ToString(hash);
}

Hash128 HexToHash128(const char* text, size_t length)
{
    Hash128 hash;
    if (length < 2)
        return hash;
    uint8_t bytes[16] = {};
    const size_t count = std::min<size_t>(length / 2, 16);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(HexDigitValueOrZero(text[2 * i]) * 16 + HexDigitValueOrZero(text[2 * i + 1]));
    hash.SetBytes(bytes);
    return hash;
}

Hash128 StringToHash128(const EngineString& text)
{
    return HexToHash128(text.c_str(), text.size());
}

uint32_t Hash128XorFold(const Hash128& hash)
{
    return hash.GetWord32(0) ^ hash.GetWord32(1) ^ hash.GetWord32(2) ^ hash.GetWord32(3);
}
