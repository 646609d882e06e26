#include "Runtime/Mono/ManagedErrors.h"

#include <string>

#include <gtest/gtest.h>

#include "Tests/Support/LogCapture.h"

namespace
{
std::string g_Raised;
int g_RaiseCount = 0;

void RecordRaise(const char* message)
{
    g_Raised = message;
    ++g_RaiseCount;
}

struct RaiseCase
{
    const char* name;
    void (*setRaiser)(ManagedExceptionRaiser);
    void (*raise)();
    const char* expected;
};

const RaiseCase kRaiseCases[] = {
    {"NullReference", &SetManagedNullReferenceRaiser, [] { RaiseNullReferenceError("GetRef"); }, "GetRef"},
    {"IndexOutOfRange", &SetManagedIndexOutOfRangeRaiser, [] { RaiseIndexOutOfRangeError("%s", "GetKey"); }, "GetKey"},
    {"IndexOutOfRangeFormatted", &SetManagedIndexOutOfRangeRaiser,
     [] { RaiseIndexOutOfRangeError("index %d of %d", 3, 2); }, "index 3 of 2"},
};

TEST(ManagedExceptionRaise, FormattedTextReachesOnlyItsOwnRaiser)
{
    for (const RaiseCase& c : kRaiseCases)
    {
        g_Raised.clear();
        g_RaiseCount = 0;
        c.setRaiser(&RecordRaise);
        orvix::test::LogMessageRecorder messages;
        c.raise();
        EXPECT_EQ(g_RaiseCount, 1) << c.name;
        EXPECT_EQ(g_Raised, c.expected) << c.name;
        EXPECT_TRUE(messages.Messages().empty()) << c.name;
        c.setRaiser(nullptr);
    }
    // The two raisers are separate slots.
    g_RaiseCount = 0;
    SetManagedNullReferenceRaiser(&RecordRaise);
    orvix::test::LogCapture capture;
    orvix::test::LogMessageRecorder messages;
    RaiseIndexOutOfRangeError("RemoveKey");
    EXPECT_EQ(g_RaiseCount, 0);
    EXPECT_EQ(messages.Messages().size(), 1u);
    SetManagedNullReferenceRaiser(nullptr);
}

TEST(ManagedExceptionRaise, WithoutARuntimeTheTextIsLoggedAsAnError)
{
    for (const RaiseCase& c : kRaiseCases)
    {
        orvix::test::LogCapture capture;
        orvix::test::LogMessageRecorder messages;
        c.raise();
        ASSERT_EQ(messages.Messages().size(), 1u) << c.name;
        EXPECT_EQ(messages.Messages()[0].text, c.expected) << c.name;
        EXPECT_EQ(messages.Messages()[0].mode, kLogModeError) << c.name;
    }
}
} // namespace
