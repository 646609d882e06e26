#include "Platform/Linux/SystemInfo.h"

#include <gtest/gtest.h>

#include <sys/sysinfo.h>

TEST(SystemInfoTest, MemorySizeIsThePhysicalMemoryInMegabytes)
{
    struct sysinfo info = {};
    ASSERT_EQ(0, sysinfo(&info));
    const long long expected = static_cast<long long>(info.totalram) * info.mem_unit / (1024 * 1024);
    const int reported = GetSystemMemorySizeMB();
    EXPECT_GE(reported, 64);
    // Two views of the same pages; they may differ by what the kernel keeps for itself.
    EXPECT_NEAR(static_cast<double>(expected), static_cast<double>(reported), expected * 0.1 + 1.0);
}

TEST(SystemInfoTest, ProcessorCountIsAtLeastOne)
{
    EXPECT_GE(GetProcessorCount(), 1);
}
