#include "Runtime/Math/PowerOfTwo.h"

#include <gtest/gtest.h>

namespace
{
TEST(PowerOfTwo, ClosestNextAndIs)
{
    struct Case
    {
        uint32_t value, closest, next;
        bool isPower;
    } cases[] = {
        {0, 0, 0, true},  {1, 1, 1, true}, {3, 4, 4, false},          {5, 4, 8, false},         {6, 8, 8, false},
        {7, 8, 8, false}, {8, 8, 8, true}, {1025, 1024, 2048, false}, {1024, 1024, 1024, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ClosestPowerOfTwo(c.value), c.closest) << c.value;
        EXPECT_EQ(NextPowerOfTwo(c.value), c.next) << c.value;
        EXPECT_EQ(IsPowerOfTwo(c.value), c.isPower) << c.value;
    }
}
} // namespace
