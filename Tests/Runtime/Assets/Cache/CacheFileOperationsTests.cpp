#include "Runtime/Assets/Cache/CacheFileOperations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/FileUtilities.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
using orvix::test::EngineMessageCapture;
using orvix::test::TemporaryFolder;

EngineString E(const std::string& text)
{
    return EngineString(text.data(), text.size());
}

bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

class CacheFileOperationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Root = m_Folder.PathOf("cache");
        mkdir(m_Root.c_str(), 0755);
        const EngineString root = E(m_Root);
        SetCacheFileRoots(&root, 1);
    }
    void TearDown() override { SetCacheFileRoots(nullptr, 0); }
    std::string In(const std::string& name) const { return m_Root + "/" + name; }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        return m_Folder.WriteFile("cache/" + name, bytes);
    }

    TemporaryFolder m_Folder;
    std::string m_Root;
};

TEST_F(CacheFileOperationsTest, MoveOntoAnExistingFileIsRefusedAndLeavesBoth)
{
    const std::string source = Write("a", "new");
    const std::string destination = Write("b", "old");
    EngineMessageCapture capture;
    EXPECT_FALSE(MoveCacheFile(E(source), E(destination)));
    EXPECT_EQ(capture.CountStartingWith("Unable to move cache file '" + source + "' to '" + destination +
                                        "': destination exists"),
              1);
    EXPECT_EQ(TemporaryFolder::ReadFile(source), "new");
    EXPECT_EQ(TemporaryFolder::ReadFile(destination), "old");
}

TEST_F(CacheFileOperationsTest, FailedMoveLogsTheErrorCode)
{
    const std::string source = In("missing");
    const std::string destination = In("target");
    EngineMessageCapture capture;
    EXPECT_FALSE(MoveCacheFile(E(source), E(destination)));
    EXPECT_EQ(capture.CountStartingWith("Unable to move cache file '" + source + "' to '" + destination +
                                        "': error code - "),
              1);
    EXPECT_FALSE(Exists(destination));
}

std::vector<std::string> g_FlagCalls;
bool RecordFlags(const EngineString& path, int32_t mask, int32_t values)
{
    g_FlagCalls.push_back(std::string(path.c_str()) + " " + std::to_string(mask) + " " + std::to_string(values));
    return true;
}

TEST_F(CacheFileOperationsTest, MoveClearsFileFlagOne)
{
    g_FlagCalls.clear();
    SetCacheFileFlagsFunction(&RecordFlags);
    const std::string source = Write("flagged", "data");
    const std::string destination = In("moved");
    EXPECT_TRUE(MoveCacheFile(E(source), E(destination)));
    EXPECT_FALSE(MoveCacheFile(E(source), E(In("again"))));
    SetCacheFileFlagsFunction(nullptr);
    EXPECT_FALSE(Exists(source));
    EXPECT_EQ(TemporaryFolder::ReadFile(destination), "data");
    ASSERT_EQ(g_FlagCalls.size(), 1u) << "only a successful move clears the flag";
    EXPECT_EQ(g_FlagCalls[0], destination + " 1 0");
}

TEST_F(CacheFileOperationsTest, ReplaceCacheFolderReplacesAnExistingFolder)
{
    mkdir(In("new").c_str(), 0755);
    Write("new/file", "fresh");
    mkdir(In("old").c_str(), 0755);
    Write("old/stale", "stale");
    EXPECT_TRUE(ReplaceCacheFolder(E(In("new")), E(In("old"))));
    EXPECT_EQ(TemporaryFolder::ReadFile(In("old/file")), "fresh");
    EXPECT_FALSE(Exists(In("old/stale")));
    EXPECT_FALSE(Exists(In("new")));
    // Nothing set aside stays behind.
    PathSet left;
    ListDirectory(E(m_Root), left, kListFullPath, EngineString());
    EXPECT_EQ(left.size(), 1u);
}

TEST_F(CacheFileOperationsTest, ReplaceCacheFolderCreatesAMissingParent)
{
    mkdir(In("new").c_str(), 0755);
    Write("new/file", "x");
    EXPECT_TRUE(ReplaceCacheFolder(E(In("new")), E(In("deep/er/place"))));
    EXPECT_EQ(TemporaryFolder::ReadFile(In("deep/er/place/file")), "x");
}

TEST_F(CacheFileOperationsTest, ReplaceCacheFolderWithoutSourceKeepsTheOldFolder)
{
    mkdir(In("old").c_str(), 0755);
    Write("old/keep", "kept");
    EXPECT_FALSE(ReplaceCacheFolder(E(In("absent")), E(In("old"))));
    EXPECT_EQ(TemporaryFolder::ReadFile(In("old/keep")), "kept");
}

TEST_F(CacheFileOperationsTest, ReplaceCacheFolderMovesNothingWhenTheOldFolderCannotBeMoved)
{
    mkdir(In("new").c_str(), 0755);
    Write("new/file", "fresh");
    // A destination that is a file is not a folder to replace: the move
    // refuses it as existing and both stay.
    Write("old", "a file");
    EngineMessageCapture capture;
    EXPECT_FALSE(ReplaceCacheFolder(E(In("new")), E(In("old"))));
    EXPECT_EQ(TemporaryFolder::ReadFile(In("new/file")), "fresh");
    EXPECT_EQ(TemporaryFolder::ReadFile(In("old")), "a file");
}

TEST_F(CacheFileOperationsTest, OutsidePathsDotDotAndLinksAreRefusedAndNothingMoves)
{
    const std::string outside = m_Folder.WriteFile("outside", "precious");
    const std::string inside = Write("inside", "cached");
    mkdir(m_Folder.PathOf("elsewhere").c_str(), 0755);
    ASSERT_EQ(symlink(m_Folder.PathOf("elsewhere").c_str(), In("link").c_str()), 0);
    mkdir(In("sub").c_str(), 0755);
    mkdir(In("sub/deeper").c_str(), 0755);
    ASSERT_EQ(symlink(m_Folder.PathOf("elsewhere").c_str(), In("sub/deeper/link").c_str()), 0);
    const struct
    {
        const char* name;
        std::string source;
        std::string destination;
        std::string refused;
    } cases[] = {
        {"outside source", outside, In("taken"), outside},
        {"outside destination", inside, m_Folder.PathOf("stolen"), m_Folder.PathOf("stolen")},
        {"dot dot", In("../outside"), In("taken"), In("../outside")},
        {"dot dot with backslashes", In("..\\outside"), In("taken"), In("..\\outside")},
        {"backslash destination", inside, In("..\\stolen"), In("..\\stolen")},
        {"through a link", inside, In("link/escaped"), In("link/escaped")},
        {"the link itself", In("link"), In("moved-link"), In("link")},
        {"through a link below folders", inside, In("sub/deeper/link/escaped"), In("sub/deeper/link/escaped")},
        {"relative outside", "outside", In("taken"), "outside"},
    };
    for (const auto& c : cases)
    {
        EngineMessageCapture capture;
        EXPECT_FALSE(MoveCacheFile(E(c.source), E(c.destination))) << c.name;
        EXPECT_EQ(capture.CountStartingWith("Refused cache path '" + c.refused + "'"), 1) << c.name;
        EXPECT_FALSE(ReplaceCacheFolder(E(c.source), E(c.destination))) << c.name;
    }
    EXPECT_EQ(TemporaryFolder::ReadFile(outside), "precious");
    EXPECT_EQ(TemporaryFolder::ReadFile(inside), "cached");
    EXPECT_FALSE(Exists(m_Folder.PathOf("stolen")));
    EXPECT_FALSE(Exists(m_Folder.PathOf("elsewhere/escaped")));
    EXPECT_TRUE(Exists(In("link")));
}

TEST_F(CacheFileOperationsTest, EnsureFolderGivesThePathOrEmpty)
{
    const std::string made = In("a/b/c");
    EXPECT_EQ(std::string(EnsureFolder(E(made)).c_str()), made);
    EXPECT_TRUE(DirectoryExists(E(made)));
    EXPECT_EQ(std::string(EnsureFolder(E(made)).c_str()), made) << "existing folder";
    // Below a file no folder can be made.
    const std::string file = Write("plain", "x");
    EngineMessageCapture capture;
    EXPECT_TRUE(EnsureFolder(E(file + "/sub")).empty());
}

TEST_F(CacheFileOperationsTest, ThreadsAskingForOneFolderAllGetIt)
{
    for (int round = 0; round < 20; ++round)
    {
        const std::string path = In("shared" + std::to_string(round) + "/a/b");
        std::string results[4];
        std::vector<std::thread> threads;
        for (std::string& result : results)
            threads.emplace_back([&result, &path] { result = EnsureFolder(E(path)).c_str(); });
        for (std::thread& thread : threads)
            thread.join();
        for (const std::string& result : results)
            EXPECT_EQ(result, path) << round;
        EXPECT_TRUE(DirectoryExists(E(path)));
    }
}

TEST(CacheTime, CurrentTimeSecondsIsTheWallClock)
{
    const int64_t before = static_cast<int64_t>(time(nullptr));
    const int64_t now = CurrentTimeSeconds();
    EXPECT_GE(now, before);
    EXPECT_LE(now, before + 2);
}
} // namespace
