#include "Runtime/Core/LogMessageOnce.h"

#include <iterator>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/EngineString.h"
#include "Tests/Runtime/Core/AllocationFailure.h"
#include "Tests/Support/EngineMessageCapture.h"

namespace
{
using orvix::test::EngineMessageCapture;

class LogMessageOnceTest : public ::testing::Test
{
protected:
    void SetUp() override { CreateLogMessageOnceSet(); }
    void TearDown() override { DestroyLogMessageOnceSet(); }
};

struct OnceCase
{
    const char* name;
    const char* secondText;
    LogModeFlags secondMode;
    int32_t secondInstance;
    int expectedMessages;
};

const OnceCase kOnceCases[] = {
    {"same key", "missing target", 0x100, 7, 1},     {"other object", "missing target", 0x100, 8, 2},
    {"other mode", "missing target", 0x200, 7, 2},   {"prefix text", "missing", 0x100, 7, 2},
    {"longer text", "missing target!", 0x100, 7, 2},
};

TEST_F(LogMessageOnceTest, AKeyIsTextModeAndObject)
{
    for (const OnceCase& c : kOnceCases)
    {
        ClearLogMessageOnce();
        EngineMessageCapture log;
        LogMessageOnce(EngineString("missing target"), 0x100, 7);
        LogMessageOnce(EngineString(c.secondText), c.secondMode, c.secondInstance);
        LogMessageOnce(EngineString(c.secondText), c.secondMode, c.secondInstance);
        EXPECT_EQ(static_cast<int>(log.Messages().size()), c.expectedMessages) << c.name;
    }
}

TEST_F(LogMessageOnceTest, ModesOneAndTwoHundredAreTwoMessages)
{
    EngineMessageCapture log;
    LogMessageOnce(EngineString("text"), 0x1, 3);
    LogMessageOnce(EngineString("text"), 0x200, 3);
    LogMessageOnce(EngineString("text"), 0x1, 3);
    ASSERT_EQ(log.Messages().size(), 2u);
    EXPECT_EQ(log.Messages()[0].mode, 0x1u);
    EXPECT_EQ(log.Messages()[1].mode, 0x200u);
    EXPECT_EQ(log.Messages()[1].instanceID, 3);
    EXPECT_EQ(log.Messages()[1].line, 0);
}

TEST_F(LogMessageOnceTest, ClearingLetsTheMessageAgain)
{
    EngineMessageCapture log;
    LogMessageOnce(EngineString("again"), 0x200, 0);
    LogMessageOnce(EngineString("again"), 0x200, 0);
    ClearLogMessageOnce();
    LogMessageOnce(EngineString("again"), 0x200, 0);
    EXPECT_EQ(log.Messages().size(), 2u);
}

TEST(LogMessageOnce, WithoutTheSetEveryCallLogs)
{
    DestroyLogMessageOnceSet();
    EXPECT_FALSE(HasLogMessageOnceSet());
    EngineMessageCapture log;
    for (int i = 0; i < 3; ++i)
        LogMessageOnce(EngineString("every time"), 0x100, 1);
    EXPECT_EQ(log.Messages().size(), 3u);
}

TEST_F(LogMessageOnceTest, ThreadsMayReportWhileTheSetIsCleared)
{
    EngineMessageCapture log;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                LogMessageOnce(EngineString("from a worker"), 0x200, t);
        });
    for (int i = 0; i < 50; ++i)
        ClearLogMessageOnce();
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_GE(log.Messages().size(), 4u);
}
TEST_F(LogMessageOnceTest, AKeyThatCannotBeStoredIsLoggedEachTimeAndTheSetStaysWhole)
{
    EngineMessageCapture log;
    LogMessageOnce(EngineString("remembered"), 0x200, 1);
    {
        ScopedAllocationFailure failure;
        LogMessageOnce(EngineString("not stored"), 0x200, 2);
        LogMessageOnce(EngineString("not stored"), 0x200, 2);
        LogMessageOnce(EngineString("remembered"), 0x200, 1);
        EXPECT_GT(failure.GetRefusedCount(), 0);
    }
    LogMessageOnce(EngineString("not stored"), 0x200, 2);
    LogMessageOnce(EngineString("not stored"), 0x200, 2);
    ASSERT_EQ(log.Messages().size(), 4u);
    EXPECT_EQ(log.Messages()[1].instanceID, 2);
    EXPECT_EQ(log.Messages()[2].instanceID, 2);
    EXPECT_EQ(log.Messages()[3].instanceID, 2);
}

TEST_F(LogMessageOnceTest, KeysStaySortedWhateverTheOrderOfArrival)
{
    // Arrivals before, between and after the keys already held.
    const int32_t instances[] = {5, 1, 9, 3, 7, 0, 10, 4};
    EngineMessageCapture log;
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int32_t instance : instances)
            LogMessageOnce(EngineString("sorted"), 0x100, instance);
    }
    EXPECT_EQ(log.Messages().size(), std::size(instances));
}
} // namespace
