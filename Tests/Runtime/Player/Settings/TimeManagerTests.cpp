#include "Runtime/Player/Settings/TimeManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Player/ElapsedWallClock.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// The manager's clock and sleep, driven by the test.
double g_Now = 0.0;
std::vector<double> g_Sleeps;

double FakeClock()
{
    return g_Now;
}

void RecordSleep(double seconds)
{
    g_Sleeps.push_back(seconds);
    // A real sleep ends a little late.
    g_Now += seconds + 1e-7;
}

class TimeManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_Now = 1000.0;
        g_Sleeps.clear();
        TimeManager::SetClock(&FakeClock);
        TimeManager::SetSleep(&RecordSleep);
        time.Reset();
        time.AwakeAfterLoad(0);
        time.ResetTime(true);
    }
    void TearDown() override
    {
        TimeManager::SetClock(nullptr);
        TimeManager::SetSleep(nullptr);
    }

    // Two updates: the first only records real time, the second moves by
    // the fixed 0.02; afterwards frames follow the clock.
    void StartFrames()
    {
        time.Update();
        g_Now += 0.02;
        time.Update();
    }

    int CountFixedSteps()
    {
        int steps = 0;
        while (time.CheckFixedStep())
            ++steps;
        return steps;
    }

    TimeManager time{kMemBaseObject, kObjectCreateNormal};
};

TEST_F(TimeManagerTest, ResetGivesTheFourSettingsTheirDefaults)
{
    time.SetFixedDeltaTime(1.0f);
    time.SetTimeScale(3.0f);
    time.SetMaximumParticleDeltaTime(5.0f);
    time.Reset();
    EXPECT_EQ(time.GetFixedDeltaTime(), 0.02f);
    EXPECT_EQ(time.GetMaximumDeltaTime(), 0.33333334f);
    EXPECT_EQ(time.GetTimeScale(), 1.0f);
    EXPECT_EQ(time.GetMaximumParticleDeltaTime(), 0.03f);
}

TEST_F(TimeManagerTest, TheFirstUpdateKeepsTimeAtZeroAndTheSecondAddsOneFixedStepScaled)
{
    for (const float scale : {1.0f, 0.5f, 2.0f})
    {
        SCOPED_TRACE(scale);
        time.SetTimeScale(scale);
        time.ResetTime(true);
        g_Now += 5.0;
        time.Update();
        EXPECT_EQ(time.GetFrameTime(), 0.0);
        EXPECT_EQ(time.GetFrameCount(), 1);
        g_Now += 0.5;
        time.Update();
        EXPECT_EQ(time.GetFrameTime(), static_cast<double>(0.02f * scale));
        EXPECT_EQ(time.GetFrameCount(), 2);
        // The fixed-delta frame restarts the smoothing.
        EXPECT_EQ(time.GetFrameTimeHolder().smoothingWeight, 0.0f);
    }
}

TEST_F(TimeManagerTest, AStallAddsTheMaximumDeltaAndTheFixedLoopCatchesUpInFixedSteps)
{
    StartFrames();
    CountFixedSteps();
    const double before = time.GetFrameTime();
    g_Now += 2.0;
    time.Update();
    EXPECT_EQ(time.GetFrameTimeHolder().deltaTime, 0.33333334f);
    EXPECT_NEAR(time.GetFrameTime() - before, static_cast<double>(0.33333334f), 1e-15);
    const double fixedBefore = time.GetFixedTime();
    const int steps = CountFixedSteps();
    EXPECT_TRUE(steps == 16 || steps == 17) << steps;
    EXPECT_NEAR(time.GetFixedTime() - fixedBefore, steps * static_cast<double>(0.02f), 1e-9);
    // After the last step the frame clock is the active one again.
    EXPECT_FALSE(time.IsInsideFixedStep());
    EXPECT_EQ(time.GetCurTime(), time.GetFrameTime());
}

TEST_F(TimeManagerTest, FrameAdvancesFollowTheirSource)
{
    const struct
    {
        const char* what;
        float scale;
        int32_t captureRate;
        double realStep;
        double expectedAdvance;
    } cases[] = {
        {"capture rate 25", 1.0f, 25, 0.3, static_cast<double>(1.0f / 25.0f)},
        {"capture rate 25 at half speed", 0.5f, 25, 0.001, static_cast<double>((1.0f / 25.0f) * 0.5f)},
        {"scale 0 freezes", 0.0f, 0, 0.1, 0.0},
        {"scale 2 doubles the real step", 2.0f, 0, 0.125, 0.25},
        {"below the minimum advance", 1.0f, 0, 0.0, static_cast<double>(0.00001f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        time.SetTimeScale(c.scale);
        time.ResetTime(true);
        StartFrames();
        time.SetCaptureFrameRate(c.captureRate);
        const double before = time.GetFrameTime();
        g_Now += c.realStep;
        time.Update();
        EXPECT_NEAR(time.GetFrameTime() - before, c.expectedAdvance, 1e-12);
        EXPECT_EQ(time.GetFrameTimeHolder().deltaTime, static_cast<float>(c.expectedAdvance));
        time.SetCaptureFrameRate(0);
    }
}

TEST_F(TimeManagerTest, AScaleWithinOneMillionthOfOneFollowsTheClockExactly)
{
    time.SetTimeScale(1.0000005f);
    StartFrames();
    const double zero = g_Now - time.GetFrameTime();
    g_Now += 0.1234567;
    time.Update();
    // now - zero time, not current + (float)elapsed x scale.
    EXPECT_EQ(time.GetFrameTime(), g_Now - zero);
}

TEST_F(TimeManagerTest, ScaleZeroRunsNoFixedStepAfterTheFirst)
{
    time.SetTimeScale(0.0f);
    StartFrames();
    EXPECT_EQ(CountFixedSteps(), 1);
    const double unscaled = time.GetFixedTimeHolder().unscaledTime;
    for (int frame = 0; frame < 5; ++frame)
    {
        g_Now += 0.1;
        time.Update();
        EXPECT_EQ(CountFixedSteps(), 0);
    }
    EXPECT_EQ(time.GetFixedTimeHolder().unscaledTime, unscaled);
}

TEST_F(TimeManagerTest, TheTimeScaleMustLieBetweenZeroAndOneHundred)
{
    const char kMessage[] = "Time.timeScale is out of range. Needs to be between 0 and 100.";
    const struct
    {
        float value;
        bool accepted;
    } cases[] = {{100.0f, true}, {0.0f, true}, {100.5f, false}, {-1.0f, false}, {0.25f, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        time.SetTimeScale(3.0f);
        orvix::test::LogCapture log;
        time.SetTimeScale(c.value);
        EXPECT_EQ(time.GetTimeScale(), c.accepted ? c.value : 3.0f);
        EXPECT_EQ(log.Contains(kMessage), !c.accepted) << log.Text();
    }
}

TEST_F(TimeManagerTest, FixedDeltaSettersClampAndRaiseTheMaximums)
{
    const struct
    {
        float value;
        float stored;
        float maximumDelta;
    } cases[] = {{0.0f, 0.0001f, 0.33333334f}, {20.0f, 10.0f, 10.0f}, {0.05f, 0.05f, 0.33333334f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        time.Reset();
        time.SetFixedDeltaTime(c.value);
        EXPECT_EQ(time.GetFixedDeltaTime(), c.stored);
        EXPECT_EQ(time.GetMaximumDeltaTime(), c.maximumDelta);
    }
    time.Reset();
    time.SetFixedDeltaTime(0.0f);
    EXPECT_EQ(static_cast<double>(time.GetFixedDeltaTime()), 9.999999747378752e-05);
    time.SetFixedDeltaTime(0.5f);
    time.SetMaximumDeltaTime(0.1f);
    time.SetMaximumParticleDeltaTime(0.1f);
    EXPECT_EQ(time.GetMaximumDeltaTime(), 0.5f);
    EXPECT_EQ(time.GetMaximumParticleDeltaTime(), 0.5f);
}

// The snapshot of a manager in a known state, byte for byte.
std::vector<uint8_t> GoldenState()
{
    std::vector<uint8_t> bytes;
    auto put = [&bytes](const void* value, size_t size) {
        const uint8_t* begin = static_cast<const uint8_t*>(value);
        bytes.insert(bytes.end(), begin, begin + size);
    };
    auto putHolder = [&put](double current, double last, double unscaled, float delta, float unscaledDelta,
                            float smooth, float weight, float inverse) {
        put(&current, 8);
        put(&last, 8);
        put(&unscaled, 8);
        put(&delta, 4);
        put(&unscaledDelta, 4);
        put(&smooth, 4);
        put(&weight, 4);
        put(&inverse, 4);
    };
    const uint8_t flags[3] = {1, 1, 1};
    put(flags, 3);
    const int32_t counts[4] = {0, 0, 0, 0};
    put(counts, 16);
    const double doubles[3] = {1000.0, 1000.0, 0.0};
    put(doubles, 24);
    const uint8_t frozenAndFixed[2] = {0, 0};
    put(frozenAndFixed, 2);
    const float settings[3] = {1.0f, 0.33333334f, 0.03f};
    put(settings, 12);
    const double lastSync = 0.0;
    put(&lastSync, 8);
    // Frame, fixed (smoothed to its delta when awoken), active.
    putHolder(0.0, 0.0, 0.0, 0.02f, 0.02f, 0.0f, 0.0f, 50.0f);
    putHolder(0.0, 0.0, 0.0, 0.02f, 0.02f, 0.02f, 0.0f, 50.0f);
    putHolder(0.0, 0.0, 0.0, 0.02f, 0.02f, 0.0f, 0.0f, 50.0f);
    return bytes;
}

TEST_F(TimeManagerTest, TheStateSnapshotIs197BytesWithTheHoldersAtTheirOffsets)
{
    const std::vector<uint8_t> golden = GoldenState();
    ASSERT_EQ(golden.size(), 197u);
    dynamic_array<uint8_t> state(kMemTempAlloc);
    time.WriteState(state);
    ASSERT_EQ(state.size(), 197u);
    const std::vector<uint8_t> written(state.begin(), state.end());
    EXPECT_EQ(written, golden);
    float fixedSmooth = 0.0f;
    std::memcpy(&fixedSmooth, written.data() + 109 + 32, 4);
    EXPECT_EQ(fixedSmooth, 0.02f);

    double frameCurrent = -1.0;
    std::memcpy(&frameCurrent, written.data() + 65, 8);
    EXPECT_EQ(frameCurrent, 0.0);
    float activeInverse = 0.0f;
    std::memcpy(&activeInverse, written.data() + 153 + 40, 4);
    EXPECT_EQ(activeInverse, 50.0f);
}

TEST_F(TimeManagerTest, ReadStateRestoresTheSnapshotAndRefusesAnyOtherSize)
{
    StartFrames();
    g_Now += 0.7;
    time.Update();
    time.SetTimeScale(0.5f);
    dynamic_array<uint8_t> state(kMemTempAlloc);
    time.WriteState(state);

    TimeManager copy(kMemBaseObject, kObjectCreateNormal);
    ASSERT_TRUE(copy.ReadState(state.data(), state.size()));
    dynamic_array<uint8_t> again(kMemTempAlloc);
    copy.WriteState(again);
    EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.end()), std::vector<uint8_t>(state.begin(), state.end()));
    EXPECT_EQ(copy.GetFrameCount(), 3);
    EXPECT_EQ(copy.GetTimeScale(), 0.5f);

    TimeManager untouched(kMemBaseObject, kObjectCreateNormal);
    dynamic_array<uint8_t> before(kMemTempAlloc);
    untouched.WriteState(before);
    for (const size_t size : {size_t(0), size_t(196), size_t(198), size_t(400)})
    {
        SCOPED_TRACE(size);
        std::vector<uint8_t> bytes(size, 0xab);
        EXPECT_FALSE(untouched.ReadState(bytes.data(), bytes.size()));
        dynamic_array<uint8_t> after(kMemTempAlloc);
        untouched.WriteState(after);
        EXPECT_EQ(std::vector<uint8_t>(after.begin(), after.end()), std::vector<uint8_t>(before.begin(), before.end()));
    }
    EXPECT_FALSE(untouched.ReadState(nullptr, 197));
}

TEST_F(TimeManagerTest, ASnapshotNoManagerCouldBeInChangesNothing)
{
    // A peer's bytes that would stall the fixed-step loop or poison the clocks.
    dynamic_array<uint8_t> good(kMemTempAlloc);
    time.WriteState(good);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double far = 1e12;
    const float zero = 0.0f;
    const float huge = 1000.0f;
    // Both clocks so far from zero that adding a fixed step changes neither:
    // no lag, yet the loop would step forever.
    const double unresolved = -1.9717893816410554e+111;
    const double beyondSmallestStep = 2e8;
    const float smallestDelta = 0.0001f;
    const struct
    {
        const char* what;
        size_t offset;
        const void* value;
        size_t size;
        // A second field the case sets, when size2 is not 0.
        size_t offset2 = 0;
        const void* value2 = nullptr;
        size_t size2 = 0;
    } cases[] = {
        {"frame time NaN", 65, &nan, 8},
        {"fixed time NaN", 109, &nan, 8},
        {"frame clock far ahead of the fixed clock", 65, &far, 8},
        {"fixed delta 0", 109 + 24, &zero, 4},
        {"time scale 1000", 45, &huge, 4},
        {"zero time NaN", 19, &nan, 8},
        {"both clocks beyond the steps' resolution", 65, &unresolved, 8, 109, &unresolved, 8},
        {"smallest fixed delta at clocks of six years", 109 + 24, &smallestDelta, 4, 109, &beyondSmallestStep, 8},
    };
    TimeManager target(kMemBaseObject, kObjectCreateNormal);
    dynamic_array<uint8_t> before(kMemTempAlloc);
    target.WriteState(before);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes(good.begin(), good.end());
        std::memcpy(bytes.data() + c.offset, c.value, c.size);
        if (c.size2 != 0)
            std::memcpy(bytes.data() + c.offset2, c.value2, c.size2);
        EXPECT_FALSE(target.ReadState(bytes.data(), bytes.size()));
        dynamic_array<uint8_t> after(kMemTempAlloc);
        target.WriteState(after);
        EXPECT_EQ(std::vector<uint8_t>(after.begin(), after.end()), std::vector<uint8_t>(before.begin(), before.end()));
    }
}

TEST_F(TimeManagerTest, PacingSleepsTheRestOfTheFrameAndKeepsACadence)
{
    const double frame = 1.0 / 60.0 - 0.0001;
    time.WaitForTargetFrameRate(0.0f);
    EXPECT_TRUE(g_Sleeps.empty()) << "a rate of 0 does not wait";
    const double start = time.GetLastFrameRateSync();
    g_Now += 0.005;
    time.WaitForTargetFrameRate(60.0f);
    ASSERT_EQ(g_Sleeps.size(), 1u);
    EXPECT_NEAR(g_Sleeps[0], frame - 0.005, 1e-9);
    // The cadence moves by exact frames, not to the moment the wait ended.
    EXPECT_EQ(time.GetLastFrameRateSync(), start + frame);
}

TEST_F(TimeManagerTest, AClockSetBackAnHourNeverSleepsMoreThanOneFrame)
{
    const double frame = 1.0 / 60.0 - 0.0001;
    time.WaitForTargetFrameRate(0.0f);
    g_Now -= 3600.0;
    time.WaitForTargetFrameRate(60.0f);
    for (double sleep : g_Sleeps)
        EXPECT_LE(sleep, frame);
    // The cadence starts again from the new time: the next frame waits one
    // frame at most, as it would have without the jump.
    EXPECT_EQ(time.GetLastFrameRateSync(), g_Now);
    g_Sleeps.clear();
    g_Now += 0.004;
    time.WaitForTargetFrameRate(60.0f);
    ASSERT_EQ(g_Sleeps.size(), 1u);
    EXPECT_NEAR(g_Sleeps[0], frame - 0.004, 1e-9);
}

void SleepThroughAnHourBack(double seconds)
{
    g_Sleeps.push_back(seconds);
    g_Now -= 3600.0;
}

TEST_F(TimeManagerTest, AClockSetBackDuringTheWaitEndsTheSpinAndRestartsTheCadence)
{
    TimeManager::SetSleep(&SleepThroughAnHourBack);
    time.WaitForTargetFrameRate(0.0f);
    g_Now += 0.001;
    time.WaitForTargetFrameRate(60.0f);
    EXPECT_EQ(g_Sleeps.size(), 1u);
    EXPECT_EQ(time.GetLastFrameRateSync(), g_Now);
}

TEST_F(TimeManagerTest, ResetTimeSinceSceneLoadCountsFromTheLoad)
{
    StartFrames();
    g_Now += 0.1;
    time.Update();
    const double atLoad = time.GetFrameTime();
    time.ResetTimeSinceSceneLoad();
    EXPECT_EQ(time.GetTimeSinceSceneLoad(), time.GetCurTime() - atLoad);
    time.Update();
    EXPECT_EQ(time.GetFrameTime(), atLoad) << "the frame after a load does not move";
    time.Update();
    EXPECT_EQ(time.GetFrameTime(), atLoad + static_cast<double>(0.02f));
}

TEST(WallClockTest, TheFirstCallAnswersExactlyZero)
{
    // A fresh process: nothing else has read the clock yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const double first = ElapsedWallClockSeconds();
            const double second = ElapsedWallClockSeconds();
            std::exit(first == 0.0 && second >= 0.0 && second < 1.0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(InverseOrOneTest, SmallValuesGiveOne)
{
    EXPECT_EQ(InverseOrOne(0.0f), 1.0f);
    EXPECT_EQ(InverseOrOne(0.00001f), 1.0f);
    EXPECT_EQ(InverseOrOne(0.5f), 2.0f);
}
} // namespace
