#include "Runtime/Mono/ManagedExceptions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/FakeManagedCalls.h"

namespace
{
TEST(ManagedExceptionsTest, TheFirstFrameGivesTheFileAndLine)
{
    struct Case
    {
        const char* trace;
        const char* file;
        int line;
    };
    const Case cases[] = {
        {"at Game.Player.Update () (at Assets/A.cs:7)", "Assets/A.cs", 7},
        {"Player:Update() (at Assets\\Sub\\A.cs:12)\nOther (at B.cs:3)", "Assets/Sub/A.cs", 12},
        {"X (at C:\\x.cs:3)", "C", 0},
        {"(at a.cs: -5)", "a.cs", -5},
        {"(at a.cs:x)", "a.cs", 0},
        // Left untouched: too short, no "(at ", no ":" after it.
        {"(at", "untouched", 99},
        {"", "untouched", 99},
        {"at Game.Player.Update ()", "untouched", 99},
        {"frame (at Assets/A.cs)", "untouched", 99},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.trace);
        EngineString file("untouched");
        int line = 99;
        ExtractFileAndLineFromStackTrace(c.trace, line, file);
        EXPECT_STREQ(file.c_str(), c.file);
        EXPECT_EQ(line, c.line);
    }
}
} // namespace

namespace
{
using orvix::test::FakeManagedCalls;
using orvix::test::FakeManagedInvocation;

class ManagedExceptionTextTest : public testing::Test
{
protected:
    FakeManagedCalls calls;
    std::optional<orvix::test::FakeStackTraceTable> table{std::in_place};
    ScriptingWrapper exception = {};
};

TEST_F(ManagedExceptionTextTest, TheTextsComeFromTheEnginesMethodsAndTheProcessedTraceGivesTheFrame)
{
    calls.onInvoke = [](const FakeManagedInvocation& call) {
        FakeManagedCalls::Answer answer;
        if (call.method == "ExtractStringFromExceptionInternal")
        {
            *static_cast<ManagedStringRef*>(call.Reference(1)) = NewManagedString("Boom: bad");
            *static_cast<ManagedStringRef*>(call.Reference(2)) = NewManagedString("raw (at Raw.cs:1)");
        }
        else
        {
            // The post-processing is asked to strip, with the raw trace.
            EXPECT_EQ(call.Text(0), "raw (at Raw.cs:1)");
            EXPECT_TRUE(call.Bool(1));
            answer.result = NewManagedString("done (at Assets\\Sub\\A.cs:12)");
        }
        return answer;
    };
    ManagedExceptionText text;
    ExtractManagedExceptionText(reinterpret_cast<MonoException*>(&exception), text);
    EXPECT_STREQ(text.message.c_str(), "Boom: bad");
    EXPECT_STREQ(text.rawStackTrace.c_str(), "raw (at Raw.cs:1)");
    EXPECT_STREQ(text.processedStackTrace.c_str(), "done (at Assets\\Sub\\A.cs:12)");
    EXPECT_STREQ(text.file.c_str(), "Assets/Sub/A.cs");
    EXPECT_EQ(text.line, 12);
    EXPECT_EQ(text.errorNumber, 0);
    ASSERT_EQ(calls.invocations.size(), 2u);
    EXPECT_EQ(calls.invocations[0].Reference(0), &exception);
}

TEST_F(ManagedExceptionTextTest, WithoutAStackTraceNothingIsPostProcessed)
{
    calls.onInvoke = [](const FakeManagedInvocation& call) {
        *static_cast<ManagedStringRef*>(call.Reference(1)) = NewManagedString("only a message");
        return FakeManagedCalls::Answer{};
    };
    ManagedExceptionText text;
    ExtractManagedExceptionText(reinterpret_cast<MonoException*>(&exception), text);
    EXPECT_STREQ(text.message.c_str(), "only a message");
    EXPECT_TRUE(text.rawStackTrace.empty());
    EXPECT_TRUE(text.processedStackTrace.empty());
    EXPECT_TRUE(text.file.empty());
    EXPECT_EQ(text.line, -1);
    EXPECT_EQ(calls.invocations.size(), 1u);
}

TEST_F(ManagedExceptionTextTest, AnExceptionWhileExtractingIsReportedAndTheRecordStays)
{
    ScriptingWrapper second = {};
    calls.onInvoke = [&](const FakeManagedInvocation&) { return FakeManagedCalls::Answer{nullptr, &second}; };
    ManagedExceptionText text;
    text.message = "kept";
    text.line = 4;
    orvix::test::EngineMessageCapture log;
    ExtractManagedExceptionText(reinterpret_cast<MonoException*>(&exception), text);
    EXPECT_STREQ(text.message.c_str(), "kept");
    EXPECT_EQ(text.line, 4);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].text.rfind("Couldn't extract exception string from exception (another exception of "
                                           "class 'FakeClass' was thrown while processing the stack trace)",
                                           0),
              0u);
}

TEST_F(ManagedExceptionTextTest, WithoutTheEnginesMethodTheRecordIsEmpty)
{
    table.reset();
    table.emplace(false);
    ManagedExceptionText text;
    text.message = "old";
    ExtractManagedExceptionText(reinterpret_cast<MonoException*>(&exception), text);
    EXPECT_TRUE(text.message.empty());
    EXPECT_EQ(text.line, -1);
    EXPECT_TRUE(calls.invocations.empty());
}
} // namespace
