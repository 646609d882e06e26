#include "Runtime/Core/PathNormalization.h"

#include <string>

#include <gtest/gtest.h>

#include "Runtime/Core/EngineString.h"

namespace
{
std::string S(const EngineString& text)
{
    return std::string(text.c_str(), text.size());
}

struct UnaryCase
{
    const char* input;
    const char* expected;
};

const UnaryCase kStripCases[] = {
    {"//server/share/dir/file", "/dir/file"},
    {"//?/C:/dir/file", "/dir/file"},
    {"//?/UNC/server/share/dir/file", "/dir/file"},
    {"//./pipe/name", "/name"},
    {"C:/dir/file", "/dir/file"},
    {"C:file", "file"},
    {"a:b:c", "b:c"},
    {"//server", "server"},
    {"//server/share", "/share"},
    {"///x", "/x"},
    {"//", ""},
    {"//?/", ""},
    {"//?/UNC/", ""},
    {"/a/b", "/a/b"},
    {"a//b", "a//b"},
    {"\\\\server\\share\\x", "/x"},
};

TEST(StripPathRoot, RemovesEveryRootForm)
{
    for (const UnaryCase& c : kStripCases)
        EXPECT_EQ(S(StripPathRoot(c.input)), c.expected) << c.input;
}

struct ResolveCase
{
    const char* input;
    bool relative;
    const char* expected;
};

const ResolveCase kResolveCases[] = {
    {"a/./b", false, "a/b"},
    {"a/../b", false, "b"},
    {"./a/../b", false, "b"},
    {"a/b/..", false, "a"},
    {"a/b/../", false, "a/"},
    {"a//b", false, "a/b"},
    {"a///b", false, "a/b"},
    {"//a", false, "/a"},
    {"..", false, ".."},
    {"../a", false, "../a"},
    {"/../a", false, "/../a"},
    {"a/../..", false, ".."},
    {"/a/../..", false, "/.."},
    {"../../a", false, "a"},
    {"/", false, ""},
    {".", false, ""},
    {"./", false, ""},
    {"a/..", false, ""},
    {"/a/..", false, ""},
    {"", false, ""},
    {"/a/b", true, "a/b"},
    {"../a", true, "a"},
    {"/../a", true, "a"},
    {"../../a", true, "a"},
    {"..", true, ""},
    {"../", true, ""},
    {"a/../..", true, ""},
    {"a/.../b", false, "a/.../b"},
    {"a/.../b", true, "a/.../b"},
    {".a/..b", false, ".a/..b"},
    {".a/..b", true, ".a/..b"},
    {"a\\..\\b", false, "b"},
    {"a\\..\\b", true, "b"},
};

TEST(ResolveDotSegments, ResolvesDotsByTextAlone)
{
    for (const ResolveCase& c : kResolveCases)
        EXPECT_EQ(S(ResolveDotSegments(c.input, c.relative)), c.expected) << c.input << (c.relative ? " relative" : "");
}

TEST(ResolveDotSegments, KeepsThePathsLabel)
{
    const EngineString path("a/../b", 6, kMemTempAlloc);
    EXPECT_EQ(ResolveDotSegments(path, false).GetMemoryLabel(), kMemTempAlloc);
}

const ResolveCase kNormalizeCases[] = {
    {"//server/share/a/../b", false, "/b"},
    {"//server/share/a/../b", true, "b"},
    {"C:/x/./y", false, "/x/y"},
    {"//?/C:/a/b/..", false, "/a"},
};

TEST(NormalizePathWithoutRoot, StripsTheRootThenResolves)
{
    for (const ResolveCase& c : kNormalizeCases)
        EXPECT_EQ(S(NormalizePathWithoutRoot(c.input, c.relative)), c.expected) << c.input;
}

struct ReplaceCase
{
    const char* text;
    size_t position;
    size_t count;
    const char* bytes;
    const char* expected;
};

const ReplaceCase kReplaceCases[] = {
    {"abcdef", 1, 2, "XYZ", "aXYZdef"},
    {"abcdef", 4, 10, "Z", "abcdZ"},
    {"abcdef", 2, 0, "QQ", "abQQcdef"},
    {"abcdef", 6, 0, "END", "abcdefEND"},
    {"abc", 1, 1, "", "ac"},
    {"short", 0, 5, "a text longer than the inline storage", "a text longer than the inline storage"},
};

TEST(ReplaceRange, ReplacesInPlace)
{
    for (const ReplaceCase& c : kReplaceCases)
    {
        EngineString text(c.text);
        ReplaceRange(text, c.position, c.count, c.bytes, std::char_traits<char>::length(c.bytes));
        EXPECT_EQ(S(text), c.expected) << c.text;
    }
}

TEST(ReplaceRange, CopiesAnAliasedSourceFirst)
{
    EngineString text("abcdef");
    ReplaceRange(text, 0, 3, text.c_str() + 3, 3);
    EXPECT_EQ(S(text), "defdef");

    EngineString grown("0123456789");
    ReplaceRange(grown, 5, 0, grown.c_str(), 10);
    EXPECT_EQ(S(grown), "01234012345678956789");
}

TEST(ReplaceRange, LargeAliasedSourceGoesThroughATemporaryBlock)
{
    const std::string big(3000, 'x');
    EngineString text(big.c_str(), big.size());
    ReplaceRange(text, 0, 0, text.c_str(), text.size());
    EXPECT_EQ(text.size(), 6000u);
    EXPECT_EQ(S(text), std::string(6000, 'x'));
}

TEST(ReplaceRange, WritesReferencedTextOnlyAfterCopyingIt)
{
    static const char kConstant[] = "constant text";
    EngineString text = EngineString::Reference(kConstant);
    ReplaceRange(text, 0, 8, "new", 3);
    EXPECT_EQ(S(text), "new text");
    EXPECT_STREQ(kConstant, "constant text");
}

TEST(PositionAfterNthSeparator, CountsFromTheStart)
{
    const EngineString path("a/b/c");
    EXPECT_EQ(PositionAfterNthSeparator(path, 0, 1), 2u);
    EXPECT_EQ(PositionAfterNthSeparator(path, 0, 2), 4u);
    EXPECT_EQ(PositionAfterNthSeparator(path, 0, 5), 4u);
    EXPECT_EQ(PositionAfterNthSeparator(path, 0, 0), 0u);
    EXPECT_EQ(PositionAfterNthSeparator(path, 9, 1), 9u);
    EXPECT_EQ(PositionAfterNthSeparator("abc", 1, 1), 1u);
}
} // namespace
