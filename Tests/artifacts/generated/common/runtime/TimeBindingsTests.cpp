#include "artifacts/generated/common/runtime/TimeBindings.gen.h"

#include <gtest/gtest.h>

#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Tests/Support/LogCapture.h"

namespace
{
double g_Now = 0.0;

double FakeClock()
{
    return g_Now;
}

class TimeBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Now = 50.0;
        TimeManager::SetClock(&FakeClock);
        time = new TimeManager(kMemBaseObject, kObjectCreateNormal);
        time->Reset();
        time->AwakeAfterLoad(0);
        time->ResetTime(true);
        SetGameManagerByIndex(kTimeManager, time);
    }
    void TearDown() override
    {
        SetGameManagerByIndex(kTimeManager, nullptr);
        delete time;
        TimeManager::SetClock(nullptr);
    }

    TimeManager* time = nullptr;
};

TEST_F(TimeBindingsTest, TheCallsReadAndWriteTheTimeManager)
{
    namespace tb = TimeBindings;
    time->SetCaptureFrameRate(4);
    time->Update();
    time->Update();
    EXPECT_EQ(tb::get_time(), 0.5f);
    EXPECT_EQ(tb::get_deltaTime(), 0.25f);
    EXPECT_EQ(tb::get_frameCount(), 2);
    EXPECT_EQ(tb::get_renderedFrameCount(), 2);
    EXPECT_EQ(tb::get_captureFramerate(), 4);
    EXPECT_EQ(tb::get_fixedDeltaTime(), 0.02f);
    EXPECT_EQ(tb::get_maximumDeltaTime(), 0.33333334f);
    EXPECT_EQ(tb::get_maximumParticleDeltaTime(), 0.03f);
    EXPECT_EQ(tb::get_timeScale(), 1.0f);
    EXPECT_FALSE(tb::get_inFixedTimeStep());
    ASSERT_TRUE(time->CheckFixedStep());
    EXPECT_TRUE(tb::get_inFixedTimeStep());
    EXPECT_EQ(tb::get_time(), tb::get_fixedTime());

    // The setters are the manager's, checks included; the capture rate is
    // stored unchecked.
    tb::set_captureFramerate(-7);
    EXPECT_EQ(time->GetCaptureFrameRate(), -7);
    tb::set_fixedDeltaTime(0.0f);
    EXPECT_EQ(time->GetFixedDeltaTime(), 0.0001f);
    tb::set_maximumDeltaTime(0.5f);
    EXPECT_EQ(time->GetMaximumDeltaTime(), 0.5f);
    tb::set_maximumParticleDeltaTime(0.07f);
    EXPECT_EQ(time->GetMaximumParticleDeltaTime(), 0.07f);
    orvix::test::LogCapture log;
    tb::set_timeScale(101.0f);
    EXPECT_EQ(time->GetTimeScale(), 1.0f);
    EXPECT_TRUE(log.Contains("Time.timeScale is out of range. Needs to be between 0 and 100."));
    tb::set_timeScale(2.0f);
    EXPECT_EQ(tb::get_timeScale(), 2.0f);

    g_Now += 3.0;
    EXPECT_EQ(tb::get_realtimeSinceStartup(), 3.0f);
}
} // namespace
