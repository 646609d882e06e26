#include "Runtime/Logging/NativeStackTrace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
size_t CountLines(const std::string& text)
{
    size_t lines = 0;
    for (char c : text)
        lines += c == '\n' ? 1 : 0;
    return lines;
}

__attribute__((noinline)) std::string CaptureAtDepth(int depth, std::vector<char>& buffer)
{
    if (depth > 0)
    {
        std::string text = CaptureAtDepth(depth - 1, buffer);
        // Keeps the recursion from becoming a loop.
        asm volatile("" ::: "memory");
        return text;
    }
    CaptureNativeStackTrace(buffer.data(), buffer.size(), 0);
    return std::string(buffer.data());
}

TEST(NativeStackTraceTest, NamesTheCallerOnTheFirstLine)
{
    std::vector<char> buffer(16384);
    const std::string trace = CaptureAtDepth(0, buffer);
    ASSERT_FALSE(trace.empty());
    const std::string firstLine = trace.substr(0, trace.find('\n'));
    EXPECT_EQ(firstLine.rfind("#00 0x", 0), 0u) << firstLine;
    EXPECT_NE(firstLine.find("CaptureAtDepth"), std::string::npos) << firstLine;
}

TEST(NativeStackTraceTest, StopsAt128Frames)
{
    std::vector<char> buffer(1 << 20);
    const std::string trace = CaptureAtDepth(300, buffer);
    EXPECT_EQ(CountLines(trace), 128u);
}

TEST(NativeStackTraceTest, SkipsFramesAndStaysInsideTheBuffer)
{
    std::vector<char> whole(1 << 16);
    CaptureNativeStackTrace(whole.data(), whole.size(), 0);
    std::vector<char> skipped(1 << 16);
    CaptureNativeStackTrace(skipped.data(), skipped.size(), 2);
    EXPECT_EQ(CountLines(whole.data()), CountLines(skipped.data()) + 2);

    char small[40];
    const size_t length = CaptureNativeStackTrace(small, sizeof(small), 0);
    EXPECT_LT(length, sizeof(small));
    EXPECT_EQ(std::string(small).size(), length);
    EXPECT_EQ(CaptureNativeStackTrace(nullptr, 0, 0), 0u);
}
} // namespace
