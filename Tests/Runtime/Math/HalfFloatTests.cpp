#include "Runtime/Math/HalfFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
float FromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

TEST(HalfFloat, FloatToHalfTable)
{
    struct Case
    {
        float input;
        uint16_t expected;
    } cases[] = {
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {1.0f, 0x3c00},
        {-2.0f, 0xc000},
        {65504.0f, 0x7bff},
        {65520.0f, 0x7c00}, // rounds up into infinity
        {1e10f, 0x7c00},
        {-1e10f, 0xfc00},
        {std::numeric_limits<float>::infinity(), 0x7c00},
        {1e-8f, 0x0000},
        {std::ldexp(1.0f, -24), 0x0001},    // smallest denormal
        {std::ldexp(1.0f, -14), 0x0400},    // smallest normal
        {std::ldexp(1.0f, -25), 0x0001},    // half of the smallest denormal rounds away from zero
        {1.0f + std::ldexp(1.0f, -11), 0x3c01}, // tie rounds away from zero
        {FromBits(0x7f800001u), 0x7d00},    // the lowest-bit NaN stays a NaN
        {FromBits(0xffc00000u), 0xff00},    // quiet NaN keeps its top mantissa bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToHalf(c.input), c.expected) << c.input;
}

TEST(HalfFloat, HalfToFloatTable)
{
    struct Case
    {
        uint16_t input;
        float expected;
    } cases[] = {
        {0x0001, std::ldexp(1.0f, -24)},
        {0x03ff, std::ldexp(1023.0f, -24)},
        {0x0400, std::ldexp(1.0f, -14)},
        {0x3c00, 1.0f},
        {0x7bff, 65504.0f},
        {0xc000, -2.0f},
        {0x7c00, std::numeric_limits<float>::infinity()},
        {0xfc00, -std::numeric_limits<float>::infinity()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HalfToFloat(c.input), c.expected) << std::hex << c.input;
    EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)));
    EXPECT_EQ(HalfToFloat(0x8000), 0.0f);
    EXPECT_TRUE(std::isnan(HalfToFloat(0x7d00)));
}

TEST(HalfFloat, EveryFiniteHalfRoundTrips)
{
    for (uint32_t h = 0; h < 0x10000u; ++h)
    {
        if ((h & 0x7c00u) == 0x7c00u)
            continue;
        EXPECT_EQ(FloatToHalf(HalfToFloat(uint16_t(h))), h) << std::hex << h;
    }
}
} // namespace
