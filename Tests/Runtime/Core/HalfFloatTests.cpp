#include "Runtime/Core/HalfFloat.h"

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace
{
float FromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

class FloatToHalfTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeHalfConversionTable(); }
};

struct HalfCase
{
    const char* name;
    float input;
    uint16_t expected;
};

const HalfCase kHalfCases[] = {
    {"one", 1.0f, 0x3C00},
    {"minus two and a half", -2.5f, 0xC100},
    {"a tenth", 0.1f, 0x2E66},
    {"zero", 0.0f, 0x0000},
    {"negative zero", -0.0f, 0x8000},
    {"largest half", 65504.0f, 0x7BFF},
    {"rounds down to largest half", 65519.0f, 0x7BFF},
    {"rounds up to infinity", 65520.0f, 0x7C00},
    {"a million", 1000000.0f, 0x7C00},
    {"infinity", std::numeric_limits<float>::infinity(), 0x7C00},
    {"negative infinity", -std::numeric_limits<float>::infinity(), 0xFC00},
    {"smallest normal", std::ldexp(1.0f, -14), 0x0400},
    {"smallest denormal", std::ldexp(1.0f, -24), 0x0001},
    {"tie below smallest denormal rounds away", std::ldexp(1.0f, -25), 0x0001},
    {"one and a half below smallest denormal", 1.5f * std::ldexp(1.0f, -25), 0x0001},
    {"below half of smallest denormal", std::ldexp(1.0f, -26), 0x0000},
    {"negative below half of smallest denormal keeps its sign", -std::ldexp(1.0f, -26), 0x8000},
    {"smallest float denormal", FromBits(0x00000001u), 0x0000},
    {"negative tie rounds away", -(1.0f + std::ldexp(1.0f, -11)), 0xBC01},
    {"tie rounds away not to even", 1.0f + std::ldexp(1.0f, -11), 0x3C01},
    {"three half-steps", 1.0f + 3.0f * std::ldexp(1.0f, -11), 0x3C02},
    {"quiet NaN", FromBits(0x7FC00000u), 0x7F00},
    {"NaN with only the lowest payload bit", FromBits(0x7F800001u), 0x7D00},
};

TEST_F(FloatToHalfTest, ConvertsTheEdgeValues)
{
    for (const HalfCase& c : kHalfCases)
        EXPECT_EQ(FloatToHalf(c.input), c.expected) << c.name;
}

TEST_F(FloatToHalfTest, TableEndsHoldTheirEntries)
{
    EXPECT_EQ(g_HalfConversionTable[0].base, 0);
    EXPECT_EQ(g_HalfConversionTable[0].shift, 24);
    EXPECT_EQ(g_HalfConversionTable[255].base, 0xF800);
    EXPECT_EQ(g_HalfConversionTable[255].shift, 12);
}

TEST_F(FloatToHalfTest, EveryNaNStaysANaN)
{
    for (uint32_t payload : {1u, 2u, 0xFFFu, 0x1000u, 0x400000u, 0x7FFFFFu})
    {
        const uint16_t half = FloatToHalf(FromBits(0x7F800000u | payload));
        EXPECT_EQ(half & 0x7C00, 0x7C00) << payload;
        EXPECT_NE(half & 0x03FF, 0) << payload;
    }
}
// The conversion written out from its definition, one exponent band at a
// time, without the shared table.
[[maybe_unused]] uint16_t ReferenceFloatToHalf(uint32_t bits)
{
    const int e = int((bits >> 23) & 0xFFu) - 127;
    const uint32_t m = bits & 0x7FFFFFu;
    uint32_t base;
    uint32_t shift;
    if (e < -25)
    {
        base = 0;
        shift = 24;
    }
    else if (e < -14)
    {
        base = 1024u >> (-15 - e);
        shift = uint32_t(-e - 2);
    }
    else if (e <= 15)
    {
        base = uint32_t(e + 15) << 11;
        shift = 12;
    }
    else if (e <= 127)
    {
        base = 0xF800;
        shift = 24;
    }
    else
    {
        base = 0xF800;
        shift = 12;
    }
    const uint32_t v = (m >> shift) | base;
    const uint32_t magnitude = (e == 128 && m != 0) ? ((v | 0x200u) >> 1) : ((v + 1) >> 1);
    return uint16_t(((bits >> 31) << 15) | magnitude);
}

#if defined(NDEBUG) && !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
TEST_F(FloatToHalfTest, EveryFloatPatternMatchesTheDefinition)
{
    // Four slices side by side keep the whole range to a few seconds.
    constexpr uint64_t kPatterns = uint64_t(1) << 32;
    constexpr int kSlices = 4;
    std::vector<uint64_t> mismatches(kSlices, 0);
    std::vector<uint32_t> firstMismatch(kSlices, 0);
    std::vector<std::thread> workers;
    for (int slice = 0; slice < kSlices; ++slice)
    {
        workers.emplace_back([slice, &mismatches, &firstMismatch] {
            const uint64_t begin = kPatterns / kSlices * uint64_t(slice);
            const uint64_t end = begin + kPatterns / kSlices;
            for (uint64_t pattern = begin; pattern < end; ++pattern)
            {
                const uint32_t bits = uint32_t(pattern);
                if (FloatToHalf(FromBits(bits)) != ReferenceFloatToHalf(bits))
                {
                    if (mismatches[slice]++ == 0)
                        firstMismatch[slice] = bits;
                }
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    for (int slice = 0; slice < kSlices; ++slice)
        EXPECT_EQ(mismatches[slice], 0u) << "first at 0x" << std::hex << firstMismatch[slice];
}
#endif

TEST(FloatToHalfTableTest, TheRuntimePassFillsTheTableThatIsZeroBefore)
{
    // A fresh process: static initialisation has run, no pass yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool zeroBefore = true;
            for (const HalfConversionEntry& entry : g_HalfConversionTable)
                zeroBefore = zeroBefore && entry.base == 0 && entry.shift == 0;
            RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
            const bool filled = FloatToHalf(1.0f) == 0x3C00 && FloatToHalf(65504.0f) == 0x7BFF;
            std::_Exit(zeroBefore && filled ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
} // namespace
