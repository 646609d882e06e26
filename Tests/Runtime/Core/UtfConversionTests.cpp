#include "Runtime/Core/UtfConversion.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{
std::vector<uint16_t> ToUtf16(const std::string& text, bool* ok)
{
    std::vector<uint16_t> units(text.size() + 1);
    size_t count = 99;
    *ok = Utf8ToUtf16Buffer(text.data(), text.size(), units.data(), &count);
    units.resize(count);
    return units;
}

std::vector<uint32_t> ToUtf32(const std::string& text, bool* ok)
{
    std::vector<uint32_t> values(text.size() + 1);
    size_t count = 99;
    *ok = Utf8ToUtf32Buffer(text.data(), text.size(), values.data(), &count);
    values.resize(count);
    return values;
}

struct DecodeCase
{
    const char* name;
    std::string bytes;
    std::vector<uint16_t> utf16;
    std::vector<uint32_t> utf32;
};

const DecodeCase kDecodeCases[] = {
    {"ascii", "Az", {0x41, 0x7A}, {0x41, 0x7A}},
    {"two bytes", "\xC3\xA9", {0xE9}, {0xE9}},
    {"three bytes", "\xE2\x82\xAC", {0x20AC}, {0x20AC}},
    {"four bytes become one replacement unit", "\xF0\x9F\x98\x80", {0xFFFD}, {0x1F600}},
    {"cut inside the last character", "a\xE2\x82", {0x61}, {0x61}},
    {"empty", "", {}, {}},
};

TEST(Utf8Decoding, ConvertsWellFormedText)
{
    for (const DecodeCase& c : kDecodeCases)
    {
        bool ok16 = false;
        bool ok32 = false;
        EXPECT_EQ(ToUtf16(c.bytes, &ok16), c.utf16) << c.name;
        EXPECT_EQ(ToUtf32(c.bytes, &ok32), c.utf32) << c.name;
        EXPECT_TRUE(ok16) << c.name;
        EXPECT_TRUE(ok32) << c.name;
    }
}

TEST(Utf8Decoding, IllegalSequencesFailWithCountZero)
{
    const char* const illegal[] = {
        "a\xC0\x80",         // over-long two bytes
        "a\xE0\x80\x80",     // over-long three bytes
        "a\xED\xA0\x80",     // encoded surrogate
        "a\xF5\x80\x80\x80", // lead above F4
        "a\x80"
        "b",                // stray continuation
        "\xC1\xBF",         // over-long lead
        "\xF4\x90\x80\x80", // above U+10FFFF
        "\xED[\x80",        // an ASCII byte is no continuation, after 0xED too
        "\xF4\x0F\x80\x80", // nor after 0xF4
    };
    for (const char* text : illegal)
    {
        bool ok = true;
        EXPECT_TRUE(ToUtf16(text, &ok).empty()) << text;
        EXPECT_FALSE(ok);
        EXPECT_TRUE(ToUtf32(text, &ok).empty()) << text;
        EXPECT_FALSE(ok);
    }
}

TEST(Utf8Decoding, SupplementaryCharactersBecomeOneReplacementUnitInBothModes)
{
    // 0xF4 0x8F 0xBF 0xBF is U+10FFFF: outside 16 bits, replaced in both modes.
    const uint8_t text[] = {0x61, 0xF4, 0x8F, 0xBF, 0xBF};
    for (UtfMode mode : {kUtfStrict, kUtfLenient})
    {
        uint16_t units[8] = {};
        const uint8_t* in = text;
        uint16_t* out = units;
        EXPECT_EQ(DecodeUtf8ToUtf16(&in, text + 5, &out, units + 8, mode), kUtfConversionOk);
        EXPECT_EQ(out - units, 2);
        EXPECT_EQ(units[1], 0xFFFD);
    }
}

TEST(Utf8Decoding, IllegalInputStopsWithCursorsAtTheLeadByte)
{
    const uint8_t text[] = {0x61, 0x62, 0xC0, 0x80};
    uint16_t units[4] = {};
    const uint8_t* in = text;
    uint16_t* out = units;
    EXPECT_EQ(DecodeUtf8ToUtf16(&in, text + 4, &out, units + 4, kUtfLenient), kUtfSourceIllegal);
    EXPECT_EQ(in, text + 2);
    EXPECT_EQ(out, units + 2);
}

TEST(Utf8Decoding, TruncatedSequenceReportsSourceExhausted)
{
    const uint8_t text[] = {0x61, 0xE2, 0x82};
    uint32_t values[3] = {};
    const uint8_t* in = text;
    uint32_t* out = values;
    EXPECT_EQ(DecodeUtf8ToUtf32(&in, text + 3, &out, values + 3, kUtfLenient), kUtfSourceExhausted);
    EXPECT_EQ(in, text + 1);
    EXPECT_EQ(out, values + 1);
}

struct EncodeCase
{
    const char* name;
    std::vector<uint16_t> units;
    UtfMode mode;
    UtfResult result;
    std::string bytes;
    size_t consumed;
};

const EncodeCase kEncodeCases[] = {
    {"pair", {0xD83D, 0xDE00}, kUtfStrict, kUtfConversionOk, "\xF0\x9F\x98\x80", 2},
    {"lone high before another unit, lenient",
     {0xD83D, 0x41},
     kUtfLenient,
     kUtfConversionOk,
     "\xED\xA0\xBD"
     "A",
     2},
    {"lone high before another unit, strict", {0xD83D, 0x41}, kUtfStrict, kUtfSourceIllegal, "", 0},
    {"lone high as last unit, strict", {0x41, 0xD83D}, kUtfStrict, kUtfConversionOk, "A\xED\xA0\xBD", 2},
    {"lone high as last unit, lenient", {0xD83D}, kUtfLenient, kUtfConversionOk, "\xED\xA0\xBD", 1},
    {"lone low, strict", {0x41, 0xDE00}, kUtfStrict, kUtfSourceIllegal, "A", 1},
    {"lone low, lenient", {0xDE00}, kUtfLenient, kUtfConversionOk, "\xED\xB8\x80", 1},
    {"two-byte and three-byte", {0xE9, 0x20AC}, kUtfStrict, kUtfConversionOk, "\xC3\xA9\xE2\x82\xAC", 2},
};

TEST(Utf16Encoding, FollowsTheSurrogateRulesOfEachMode)
{
    for (const EncodeCase& c : kEncodeCases)
    {
        uint8_t bytes[32] = {};
        const uint16_t* in = c.units.data();
        uint8_t* out = bytes;
        EXPECT_EQ(EncodeUtf16ToUtf8(&in, in + c.units.size(), &out, bytes + sizeof(bytes), c.mode), c.result) << c.name;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), out - bytes), c.bytes) << c.name;
        EXPECT_EQ(static_cast<size_t>(in - c.units.data()), c.consumed) << c.name;
    }
}

TEST(Utf16Encoding, TargetTooSmallStopsBeforeTheCharacter)
{
    const uint16_t units[] = {0x41, 0x20AC};
    uint8_t bytes[2] = {};
    const uint16_t* in = units;
    uint8_t* out = bytes;
    EXPECT_EQ(EncodeUtf16ToUtf8(&in, units + 2, &out, bytes + 2, kUtfLenient), kUtfTargetExhausted);
    EXPECT_EQ(in, units + 1);
    EXPECT_EQ(out, bytes + 1);
}

TEST(Utf16Encoding, BufferWrapperAlwaysSucceeds)
{
    const uint16_t units[] = {0xDE00, 0xD800};
    char bytes[8];
    size_t count = 0;
    EXPECT_TRUE(Utf16ToUtf8Buffer(units, 2, bytes, &count));
    EXPECT_EQ(count, 6u);
}

struct Utf32Case
{
    uint32_t value;
    std::string bytes;
};

const Utf32Case kUtf32Cases[] = {
    {0x7F, "\x7F"},
    {0x80, "\xC2\x80"},
    {0xD800, "\xED\xA0\x80"}, // surrogates pass unchecked
    {0xFFFF, "\xEF\xBF\xBF"},
    {0x110000, "\xF4\x90\x80\x80"},
    {0x1FFFFF, "\xF7\xBF\xBF\xBF"},
    {0x200000, "\xEF\xBF\xBD"},
};

TEST(Utf32Encoding, WritesEachRangeWithItsLength)
{
    for (const Utf32Case& c : kUtf32Cases)
    {
        char bytes[4];
        size_t count = 0;
        EXPECT_TRUE(Utf32ToUtf8Buffer(&c.value, 1, bytes, &count));
        EXPECT_EQ(std::string(bytes, count), c.bytes) << std::hex << c.value;
    }
}

TEST(Utf32Encoding, TargetTooSmallReportsTargetExhausted)
{
    const uint32_t values[] = {0x1F600};
    uint8_t bytes[3];
    const uint32_t* in = values;
    uint8_t* out = bytes;
    EXPECT_EQ(EncodeUtf32ToUtf8(&in, values + 1, &out, bytes + 3), kUtfTargetExhausted);
    EXPECT_EQ(in, values);
    EXPECT_EQ(out, bytes);
}

struct WellFormedCase
{
    std::string bytes;
    bool expected;
};

const WellFormedCase kWellFormedCases[] = {
    {"", true},
    {"plain", true},
    {"\xED\xA0\x80", true},          // encoded surrogate accepted
    {"\xF5\x80\x80\x80", true},      // up to U+1FFFFF accepted
    {"\xC1\xBF", false},             // over-long
    {"\xE0\x9F\xBF", false},         // over-long three bytes
    {"\xF0\x8F\xBF\xBF", false},     // over-long four bytes
    {"\xE2\x82", false},             // runs past the end
    {"\xC3\x41", false},             // bad continuation
    {"\x80", false},                 // stray continuation
    {"\xF8\x88\x80\x80\x80", false}, // five-byte lead
};

TEST(IsWellFormedUtf8, AcceptsCompleteSequencesOnly)
{
    for (const WellFormedCase& c : kWellFormedCases)
        EXPECT_EQ(IsWellFormedUtf8(c.bytes.data(), c.bytes.size()), c.expected) << c.bytes;
}
} // namespace

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"

namespace
{
TEST(UtfArrays, StringToUnitsAndBack)
{
    const EngineString text("h\xC3\xA9llo \xE2\x82\xAC");
    dynamic_array<uint16_t> units;
    ASSERT_TRUE(EngineStringToUtf16Array(text, units));
    ASSERT_EQ(units.size(), 7u);
    EXPECT_EQ(units[1], 0xE9);
    EXPECT_EQ(units[6], 0x20AC);
    EngineString back;
    ASSERT_TRUE(Utf16ArrayToEngineString(units, back));
    EXPECT_EQ(back, text);

    dynamic_array<uint32_t> values;
    ASSERT_TRUE(EngineStringToUtf32Array(EngineString("\xF0\x9F\x98\x80!"), values));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], 0x1F600u);
    EngineString fromValues;
    ASSERT_TRUE(Utf32ArrayToEngineString(values, fromValues));
    EXPECT_EQ(fromValues, EngineString("\xF0\x9F\x98\x80!"));
}

TEST(UtfArrays, IllegalTextLeavesEmptyArrays)
{
    dynamic_array<uint16_t> units;
    EXPECT_FALSE(Utf8ToUtf16Array("ab\xC0\x80", 4, units));
    EXPECT_EQ(units.size(), 0u);
    dynamic_array<uint32_t> values;
    EXPECT_FALSE(EngineStringToUtf32Array(EngineString("\xED\xA0\x80"), values));
    EXPECT_EQ(values.size(), 0u);
}
} // namespace
