#include "Runtime/Core/StringComparison.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Core/EngineString.h"

namespace
{
int Sign(int value)
{
    return (value > 0) - (value < 0);
}

TEST(StringComparisonTests, Prefixes)
{
    const struct
    {
        const char* text;
        const char* prefix;
        bool exact;
        bool noCase;
    } cases[] = {
        {"Assets/Texture", "", true, true},        {"Assets/Texture", "Assets", true, true},
        {"Assets/Texture", "ASSETS", false, true}, {"Ass", "Assets", false, false},
        {"\xC9t\xE9", "\xE9", false, false},       {"abc", "abd", false, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(HasPrefix(c.text, c.prefix), c.exact) << c.text << " / " << c.prefix;
        EXPECT_EQ(HasPrefixNoCase(c.text, c.prefix), c.noCase) << c.text << " / " << c.prefix;
    }
}

TEST(StringComparisonTests, Suffixes)
{
    const struct
    {
        const char* text;
        const char* suffix;
        bool exact;
        bool noCase;
    } cases[] = {
        {"image.PNG", ".png", false, true}, {"image.png", ".png", true, true},
        {"png", "image.png", false, false}, {"a", "", true, true},
        {"file.txt", ".tx", false, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(HasSuffix(c.text, std::strlen(c.text), c.suffix, std::strlen(c.suffix)), c.exact) << c.text;
        EXPECT_EQ(HasSuffixNoCase(c.text, std::strlen(c.text), c.suffix, std::strlen(c.suffix)), c.noCase) << c.text;
    }
}

TEST(StringComparisonTests, Comparisons)
{
    const struct
    {
        const char* a;
        const char* b;
        int exactSign;
        int noCaseSign;
    } cases[] = {
        {"abc", "abc", 0, 0}, {"abc", "ABC", 1, 0},   {"ab", "abc", -1, -1},
        {"abc", "ab", 1, 1},  {"\xE9", "\xC9", 1, 1}, {"z", "\xE9", -1, -1},
        {"", "", 0, 0},       {"[", "a", -1, -1},     {"Mixed Case", "mIXED cASE", -1, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Sign(CompareCStrings(c.a, c.b)), c.exactSign) << c.a << " vs " << c.b;
        EXPECT_EQ(Sign(CompareNoCase(c.a, c.b)), c.noCaseSign) << c.a << " vs " << c.b;
    }
    EXPECT_EQ(CompareCStrings("ab", "abc"), -'c');
    EXPECT_EQ(CompareN("abcX", "abcY", 3), 0);
    EXPECT_LT(CompareN("abcX", "abcY", 4), 0);
    EXPECT_EQ(CompareNoCaseN("ABCx", "abcY", 3), 0);
    EXPECT_LT(CompareNoCaseN("ABCx", "abcY", 4), 0);
    EXPECT_EQ(CompareN("ab", "ab", 10), 0);
}

TEST(StringComparisonTests, SubstringSearch)
{
    const char* text = "aaab";
    EXPECT_EQ(FindSubstringNoCase(text, "AAB"), text + 1) << "a match starting inside an earlier partial one";
    EXPECT_EQ(FindSubstringNoCase(text, ""), text);
    EXPECT_EQ(FindSubstringNoCase(text, nullptr), text);
    EXPECT_EQ(FindSubstringNoCase("", "a"), nullptr);
    EXPECT_EQ(FindSubstringNoCase("Hello World", "WORLDS"), nullptr);
    EXPECT_EQ(FindSubstringNoCase("\xC9T\xC9", "\xE9"), nullptr) << "bytes above 127 are not folded";
    EXPECT_EQ(FindSubstring(text, "ab"), text + 2);
    EXPECT_EQ(FindSubstring(text, "AB"), nullptr);
}

TEST(StringComparisonTests, NumericText)
{
    const struct
    {
        const char* text;
        bool numeric;
    } cases[] = {
        {"-12.5", true}, {"+7", true},     {"3,0", true},  {"42", true},   {"5.", true},
        {".5", true},    {"1.2.3", false}, {"1-2", false}, {"-", false},   {".", false},
        {"", false},     {"1,2.3", false}, {" 1", false},  {"1e5", false}, {"--1", false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(IsNumericText(c.text), c.numeric) << '"' << c.text << '"';
        EXPECT_EQ(IsNumericText(EngineString(c.text)), c.numeric) << '"' << c.text << '"';
    }
}

TEST(StringComparisonTests, WhitespaceIsTheSixAsciiBlanks)
{
    for (int c = 0; c < 256; ++c)
    {
        const bool blank = c == ' ' || (c >= 9 && c <= 13);
        EXPECT_EQ(IsNotWhitespace(static_cast<char>(c)), !blank) << c;
    }
}
} // namespace
