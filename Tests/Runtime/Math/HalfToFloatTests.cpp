#include "Runtime/Math/HalfToFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
TEST(HalfToFloat, HalfToFloatTable)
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

} // namespace
