#include "Runtime/Core/BuildVersion.h"

#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>

#include <gtest/gtest.h>

namespace
{
const std::regex kVersion("[0-9]+\\.[0-9]+\\.[0-9]+[a-z][0-9]+");
const std::regex kRevision("[0-9a-f]{12}");

// "1.0.0f1 (0123456789ab)" split into the version and the revision.
void SplitVersionString(std::string& version, std::string& revision)
{
    const std::string text = GetEngineVersionString();
    const size_t space = text.find(' ');
    ASSERT_NE(space, std::string::npos) << text;
    version = text.substr(0, space);
    ASSERT_GE(text.size(), space + 3) << text;
    ASSERT_EQ(text.substr(space, 2), " (") << text;
    ASSERT_EQ(text.back(), ')') << text;
    revision = text.substr(space + 2, text.size() - space - 3);
}
} // namespace

TEST(BuildVersion, TheVersionStringIsTheVersionAndTheRevisionInParentheses)
{
    std::string version;
    std::string revision;
    SplitVersionString(version, revision);
    EXPECT_TRUE(std::regex_match(version, kVersion)) << version;
    EXPECT_TRUE(std::regex_match(revision, kRevision)) << revision;
    EXPECT_EQ(version, kEngineVersion);
}

TEST(BuildVersion, TheTagCarriesTheSameVersionAndRevisionWithoutSpaces)
{
    std::string version;
    std::string revision;
    SplitVersionString(version, revision);
    EXPECT_EQ(std::string(GetEngineVersionTag()), version + "_" + revision);
    EXPECT_EQ(std::strchr(GetEngineVersionTag(), ' '), nullptr);
}

TEST(BuildVersion, TheRevisionNumberIsTheRevisionsFirstSixHexDigits)
{
    std::string version;
    std::string revision;
    SplitVersionString(version, revision);
    const long expected = std::strtol(revision.substr(0, 6).c_str(), nullptr, 16);
    EXPECT_EQ(GetBuildRevisionNumber(), expected);
    EXPECT_GE(GetBuildRevisionNumber(), 0);
    EXPECT_LE(GetBuildRevisionNumber(), 0xFFFFFF);
}

TEST(BuildVersion, TheBranchBeginsWithTheVersionsMajorAndMinorNumbers)
{
    const std::string version = kEngineVersion;
    const size_t secondDot = version.find('.', version.find('.') + 1);
    const std::string branch = GetBuildBranch();
    EXPECT_EQ(branch.substr(0, secondDot + 1), version.substr(0, secondDot) + "/") << branch;
    EXPECT_GT(branch.size(), secondDot + 1) << "a branch name follows the slash";
}

TEST(BuildVersion, TheTextsAreConstantsAndTheBuildTimeIsAfterTheProjectBegan)
{
    EXPECT_EQ(GetEngineVersionString(), GetEngineVersionString());
    EXPECT_EQ(GetBuildBranch(), GetBuildBranch());
    // 2020-01-01 00:00 UTC: a build time of the epoch means none reached the program.
    EXPECT_GT(GetBuildTime(), 1577836800);
}
