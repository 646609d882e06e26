#include "Runtime/Files/TemporaryFiles.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/FileUtilities.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
EngineString E(const std::string& text)
{
    return EngineString(text.data(), text.size());
}
std::string S(const EngineString& text)
{
    return std::string(text.c_str(), text.size());
}

bool IsHex(const std::string& text)
{
    return text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(TemporaryFiles, UniqueTempPathsDifferAndHaveTheirForm)
{
    const std::string first = S(GetUniqueTempPath());
    const std::string second = S(GetUniqueTempPath());
    EXPECT_NE(first, second);
    for (const std::string& path : {first, second})
    {
        ASSERT_EQ(path.size(), 19u + 32u);
        EXPECT_EQ(path.substr(0, 19), "Temp/OrvixTempFile-");
        EXPECT_TRUE(IsHex(path.substr(19)));
    }
}

TEST(TemporaryFiles, UniquePathInFolderJoinsAGuid)
{
    const std::string path = S(GetUniquePathInFolder(E("/some/folder")));
    ASSERT_EQ(path.size(), 13u + 32u);
    EXPECT_EQ(path.substr(0, 13), "/some/folder/");
}

TEST(TemporaryFiles, CreatingADirectoryInAMissingFolderWarnsEveryTry)
{
    orvix::test::TemporaryFolder folder;
    orvix::test::EngineMessageCapture log;
    const EngineString result = CreateUniqueTemporaryDirectory(E(folder.PathOf("missing/prefix-")), 3);
    EXPECT_TRUE(result.empty());
    EXPECT_EQ(result.GetMemoryLabel(), kMemString);
    EXPECT_EQ(log.CountStartingWith("Failed to create temporary cache directory '" + folder.PathOf("missing/prefix-")),
              3);
    for (const orvix::test::CapturedMessage& message : log.Messages())
        EXPECT_EQ(message.mode, 0x200u);
}

TEST(TemporaryFiles, ZeroAttemptsLogNothing)
{
    orvix::test::EngineMessageCapture log;
    EXPECT_TRUE(CreateUniqueTemporaryDirectory(E("/tmp/x-"), 0).empty());
    EXPECT_TRUE(log.Messages().empty());
}

TEST(TemporaryFiles, CreatesAUniqueDirectory)
{
    orvix::test::TemporaryFolder folder;
    const std::string prefix = folder.PathOf("cache-");
    const EngineString made = CreateUniqueTemporaryDirectory(E(prefix), 100);
    ASSERT_EQ(made.size(), prefix.size() + 32);
    EXPECT_TRUE(DirectoryExists(made));
}

TEST(TemporaryFiles, CanCreateFileInFolderLeavesNothingBehind)
{
    orvix::test::TemporaryFolder folder;
    EXPECT_TRUE(CanCreateFileInFolder(E(folder.Path())));
    EXPECT_TRUE(IsDirectoryEmpty(E(folder.Path())));
    mkdir(folder.PathOf("readonly").c_str(), 0555);
    // Root may write anywhere; only an unprivileged run can see the refusal.
    if (geteuid() != 0)
    {
        EXPECT_FALSE(CanCreateFileInFolder(E(folder.PathOf("readonly"))));
    }
    EXPECT_TRUE(IsDirectoryEmpty(E(folder.PathOf("readonly"))));
    chmod(folder.PathOf("readonly").c_str(), 0755);
}
} // namespace
