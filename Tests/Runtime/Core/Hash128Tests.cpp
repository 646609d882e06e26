#include "Runtime/Core/Hash128.h"

#include <string>

#include <gtest/gtest.h>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/SpookyHash.h"

namespace
{
std::string S(const EngineString& text)
{
    return std::string(text.c_str(), text.size());
}

uint8_t ByteOf(const Hash128& hash, int index)
{
    uint8_t bytes[16];
    hash.GetBytes(bytes);
    return bytes[index];
}

struct ParseCase
{
    std::string text;
    uint8_t byte0;
    uint8_t byte15;
};

const ParseCase kParseCases[] = {
    {"0A", 10, 0},    {"zz", 0, 0}, {"f", 0, 0}, {"", 0, 0}, {"ffffffffffffffffffffffffffffff0102030405", 0xFF, 0x01},
    {"a1b", 0xA1, 0},
};

TEST(HexToHash128, ParsesUpToThirtyTwoDigits)
{
    for (const ParseCase& c : kParseCases)
    {
        const Hash128 hash = HexToHash128(c.text.data(), c.text.size());
        EXPECT_EQ(ByteOf(hash, 0), c.byte0) << c.text;
        EXPECT_EQ(ByteOf(hash, 15), c.byte15) << c.text;
        for (int i = 1; i < 15 && c.text.size() < 4; ++i)
            EXPECT_EQ(ByteOf(hash, i), 0) << c.text;
    }
}

TEST(Hash128ToString, PrintsBytesInOrderAndParsesBack)
{
    EXPECT_EQ(S(Hash128ToString(Hash128())), std::string(32, '0'));
    Hash128 hash;
    const char text[] = "the value to hash";
    SpookyHash128(text, sizeof(text) - 1, &hash.u64[0], &hash.u64[1]);
    const EngineString printed = Hash128ToString(hash);
    EXPECT_EQ(printed.size(), 32u);
    EXPECT_EQ(StringToHash128(printed), hash);
}

TEST(Hash128ToStringFromWords, UsesTheWordsInLittleEndianOrder)
{
    EXPECT_EQ(S(Hash128ToStringFromWords(0x04030201u, 0, 0, 0xFF000000u)), "010203040000000000000000000000ff");
}

TEST(Hash128FromBytes, CopiesAtMostSixteenAndClearsTheRest)
{
    Hash128 hash;
    hash.u64[0] = hash.u64[1] = ~0ULL;
    const uint8_t three[3] = {1, 2, 3};
    Hash128FromBytes(hash, three, 3);
    EXPECT_EQ(hash.u64[0], 0x030201ULL);
    EXPECT_EQ(hash.u64[1], 0ULL);
}

TEST(Hash128XorFold, XorsTheFourWords)
{
    EXPECT_EQ(Hash128XorFold(Hash128()), 0u);
    Hash128 equalWords;
    equalWords.u64[0] = equalWords.u64[1] = 0x1234567812345678ULL;
    EXPECT_EQ(Hash128XorFold(equalWords), 0u);
    Hash128 one;
    one.u64[1] = 0x00000000F0000000ULL;
    one.u64[0] = 0x000000000000000FULL;
    EXPECT_EQ(Hash128XorFold(one), 0xF000000Fu);
}
} // namespace
