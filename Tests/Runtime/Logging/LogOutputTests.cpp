#include "Runtime/Logging/LogOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Logging/LogMessageRecord.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
using orvix::test::LogCapture;
using orvix::test::StandardOutputCapture;
using orvix::test::TemporaryFolder;

// Every test leaves the writer on standard output with no stored path.
class LogOutputTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        SetLogFile("-");
        ClearLogPath();
    }
};

TEST_F(LogOutputTest, DashAndEmptyPathsKeepStandardOutput)
{
    for (const char* path : {"-", "", static_cast<const char*>(nullptr)})
    {
        SetLogFile(path);
        EXPECT_EQ(GetLogFile(), stdout);
        EXPECT_FALSE(HasLogPath());
        EXPECT_STREQ(GetLogPath(), "");
    }
    StandardOutputCapture output;
    LogPrintf("to %s\n", "stdout");
    EXPECT_EQ(output.Text(), "to stdout\n");
}

TEST_F(LogOutputTest, PathInAMissingFolderKeepsStandardOutputAndNamesThePath)
{
    TemporaryFolder folder;
    const std::string path = folder.PathOf("missing/Player.log");
    SetLogFile(path.c_str());
    EXPECT_EQ(GetLogFile(), stdout);
    EXPECT_TRUE(HasLogPath());
    EXPECT_EQ(GetLogPath(), path);

    StandardOutputCapture output;
    LogMessage("still visible", 0, "", 0, 0x4, 0, 0, 0);
    EXPECT_EQ(output.Text(), "still visible\n");
}

TEST_F(LogOutputTest, OpenLogFileReceivesTextAndStandardOutputNothing)
{
    TemporaryFolder folder;
    const std::string path = folder.PathOf("Player.log");
    StandardOutputCapture output;
    LogPrintf("before\n");
    SetLogFile(path.c_str());
    ASSERT_NE(GetLogFile(), stdout);
    LogPrintf("into %d\n", 1);
    LogMessage("message", 0, "", 3, 0x1, 0, 0, 0);
    SetLogFile("-");
    LogPrintf("after\n");

    EXPECT_EQ(TemporaryFolder::ReadFile(path), "into 1\nmessage\n \n(Filename:  Line: 3)\n\n");
    EXPECT_EQ(output.Text(), "before\nafter\n");
    EXPECT_EQ(GetLogPath(), path) << "going back to standard output keeps the stored path";
}

int CountOpenDescriptors()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

TEST_F(LogOutputTest, GoingBackToStandardOutputClosesTheLogFile)
{
    TemporaryFolder folder;
    const std::string path = folder.PathOf("Player.log");
    const int before = CountOpenDescriptors();
    for (int round = 0; round < 3; ++round)
    {
        SetLogFile(path.c_str());
        ASSERT_NE(GetLogFile(), stdout);
        SetLogFile("-");
    }
    EXPECT_EQ(CountOpenDescriptors(), before);
}

TEST_F(LogOutputTest, ANewLogFileTruncatesAndReplacesTheOldOne)
{
    TemporaryFolder folder;
    const std::string first = folder.WriteFile("first.log", "old contents\n");
    const std::string second = folder.PathOf("second.log");
    SetLogFile(first.c_str());
    LogPrintf("one\n");
    SetLogFile(second.c_str());
    LogPrintf("two\n");
    SetLogFile("-");
    EXPECT_EQ(TemporaryFolder::ReadFile(first), "one\n");
    EXPECT_EQ(TemporaryFolder::ReadFile(second), "two\n");
}

TEST_F(LogOutputTest, OutputHookReturningFalseSilencesLogPrintf)
{
    StandardOutputCapture output;
    {
        LogCapture capture;
        LogPrintf("swallowed %s\n", "text");
        const auto writes = capture.Writes();
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].level, 5);
        EXPECT_EQ(writes[0].text, "swallowed text\n");
    }
    EXPECT_EQ(output.Text(), "");
}

TEST_F(LogOutputTest, OutputHookReturningTrueLetsTheTextThrough)
{
    StandardOutputCapture output;
    SetLogOutputHook([](int32_t, const char*, va_list) { return true; });
    LogPrintf("through\n");
    SetLogOutputHook(nullptr);
    EXPECT_EQ(output.Text(), "through\n");
}

std::vector<std::string> PrintedLines(const char* text, int32_t maximum)
{
    LogCapture capture;
    PrintTextInLines(text, maximum);
    std::vector<std::string> lines;
    for (const auto& write : capture.Writes())
        lines.push_back(write.text);
    return lines;
}

TEST_F(LogOutputTest, PrintTextInLinesSplitsLongLinesAndSkipsEmptyOnes)
{
    const std::string longLine(2500, 'a');
    const struct
    {
        const char* name;
        std::string text;
        int32_t maximum;
        std::vector<std::string> expected;
    } cases[] = {
        {"2500 characters at the default maximum",
         longLine,
         -1,
         {std::string(1023, 'a') + "\n", std::string(1023, 'a') + "\n", std::string(454, 'a') + "\n"}},
        {"two lines between carriage-return line-feed pairs", "a\r\n\r\nb", -1, {"a\n", "b\n"}},
        {"leading and trailing breaks", "\n\r\nx\n\n", -1, {"x\n"}},
        {"small maximum", "abcdefg\nhi", 3, {"abc\n", "def\n", "g\n", "hi\n"}},
        {"only breaks", "\r\n\n", -1, {}},
        {"a piece wider than the line buffer",
         std::string(3000, 'b'),
         2000,
         {std::string(2000, 'b') + "\n", std::string(1000, 'b') + "\n"}},
        {"format characters are text", "%s%n", -1, {"%s%n\n"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintedLines(c.text.c_str(), c.maximum), c.expected) << c.name;
}

TEST_F(LogOutputTest, CleanedLogGetsEachTextAndAnEmptyLine)
{
    TemporaryFolder folder;
    const std::string path = folder.PathOf("cleaned.log");
    FILE* stream = std::fopen(path.c_str(), "w");
    ASSERT_NE(stream, nullptr);
    AttachCleanedLog(stream);
    {
        LogCapture capture;
        LogMessage("first", 0, "f.cpp", 1, 0x1, 0, 0, 0);
        LogMessage("second", 5, "", 2, 0x1, 0, 0, 0);
        LogMessage("third", 0, "", 3, 0x2, 0, 0, 0);
        LogMessage("fourth", 0, "", 4, 0x4, 0, 0, 0);
        LogPrintf("not a message\n");
    }
    CloseCleanedLog();
    RemoveLogHandler(nullptr);
    EXPECT_EQ(TemporaryFolder::ReadFile(path), "first\n\nsecond (Error: 5)\n\nAssertion failed: third\n\n\nfourth\n\n");
    EXPECT_EQ(GetCleanedLog(), nullptr);

    LogCapture capture;
    LogMessage("after closing", 0, "", 0, 0x4, 0, 0, 0);
    EXPECT_EQ(capture.Text(), "after closing\n") << "the sink writes nothing without a cleaned log";
    ReleaseLogState();
}

int g_SinkCalls = 0;

int64_t CountingSink(int32_t, const char*, va_list)
{
    ++g_SinkCalls;
    return 1;
}

int64_t OtherSink(int32_t, const char*, va_list)
{
    return 1;
}

TEST_F(LogOutputTest, SinkListRefusesThe66thAndRemovesEveryCopy)
{
    LogCapture capture;
    for (int i = 0; i < 65; ++i)
        ASSERT_TRUE(AddLogHandler(i % 2 == 0 ? &CountingSink : &OtherSink)) << i;
    EXPECT_FALSE(AddLogHandler(&CountingSink));
    EXPECT_TRUE(capture.Contains("Callback registration failed. Increase kMaxCallback."));

    g_SinkCalls = 0;
    BroadcastToLogHandlers(0, "%s", "x");
    EXPECT_EQ(g_SinkCalls, 33);

    RemoveLogHandler(&CountingSink);
    g_SinkCalls = 0;
    BroadcastToLogHandlers(0, "%s", "x");
    EXPECT_EQ(g_SinkCalls, 0);
    ReleaseLogState();
    EXPECT_TRUE(AddLogHandler(&CountingSink)) << "release empties the list";
    RemoveLogHandler(&CountingSink);
}

TEST_F(LogOutputTest, LogPathIsStoredAndClearedWithoutTouchingTheStream)
{
    EXPECT_TRUE(SetLogPath("/tmp/somewhere.log"));
    EXPECT_TRUE(HasLogPath());
    EXPECT_STREQ(GetLogPath(), "/tmp/somewhere.log");
    EXPECT_EQ(GetLogFile(), stdout);
    ClearLogPath();
    EXPECT_FALSE(HasLogPath());

    const std::string tooLong(5000, 'p');
    EXPECT_FALSE(SetLogPath(tooLong.c_str()));
    EXPECT_FALSE(HasLogPath());
    SetLogFile(tooLong.c_str());
    EXPECT_EQ(GetLogFile(), stdout);
}

TEST_F(LogOutputTest, ReleaseLogStateForgetsThePath)
{
    SetLogPath("/tmp/x.log");
    ReleaseLogState();
    EXPECT_FALSE(HasLogPath());
}

TEST_F(LogOutputTest, RestoreStandardOutputWithoutRedirectionOnlyFlushes)
{
    StandardOutputCapture output;
    std::fputs("pending", stdout);
    RestoreStandardOutput();
    EXPECT_EQ(output.Text(), "pending");
    WriteToConsole("console", 7);
    WriteToConsole("ignored", 0);
    EXPECT_EQ(output.Text(), "pendingconsole");
}

struct Launch
{
    std::string program;
    std::vector<std::string> arguments;
};
std::vector<Launch> g_Launches;

bool RecordingLauncher(const char* program, const char* const* arguments, int32_t count)
{
    Launch launch{program, {}};
    for (int32_t i = 0; i < count; ++i)
        launch.arguments.push_back(arguments[i]);
    g_Launches.push_back(launch);
    return true;
}

TEST_F(LogOutputTest, OpeningTheLogHandsItsPathToTheDesktopOpener)
{
    const ApplicationLauncher previous = GetApplicationLauncher();
    SetApplicationLauncher(nullptr);
    OpenLogFileInDefaultApplication(); // nothing to start it with: nothing happens

    g_Launches.clear();
    SetApplicationLauncher(&RecordingLauncher);
    OpenLogFileInDefaultApplication();
    SetLogPath("/tmp/my log's \"name\";rm -rf x.log");
    OpenLogFileInDefaultApplication();
    SetApplicationLauncher(previous);

    ASSERT_EQ(g_Launches.size(), 2u);
    EXPECT_EQ(g_Launches[0].program, "xdg-open");
    EXPECT_EQ(g_Launches[0].arguments, std::vector<std::string>{""});
    EXPECT_EQ(g_Launches[1].arguments, std::vector<std::string>{"/tmp/my log's \"name\";rm -rf x.log"});
}

TEST_F(LogOutputTest, EnvironmentTextsAreEmptyWhenUnset)
{
    unsetenv("ORVIX_LOG_FILE");
    setenv("ORVIX_CLEANED_LOG_FILE", "", 1);
    EXPECT_STREQ(GetLogFileFromEnvironmentText(), "");
    EXPECT_STREQ(GetCleanedLogFileFromEnvironmentText(), "");
    setenv("ORVIX_LOG_FILE", "/tmp/env.log", 1);
    EXPECT_STREQ(GetLogFileFromEnvironmentText(), "/tmp/env.log");
    unsetenv("ORVIX_LOG_FILE");
    unsetenv("ORVIX_CLEANED_LOG_FILE");
}
} // namespace
