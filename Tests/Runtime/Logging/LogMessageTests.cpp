#include "Runtime/Logging/LogMessage.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Logging/LogMessageCallbacks.h"
#include "Runtime/Logging/LogMessageRecord.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Player/MainThreadID.h"
#include "Tests/Support/LogCapture.h"

namespace
{
struct SinkWrite
{
    int type;
    std::string format;
    std::string text;
};

std::vector<SinkWrite> g_SinkWrites;

int64_t RecordingSink(int32_t type, const char* format, va_list arguments)
{
    va_list copy;
    va_copy(copy, arguments);
    std::string text(static_cast<size_t>(std::vsnprintf(nullptr, 0, format, copy)), '\0');
    va_end(copy);
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    g_SinkWrites.push_back(SinkWrite{type, format, text});
    return 1;
}

// Each test starts from the initial stack-trace settings and leaves them so.
class LogMessageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < kStackTraceLogTypeEntryCount; ++i)
            m_SavedSettings[i] = GetStackTraceLogType(i);
        g_SinkWrites.clear();
        AddLogHandler(&RecordingSink);
    }

    void TearDown() override
    {
        RemoveLogHandler(&RecordingSink);
        for (int i = 0; i < kStackTraceLogTypeEntryCount; ++i)
            SetStackTraceLogType(i, m_SavedSettings[i]);
        SetLogStackTraceHook(nullptr);
    }

    int32_t m_SavedSettings[kStackTraceLogTypeEntryCount] = {};
};

TEST_F(LogMessageTest, InitialStackTraceSettingsAreScriptOnlyExceptLog)
{
    const int32_t expected[kStackTraceLogTypeEntryCount] = {1, 1, 1, 0, 1, 1};
    for (int i = 0; i < kStackTraceLogTypeEntryCount; ++i)
        EXPECT_EQ(m_SavedSettings[i], expected[i]) << "entry " << i;
}

struct LogBytesCase
{
    const char* name;
    const char* message;
    int32_t errorNumber;
    const char* file;
    int32_t line;
    LogModeFlags mode;
    int settingIndex; // -1: settings as they start
    int32_t settingValue;
    const char* expectedLog;
    const char* expectedSinkFormat;
    const char* expectedSinkText;
};

const LogBytesCase kLogBytesCases[] = {
    {"error under ScriptOnly without a hook", "msg", 0, "", 0, 0x1, -1, 0, "msg\n \n(Filename:  Line: 0)\n\n", "%s\n\n",
     "msg\n\n"},
    {"log under None", "msg", 0, "", 12, 0x4, kLogTypeLog, kStackTraceLogNone, "msg\n", "%s\n\n", "msg\n\n"},
    {"warning keeps the suffix under None", "msg", 0, "", 7, 0x200, kLogTypeWarning, kStackTraceLogNone,
     "msg\n \n(Filename:  Line: 7)\n\n", "%s\n\n", "msg\n\n"},
    {"script error keeps the suffix under None", "msg", 0, "a.cs", 3, 0x100, kLogTypeError, kStackTraceLogNone,
     "msg\n \n(Filename: a.cs Line: 3)\n\n", "%s\n\n", "msg\n\n"},
    {"no-stack-trace error under Full", "msg", 0, "f.cpp", 3, 0x40001, kLogTypeError, kStackTraceLogFull,
     "msg\n \n(Filename: f.cpp Line: 3)\n\n", "%s\n\n", "msg\n\n"},
    {"error number", "msg", 5, "", 0, 0x1, -1, 0, "msg\n \n(Error: 5 Filename:  Line: 0)\n\n", "%s (Error: %d)\n\n",
     "msg (Error: 5)\n\n"},
    {"assertion", "msg", 0, "", 0, 0x2, -1, 0, "msg\n \n(Filename:  Line: 0)\n\n", "%s\n\n",
     "Assertion failed: msg\n\n\n"},
    {"error under None", "msg", 0, "", 9, 0x1, kLogTypeError, kStackTraceLogNone, "msg\n", "%s\n\n", "msg\n\n"},
    {"message text is not a format", "%s%n%d", 0, "", 0, 0x1, -1, 0, "%s%n%d\n \n(Filename:  Line: 0)\n\n", "%s\n\n",
     "%s%n%d\n\n"},
    {"unknown setting value attaches nothing but keeps the suffix", "msg", 0, "", 1, 0x1, kLogTypeError, 7,
     "msg\n \n(Filename:  Line: 1)\n\n", "%s\n\n", "msg\n\n"},
};

TEST_F(LogMessageTest, WritesTheExactBytesOfEachCase)
{
    for (const LogBytesCase& c : kLogBytesCases)
    {
        SCOPED_TRACE(c.name);
        if (c.settingIndex >= 0)
            SetStackTraceLogType(c.settingIndex, c.settingValue);
        g_SinkWrites.clear();
        {
            orvix::test::LogCapture capture;
            LogMessage(c.message, c.errorNumber, c.file, c.line, c.mode, 0, 0, 0);
            EXPECT_EQ(capture.Text(), c.expectedLog);
        }
        ASSERT_EQ(g_SinkWrites.size(), 1u);
        EXPECT_EQ(g_SinkWrites[0].format, c.expectedSinkFormat);
        EXPECT_EQ(g_SinkWrites[0].text, c.expectedSinkText);
        EXPECT_EQ(g_SinkWrites[0].type, GetLogMessageType(c.mode));
        if (c.settingIndex >= 0)
            SetStackTraceLogType(c.settingIndex, m_SavedSettings[c.settingIndex]);
    }
}

TEST(LogMessageTypeTest, FirstMatchingClassWins)
{
    const struct
    {
        LogModeFlags mode;
        LogMessageType type;
    } cases[] = {
        {0x1, kLogTypeError},         {0x2, kLogTypeAssert},        {0x4, kLogTypeLog},
        {0x11, kLogTypeError},        {0x8011, kLogTypeError},      {0x200, kLogTypeWarning},
        {0x80, kLogTypeWarning},      {0x1000, kLogTypeWarning},    {0x804, kLogTypeError},
        {0x20001, kLogTypeException}, {0x20100, kLogTypeException}, {0x200000, kLogTypeAssert},
        {0x204000, kLogTypeAssert},   {0x4400, kLogTypeLog},        {0x40000, kLogTypeLog},
        {0x100000, kLogTypeError},    {0x2000, kLogTypeError},      {0x0, kLogTypeLog},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetLogMessageType(c.mode), c.type) << std::hex << c.mode;
}

TEST_F(LogMessageTest, WriterLevelFollowsTheMode)
{
    const struct
    {
        LogModeFlags mode;
        int level;
    } cases[] = {
        {0x1, 0},  {0x11, 0},    {0x20100, 0}, {0x2, 1},   {0x200000, 1}, {0x200, 2},
        {0x80, 2}, {0x40084, 3}, {0x4, 3},     {0x804, 3}, {0x4400, 3},   {0x40044, 3},
    };
    for (const auto& c : cases)
    {
        orvix::test::LogCapture capture;
        LogMessage("m", 0, "", 0, c.mode, 0, 0, 0);
        const auto writes = capture.Writes();
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].level, c.level) << std::hex << c.mode;
    }
    orvix::test::LogCapture capture;
    LogPrintf("x");
    ASSERT_EQ(capture.Writes().size(), 1u);
    EXPECT_EQ(capture.Writes()[0].level, kLogOutputLevelPrintf);
}

TEST_F(LogMessageTest, SettingsOutsideTheTableAreIgnoredAndReadAsNone)
{
    for (int index : {-1, 6, 7, 1000, -1000})
    {
        SetStackTraceLogType(index, kStackTraceLogFull);
        EXPECT_EQ(GetStackTraceLogType(index), 0) << index;
    }
    for (int i = 0; i < kStackTraceLogTypeEntryCount; ++i)
        EXPECT_EQ(GetStackTraceLogType(i), m_SavedSettings[i]) << i;

    SetStackTraceLogType(5, kStackTraceLogFull);
    EXPECT_EQ(GetStackTraceLogType(5), kStackTraceLogFull);
    SetStackTraceLogTypeForAll(kStackTraceLogNone);
    for (int i = 0; i < kStackTraceLogTypeEntryCount; ++i)
        EXPECT_EQ(GetStackTraceLogType(i), kStackTraceLogNone) << i;
}

struct CallbackEvent
{
    std::string text;
    LogMessageType type;
    bool isMainThread;
    std::string stackTrace;
    std::string logStackTrace;
};

std::vector<CallbackEvent> g_CallbackEvents;

void RecordingCallback(const LogMessageRecord& record, LogMessageType type, bool isMainThread)
{
    g_CallbackEvents.push_back(
        CallbackEvent{record.message, type, isMainThread, record.stackTrace, record.logStackTrace});
}

// Logs one level deeper each time it is told of a message.
void LoggingCallback(const LogMessageRecord& record, LogMessageType, bool)
{
    const std::string text = record.message;
    if (text == "outer")
        LogMessage("inner", 0, "", 0, 0x4, 0, 0, 0);
    else if (text == "inner")
        LogMessage("innermost", 0, "", 0, 0x4, 0, 0, 0);
}

TEST_F(LogMessageTest, OneLevelOfReentryPrintsTheNextIsDropped)
{
    ASSERT_TRUE(GetLogMessageCallbacks().Register(&LoggingCallback));
    orvix::test::LogCapture capture;
    LogMessage("outer", 0, "", 0, 0x4, 0, 0, 0);
    GetLogMessageCallbacks().Unregister(&LoggingCallback);

    // The inner message is printed from inside the outer one's callbacks.
    EXPECT_EQ(capture.Text(), "inner\nouter\n");
    LogMessage("after", 0, "", 0, 0x4, 0, 0, 0);
    EXPECT_EQ(capture.Text(), "inner\nouter\nafter\n") << "the depth counter came back to zero";
}

TEST_F(LogMessageTest, CallbacksSeeTypeAndWhetherTheyRunOnTheMainThread)
{
    const pthread_t previousMain = GetMainThreadID();
    SetMainThreadID(pthread_self());
    g_CallbackEvents.clear();
    ASSERT_TRUE(GetLogMessageCallbacks().Register(&RecordingCallback));
    {
        orvix::test::LogCapture capture;
        LogMessage("on main", 0, "", 0, 0x20001, 0, 0, 0);
        std::thread other([] { LogMessage("on worker", 0, "", 0, 0x200, 0, 0, 0); });
        other.join();
    }
    GetLogMessageCallbacks().Unregister(&RecordingCallback);
    SetMainThreadID(previousMain);

    ASSERT_EQ(g_CallbackEvents.size(), 2u);
    EXPECT_EQ(g_CallbackEvents[0].text, "on main");
    EXPECT_EQ(g_CallbackEvents[0].type, kLogTypeException);
    EXPECT_TRUE(g_CallbackEvents[0].isMainThread);
    EXPECT_EQ(g_CallbackEvents[1].type, kLogTypeWarning);
    EXPECT_FALSE(g_CallbackEvents[1].isMainThread);
}

TEST_F(LogMessageTest, PrintWithoutNotifySkipsTheCallbacks)
{
    g_CallbackEvents.clear();
    ASSERT_TRUE(GetLogMessageCallbacks().Register(&RecordingCallback));
    orvix::test::LogCapture capture;
    LogMessageRecord record;
    record.message = "managed";
    record.stackTrace = "at A()";
    record.logStackTrace = "at A() in a.cs";
    record.mode = 0x20100;
    record.notify = false;
    record.Print();
    GetLogMessageCallbacks().Unregister(&RecordingCallback);

    EXPECT_TRUE(g_CallbackEvents.empty());
    EXPECT_EQ(capture.Text(), "managed\nat A() in a.cs \n(Filename:  Line: 0)\n\n");
}

TEST_F(LogMessageTest, PrintWithoutStackTracesUsesTheSingleLineSuffix)
{
    // Beyond the joining buffer the same bytes come from the parts.
    const std::string longText(20000, 'p');
    for (const std::string& text : {std::string("plain"), longText})
    {
        orvix::test::LogCapture capture;
        LogMessageRecord record;
        record.message = text.c_str();
        record.mode = 0x1;
        record.line = 4;
        record.Print();
        EXPECT_EQ(capture.Text(), text + " (Filename:  Line: 4)\n") << text.size() << " characters";
    }
}

TEST_F(LogMessageTest, FullAttachesTheNativeStackTraceToBothTexts)
{
    SetStackTraceLogType(kLogTypeError, kStackTraceLogFull);
    g_CallbackEvents.clear();
    ASSERT_TRUE(GetLogMessageCallbacks().Register(&RecordingCallback));
    orvix::test::LogCapture capture;
    LogMessage("traced", 0, "", 5, 0x1, 0, 0, 0);
    GetLogMessageCallbacks().Unregister(&RecordingCallback);

    ASSERT_EQ(g_CallbackEvents.size(), 1u);
    const std::string& trace = g_CallbackEvents[0].stackTrace;
    EXPECT_EQ(trace, g_CallbackEvents[0].logStackTrace);
    EXPECT_EQ(trace.rfind("#00 0x", 0), 0u) << trace;
    EXPECT_NE(trace.find("LogMessage"), std::string::npos) << trace;
    EXPECT_EQ(capture.Text(), "traced\n" + trace + " \n(Filename:  Line: 5)\n\n");
}

void FillingStackTraceHook(const char* message, LogTextBuffer stackTrace, LogTextBuffer logStackTrace, int32_t,
                           LogTextBuffer file, int32_t& line, LogModeFlags, int32_t)
{
    std::snprintf(stackTrace.text, stackTrace.capacity, "listener trace of %s", message);
    std::snprintf(logStackTrace.text, logStackTrace.capacity, "log trace");
    std::snprintf(file.text, file.capacity, "Script.cs");
    line = 42;
}

std::string g_Forwarded;

void RecordingForwardHook(const char* text, int32_t, const char*, int32_t, LogModeFlags, int32_t, int32_t, int64_t)
{
    g_Forwarded = text;
}

TEST_F(LogMessageTest, ScriptOnlyAsksTheHookForTracesFileAndLine)
{
    SetLogStackTraceHook(&FillingStackTraceHook);
    SetLogForwardHook(&RecordingForwardHook);
    orvix::test::LogCapture capture;
    LogMessage("scripted", 0, "", 1, 0x1, 0, 0, 0);
    ClearLogForwardHook(&RecordingForwardHook);

    EXPECT_EQ(capture.Text(), "scripted\nlog trace \n(Filename: Script.cs Line: 42)\n\n");
    EXPECT_EQ(g_Forwarded, "scripted\nlistener trace of scripted");
}

TEST_F(LogMessageTest, ClearLogForwardHookClearsOnlyTheGivenHook)
{
    g_Forwarded.clear();
    SetLogForwardHook(&RecordingForwardHook);
    ClearLogForwardHook(nullptr);
    orvix::test::LogCapture capture;
    LogMessage("kept", 0, "", 0, 0x4, 0, 0, 0);
    EXPECT_EQ(g_Forwarded, "kept\n");
    ClearLogForwardHook(&RecordingForwardHook);
    LogMessage("gone", 0, "", 0, 0x4, 0, 0, 0);
    EXPECT_EQ(g_Forwarded, "kept\n");
}

TEST_F(LogMessageTest, MessagesLongerThanTheLineBufferArePrintedWhole)
{
    const std::string longText(20000, 'x');
    orvix::test::LogCapture capture;
    LogMessage(longText.c_str(), 0, "", 2, 0x1, 0, 0, 0);
    LogMessage(longText.c_str(), 0, "", 2, 0x2, 0, 0, 0);
    EXPECT_EQ(capture.Text(), longText + "\n \n(Filename:  Line: 2)\n\n" + longText + "\n \n(Filename:  Line: 2)\n\n");
    ASSERT_EQ(g_SinkWrites.size(), 2u);
    EXPECT_EQ(g_SinkWrites[1].text.substr(0, 18), "Assertion failed: ");
    EXPECT_EQ(g_SinkWrites[1].text.size(), std::string("Assertion failed: ").size() + longText.size() + 3);
}

TEST_F(LogMessageTest, AssertMessageIsAnAssertion)
{
    orvix::test::LogCapture capture;
    LogAssertMessage("a == b", "x.cpp", 99, 17);
    EXPECT_EQ(capture.Text(), "a == b\n \n(Filename: x.cpp Line: 17)\n\n");
    ASSERT_EQ(g_SinkWrites.size(), 1u);
    EXPECT_EQ(g_SinkWrites[0].type, kLogTypeAssert);
    EXPECT_FALSE(ShouldBreakIntoDebugger());
}

uint32_t g_EventValue = 0;

TEST(LogHooksTest, EventAndQueryHooksAnswerOnlyWhenInstalled)
{
    CallLogEventHook(3);
    EXPECT_EQ(CallLogQueryHook(1, 2, 3, 4, 5, 6), 0);

    SetLogEventHook([](uint32_t value) { g_EventValue = value; });
    SetLogQueryHook([](uintptr_t a, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t f) -> int64_t {
        return static_cast<int64_t>(a * 10 + f);
    });
    CallLogEventHook(7);
    EXPECT_EQ(g_EventValue, 7u);
    EXPECT_EQ(CallLogQueryHook(1, 2, 3, 4, 5, 6), 16);
    SetLogEventHook(nullptr);
    SetLogQueryHook(nullptr);
}

TEST(LogDepthTest, ResettingTheCountersKeepsLogging)
{
    orvix::test::LogCapture capture;
    ResetLogMessageDepthCounters();
    LogMessage("after reset", 0, "", 0, 0x4, 0, 0, 0);
    EXPECT_EQ(capture.Text(), "after reset\n");
}
} // namespace
