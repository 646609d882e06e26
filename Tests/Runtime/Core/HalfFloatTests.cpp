#include "Runtime/Core/HalfFloat.h"

#include <cmath>
#include <cstring>
#include <limits>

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
} // namespace
