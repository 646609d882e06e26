#include "Runtime/GfxDevice/opengles/GLCaps.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/CommandLine.h"

namespace
{
struct ClampCase
{
    int32_t requested;
    int32_t major;
    int32_t minor;
    int32_t expected;
};

TEST(GLCapsTest, TheRequestedLevelIsLoweredToWhatTheContextVersionOffers)
{
    const ClampCase cases[] = {
        {12, 3, 1, 5}, {12, 3, 2, 5}, {12, 3, 3, 6},  {12, 4, 1, 8}, {12, 4, 3, 10}, {12, 4, 6, 12},
        {7, 4, 5, 7},  {5, 4, 5, 5},  {12, 5, 0, 12}, {4, 3, 0, 2},  {4, 2, 0, 1},   {4, 3, 2, 4},
        {1, 3, 2, 1},  {3, 3, 0, 2},  {4, 4, 5, 4},
    };
    for (const ClampCase& c : cases)
        EXPECT_EQ(ClampGLLevelToContext(c.requested, c.major, c.minor), c.expected)
            << "level " << c.requested << " on " << c.major << "." << c.minor;
}

TEST(GLCapsTest, EachLevelHasItsVersionAndFeatureMask)
{
    EXPECT_EQ(GetGLLevelInfo(1).major, 2);
    EXPECT_EQ(GetGLLevelInfo(1).shaderFeatureMask, 0xE3u);
    EXPECT_EQ(GetGLLevelInfo(4).minor, 1);
    EXPECT_EQ(GetGLLevelInfo(5).major, 3);
    EXPECT_EQ(GetGLLevelInfo(5).minor, 2);
    EXPECT_EQ(GetGLLevelInfo(8).shaderFeatureMask, 0x233FFFu);
    EXPECT_EQ(GetGLLevelInfo(12).major, 4);
    EXPECT_EQ(GetGLLevelInfo(12).minor, 5);
    EXPECT_EQ(GetGLLevelInfo(0).major, 0);
    EXPECT_EQ(GetGLLevelInfo(13).major, 0);
}

TEST(GLCapsTest, LevelNamesGainNoExtensionsUnderForceClamped)
{
    static const char* plain[] = {"player"};
    SetupCommandLine(1, plain);
    EXPECT_STREQ(GetGLLevelName(12), " <OpenGL 4.5>");
    EXPECT_STREQ(GetGLLevelName(4), " <OpenGL ES 3.1 AEP>");
    EXPECT_STREQ(GetGLLevelName(0), " <OpenGL>");
    EXPECT_STREQ(GetGLLevelName(-3), " <OpenGL>") << "outside the table";

    static const char* clamped[] = {"player", "-force-clamped"};
    SetupCommandLine(2, clamped);
    EXPECT_STREQ(GetGLLevelName(12), " <OpenGL 4.5 (no extensions)>");
    EXPECT_STREQ(GetGLLevelName(1), " <OpenGL ES 2.0 (no extensions)>");
    EXPECT_STREQ(GetGLLevelName(0), " <OpenGL>");
    SetupCommandLine(1, plain);
}
} // namespace
