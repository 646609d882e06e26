#include "Runtime/Core/HexText.h"

#include <string>

#include <gtest/gtest.h>

#include "Runtime/Core/EngineString.h"

namespace
{
std::string S(const EngineString& text)
{
    return std::string(text.c_str(), text.size());
}

TEST(HexText, BytesToHexAndBack)
{
    const uint8_t bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
    char hex[8];
    BytesToHex(bytes, 4, hex);
    EXPECT_EQ(std::string(hex, 8), "000fa5ff");
    EXPECT_EQ(S(BytesToHexString(bytes, 4)), "000fa5ff");
    uint8_t parsed[4] = {};
    HexToBytes("000FA5ff", 4, parsed);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(parsed), 4), std::string(reinterpret_cast<const char*>(bytes), 4));
}

TEST(ScrambleWithKey, AppliedTwiceRestoresTheInput)
{
    const std::string key = "key";
    std::string input;
    for (int i = 0; i < 600; ++i)
        input.push_back(static_cast<char>(i * 37));
    std::string once(input.size(), '\0');
    std::string twice(input.size(), '\0');
    ScrambleWithKey(key.data(), key.size(), input.data(), input.size(), once.data());
    ScrambleWithKey(key.data(), key.size(), once.data(), once.size(), twice.data());
    EXPECT_NE(once, input);
    EXPECT_EQ(twice, input);
    // byte 0: (0 + 'k') ^ input[0]
    EXPECT_EQ(static_cast<uint8_t>(once[0]), static_cast<uint8_t>('k' ^ input[0]));
}

TEST(ScrambleWithKey, EmptyKeyScramblesWithZeroInsteadOfDividingByZero)
{
    const uint8_t input[3] = {10, 20, 30};
    uint8_t output[3] = {};
    ScrambleWithKey(nullptr, 0, input, 3, output);
    EXPECT_EQ(output[0], 10);
    EXPECT_EQ(output[1], 1 ^ 20);
    EXPECT_EQ(output[2], 2 ^ 30);
}

TEST(ScrambleToHexString, RoundTripsSmallAndLargeTexts)
{
    for (size_t size : {0u, 5u, 1999u, 2000u, 4500u})
    {
        std::string text;
        for (size_t i = 0; i < size; ++i)
            text.push_back(static_cast<char>('a' + i % 26));
        const EngineString key("secret");
        EngineString hex(kMemTempAlloc);
        ScrambleToHexString(key, EngineString(text.data(), text.size()), hex);
        EXPECT_EQ(hex.size(), 2 * size);
        EXPECT_EQ(hex.GetMemoryLabel(), kMemTempAlloc);
        EngineString back;
        UnscrambleFromHexString(key, hex, back);
        EXPECT_EQ(S(back), text) << size;
    }
}

TEST(UnscrambleFromHexString, IgnoresAnOddLastDigit)
{
    EngineString back;
    UnscrambleFromHexString(EngineString(""), EngineString("616"), back);
    EXPECT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], 'a');
}
} // namespace
