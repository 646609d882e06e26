#include "Runtime/Core/CommandLine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "Runtime/Logging/LogMessage.h"
#include "Tests/Support/CommandLineScope.h"
#include "Tests/Support/LogCapture.h"

namespace
{
constexpr int kStackTraceEntries = 6;

// Stores a command line for one test and puts the process state back after.
class CommandLineTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < kStackTraceEntries; ++i)
            m_SavedStackTraceTypes[i] = GetStackTraceLogType(i);
    }

    void TearDown() override
    {
        SetupCommandLine(0, nullptr);
        for (int i = 0; i < kStackTraceEntries; ++i)
            SetStackTraceLogType(i, m_SavedStackTraceTypes[i]);
    }

    void Use(std::vector<std::string> arguments) { m_CommandLine.Use(std::move(arguments)); }

    static std::vector<std::string> Values(const char* name)
    {
        std::vector<std::string> values;
        for (const EngineString& value : GetCommandLineOptionValues(name))
        {
            EXPECT_EQ(value.GetMemoryLabel(), kMemString);
            values.emplace_back(value.c_str());
        }
        return values;
    }

    orvix::test::CommandLineScope m_CommandLine;
    int32_t m_SavedStackTraceTypes[kStackTraceEntries] = {};
};

TEST_F(CommandLineTests, OptionsAreASingleDashAndTheNameInAnyAsciiCase)
{
    const struct
    {
        std::vector<std::string> arguments;
        const char* name;
        bool present;
    } cases[] = {
        {{"program", "-BatchMode"}, "batchmode", true},
        {{"program", "-batchmode"}, "BATCHMODE", true},
        {{"program", "--batchmode"}, "batchmode", false},
        {{"program", "-batchmode=1"}, "batchmode", false},
        {{"program", "batchmode"}, "batchmode", false},
        {{"-nolog"}, "nolog", true},                           // argument 0 is looked at too
        {{"program", "-b\xC3\xA4tch"}, "B\xC3\x84TCH", false}, // only ASCII capitals fold
        {{"program"}, "", false},
        {{"program", "-"}, "", true},
    };
    for (const auto& c : cases)
    {
        Use(c.arguments);
        EXPECT_EQ(HasCommandLineOption(c.name), c.present) << c.arguments.back() << " / " << c.name;
    }
}

TEST_F(CommandLineTests, ValuesRunToTheNextOptionOrAnEmptyArgument)
{
    const struct
    {
        std::vector<std::string> arguments;
        const char* name;
        std::vector<std::string> values;
    } cases[] = {
        {{"program", "-screen-width", "1024"}, "screen-width", {"1024"}},
        {{"program", "-offset", "-5", "-x"}, "offset", {"-5"}},
        {{"program", "-name", "-", "y"}, "name", {"-", "y"}},
        {{"program", "-opt", "", "after"}, "opt", {}},
        {{"program", "-opt", "a", "-opt", "b"}, "opt", {"a"}},
        {{"program", "-opt"}, "opt", {}},
        {{"program", "-other", "v"}, "opt", {}},
        {{"program", "-logfile", "/tmp/my log.txt", "-batchmode"}, "LogFile", {"/tmp/my log.txt"}},
        {{"program", "-list", "a", "b", "c"}, "list", {"a", "b", "c"}},
    };
    for (const auto& c : cases)
    {
        Use(c.arguments);
        EXPECT_EQ(Values(c.name), c.values) << c.name;
    }
}

TEST_F(CommandLineTests, TheFirstValueOrTheSameEmptyString)
{
    Use({"program", "-screen-height", "720", "600", "-novalue"});
    EXPECT_STREQ(GetCommandLineOptionValue("screen-height").c_str(), "720");
    const EngineString absent = GetCommandLineOptionValue("absent");
    const EngineString withoutValue = GetCommandLineOptionValue("novalue");
    EXPECT_EQ(absent, withoutValue);
    EXPECT_TRUE(absent.empty());
    EXPECT_EQ(absent.GetMemoryLabel(), kMemString);
}

TEST_F(CommandLineTests, IsCommandLineValue)
{
    const char* arguments[] = {"", "-", "-5", "-x", "value", "--x", "-9z"};
    const bool isValue[] = {false, true, true, false, true, false, true};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(IsCommandLineValue(i, arguments) != nullptr, isValue[i]) << '"' << arguments[i] << '"';
    EXPECT_EQ(IsCommandLineValue(4, arguments), arguments[4]);
}

TEST_F(CommandLineTests, ArgumentsLeaveOutTheProgramPath)
{
    Use({"/games/player", "-a", "b"});
    const EngineStringVector arguments = GetCommandLineArguments();
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_STREQ(arguments[0].c_str(), "-a");
    EXPECT_STREQ(arguments[1].c_str(), "b");
    EXPECT_EQ(GetCommandLineArgc(), 3);
    EXPECT_EQ(GetCommandLineArgv(), m_CommandLine.Argv()) << "the caller's array is kept, not copied";
}

TEST_F(CommandLineTests, NothingIsFoundBeforeTheCommandLineIsStored)
{
    SetupCommandLine(0, nullptr);
    EXPECT_FALSE(HasCommandLineOption("batchmode"));
    EXPECT_TRUE(GetCommandLineOptionValues("logfile").empty());
    EXPECT_TRUE(GetCommandLineOptionValue("logfile").empty());
    EXPECT_TRUE(GetCommandLineArguments().empty());
    EXPECT_EQ(GetCommandLineArgc(), 0);
    EXPECT_EQ(GetCommandLineArgv(), nullptr);
    EXPECT_FALSE(IsBatchMode());
    EXPECT_TRUE(IsInteractiveSession());
}

TEST_F(CommandLineTests, SessionFlags)
{
    const struct
    {
        const char* option;
        bool batch;
        bool test;
        bool automated;
    } cases[] = {
        {"-automated", false, false, true}, {"-runEditorTests", false, true, false},  {"-runtests", false, true, false},
        {"-batchmode", true, false, false}, {"-something-else", false, false, false},
    };
    for (const auto& c : cases)
    {
        Use({"program", c.option});
        EXPECT_EQ(IsBatchMode(), c.batch) << c.option;
        EXPECT_EQ(IsTestRun(), c.test) << c.option;
        EXPECT_EQ(IsAutomated(), c.automated) << c.option;
        EXPECT_EQ(IsInteractiveSession(), !c.batch && !c.test && !c.automated) << c.option;
    }
    Use({"program"});
    SetBatchMode(true);
    EXPECT_TRUE(IsBatchMode());
    EXPECT_FALSE(IsInteractiveSession());
}

TEST_F(CommandLineTests, StackTraceOptionSetsEveryEntryOnlyForTheExactNames)
{
    const struct
    {
        std::vector<std::string> arguments;
        int32_t expected; // -1: unchanged
    } cases[] = {
        {{"program", "-stackTraceLogType", "Full"}, 2},       {{"program", "-stacktracelogtype", "None"}, 0},
        {{"program", "-stackTraceLogType", "ScriptOnly"}, 1}, {{"program", "-stackTraceLogType", "full"}, -1},
        {{"program", "-stackTraceLogType", "Bogus"}, -1},     {{"program", "-stackTraceLogType"}, -1},
        {{"program", "-stackTraceLogType", "-Full"}, -1},
    };
    for (const auto& c : cases)
    {
        const int32_t initial[kStackTraceEntries] = {1, 0, 2, 1, 0, 2};
        for (int i = 0; i < kStackTraceEntries; ++i)
            SetStackTraceLogType(i, initial[i]);
        Use(c.arguments);
        for (int i = 0; i < kStackTraceEntries; ++i)
            EXPECT_EQ(GetStackTraceLogType(i), c.expected < 0 ? initial[i] : c.expected)
                << c.arguments.back() << " entry " << i;
    }
}

TEST_F(CommandLineTests, PrintedCommandLineHidesThePassword)
{
    const struct
    {
        std::vector<std::string> arguments;
        const char* printed;
    } cases[] = {
        {{"program", "-password", "s3cr%s%n", "-x"}, "program\n-password\n(hidden)\n-x\n"},
        {{"program", "-PassWord", "secret"}, "program\n-PassWord\n(hidden)\n"},
        {{"program", "-x", "-password"}, "program\n-x\n-password\n"},
        {{"program", "%s%n"}, "program\n%s%n\n"},
    };
    for (const auto& c : cases)
    {
        Use(c.arguments);
        orvix::test::LogCapture capture;
        PrintCommandLine();
        EXPECT_EQ(capture.Text(), c.printed);
    }
}

TEST_F(CommandLineTests, AbortOutsideBatchModeOnlyLogs)
{
    Use({"program"});
    {
        orvix::test::LogMessageRecorder recorder;
        orvix::test::LogCapture capture;
        AbortBatchModeOnFailure("");
        EXPECT_TRUE(recorder.Messages().empty());
        EXPECT_TRUE(capture.Text().empty());
    }
    orvix::test::LogMessageRecorder recorder;
    orvix::test::LogCapture capture;
    AbortBatchModeOnFailure("could not load %s");
    const std::vector<orvix::test::LogMessageRecorder::Message> messages = recorder.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "could not load %s");
    EXPECT_EQ(messages[0].mode, kLogModeError);
    EXPECT_FALSE(capture.Contains("Aborting batchmode"));
}

TEST_F(CommandLineTests, AbortInBatchModeExitsWithCodeOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Use({"program", "-batchmode"});
    EXPECT_EXIT(
        {
            orvix::test::LogCapture::SendLogToStandardError();
            AbortBatchModeOnFailure("disk full");
        },
        ::testing::ExitedWithCode(1), "\nAborting batchmode due to failure:\ndisk full\n\n");
}

TEST_F(CommandLineTests, StringListIsCopiedInAndOut)
{
    EngineStringVector list;
    list.emplace_back("first");
    list.emplace_back("a second string longer than fifteen");
    SetCommandLineStringList(list);
    list.clear();
    const EngineStringVector copy = GetCommandLineStringList();
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_STREQ(copy[1].c_str(), "a second string longer than fifteen");
    SetCommandLineStringList(EngineStringVector());
    EXPECT_TRUE(GetCommandLineStringList().empty());
}
} // namespace
