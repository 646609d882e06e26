#include "Runtime/Math/ColorSpaceConversion.h"

#include "Runtime/Math/ColorRGBA.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
TEST(ColorSpaceConversion, GammaToLinearBranches)
{
    struct Case
    {
        float input;
        float expected;
    } cases[] = {
        {0.04045f, 0.04045f / 12.92f},
        {-0.5f, -0.5f / 12.92f},
        {0.5f, std::pow((0.5f + 0.055f) / 1.055f, 2.4f)},
        {1.0f, 1.0f},
        {2.0f, std::pow(2.0f, 2.2f)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GammaToLinearSpace(c.input), c.expected) << c.input;
    EXPECT_TRUE(std::isnan(GammaToLinearSpace(std::numeric_limits<float>::quiet_NaN())));
}

TEST(ColorSpaceConversion, LinearToGammaBranches)
{
    struct Case
    {
        float input;
        float expected;
    } cases[] = {
        {-1.0f, 0.0f},
        {0.0f, 0.0f},
        {0.003f, 0.003f * 12.92f},
        {0.5f, 1.055f * std::pow(0.5f, 0.4166667f) - 0.055f},
        {1.0f, 1.0f},
        {4.0f, std::pow(4.0f, 0.45454547f)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinearToGammaSpace(c.input), c.expected) << c.input;
}

TEST(ColorSpaceConversion, GammaRoundTripStaysClose)
{
    for (float v = 0.0f; v <= 1.0f; v += 0.0625f)
        EXPECT_NEAR(LinearToGammaSpace(GammaToLinearSpace(v)), v, 1e-4f) << v;
}

TEST(ColorSpaceConversion, ScalePackedChannel)
{
    struct Case
    {
        uint32_t pixel, factor, mask, shift, expected;
    } cases[] = {
        {0x00AB0000u, 510u, 0x00FF0000u, 16u, 0x00AB0000u}, // factor 510 keeps the channel
        {0xFFFFFFFFu, 0u, 0x0000FF00u, 8u, 0u},
        {0x000000FFu, 1020u, 0x000000FFu, 0u, 255u},        // above 255 * 510 clamps
        {0x000000FFu, 2u * 128u, 0x000000FFu, 0u, 128u},    // 255 * 128 / 255
        {0x12345678u, 510u, 0xFF000000u, 24u, 0x12000000u}, // other bits dropped
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScalePackedChannel(c.pixel, c.factor, c.mask, c.shift), c.expected) << std::hex << c.pixel;
}

TEST(ColorSpaceConversion, PremultipliedUsesFloatDivision)
{
    ColorRGBA result = ColorRGBA8ToPremultiplied(ColorRGBA8(255, 0, 0, 128), 1);
    EXPECT_FLOAT_EQ(result.r, 255.0f * (128.0f / 65025.0f));
    EXPECT_NEAR(result.r, 0.50196f, 1e-5f);
    EXPECT_EQ(result.g, 0.0f);
    EXPECT_EQ(result.b, 0.0f);
    EXPECT_EQ(result.a, 1.0f);
}

TEST(ColorSpaceConversion, EncodeRGBM)
{
    struct Case
    {
        ColorRGBA color;
        int range;
        ColorRGBA8 expected;
    } cases[] = {
        {ColorRGBA(0, 0, 0, 0), 8, ColorRGBA8(0, 0, 0, 6)}, // multiplier floor 0.02
        {ColorRGBA(8, 4, 0, 0), 8, ColorRGBA8(255, 128, 0, 255)},
        {ColorRGBA(16, 16, 16, 0), 8, ColorRGBA8(255, 255, 255, 255)}, // out of range clamps
    };
    for (const Case& c : cases)
    {
        ColorRGBA8 result = EncodeRGBM(c.color, c.range);
        EXPECT_EQ(result.GetUInt32(), c.expected.GetUInt32()) << c.color.r << " " << c.color.g;
    }
}

TEST(ColorRGBA, ByteFloatConversions)
{
    EXPECT_EQ(ToColorRGBA8(ColorRGBA(1.5f, -1.0f, 0.5f, 1.0f)).GetUInt32(), ColorRGBA8(255, 0, 128, 255).GetUInt32());
    EXPECT_EQ(FloatToByteColorChannel(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(ToColorRGBA(ColorRGBA8(255, 0, 51, 255)), ColorRGBA(1.0f, 0.0f, 0.2f, 1.0f));
    // r is the low byte of the little-endian word.
    ColorRGBA8 c;
    c.SetUInt32(0x44332211u);
    EXPECT_EQ(c.r, 0x11);
    EXPECT_EQ(c.a, 0x44);
}
} // namespace
