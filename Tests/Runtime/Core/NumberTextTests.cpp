#include "Runtime/Core/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace
{
TEST(NumberTextTests, TextToIntegersFollowsTheCLibrary)
{
    EXPECT_EQ(StringToInt("  -42abc"), -42);
    EXPECT_EQ(StringToInt("abc"), 0);
    EXPECT_EQ(StringToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(StringToUInt("+17"), 17u);
    EXPECT_EQ(StringToUInt64("18446744073709551615"), UINT64_MAX);
    EXPECT_EQ(StringToUInt64("-1"), UINT64_MAX) << "a minus negates modulo 2^64";
}

TEST(NumberTextTests, StringToFloatCountsWhatItRead)
{
    const struct
    {
        const char* text;
        float value;
        int32_t consumed;
    } cases[] = {
        {"-2.5", -2.5f, 4},   {"7.", 7.0f, 2}, {"1e5", 1.0f, 1}, {"abc", 0.0f, 0},
        {"+0.25x", 0.25f, 5}, {"-", 0.0f, 1},  {"12", 12.0f, 2},
    };
    for (const auto& c : cases)
    {
        int32_t consumed = -1;
        EXPECT_FLOAT_EQ(StringToFloat(c.text, &consumed), c.value) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
    EXPECT_FLOAT_EQ(StringToFloat("3.5"), 3.5f);
}

TEST(NumberTextTests, IntegersToText)
{
    EXPECT_STREQ(IntToString(INT32_MIN).c_str(), "-2147483648");
    EXPECT_STREQ(UIntToString(UINT32_MAX).c_str(), "4294967295");
    EXPECT_STREQ(Int64ToString(INT64_MIN).c_str(), "-9223372036854775808");
    const EngineString largest = UInt64ToString(UINT64_MAX);
    EXPECT_STREQ(largest.c_str(), "18446744073709551615");
    EXPECT_EQ(largest.size(), 20u);
    EXPECT_EQ(largest.GetMemoryLabel(), kMemString);
    EXPECT_TRUE(IntToString(12345).IsInline());
}

TEST(NumberTextTests, DoubleToTextUsesSixDecimalsAndIsCutAt254)
{
    EXPECT_STREQ(DoubleToString(1.5).c_str(), "1.500000");
    char full[400];
    std::snprintf(full, sizeof(full), "%f", 1e300);
    const EngineString cut = DoubleToString(1e300);
    EXPECT_EQ(cut.size(), 254u);
    EXPECT_EQ(std::string(cut.c_str()), std::string(full).substr(0, 254));
}

TEST(NumberTextTests, FloatToTextNamesTheSpecialValues)
{
    const struct
    {
        float value;
        const char* text;
    } cases[] = {
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440.00"},
        {0.125f, "0.12"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(FloatToString(c.value, "%.2f").c_str(), c.text);
}

TEST(NumberTextTests, DigestsAsLowercaseHex)
{
    uint8_t bytes[20] = {0x00, 0xAB, 0x10, 0xFF};
    for (int i = 4; i < 20; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    const EngineString hex16 = BytesToHex16(bytes);
    EXPECT_EQ(hex16.size(), 32u);
    EXPECT_STREQ(hex16.c_str(), "00ab10ff0405060708090a0b0c0d0e0f");
    const EngineString hex20 = BytesToHex20(bytes);
    EXPECT_STREQ(hex20.c_str(), "00ab10ff0405060708090a0b0c0d0e0f10111213");
}
} // namespace
