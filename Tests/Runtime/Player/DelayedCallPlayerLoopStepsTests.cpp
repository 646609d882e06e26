#include "Runtime/Player/DelayedCallPlayerLoopSteps.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/FrameRenderingEnabled.h"
#include "Runtime/Player/PlayingThisFrame.h"
#include "Runtime/Player/Settings/TimeManager.h"

namespace
{
std::vector<int32_t> g_RanModes;

int32_t RecordMode(Object*, void* userData)
{
    g_RanModes.push_back(static_cast<int32_t>(reinterpret_cast<intptr_t>(userData)));
    return 0;
}

// The delayed-call queue and the time manager in a fresh object model.
class PlayerDelayedCallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
        TypeRegistry::CreateGlobal();
        ObjectRegistry::Create();
        RegisterGameManagerClasses();
        RegisterDelayedCallManagerClass();
        RegisterTimeManagerClass();
        GetTypeRegistry()->InitializeAllTypes();
        FillManagerContextTypes();
        CreateMissingDelayedCallAndTime();
        g_RanModes.clear();
    }
    void TearDown() override
    {
        dynamic_array<Object*> left(kMemTempAlloc);
        FindObjectsOfType(Object::GetClassType(), left, false);
        for (Object* object : left)
            DestroySingleObject(object);
        SetGameClockReader(nullptr);
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
        LatchIsPlayingThisFrame(false);
        SetFrameRenderingEnabled(true);
    }
    void CreateMissingDelayedCallAndTime()
    {
        for (int32_t slot : {int32_t(kTimeManager), int32_t(kDelayedCallManager)})
        {
            const TypeRecord* type = GetManagerContext().managerTypes[slot];
            ASSERT_NE(type, nullptr);
            SetGameManagerByIndex(slot, ProduceObject(type, type, 0, kMemBaseObject, kObjectCreateNormal));
        }
        time = TimeManagerInstance();
        calls = GetDelayedCallManager();
        ASSERT_NE(time, nullptr);
        ASSERT_NE(calls, nullptr);
        owner = time; // any live object will do
    }
    void QueueOnePerMode()
    {
        for (int32_t mode : {kRunFixedStep, kRunFrame, kRunFrameStart, kRunEndOfFrame, kRunAfterSceneLoad})
            calls->CallDelayed(&RecordMode, owner->GetInstanceID(), reinterpret_cast<void*>(intptr_t(mode)), nullptr,
                               mode, -1.0f, 0.0f);
    }

    TimeManager* time = nullptr;
    DelayedCallManager* calls = nullptr;
    Object* owner = nullptr;
};

TEST_F(PlayerDelayedCallTest, StepsRunTheirMaskBehindTheirGates)
{
    struct Case
    {
        void (*step)();
        bool playing;
        bool rendering;
        std::vector<int32_t> ran;
    };
    const Case cases[] = {
        {&DelayedCallsPass4, false, false, {kRunFrameStart}},
        {&DelayedCallsPass1, true, true, {kRunFixedStep}},
        {&DelayedCallsPass1, false, true, {}},
        {&DelayedCallsPass2, false, false, {kRunFrame}},
        {&DelayedCallsPass2Late, false, false, {kRunFrame}},
        {&EndOfFrameDelayedCalls, false, true, {kRunEndOfFrame}},
        {&EndOfFrameDelayedCalls, true, false, {}},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        g_RanModes.clear();
        calls->CancelAllCallDelayed(owner->GetInstanceID());
        QueueOnePerMode();
        LatchIsPlayingThisFrame(c.playing);
        SetFrameRenderingEnabled(c.rendering);
        c.step();
        EXPECT_EQ(g_RanModes, c.ran) << "case " << index;
        ++index;
    }
}

TEST_F(PlayerDelayedCallTest, CallsAreTimedByTheTimeManagerClocks)
{
    // Half a second a frame, whatever the real time.
    time->ResetTime(true);
    time->SetCaptureFrameRate(2);
    time->Update();
    calls->CallDelayed(&RecordMode, owner->GetInstanceID(), reinterpret_cast<void*>(intptr_t(kRunFrame)), nullptr,
                       kRunFrame, 1.0f, 0.0f);
    time->Update();
    DelayedCallsPass2();
    EXPECT_TRUE(g_RanModes.empty());
    time->Update();
    DelayedCallsPass2();
    EXPECT_EQ(g_RanModes, (std::vector<int32_t>{kRunFrame}));
}

TEST_F(PlayerDelayedCallTest, FixedStepMakesTheFixedClockActive)
{
    time->ResetTime(true);
    time->SetCaptureFrameRate(1);
    time->Update();
    ASSERT_TRUE(time->CheckFixedStep());
    EXPECT_TRUE(time->IsInsideFixedStep());
    EXPECT_DOUBLE_EQ(time->GetCurTime(), 0.0);
    // Neither clock bit: timed by the active clock, now the fixed one.
    calls->CallDelayed(&RecordMode, owner->GetInstanceID(), nullptr, nullptr, kRunFrameStart, 0.5f, 0.0f);
    while (time->CheckFixedStep())
    {
    }
    EXPECT_FALSE(time->IsInsideFixedStep());
    EXPECT_DOUBLE_EQ(time->GetCurTime(), 1.0);
    EXPECT_EQ(time->GetFrameCount(), 1);
    DelayedCallsPass4();
    EXPECT_EQ(g_RanModes.size(), 1u);
}

TEST_F(PlayerDelayedCallTest, WaitNextFrameCountsTimeManagerFrames)
{
    time->ResetTime(true);
    time->SetCaptureFrameRate(1);
    time->Update();
    calls->CallDelayed(&RecordMode, owner->GetInstanceID(), nullptr, nullptr, kRunFrame | kWaitNextFrame, 0.0f, 0.0f);
    DelayedCallsPass2();
    DelayedCallsPass2Late();
    EXPECT_TRUE(g_RanModes.empty());
    time->Update();
    DelayedCallsPass2();
    EXPECT_EQ(g_RanModes.size(), 1u);
}
} // namespace
