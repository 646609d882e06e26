#include "Runtime/Mono/ManagedErrors.h"

#include <string>

#include <gtest/gtest.h>

#include "Runtime/Threading/AtomicSafety/AtomicSafetyHandle.h"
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

struct RaiserScope
{
    RaiserScope()
    {
        g_Raised.clear();
        g_RaiseCount = 0;
        SetManagedInvalidOperationRaiser(&RecordRaise);
    }
    ~RaiserScope() { SetManagedInvalidOperationRaiser(nullptr); }
};

TEST(ManagedErrors, FormattedTextReachesTheRuntimesRaiseOnce)
{
    RaiserScope raiser;
    orvix::test::LogMessageRecorder messages;
    RaiseInvalidOperationError("The %s has been %s.", "Buffer", "deallocated");
    EXPECT_EQ(g_RaiseCount, 1);
    EXPECT_EQ(g_Raised, "The Buffer has been deallocated.");
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(ManagedErrors, WithoutARuntimeTheTextIsLoggedAsAnErrorNotAsAFormat)
{
    orvix::test::LogCapture capture;
    orvix::test::LogMessageRecorder messages;
    RaiseInvalidOperationError("%s", "100%s sure");
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, "100%s sure");
    EXPECT_EQ(messages.Messages()[0].mode, kLogModeError);
}

TEST(ManagedErrors, SafetyHandleChecksRaiseThroughTheScriptingLayer)
{
    RaiserScope raiser;
    AtomicSafetyHandle handle = AtomicSafetyHandle::Create();
    AtomicSafetyHandle::Release(handle);
    EXPECT_FALSE(AtomicSafetyHandle::CheckReadAndThrowNoEarlyOut(handle));
    EXPECT_EQ(g_RaiseCount, 1);
    EXPECT_EQ(g_Raised, "The Buffer has been deallocated.");
}
} // namespace
