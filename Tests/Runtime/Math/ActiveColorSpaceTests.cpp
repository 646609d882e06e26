#include "Runtime/Math/ActiveColorSpace.h"

#include <gtest/gtest.h>

namespace
{
TEST(ActiveColorSpace, MinusOneWithoutPlayerSettings)
{
    RegisterActiveColorSpaceQuery(nullptr);
    EXPECT_EQ(GetActiveColorSpace(), -1);
    RegisterActiveColorSpaceQuery([] { return 1; });
    EXPECT_EQ(GetActiveColorSpace(), 1);
    RegisterActiveColorSpaceQuery(nullptr);
    EXPECT_EQ(GetActiveColorSpace(), -1);
}
} // namespace
