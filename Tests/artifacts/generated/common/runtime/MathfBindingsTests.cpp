#include "artifacts/generated/common/runtime/MathfBindings.gen.h"

#include "Runtime/Core/HalfFloat.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/ColorTemperature.h"
#include "Runtime/Math/PerlinNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{
float FromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

TEST(MathfBindings, TableNamesInOrder)
{
    const char* expected[] = {"ClosestPowerOfTwo",  "IsPowerOfTwo",
                              "NextPowerOfTwo",     "HalfToFloat",
                              "FloatToHalf",        "GammaToLinearSpace",
                              "LinearToGammaSpace", "INTERNAL_CALL_CorrelatedColorTemperatureToRGB",
                              "PerlinNoise"};
    ASSERT_EQ(MathfBindings::kInternalCallCount, std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_EQ(std::string(MathfBindings::kInternalCalls[i].managedName),
                  std::string("OrvixEngine.Mathf::") + expected[i]);
        EXPECT_NE(MathfBindings::kInternalCalls[i].function, nullptr);
    }
}

TEST(MathfBindings, PowersOfTwo)
{
    struct Case
    {
        int value, closest, next;
        bool isPower;
    } cases[] = {{0, 0, 0, true},  {1, 1, 1, true},  {3, 4, 4, false},         {5, 4, 8, false},
                 {6, 8, 8, false}, {7, 8, 8, false}, {1025, 1024, 2048, false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(MathfBindings::ClosestPowerOfTwo(c.value), c.closest) << c.value;
        EXPECT_EQ(MathfBindings::NextPowerOfTwo(c.value), c.next) << c.value;
        EXPECT_EQ(MathfBindings::IsPowerOfTwo(c.value), c.isPower) << c.value;
    }
}

TEST(MathfBindings, HalfConversions)
{
    InitializeHalfConversionTable();
    struct Case
    {
        float input;
        uint16_t expected;
    } cases[] = {{65520.0f, 0x7c00}, {65504.0f, 0x7bff}, {1e-8f, 0x0000}, {FromBits(0x7f800001u), 0x7d00},
                 {1.0f, 0x3c00},     {-2.0f, 0xc000}};
    for (const Case& c : cases)
        EXPECT_EQ(MathfBindings::FloatToHalf(c.input), c.expected) << c.input;
    EXPECT_EQ(MathfBindings::HalfToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(MathfBindings::HalfToFloat(0x8000), 0.0f);
    EXPECT_TRUE(std::signbit(MathfBindings::HalfToFloat(0x8000)));
    for (uint32_t h = 0; h < 0x10000u; ++h)
    {
        if ((h & 0x7c00u) == 0x7c00u)
            continue;
        ASSERT_EQ(MathfBindings::FloatToHalf(MathfBindings::HalfToFloat(uint16_t(h))), h) << std::hex << h;
    }
}

TEST(MathfBindings, PerlinNoiseScaling)
{
    EXPECT_EQ(MathfBindings::PerlinNoise(3.0f, 7.0f), (0.0f + 0.69f) / 1.483f);
    EXPECT_NEAR(MathfBindings::PerlinNoise(3.0f, 7.0f), 0.4653f, 1e-4f);
    EXPECT_EQ(MathfBindings::PerlinNoise(0.3f, 0.6f), (PerlinNoise2D(0.3f, 0.6f) + 0.69f) / 1.483f);
}

TEST(MathfBindings, ColourCalls)
{
    ColorRGBA out;
    MathfBindings::INTERNAL_CALL_CorrelatedColorTemperatureToRGB(500.0f, &out);
    EXPECT_EQ(out, CorrelatedColorTemperatureToRGB(1000.0f));
    EXPECT_EQ(MathfBindings::GammaToLinearSpace(1.0f), 1.0f);
    EXPECT_EQ(MathfBindings::LinearToGammaSpace(-1.0f), 0.0f);
}
} // namespace
