#include "Runtime/Core/StringFormatting.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "Tests/Runtime/Core/AllocationFailure.h"

namespace
{
TEST(StringFormattingTests, PrintfToStringKeeps10239CharactersAndCutsTheRest)
{
    const struct
    {
        int width;
        size_t expectedLength;
    } cases[] = {{10238, 10238}, {10239, 10239}, {10240, 10239}, {20000, 10239}};
    for (const auto& c : cases)
    {
        const EngineString text = PrintfToString("%0*d", c.width, 7);
        EXPECT_EQ(text.size(), c.expectedLength) << c.width;
        EXPECT_EQ(text.capacity(), c.expectedLength);
        EXPECT_EQ(text.c_str()[0], '0');
    }
    const EngineString whole = PrintfToString("%0*d", 10239, 7);
    EXPECT_EQ(whole.c_str()[10238], '7');
    const EngineString cut = PrintfToString("%0*d", 10240, 7);
    EXPECT_EQ(cut.c_str()[10238], '0') << "the cut drops the last character";
}

TEST(StringFormattingTests, ShortResultsStayInlineAndLongOnesAreSizedExactly)
{
    {
        ScopedAllocationRecord record;
        const EngineString shortText = PrintfToString("%d", 123456789);
        const EngineString longText = PrintfToTempString("%s", "sixteen chars!!!");
        ASSERT_EQ(record.GetRequests().size(), 1u);
        EXPECT_EQ(record.GetRequests()[0].size, 17u);
        EXPECT_EQ(record.GetRequests()[0].label, kMemTempAlloc);
    }
    const EngineString fifteen = PrintfToString("%s-%d", "abcdefghijkl", 12);
    EXPECT_EQ(fifteen.size(), 15u);
    EXPECT_TRUE(fifteen.IsInline());
    const EngineString sixteen = PrintfToString("%s-%d", "abcdefghijklm", 12);
    EXPECT_FALSE(sixteen.IsInline());
    EXPECT_EQ(sixteen.capacity(), 16u);
}

TEST(StringFormattingTests, TempFormattingDiffersOnlyInTheLabel)
{
    const EngineString normal = PrintfToString("%s %d %.2f", "value", -3, 1.25);
    const EngineString temp = PrintfToTempString("%s %d %.2f", "value", -3, 1.25);
    EXPECT_EQ(normal, temp);
    EXPECT_STREQ(normal.c_str(), "value -3 1.25");
    EXPECT_EQ(normal.GetMemoryLabel(), kMemString);
    EXPECT_EQ(temp.GetMemoryLabel(), kMemTempAlloc);
}

EngineString FormatTwice(EngineString* second, const char* format, ...) __attribute__((format(printf, 2, 3)));

EngineString FormatTwice(EngineString* second, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    EngineString first = VPrintfToString(format, arguments);
    *second = VPrintfToString(format, arguments);
    va_end(arguments);
    return first;
}

TEST(StringFormattingTests, VPrintfLeavesTheArgumentListUnconsumed)
{
    EngineString second;
    const EngineString first = FormatTwice(&second, "%s=%d", "answer", 42);
    EXPECT_STREQ(first.c_str(), "answer=42");
    EXPECT_EQ(first, second);
}

TEST(StringFormattingTests, FormatBytesTable)
{
    const struct
    {
        int64_t size;
        const char* text;
    } cases[] = {
        {-1, "Unknown"},         {0, "0 B"},
        {511, "511 B"},          {512, "0.5 KB"},
        {1536, "1.5 KB"},        {524287, "512.0 KB"},
        {524288, "0.5 MB"},      {1048576, "1.0 MB"},
        {536870911, "512.0 MB"}, {536870912, "0.50 GB"},
        {1073741824, "1.00 GB"},
    };
    for (const auto& c : cases)
    {
        const EngineString text = FormatBytes(c.size);
        EXPECT_STREQ(text.c_str(), c.text) << c.size;
        EXPECT_EQ(text.GetMemoryLabel(), c.size < 0 ? kMemString : kMemTempAlloc) << c.size;
    }
}

TEST(StringFormattingTests, IndexedArgsWithOneArgument)
{
    const struct
    {
        const char* pattern;
        const char* result;
    } cases[] = {
        {"{0}{0}", "xx"}, {"{0:x}", "x"},           {"{1}", "{1}"}, {"{1", "{1}"},
        {"{{0}}", "{0}"}, {"{name}", ""},           {"a{", "a"},    {"{0", "x"},
        {"}", "}"},       {"{10}", "{10}"},         {"{01}", "x"},  {"{ 0}", ""},
        {"a}}b", "a}b"},  {"{9:long}", "{9:long}"},
    };
    for (const auto& c : cases)
    {
        const EngineString text = FormatWithIndexedArgs(c.pattern, "x", nullptr);
        EXPECT_STREQ(text.c_str(), c.result) << c.pattern;
        EXPECT_EQ(text.GetMemoryLabel(), kMemString);
    }
}

TEST(StringFormattingTests, IndexedArgsFillNumberedPlaceholders)
{
    const EngineString text = FormatWithIndexedArgs(
        "Sprite {0} matches more than one atlases ({1}). Default to first atlas.", "a", "b", nullptr);
    EXPECT_STREQ(text.c_str(), "Sprite a matches more than one atlases (b). Default to first atlas.");
    const EngineString ten =
        FormatWithIndexedArgs("{9}{0}", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "never read", nullptr);
    EXPECT_STREQ(ten.c_str(), "90");
}

TEST(StringFormattingTests, WithoutArgumentsThePatternComesBackUnchanged)
{
    EXPECT_STREQ(FormatWithIndexedArgs("{{0}} and {1}", nullptr).c_str(), "{{0}} and {1}");
}

TEST(StringFormattingTests, SubstitutionReportsTheRequiredSizeAroundTheStackLimit)
{
    for (size_t argumentLength : {1996u, 1997u, 5000u})
    {
        const std::string argument(argumentLength, 'w');
        IndexedArgList list{};
        list.texts[0] = argument.c_str();
        list.lengths[0] = argument.size();
        list.count = 1;
        SubstituteIndexedArgs("[{0}]", list, nullptr);
        EXPECT_EQ(list.requiredSize,
                  argumentLength + 3); // brackets and the NUL: 1999 fits the stack buffer, 2000 does not

        const EngineString text = FormatWithIndexedArgs("[{0}]", argument.c_str(), nullptr);
        EXPECT_EQ(std::string(text.c_str()), "[" + argument + "]");
    }
}

TEST(StringFormattingTests, OnlySubstitutionsOf2000BytesOrMoreTakeATemporaryBlock)
{
    // One allocation is allowed: a text that fits the stack buffer spends it on
    // the result; a longer one spends it on the scratch block, so the result's
    // own block is refused and the result is empty.
    const struct
    {
        size_t argumentLength; // plus brackets and NUL: the required size
        bool resultKept;
    } cases[] = {{1996, true}, {1997, false}};
    for (const auto& c : cases)
    {
        const std::string argument(c.argumentLength, 'w');
        ScopedAllocationFailure oneAllocation(1);
        const EngineString text = FormatWithIndexedArgs("[{0}]", argument.c_str(), nullptr);
        EXPECT_EQ(text.size() == c.argumentLength + 2, c.resultKept) << c.argumentLength + 3;
    }
}

TEST(StringFormattingTests, BufferFormattingReportsTheFullLength)
{
    char buffer[8];
    EXPECT_EQ(FormatToBuffer(buffer, sizeof(buffer), "%s", "0123456789"), 10);
    EXPECT_STREQ(buffer, "0123456");
    EXPECT_EQ(FormatToBuffer(buffer, sizeof(buffer), "%d", 42), 2);
    EXPECT_STREQ(buffer, "42");
}

int MeasureTwice(int* second, const char* format, ...) __attribute__((format(printf, 2, 3)));

int MeasureTwice(int* second, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int first = FormattedLength(format, arguments);
    char buffer[4];
    *second = VFormatToBuffer(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    return first;
}

TEST(StringFormattingTests, FormattedLengthWritesNothingAndKeepsTheList)
{
    int second = 0;
    EXPECT_EQ(MeasureTwice(&second, "%s/%d", "folder", 12345), 12);
    EXPECT_EQ(second, 12);
}
TEST(StringFormattingTests, WithoutABlockTheResultIsEmpty)
{
    const std::string longArgument(3000, 'a');
    ScopedAllocationFailure exhausted;
    EXPECT_TRUE(PrintfToString("%s", "more than fifteen characters").empty());
    EXPECT_TRUE(PrintfToTempString("%s", "more than fifteen characters").empty());
    EXPECT_STREQ(PrintfToString("%d", 12).c_str(), "12") << "short results need no block";
    EXPECT_TRUE(FormatWithIndexedArgs("{0}", longArgument.c_str(), nullptr).empty());
    EXPECT_EQ(exhausted.GetRefusedCount(), 3);
}
} // namespace
