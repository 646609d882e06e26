#include "Runtime/Core/BitArray.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace
{
std::vector<uint32_t> Pattern(size_t words)
{
    std::vector<uint32_t> out(words);
    uint32_t x = 0x9E3779B9u;
    for (uint32_t& w : out)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        w = x;
    }
    return out;
}

TEST(BitArray, WordCounts)
{
    EXPECT_EQ(BitArrayWordCount(0), 0u);
    EXPECT_EQ(BitArrayWordCount(1), 1u);
    EXPECT_EQ(BitArrayWordCount(32), 1u);
    EXPECT_EQ(BitArrayWordCount(33), 2u);
}

TEST(BitArray, AllocatedArraysStartClearAndFreeingNullsThePointer)
{
    uint32_t* words = AllocateBitArray(100, kMemDefault);
    ASSERT_NE(words, nullptr);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(words[i], 0u);
    FreeBitArray(words, kMemDefault);
    EXPECT_EQ(words, nullptr);
}

TEST(BitArray, WholeWordOperations)
{
    std::vector<uint32_t> a = Pattern(3);
    std::vector<uint32_t> b(3, 0);
    CopyBitArray(a.data(), 70, b.data());
    EXPECT_EQ(a, b);
    RemoveBits(a.data(), 70, b.data());
    EXPECT_EQ(b, std::vector<uint32_t>(3, 0));
    ClearBitArray(a.data(), 70);
    EXPECT_EQ(a, std::vector<uint32_t>(3, 0));
}

TEST(BitArray, SetBitRangeTouchesOnlyTheRange)
{
    std::vector<uint32_t> words(3, 0);
    SetBitRange(words.data(), 30, 36, true);
    EXPECT_EQ(words[0], 0xC0000000u);
    EXPECT_EQ(words[1], 0xFFFFFFFFu);
    EXPECT_EQ(words[2], 0x3u);
    SetBitRange(words.data(), 31, 2, false);
    EXPECT_EQ(words[0], 0x40000000u);
    EXPECT_EQ(words[1], 0xFFFFFFFEu);
    SetBitRange(words.data(), 0, 0, true);
    EXPECT_EQ(words[0], 0x40000000u);
}

struct CopyCase
{
    size_t sourceStart;
    size_t count;
    size_t destinationStart;
};

const CopyCase kCopyCases[] = {{5, 100, 37}, {0, 64, 32}, {3, 10, 50}, {31, 65, 63}, {7, 200, 7}};

TEST(CopyBitRange, MatchesABitByBitCopyOnEveryPath)
{
    for (const CopyCase& c : kCopyCases)
    {
        const std::vector<uint32_t> source = Pattern(12);
        std::vector<uint32_t> fast = Pattern(12);
        std::reverse(fast.begin(), fast.end());
        std::vector<uint32_t> slow = fast;
        CopyBitRange(source.data(), c.sourceStart, c.count, fast.data(), c.destinationStart);
        for (size_t i = 0; i < c.count; ++i)
            SetBit(slow.data(), c.destinationStart + i, GetBit(source.data(), c.sourceStart + i));
        EXPECT_EQ(fast, slow) << c.sourceStart << " " << c.count << " " << c.destinationStart;
    }
}

TEST(MoveBitRange, OverlappingMovesDoNotSmear)
{
    uint32_t words[1] = {0x1u}; // bit 0 set, bits 1..9 clear
    MoveBitRange(words, 0, 10, 3);
    EXPECT_EQ(words[0], 0x9u); // bit 0 stays, bit 3 gets it, nothing smeared over 3..12

    uint32_t down[1] = {0x3F8u}; // bits 3..9
    MoveBitRange(down, 3, 7, 1);
    EXPECT_EQ(down[0], 0x3FEu); // bits 1..7 from 3..9; 8 and 9 keep their old values
}
} // namespace
