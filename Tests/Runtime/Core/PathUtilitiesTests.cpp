#include "Runtime/Core/PathUtilities.h"

#include <cstring>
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

struct BinaryCase
{
    const char* a;
    const char* b;
    const char* expected;
};

const BinaryCase kJoinCases[] = {
    {"", "", ""},       {"a", "", "a"},      {"", "b", "b"},          {"a", "b", "a/b"}, {"a/", "b", "a/b"},
    {"a", "/b", "a/b"}, {"a/", "/b", "a/b"}, {"a//", "//b", "a///b"}, {"/", "/", "/"},   {"a\\", "b", "a\\/b"},
};

TEST(JoinPath, PutsExactlyOneSeparatorAtTheJunction)
{
    for (const BinaryCase& c : kJoinCases)
    {
        EXPECT_EQ(S(JoinPath(c.a, c.b)), c.expected) << c.a << " + " << c.b;
        EngineString into;
        JoinPathInto(c.a, c.b, into);
        EXPECT_EQ(S(into), c.expected) << c.a << " + " << c.b;
    }
}

TEST(JoinPath, SharesReferencedTextWhenOneSideIsEmpty)
{
    static const char kText[] = "referenced/text/that/is/long";
    const EngineString referenced = EngineString::Reference(kText);
    const EngineString joined = JoinPath(EngineString(), referenced);
    EXPECT_EQ(joined.c_str(), kText);
}

struct UnaryCase
{
    const char* input;
    const char* expected;
};

const UnaryCase kRemoveLastCases[] = {
    {"", ""},
    {"/", ""},
    {"//", ""},
    {"a", ""},
    {"a/", ""},
    {"/a", "/"},
    {"//a", "/"},
    {"a/b", "a"},
    {"a/b/", "a"},
    {"a/b//", "a"},
    {"a//b", "a"},
    {"/a/b", "/a"},
    {"dir/sub/file.txt", "dir/sub"},
};

TEST(RemoveLastPathComponent, TakesOffTheLastComponentAndItsSeparators)
{
    for (const UnaryCase& c : kRemoveLastCases)
        EXPECT_EQ(S(RemoveLastPathComponent(c.input)), c.expected) << c.input;
}

TEST(RemoveLastPathComponentAt, UsesTheGivenSeparatorSet)
{
    EXPECT_EQ(S(RemoveLastPathComponentAt("a\\b", "\\/")), "a");
    EXPECT_EQ(S(RemoveLastPathComponentAt("\\a", "\\")), "/");
}

const UnaryCase kLastComponentCases[] = {{"abc/def", "def"}, {"abc/", ""}, {"/", ""}, {"a", "a"}};

TEST(GetLastPathComponent, AllFormsAgree)
{
    for (const UnaryCase& c : kLastComponentCases)
    {
        const EngineString path(c.input);
        EXPECT_EQ(S(GetLastPathComponent(path)), c.expected) << c.input;
        EXPECT_EQ(S(GetLastPathComponentByLength(path)), c.expected) << c.input;
        EXPECT_STREQ(GetLastPathComponent(c.input, std::strlen(c.input)), c.expected) << c.input;
    }
}

TEST(GetLastPathComponent, StringFormsDifferOnlyOnEmbeddedNul)
{
    const EngineString path("a/b\0c", 5);
    EXPECT_EQ(S(GetLastPathComponent(path)), "b");
    EXPECT_EQ(S(GetLastPathComponentByLength(path)), std::string("b\0c", 3));
}

TEST(GetLastPathComponentByLength, KeepsTheSourceLabelWithoutASeparator)
{
    const EngineString path("plain", 5, kMemTempAlloc);
    EXPECT_EQ(GetLastPathComponentByLength(path).GetMemoryLabel(), kMemTempAlloc);
}

const UnaryCase kRemoveFirstCases[] = {
    {"/a/b", "a/b"}, {"dir/sub/file.txt", "sub/file.txt"}, {"a", ""}, {"", ""}, {"//", "/"}};

TEST(RemoveFirstPathComponent, KeepsTheTextAfterTheFirstSeparator)
{
    for (const UnaryCase& c : kRemoveFirstCases)
        EXPECT_EQ(S(RemoveFirstPathComponent(c.input)), c.expected) << c.input;
}

const UnaryCase kLeadingCases[] = {{"/a", "a"}, {"/", "/"}, {"//a", "//a"}, {"a/b", "a/b"}};

TEST(RemoveLeadingSeparator, DropsOnlyASingleLeadingSeparator)
{
    for (const UnaryCase& c : kLeadingCases)
        EXPECT_EQ(S(RemoveLeadingSeparator(c.input)), c.expected) << c.input;
}

const UnaryCase kExtensionCases[] = {{"a.txt", "txt"}, {"a.b.c", "c"}, {"dir.d/file", ""},
                                     {"file.", ""},    {"dir/", ""},   {".hidden", "hidden"}};

TEST(GetPathExtension, ReadsTheTextAfterTheLastDotOfTheLastComponent)
{
    for (const UnaryCase& c : kExtensionCases)
    {
        EXPECT_EQ(S(GetPathExtension(EngineString(c.input))), c.expected) << c.input;
        EXPECT_STREQ(GetPathExtension(c.input, std::strlen(c.input)), c.expected) << c.input;
    }
}

const UnaryCase kRemoveExtensionCases[] = {
    {"a.b.c", "a.b"}, {"file.", "file"}, {".hidden", ""}, {"/a.b/c", "/a.b/c"}, {"a/.", "a/"}};

TEST(RemovePathExtension, CutsAtTheExtensionDot)
{
    for (const UnaryCase& c : kRemoveExtensionCases)
        EXPECT_EQ(S(RemovePathExtension(c.input)), c.expected) << c.input;
}

const BinaryCase kAppendCases[] = {
    {"a", "txt", "a.txt"}, {"a", "", "a"}, {"", "txt", ".txt"}, {"a.", "txt", "a..txt"}, {"a.txt", "txt", "a.txt.txt"}};

TEST(AppendPathExtension, AddsDotAndExtension)
{
    for (const BinaryCase& c : kAppendCases)
        EXPECT_EQ(S(AppendPathExtension(c.a, c.b)), c.expected) << c.a << " " << c.b;
}

const BinaryCase kEnsureCases[] = {{"a.txt", "txt", "a.txt"},
                                   {"a.TXT", "txt", "a.TXT"},
                                   {"", "txt", ""},
                                   {"a/", "txt", "a/.txt"},
                                   {"a", "txt", "a.txt"}};

TEST(EnsurePathExtension, AppendsOnlyAMissingExtension)
{
    for (const BinaryCase& c : kEnsureCases)
        EXPECT_EQ(S(EnsurePathExtension(c.a, c.b)), c.expected) << c.a << " " << c.b;
}

struct SkipCase
{
    const char* text;
    const char* prefix;
    bool atStart;
    const char* expected;
};

const SkipCase kSkipCases[] = {
    {"/data/x", "/data", true, "x"}, {"/database", "/data", true, "base"}, {"/other/x", "/data", true, "/other/x"},
    {"//x", "/absent", false, "x"},  {"a/data//x", "data", false, "x"},
};

TEST(SkipPathPrefix, SkipsPrefixAndFollowingSeparators)
{
    for (const SkipCase& c : kSkipCases)
        EXPECT_STREQ(SkipPathPrefix(c.text, c.prefix, std::strlen(c.prefix), c.atStart), c.expected) << c.text;
}

TEST(SkipPathPrefixNoCase, FoldsAsciiCase)
{
    EXPECT_STREQ(SkipPathPrefixNoCase("/DATA/x", "/data", 5, true), "x");
    EXPECT_STREQ(SkipPathPrefix("/DATA/x", "/data", 5, true), "/DATA/x");
    EXPECT_STREQ(SkipPathPrefixNoCase("q/DaTa/x", "data", 4, false), "x");
}

struct ReplacePrefixCase
{
    const char* path;
    const char* oldPrefix;
    const char* newPrefix;
    const char* expected;
};

const ReplacePrefixCase kReplacePrefixCases[] = {
    {"/a/b/c", "/a", "/x", "/x/b/c"},
    {"abc", "abcdef", "new", "new"},
    {"/a/b", "", "/x", "/x/a/b"},
    {"\\a\\b", "\\a", "\\x", "/x/b"},
};

TEST(ReplacePathPrefix, RemovesThePrefixLengthAndJoins)
{
    for (const ReplacePrefixCase& c : kReplacePrefixCases)
        EXPECT_EQ(S(ReplacePathPrefix(c.path, c.oldPrefix, c.newPrefix)), c.expected) << c.path;
}

struct SplitCase
{
    const char* text;
    std::vector<std::string> parts;
};

const SplitCase kSplitCases[] = {{"/a/b/", {"a", "b"}}, {"a//b", {"a", "b"}}, {"", {}}, {"/", {}}, {"abc", {"abc"}}};

TEST(SplitTextAtCharacter, GivesTheNonEmptyRuns)
{
    for (const SplitCase& c : kSplitCases)
    {
        const EngineStringVector parts = SplitTextAtCharacter(c.text, std::strlen(c.text), '/');
        std::vector<std::string> got;
        for (const EngineString& part : parts)
            got.push_back(S(part));
        EXPECT_EQ(got, c.parts) << c.text;
    }
}

struct ContainsCase
{
    const char* path;
    const char* name;
    bool expected;
};

const ContainsCase kContainsCases[] = {
    {"a/b/c", "B", true}, {"a/b/c", "a/b", false}, {"a/b/c", "", false}, {"Dir/File", "file", true}};

TEST(PathContainsComponent, ComparesWholeComponentsWithoutCase)
{
    for (const ContainsCase& c : kContainsCases)
        EXPECT_EQ(PathContainsComponent(c.path, c.name), c.expected) << c.path << " " << c.name;
}

struct VisibleCase
{
    const char* path;
    bool expected;
};

const VisibleCase kVisibleCases[] = {{"a/b", true}, {"/", true},     {"a./b", true},   {"", false},     {".", false},
                                     {".a", false}, {"a/.b", false}, {"a//.b", false}, {"a/b/.", false}};

TEST(IsVisiblePath, HidesComponentsStartingWithADot)
{
    for (const VisibleCase& c : kVisibleCases)
        EXPECT_EQ(IsVisiblePath(c.path), c.expected) << c.path;
}

TEST(PathSeparators, OnlySlashIsASeparatorAndConversionsWorkInPlace)
{
    EXPECT_TRUE(IsPathSeparator('/'));
    EXPECT_FALSE(IsPathSeparator('\\'));
    char text[] = "a\\b\\c";
    ConvertBackslashesToSlashes(text);
    EXPECT_STREQ(text, "a/b/c");
    ConvertSeparatorsToPlatform(text);
    EXPECT_STREQ(text, "a/b/c");
}
} // namespace
