#include "Runtime/GfxDevice/opengles/GLVersionTable.h"

#include <gtest/gtest.h>

namespace
{
TEST(GLVersionTableTest, IndicesNameTheESAndDesktopVersions)
{
    const GLVersionNumbers expected[] = {{0, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 1}, {3, 2}, {3, 3},
                                         {4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {0, 0}};
    for (int32_t index = 0; index <= 13; ++index)
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(GetGLVersionNumbers(index).major, expected[index].major);
        EXPECT_EQ(GetGLVersionNumbers(index).minor, expected[index].minor);
    }
    EXPECT_EQ(GetGLVersionNumbers(-1).major, 0);
}

TEST(GLVersionTableTest, PairsAreFoundAmongTheirOwnKindOnly)
{
    struct Case
    {
        int32_t major;
        int32_t minor;
        bool es;
        int32_t index;
    };
    const Case cases[] = {
        {2, 0, true, 1},  {3, 0, true, 2},   {3, 1, true, 3},   {3, 2, true, 0},  {4, 5, true, 0},
        {3, 2, false, 5}, {3, 3, false, 6},  {4, 1, false, 8},  {4, 5, false, 12}, {3, 1, false, 0},
        {2, 0, false, 0}, {4, 6, false, 0},  {0, 0, false, 0},  {0, 0, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << (c.es ? " ES" : ""));
        EXPECT_EQ(FindGLVersionIndex(c.major, c.minor, c.es), c.index);
    }
}
} // namespace
