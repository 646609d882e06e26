#include "Runtime/Files/EngineVersion.h"

#include <string>

#include <gtest/gtest.h>

#include "Runtime/Core/EngineString.h"
#include "Tests/Support/EngineMessageCapture.h"

namespace
{
struct VersionCase
{
    const char* text;
    int32_t major, minor, patch, releaseType, revision;
    const char* message; // the start of the expected message, or null
};

TEST(EngineVersion, ParseTable)
{
    const VersionCase cases[] = {
        {"5.6", 5, 6, 0, 2, 0, nullptr},
        {"3.1.0b3", 3, 1, 0, 1, 3, nullptr},
        {"1.2.3x9", 1, 2, 3, 4, 0, nullptr},
        {"2017.4.10f1", 2017, 4, 10, 2, 1, nullptr},
        {"1.2.3A7", 1, 2, 3, 0, 7, nullptr},
        {"1.2.3P", 1, 2, 3, 3, 0, nullptr},
        {"", 0, 0, 0, 2, 0, nullptr},
        {"1-2", 1, 0, 0, 0, 0, "Invalid version provided - separator (.) or end of string expected, got -"},
        {"1.2.3q4", 1, 2, 3, 0, 0,
         "Invalid version provided - release type(a|b|f|p|x) or end of string expected, got q"},
        {"1.x", 1, 0, 0, 0, 0, "Invalid version provided - number digit(0 - 9) or end of string expected, got x"},
        {"1.2.3f1z", 1, 2, 3, 2, 1, nullptr},
    };
    for (const VersionCase& c : cases)
    {
        orvix::test::EngineMessageCapture capture;
        EngineVersion version;
        version.major = 99;
        version.Parse(c.text);
        EXPECT_EQ(version.major, c.major) << c.text;
        EXPECT_EQ(version.minor, c.minor) << c.text;
        EXPECT_EQ(version.patch, c.patch) << c.text;
        EXPECT_EQ(version.releaseType, c.releaseType) << c.text;
        EXPECT_EQ(version.revision, c.revision) << c.text;
        if (c.message != nullptr)
        {
            ASSERT_EQ(capture.Messages().size(), 1u) << c.text;
            EXPECT_EQ(capture.CountStartingWith(c.message), 1) << c.text;
            EXPECT_NE(capture.Messages()[0].mode & kLogModeError, 0) << c.text;
        }
        else
        {
            EXPECT_TRUE(capture.Messages().empty()) << c.text;
        }
    }
}

EngineVersion Parsed(const char* text)
{
    EngineVersion version;
    version.Parse(text);
    return version;
}

TEST(EngineVersion, OrderingFollowsTheFirstDifferingField)
{
    const char* ascending[] = {"3.1.0a9", "3.1.0b1", "3.1.0f1", "3.1.0p1", "3.1.1a1", "3.2.0a1", "4.0.0a0"};
    const size_t count = sizeof(ascending) / sizeof(ascending[0]);
    for (size_t i = 0; i < count; ++i)
    {
        for (size_t j = 0; j < count; ++j)
        {
            EXPECT_EQ(Parsed(ascending[i]) < Parsed(ascending[j]), i < j) << ascending[i] << " " << ascending[j];
            EXPECT_EQ(Parsed(ascending[i]) > Parsed(ascending[j]), i > j) << ascending[i] << " " << ascending[j];
            EXPECT_EQ(Parsed(ascending[i]) == Parsed(ascending[j]), i == j) << ascending[i] << " " << ascending[j];
        }
    }
}

TEST(EngineVersion, UnnamedValueText)
{
    EXPECT_STREQ(FormatUnnamedValue(-3).c_str(), "UNKNOWN:-3");
    EXPECT_STREQ(FormatUnnamedValue(42).c_str(), "UNKNOWN:42");
}
} // namespace
