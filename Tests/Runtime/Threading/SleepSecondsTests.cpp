#include "Runtime/Threading/SleepSeconds.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
TEST(SleepSecondsTest, SplitsIntoWholeSecondsAndWholeMicroseconds)
{
    struct Case
    {
        double seconds;
        long wholeSeconds;
        long nanoseconds;
    };
    const Case kCases[] = {
        {1.5, 1, 500000000},  {0.0, 0, 0},         {0.05, 0, 50000000}, {2.25, 2, 250000000},       {3.0, 3, 0},
        {0.0000015, 0, 1000}, {0.000001, 0, 1000}, {0.0000009, 0, 0},   {10.999999, 10, 999999000},
    };
    for (const Case& c : kCases)
    {
        const timespec duration = SleepSecondsToTimespec(c.seconds);
        EXPECT_EQ(duration.tv_sec, c.wholeSeconds) << c.seconds;
        EXPECT_EQ(duration.tv_nsec, c.nanoseconds) << c.seconds;
    }
}

// The platform sleep never returns early (no signal is sent here), so the
// lower bound is safe to check.
TEST(SleepSecondsTest, SleepsAtLeastTheRequestedTime)
{
    const auto start = std::chrono::steady_clock::now();
    SleepSeconds(0.02);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}
} // namespace
