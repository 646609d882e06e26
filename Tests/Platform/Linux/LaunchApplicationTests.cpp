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
    EXPECT_TRUE(LaunchApplication(EngineString("xdg-open"), arguments));
    EXPECT_EQ(opener.WaitForArguments(), "2\nfirst\nsecond; third\n");
}

TEST(LaunchApplicationTest, AMissingProgramIsReported)
{
    LogCapture capture;
    EXPECT_FALSE(LaunchApplication("orvix-no-such-program-anywhere", nullptr, 0));
    EXPECT_TRUE(capture.Contains("LaunchApplication failed to launch orvix-no-such-program-anywhere"))
        << capture.Text();
    capture.Clear();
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
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(LaunchApplication("true", nullptr, 0));
    int zombies = -1;
    for (int i = 0; i < 500 && zombies != 0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        zombies = CountZombieChildren();
    }
    EXPECT_EQ(zombies, 0);
}

TEST(LaunchApplicationTest, ThePlatformLayerIsTheLogsLauncher)
{
    EXPECT_NE(GetApplicationLauncher(), nullptr);
}
} // namespace
