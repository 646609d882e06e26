// The Application calls that need no scripting runtime: the forced crashes,
// each in a process of its own, and the operation an authorization request
// answers with.
#include "artifacts/generated/common/runtime/ApplicationBindings.gen.h"

#include <gtest/gtest.h>

#include <csignal>

#include "Runtime/Assets/UserAuthorizationOperation.h"

namespace
{
TEST(ApplicationBindingsDeathTest, ForcedCrashesEndTheProcessByTheirMode)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The address and thread checkers take the fault signal over and end the process themselves, naming it.
    EXPECT_DEATH(ApplicationBindings::ForceCrash(0), "SEGV");
#else
    EXPECT_EXIT(ApplicationBindings::ForceCrash(0), ::testing::KilledBySignal(SIGSEGV), "");
#endif
    EXPECT_EXIT(ApplicationBindings::ForceCrash(1), ::testing::KilledBySignal(SIGABRT), "");
    EXPECT_EXIT(ApplicationBindings::ForceCrash(2), ::testing::KilledBySignal(SIGABRT), "");
    // Any other mode returns: this process carries on to the end of the test.
    for (int32_t mode : {-1, 3, 1000})
        ApplicationBindings::ForceCrash(mode);
}

TEST(UserAuthorizationOperationTest, ItIsDoneFromTheStartAndKeepsNothingSetOnIt)
{
    UserAuthorizationOperation* operation = NewUserAuthorizationOperation();
    ASSERT_NE(operation, nullptr);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(operation->GetProgress(), 0.0f);
    operation->SetPriority(4);
    operation->SetAllowSceneActivation(false);
    EXPECT_EQ(operation->GetPriority(), 0);
    EXPECT_TRUE(operation->GetAllowSceneActivation());
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    EXPECT_EQ(operation->GetMemoryLabel(), kMemDefault);
    operation->Release();
}
} // namespace
