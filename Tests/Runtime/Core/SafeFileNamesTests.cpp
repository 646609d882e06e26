#include "Runtime/Core/SafeFileNames.h"

#include <string>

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

struct CheckCase
{
    std::string name;
    int32_t expected;
};

const CheckCase kCheckCases[] = {
    {"", 0},       {"a", 0},      {"abc", 0},    {"con", 0},     {"CON", 0},     {"aux", 0},      {"com1", 0},
    {"a b", 0},    {"a..b", 0},   {"con1", 0},   {"x.con", 0},   {"CON.txt", 0}, {"COM1.txt", 0}, {"com10.txt", 0},
    {"co.txt", 0}, {"a/b", 1},    {"/a", 1},     {"a/", 1},      {"a\\b", 1},    {"con.txt", 1},  {"nul.x", 1},
    {"prn.a", 1},  {"com0.x", 1}, {"lpt9.x", 1}, {"con.a.b", 1}, {"a.", 1},      {"a ", 1},       {".", 1},
    {"..", 1},     {" ", 1},      {" a", 2},     {"a?b", 2},     {"a:b", 2},     {"a*b", 2},      {"a\"b", 2},
    {"a<b", 2},    {"a>b", 2},    {"a|b", 2},    {" a.", 1},     {" con.x", 2},
};

TEST(CheckFileName, FirstRuleThatAppliesDecides)
{
    for (const CheckCase& c : kCheckCases)
    {
        EXPECT_EQ(CheckFileName(E(c.name)), c.expected) << "[" << c.name << "]";
        EXPECT_EQ(IsValidFileName(E(c.name)), c.expected == 0) << "[" << c.name << "]";
    }
}

TEST(InvalidFileNameCharacters, AreTheNineInOrder)
{
    EXPECT_STREQ(GetInvalidFileNameCharacters(), "/?<>\\:*|\"");
    EXPECT_FALSE(IsValidFileNameCharacter('?'));
    EXPECT_TRUE(IsValidFileNameCharacter('-'));
}

struct TextCase
{
    std::string input;
    std::string expected;
};

const TextCase kMakeValidCases[] = {
    {"  a", "a"},    {"a.", "a_"},     {"a ", "a_"},   {"a?b:c", "a_b_c"}, {"a/b\\c", "a_b_c"}, {"...", ".._"},
    {"con.txt", ""}, {" con.txt", ""}, {"com1.a", ""}, {"nul.", "nul_"},   {"   ", ""},         {"", ""},
};

TEST(MakeValidFileName, RepairsOrGivesEmpty)
{
    for (const TextCase& c : kMakeValidCases)
        EXPECT_EQ(S(MakeValidFileName(E(c.input))), c.expected) << "[" << c.input << "]";
}

TEST(MakeValidFileName, KeepsTheNamesLabel)
{
    const EngineString name("a?b", 3, kMemTempAlloc);
    EXPECT_EQ(MakeValidFileName(name).GetMemoryLabel(), kMemTempAlloc);
}

const TextCase kUrlCases[] = {
    {"ABC", "abc"}, {"a%41b", "aab"},     {"a.b", "a_2eb"},       {"a_b", "a_5fb"},
    {"x/y", "x-y"}, {"%2F", "-"},         {"a?b/c", "a"},         {"a%4", "a_254"},
    {"%zz", "_00"}, {"%C3%A9", "_c3_a9"}, {"\xC3\xA9", "_c3_a9"}, {std::string("\x01", 1), "_01"},
    {"a b", "a b"}, {"%20", " "},
};

TEST(UrlToFileName, EscapesEverythingOutsideTheAlphabet)
{
    for (const TextCase& c : kUrlCases)
        EXPECT_EQ(S(UrlToFileName(E(c.input))), c.expected) << "[" << c.input << "]";
}

const TextCase kUnescapeCases[] = {
    {"a_2eb", "a.b"}, {"a_2Eb", "a.b"},   {"_41_42", "AB"},
    {"a_zzb", "a b"}, {"a_", "a "},       {"a_2", std::string("a\x02", 2)},
    {"a__2e", "a e"}, {"plain", "plain"}, {"", ""},
};

TEST(UnescapeFileName, TurnsEscapesBackIntoBytes)
{
    for (const TextCase& c : kUnescapeCases)
        EXPECT_EQ(S(UnescapeFileName(E(c.input))), c.expected) << "[" << c.input << "]";
}

TEST(UnescapeFileName, RestoresEveryEscapedByteOfUrlToFileName)
{
    std::string all;
    for (int i = 1; i < 256; ++i)
        if (i != '?' && i != '/' && i != '%' && !(i >= 'A' && i <= 'Z'))
            all.push_back(static_cast<char>(i));
    EXPECT_EQ(S(UnescapeFileName(UrlToFileName(E(all)))), all);
}
} // namespace
