#include "Runtime/Core/TextUtilities.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/EngineString.h"

namespace
{
std::string S(const EngineString& text)
{
    return std::string(text.c_str(), text.size());
}
EngineString E(const std::string& text)
{
    return EngineString(text.data(), text.size());
}

std::vector<std::string> Strings(const EngineStringVector& parts)
{
    std::vector<std::string> out;
    for (const EngineString& part : parts)
        out.push_back(S(part));
    return out;
}

TEST(Concat, JoinsTheTwoTexts)
{
    EXPECT_EQ(S(ConcatCStrings("ab", "cd")), "abcd");
    EXPECT_EQ(S(ConcatCStringAndString("ab", E("cd"))), "abcd");
    EXPECT_EQ(S(ConcatStringAndCString(E("a longer first part "), "and a second")), "a longer first part and a second");
}

struct TrimCase
{
    std::string source;
    std::string set;
    std::string expected;
};

const TrimCase kTrimCases[] = {
    {"--a-b--", "-", "a-b"}, {"----", "-", ""}, {"a b", "", "a b"}, {"", "-", ""}, {"xyaxy", "yx", "a"}};

TEST(TrimCharacters, RemovesSetCharactersAtBothEnds)
{
    for (const TrimCase& c : kTrimCases)
        EXPECT_EQ(S(TrimCharacters(E(c.source), E(c.set))), c.expected) << c.source;
}

TEST(TrimCharacters, LabelIsTheSourcesUnlessEverythingGoes)
{
    const EngineString source("--a--", 5, kMemTempAlloc);
    EXPECT_EQ(TrimCharacters(source, E("-")).GetMemoryLabel(), kMemTempAlloc);
    const EngineString dashes("--", 2, kMemTempAlloc);
    EXPECT_EQ(TrimCharacters(dashes, E("-")).GetMemoryLabel(), kMemString);
}

TEST(RemoveWhitespace, DropsAllSixWhitespaceCharacters)
{
    EXPECT_EQ(S(RemoveWhitespace(E("a\tb\nc d\ve\rf\fg"))), "abcdefg");
    const EngineString plain("plain", 5, kMemTempAlloc);
    const EngineString copy = RemoveWhitespace(plain);
    EXPECT_EQ(S(copy), "plain");
    EXPECT_EQ(copy.GetMemoryLabel(), kMemTempAlloc);
}

TEST(EscapeNewlines, RoundTripsAndLeavesPlainTextAlone)
{
    const std::string texts[] = {"line\nnext", "cr\r\nlf", "back\\slash", "", "plain", "\\n literal"};
    for (const std::string& text : texts)
    {
        EngineString s = E(text);
        EscapeNewlines(s);
        EXPECT_EQ(S(s).find('\n'), std::string::npos) << text;
        UnescapeNewlines(s);
        EXPECT_EQ(S(s), text);
    }
    EngineString escaped = E("a\nb\\");
    EscapeNewlines(escaped);
    EXPECT_EQ(S(escaped), "a\\nb\\\\");
}

TEST(EscapeNewlines, StopsScanningAtAnEmbeddedNul)
{
    EngineString text = E(std::string("a\nb\0c\nd", 7));
    EscapeNewlines(text);
    EXPECT_EQ(S(text), std::string("a\\nb\0c\nd", 8));
}

struct UnescapeCase
{
    std::string input;
    std::string expected;
};

const UnescapeCase kUnescapeCases[] = {
    {"\\t", "t"},
    {"\\", "\\"},
    {"a\\nb\\rc\\\\d", "a\nb\rc\\d"},
    {std::string("\\\0x", 3), std::string("\\\0x", 3)},
    {"end\\", "end\\"},
};

TEST(UnescapeNewlines, InterpretsEachEscape)
{
    for (const UnescapeCase& c : kUnescapeCases)
    {
        EngineString text = E(c.input);
        UnescapeNewlines(text);
        EXPECT_EQ(S(text), c.expected) << c.input;
    }
}

struct SplitCase
{
    std::string source;
    int32_t limit;
    std::vector<std::string> parts;
};

const SplitCase kSplitCases[] = {
    {"a,,b,", 0, {"a", "b"}}, {"a,b,c", 2, {"a", "b,c"}}, {",a,b", 1, {",a,b"}}, {"", 0, {}},
    {",,,", 0, {}},           {"a,b", -1, {"a", "b"}},
};

TEST(SplitString, AppendsNonEmptyPartsUpToTheLimit)
{
    for (const SplitCase& c : kSplitCases)
    {
        EngineStringVector parts;
        parts.emplace_back("kept");
        SplitString(E(c.source), ',', parts, c.limit);
        std::vector<std::string> expected = {"kept"};
        expected.insert(expected.end(), c.parts.begin(), c.parts.end());
        EXPECT_EQ(Strings(parts), expected) << c.source << " limit " << c.limit;
    }
}

TEST(SplitStringAtAny, SplitsAtAnyCharacterOfTheSet)
{
    EngineStringVector parts;
    SplitStringAtAny(E("a:b;c"), ":;", parts);
    EXPECT_EQ(Strings(parts), (std::vector<std::string>{"a", "b", "c"}));
    EngineStringVector whole;
    SplitStringAtAny(E("a:b"), "", whole);
    EXPECT_EQ(Strings(whole), (std::vector<std::string>{"a:b"}));
}

TEST(SplitString, PartsKeepTheSourcesLabel)
{
    EngineStringVector parts;
    SplitString(EngineString("a,b", 3, kMemTempAlloc), ',', parts);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1].GetMemoryLabel(), kMemTempAlloc);
}

TEST(SplitCommandLineString, QuotesGroupAndDisappear)
{
    EngineStringVector arguments;
    SplitCommandLineString(E("  -a  \"two words\" x\"y z\"w \"\" back\\slash  "), arguments);
    EXPECT_EQ(Strings(arguments), (std::vector<std::string>{"-a", "two words", "xy zw", "", "back\\slash"}));
}

struct ReplaceCase
{
    std::string target;
    std::string find;
    std::string replacement;
    uint64_t start;
    std::string expected;
};

const ReplaceCase kReplaceCases[] = {
    {"aab", "ab", "b", 0, "ab"},
    {"abcabc", "", "x", 0, "abcabc"},
    {"aaaa", "a", "b", 2, "aabb"},
    {"abab", "ab", "xyz", 1, "abxyz"},
    {"abab", "ab", "", 0, ""},
    {"aaa", "aa", "a", 0, "aa"},
    {"short", "o", "a long replacement text", 0, "sha long replacement textrt"},
    {"abc", "c", "d", 10, "abc"},
};

TEST(ReplaceAll, ReplacesEveryOccurrenceFromTheOffset)
{
    for (const ReplaceCase& c : kReplaceCases)
    {
        EngineString target = E(c.target);
        ReplaceAll(target, E(c.find), E(c.replacement), c.start);
        EXPECT_EQ(S(target), c.expected) << c.target << " " << c.find;
        EngineString temp = E(c.target);
        ReplaceAllTemp(temp, E(c.find), E(c.replacement), c.start);
        EXPECT_EQ(S(temp), c.expected) << c.target << " " << c.find;
    }
}

TEST(ReplaceAll, KeepsTheTargetsLabel)
{
    EngineString target("xx a text long enough for a heap block", 38, kMemTempAlloc);
    ReplaceAll(target, E("xx"), E("yyy"));
    EXPECT_EQ(target.GetMemoryLabel(), kMemTempAlloc);
    EXPECT_EQ(S(target), "yyy a text long enough for a heap block");
}

struct SchemeCase
{
    std::string text;
    bool expected;
};

const SchemeCase kSchemeCases[] = {
    {"http://x", true}, {"file:///a", true}, {"C:/path", false}, {"/abs", false},
    {"", false},        {"s3://b", false},   {"a:/", false},     {"ab:", false},
};

TEST(HasUrlScheme, LettersThenColonAndTwoSlashes)
{
    for (const SchemeCase& c : kSchemeCases)
        EXPECT_EQ(HasUrlScheme(E(c.text)), c.expected) << c.text;
}

TEST(Utf16Narrowing, AsciiTestsAndCopies)
{
    const uint16_t units[] = {'a', 'b', 233, 'c'};
    EXPECT_FALSE(IsAsciiUtf16(units, 4));
    EXPECT_TRUE(IsAsciiUtf16(units, 2));
    char out[4] = {'#', '#', '#', '#'};
    EXPECT_FALSE(Utf16ToAsciiIfPossible(out, units, 4));
    EXPECT_EQ(std::string(out, 4), "ab##");
    NarrowUtf16ToBytes(out, units, 4);
    EXPECT_EQ(static_cast<uint8_t>(out[2]), 0xE9);
    const uint16_t wide[] = {0x1234};
    NarrowUtf16ToBytes(out, wide, 1);
    EXPECT_EQ(static_cast<uint8_t>(out[0]), 0x34);
}

TEST(FillWithPattern32, RepeatsTheBytesAndCutsTheLastCopy)
{
    uint8_t out[7] = {};
    FillWithPattern32(out, 0x04030201u, 6);
    const uint8_t expected[7] = {1, 2, 3, 4, 1, 2, 0};
    EXPECT_EQ(std::memcmp(out, expected, 7), 0);
}
} // namespace
