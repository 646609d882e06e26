#include "Runtime/Core/GUID.h"

#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Core/EngineString.h"

namespace
{
std::string S(const EngineString& text)
{
    return std::string(text.c_str(), text.size());
}

TEST(GUID, GeneratedOnesAreVersionFourWithTheVariantBits)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i)
    {
        const GUID guid = NewGUID();
        uint8_t bytes[16];
        std::memcpy(bytes, guid.data, 16);
        EXPECT_EQ(bytes[6] & 0xF0, 0x40);
        EXPECT_EQ(bytes[8] & 0xC0, 0x80);
        EXPECT_EQ((guid.data[1] >> 20) & 0xF, 4u);
        EXPECT_TRUE(guid.IsValid());
        seen.insert(S(GUIDToString(guid)));
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(GUID, PlainTextStartsEachWordWithItsLeastSignificantNibble)
{
    const GUID guid(0x12345678u, 0, 0, 0xABCDEF01u);
    EXPECT_EQ(S(GUIDToString(guid)), "87654321000000000000000010fedcba");
    char digits[33] = {};
    GUIDToHexDigits(guid, digits);
    EXPECT_STREQ(digits, "87654321000000000000000010fedcba");
}

TEST(GUID, DashedFormCutsThePlainText)
{
    const EngineString dashed = GUIDToDashedString(GUID(0x12345678u, 0, 0, 0xABCDEF01u));
    EXPECT_EQ(S(dashed), "87654321-0000-0000-0000-000010fedcba");
    EXPECT_EQ(StringToGUID(dashed), GUID());
}

TEST(GUID, EmptyGuidText)
{
    EXPECT_EQ(S(GUIDToString(GUID())), "00000000000000000000000000000000");
    EXPECT_FALSE(GUID().IsValid());
}

TEST(StringToGUID, InvertsThePlainTextInEitherCase)
{
    const GUID guid(0x12345678u, 0, 0, 0xABCDEF01u);
    EXPECT_EQ(StringToGUID(EngineString("87654321000000000000000010fedcba")), guid);
    EXPECT_EQ(StringToGUID(EngineString("87654321000000000000000010FEDCBA")), guid);
    for (int i = 0; i < 20; ++i)
    {
        const GUID random = NewGUID();
        EXPECT_EQ(StringToGUID(GUIDToString(random)), random);
    }
}

TEST(StringToGUID, AnythingButThirtyTwoHexDigitsIsTheEmptyGuid)
{
    const std::string valid = "87654321000000000000000010fedcba";
    const std::string bad[] = {
        "",
        valid.substr(0, 31),
        valid + "0",
        "g" + valid.substr(1),
        "-" + valid.substr(1),
        " " + valid.substr(1),
        "\x80" + valid.substr(1),
        std::string("\0", 1) + valid.substr(1),
    };
    for (const std::string& text : bad)
        EXPECT_EQ(StringToGUID(text.data(), text.size()), GUID()) << text;
    EXPECT_EQ(StringToGUID(nullptr, 32), GUID());
}

TEST(GUID, OrdersByThePlainText)
{
    const GUID one(1, 0, 0, 0);
    const GUID sixteen(16, 0, 0, 0);
    EXPECT_TRUE(sixteen < one);
    EXPECT_FALSE(one < sixteen);
    EXPECT_FALSE(one < one);
}
} // namespace
