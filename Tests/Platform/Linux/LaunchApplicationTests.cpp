#include "Platform/Linux/LaunchApplication.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "Runtime/Logging/LogOutput.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
using orvix::test::LogCapture;
using orvix::test::TemporaryFolder;

// A stand-in for the desktop opener on PATH: it writes its argument count and
// each argument on a line of its own into the file that ORVIX_FAKE_OPENER_OUT
// names, then renames it into place so a reader never sees half of it.
class FakeOpener
{
public:
    FakeOpener()
    {
        m_Output = m_Folder.PathOf("arguments.txt");
        const std::string script = m_Folder.WriteFile(
            "bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$ORVIX_FAKE_OPENER_OUT.tmp\"\n"
                            "mv \"$ORVIX_FAKE_OPENER_OUT.tmp\" \"$ORVIX_FAKE_OPENER_OUT\"\n");
        chmod(script.c_str(), 0755);
        const char* path = std::getenv("PATH");
        m_SavedPath = path != nullptr ? path : "";
        setenv("PATH", (m_Folder.PathOf("bin") + ":" + m_SavedPath).c_str(), 1);
        setenv("ORVIX_FAKE_OPENER_OUT", m_Output.c_str(), 1);
    }

    ~FakeOpener()
    {
        setenv("PATH", m_SavedPath.c_str(), 1);
        unsetenv("ORVIX_FAKE_OPENER_OUT");
    }

    // What the opener received; empty after five seconds without it.
    std::string WaitForArguments() const
    {
        for (int i = 0; i < 500; ++i)
        {
            if (access(m_Output.c_str(), F_OK) == 0)
                return TemporaryFolder::ReadFile(m_Output);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::string();
    }

private:
    TemporaryFolder m_Folder;
    std::string m_Output;
    std::string m_SavedPath;
};

TEST(LaunchApplicationTest, OpeningTheLogPassesAHostilePathAsOneArgument)
{
    FakeOpener opener;
    const char* path = "/tmp/a log with spaces/'quoted' \"twice\"; rm -rf nothing $(echo x) `id`.log";
    SetLogPath(path);
    OpenLogFileInDefaultApplication();
    ClearLogPath();
    EXPECT_EQ(opener.WaitForArguments(), std::string("1\n") + path + "\n");
}

TEST(LaunchApplicationTest, OpeningWithoutALogPathPassesAnEmptyArgument)
{
    FakeOpener opener;
    ClearLogPath();
    OpenLogFileInDefaultApplication();
    EXPECT_EQ(opener.WaitForArguments(), "1\n\n");
}

TEST(LaunchApplicationTest, EngineStringArgumentsArriveInOrder)
{
    FakeOpener opener;
    EngineStringVector arguments;
    arguments.emplace_back("first");
    arguments.emplace_back("second; third");
    EXPECT_TRUE(LaunchApplication(EngineString("xdg-open"), arguments, false, false));
    EXPECT_EQ(opener.WaitForArguments(), "2\nfirst\nsecond; third\n");
}

TEST(LaunchApplicationTest, QuotedArgumentsAreWrappedNotEscaped)
{
    FakeOpener opener;
    EngineStringVector arguments;
    arguments.emplace_back("a \"b\"");
    EXPECT_TRUE(LaunchApplication(EngineString("xdg-open"), arguments, true, true));
    EXPECT_EQ(opener.WaitForArguments(), "1\n\"a \"b\"\"\n");
}

TEST(LaunchApplicationTest, WaitingReturnsAfterTheProgramWhateverItsStatus)
{
    const orvix::test::TemporaryFolder folder;
    const std::string marker = folder.PathOf("done");
    EngineStringVector arguments;
    arguments.emplace_back("-c");
    arguments.emplace_back(("sleep 0.2; touch '" + marker + "'; exit 3").c_str());
    EXPECT_TRUE(LaunchApplication(EngineString("sh"), arguments, false, true));
    EXPECT_EQ(access(marker.c_str(), F_OK), 0);

    const std::string later = folder.PathOf("later");
    EngineStringVector slow;
    slow.emplace_back("-c");
    slow.emplace_back(("sleep 0.3; touch '" + later + "'").c_str());
    EXPECT_TRUE(LaunchApplication(EngineString("sh"), slow, false, false));
    EXPECT_NE(access(later.c_str(), F_OK), 0) << "without waiting the call returns while the program runs";
}

TEST(LaunchApplicationTest, OpenURLHandsExactlyTheURLToTheOpener)
{
    FakeOpener opener;
    const char* url = "https://example.com/a b?c=\"d\"&e='f'";
    OpenURL(EngineString(url));
    EXPECT_EQ(opener.WaitForArguments(), std::string("1\n") + url + "\n");
    EXPECT_TRUE(OpenWithDefaultApplication(EngineString("/tmp/some file")));
}

// Without an opener on PATH the child says why and ends; the call has
// returned at once. Its own process: PATH is emptied.
TEST(LaunchApplicationDeathTest, AMissingOpenerEndsTheChildWithItsMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("PATH", "/nonexistent-orvix-bin", 1);
            OpenURL(EngineString("https://example.com"));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "Error: execv\\(xdg-open\\): No such file or directory");
}

// A program that cannot be executed still counts as started (its child
// reports and ends); only a missing name is refused here.
TEST(LaunchApplicationTest, AMissingProgramNameIsReported)
{
    LogCapture capture;
    EXPECT_TRUE(LaunchApplication("orvix-no-such-program-anywhere", nullptr, 0));
    EXPECT_FALSE(LaunchApplication("", nullptr, 0));
    EXPECT_TRUE(capture.Contains("LaunchApplication failed to launch "));
}

// Children of this process that have ended but were never collected.
int CountZombieChildren()
{
    int zombies = 0;
    DIR* processes = opendir("/proc");
    if (processes == nullptr)
        return 0;
    while (dirent* entry = readdir(processes))
    {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string pid, name, state;
        long parent = 0;
        // The name sits in parentheses and holds no spaces for our children.
        if (stat >> pid >> name >> state >> parent && parent == getpid() && state == "Z")
            ++zombies;
    }
    closedir(processes);
    return zombies;
}

TEST(LaunchApplicationTest, FinishedChildrenDoNotLinger)
{
    // An opener that only ends: twenty of them at once write nothing.
    const TemporaryFolder folder;
    const std::string opener = folder.WriteFile("bin/xdg-open", "#!/bin/sh\nexit 0\n");
    chmod(opener.c_str(), 0755);
    const std::string saved = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", (folder.PathOf("bin") + ":" + saved).c_str(), 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(LaunchApplication("true", nullptr, 0));
    for (int i = 0; i < 20; ++i)
        OpenURL(EngineString("https://example.com"));
    int zombies = -1;
    for (int i = 0; i < 500 && zombies != 0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        zombies = CountZombieChildren();
    }
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(zombies, 0);
}

TEST(LaunchApplicationTest, ThePlatformLayerIsTheLogsLauncher)
{
    EXPECT_NE(GetApplicationLauncher(), nullptr);
}
} // namespace
