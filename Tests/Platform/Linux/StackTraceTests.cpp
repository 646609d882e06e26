#include "Platform/Linux/StackTrace.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/Linux/SystemInfo.h"

namespace
{
__attribute__((noinline)) EngineString TraceFromHere(int32_t skip)
{
    EngineString trace;
    GetNativeStackTrace(trace, skip);
    asm volatile("" ::: "memory");
    return trace;
}

TEST(StackTraceTest, StartsAtTheCallerAndSkipsOnRequest)
{
    const EngineString trace = TraceFromHere(0);
    const std::string text = trace.c_str();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(trace.GetMemoryLabel(), kMemString);
    const std::string firstLine = text.substr(0, text.find('\n'));
    EXPECT_NE(firstLine.find("TraceFromHere"), std::string::npos) << firstLine;

    const std::string skipped = TraceFromHere(1).c_str();
    EXPECT_EQ(skipped.find("TraceFromHere"), std::string::npos) << skipped;
}

TEST(SystemInfoTest, AtLeastOneProcessor)
{
    EXPECT_GE(GetProcessorCount(), 1);
}
} // namespace
