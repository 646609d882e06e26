#include "Runtime/Player/PlayerLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/DelayedCallPlayerLoopSteps.h"
#include "Runtime/Player/PlayerApplicationState.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Tests/Support/LogCapture.h"

namespace
{
std::vector<int32_t> g_Calls;

template<int32_t Slot> void RecordSlot()
{
    g_Calls.push_back(Slot);
}

template<int32_t... Slots> void FillWithRecorders(std::integer_sequence<int32_t, Slots...>)
{
    PlayerLoopStep* table = GetPlayerLoopSlotTable();
    ((table[Slots] = &RecordSlot<Slots>), ...);
}

void FillEverySlotWithARecorder()
{
    FillWithRecorders(std::make_integer_sequence<int32_t, kPlayerLoopSlotCount>{});
}

void ClearSlots()
{
    for (int32_t slot = 0; slot < kPlayerLoopSlotCount; ++slot)
        GetPlayerLoopSlotTable()[slot] = nullptr;
}

std::vector<int32_t> Range(int32_t first, int32_t last)
{
    std::vector<int32_t> slots;
    for (int32_t slot = first; slot <= last; ++slot)
        slots.push_back(slot);
    return slots;
}

void Append(std::vector<int32_t>& to, const std::vector<int32_t>& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

// The pass's order, with the fixed group repeated.
std::vector<int32_t> ExpectedPass(int fixedSteps)
{
    std::vector<int32_t> order = {0, 1, 3, 2, 4, 5, 6};
    Append(order, Range(8, 27));
    order.push_back(36);
    Append(order, Range(28, 35));
    order.push_back(37);
    for (int step = 0; step < fixedSteps; ++step)
    {
        Append(order, {38, 51});
        Append(order, Range(39, 50));
    }
    Append(order, {52, 53, 54, 55, 60, 56, 57, 58, 59, 61, 63, 62});
    Append(order, Range(64, 75));
    Append(order, {80, 81, 112, 76, 77, 78});
    Append(order, Range(82, 91));
    Append(order, {79, 92, 93, 113});
    Append(order, Range(94, 99));
    Append(order, {111, 101, 102, 114});
    Append(order, Range(103, 110));
    return order;
}

int32_t RecordDelayedMode(Object*, void* userData)
{
    g_Calls.push_back(static_cast<int32_t>(reinterpret_cast<intptr_t>(userData)));
    return 0;
}

// A fresh object model with the time manager and the delayed-call queue,
// and a time manager that makes a chosen number of fixed steps due.
class PlayerLoopTest : public ::testing::Test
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
        for (int32_t slot : {int32_t(kTimeManager), int32_t(kDelayedCallManager)})
        {
            const TypeRecord* type = GetManagerContext().managerTypes[slot];
            ASSERT_NE(type, nullptr);
            SetGameManagerByIndex(slot, ProduceObject(type, type, 0, kMemBaseObject, kObjectCreateNormal));
        }
        time = TimeManagerInstance();
        ASSERT_NE(time, nullptr);
        ClearSlots();
        g_Calls.clear();
    }
    void TearDown() override
    {
        ClearSlots();
        for (int32_t slot : {int32_t(kTimeManager), int32_t(kDelayedCallManager)})
            SetGameManagerByIndex(slot, nullptr);
        dynamic_array<Object*> left(kMemTempAlloc);
        FindObjectsOfType(Object::GetClassType(), left, false);
        for (Object* object : left)
            DestroySingleObject(object);
        SetGameClockReader(nullptr);
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
        // The player plays from the start.
        SetPlayModeActive(true);
        LatchIsPlayingThisFrame(false);
        SetFrameRenderingEnabled(true);
        SetBatchMode(false);
    }

    // Fixed delta 0.25 and half a second a frame: the frame after a reset
    // runs three fixed steps (the first one does not advance).
    void MakeThreeFixedStepsDue()
    {
        time->SetFixedDeltaTime(0.25f);
        time->ResetTime(true);
        time->SetCaptureFrameRate(2);
        time->Update();
    }

    TimeManager* time = nullptr;
};

TEST_F(PlayerLoopTest, APassCallsEverySlotInTheLoopsOrderAndNeverSlotsSevenOr115)
{
    FillEverySlotWithARecorder();
    MakeThreeFixedStepsDue();
    PlayerLoop();
    EXPECT_EQ(g_Calls, ExpectedPass(3));
    for (int32_t never : {7, 115, 100, 116, 120, 121, 122, 127})
        EXPECT_EQ(std::count(g_Calls.begin(), g_Calls.end(), never), 0) << never;
}

TEST_F(PlayerLoopTest, WithNoFixedStepDueTheFixedGroupDoesNotRun)
{
    FillEverySlotWithARecorder();
    MakeThreeFixedStepsDue();
    // The fixed clock catches up before the pass; slot 0 is a recorder, so
    // the frame clock does not move either.
    while (time->CheckFixedStep())
    {
    }
    PlayerLoop();
    EXPECT_EQ(g_Calls, ExpectedPass(0));
}

TEST_F(PlayerLoopTest, AnEmptyTableOnlyLatchesPlayingAndAsksForFixedStepsUntilNone)
{
    MakeThreeFixedStepsDue();
    SetPlayModeActive(true);
    LatchIsPlayingThisFrame(false);
    PlayerLoop();
    EXPECT_TRUE(IsPlayingThisFrame());
    EXPECT_FALSE(time->IsInsideFixedStep());
    EXPECT_FALSE(time->IsFixedStepDue()) << "the fixed clock caught up with the frame clock";
    EXPECT_EQ(time->GetFixedTime(), 0.5);
    EXPECT_EQ(time->GetCurTime(), time->GetFrameTime());
    EXPECT_FALSE(IsInsidePlayerLoop());
}

void ReenterTheLoop()
{
    g_Calls.push_back(IsInsidePlayerLoop() ? 1 : 0);
    PlayerLoop();
    g_Calls.push_back(IsInsidePlayerLoop() ? 1 : 0);
}

TEST_F(PlayerLoopTest, AStepThatCallsTheLoopIsRefusedAndTheOuterPassCompletes)
{
    GetPlayerLoopSlotTable()[kPlayerLoopBehaviourUpdateSlot] = &ReenterTheLoop;
    GetPlayerLoopSlotTable()[kPlayerLoopGraphicsDeviceEndFrameSlot] = &RecordSlot<110>;
    orvix::test::LogCapture log;
    PlayerLoop();
    EXPECT_EQ(g_Calls, (std::vector<int32_t>{1, 1, 110}));
    EXPECT_TRUE(log.Contains("An abnormal situation has occurred: the PlayerLoop internal function has been called "
                             "recursively. Please contact Customer Support with a sample project so that we can "
                             "reproduce the problem and troubleshoot it."))
        << log.Text();
    EXPECT_FALSE(IsInsidePlayerLoop());
}

TEST_F(PlayerLoopTest, PreRenderHooksCallTheirSubSlotsInOrder)
{
    RegisterEnginePlayerLoopSteps();
    PlayerLoopStep* table = GetPlayerLoopSlotTable();
    table[kPlayerLoopVRPreRenderHookSlot] = &RecordSlot<122>;
    table[kPlayerLoopReservedPreRenderHookSlot] = &RecordSlot<126>;
    table[kPlayerLoopNativeInputBeforeRenderHookSlot] = &RecordSlot<124>;
    table[kPlayerLoopBeforeRenderScriptEventSlot] = &RecordSlot<125>;
    table[kPlayerLoopCanvasWillRenderHook1Slot] = &RecordSlot<116>;
    table[kPlayerLoopCanvasWillRenderHook2Slot] = &RecordSlot<117>;
    table[kPlayerLoopCanvasRenderHook1Slot] = &RecordSlot<118>;
    table[kPlayerLoopCanvasRenderHook2Slot] = &RecordSlot<119>;
    table[kPlayerLoopPreRenderHooksSlot]();
    table[kPlayerLoopCanvasWillRenderHooksSlot]();
    table[kPlayerLoopCanvasRenderHooksSlot]();
    EXPECT_EQ(g_Calls, (std::vector<int32_t>{122, 126, 124, 125, 116, 117, 119, 118}));
}

TEST_F(PlayerLoopTest, TheEngineStepsFillTheirSlotsAndLeaveTheModulesOnesEmpty)
{
    RegisterEnginePlayerLoopSteps();
    const PlayerLoopStep* table = GetPlayerLoopSlotTable();
    for (int32_t slot : {0, 1, 8, 12, 13, 15, 16, 17, 20, 22, 28, 38, 41, 48, 49, 56, 61, 63, 74, 75, 77, 81, 84, 86,
                         93, 94, 95, 96, 98, 99, 108, 110, 111, 125})
        EXPECT_NE(table[slot], nullptr) << slot;
    for (int32_t slot : {2, 3, 4, 7, 9, 10, 11, 24, 27, 32, 33, 40, 45, 46, 66, 72, 73, 115, 116, 127})
        EXPECT_EQ(table[slot], nullptr) << slot;
}

TEST_F(PlayerLoopTest, GameplayDelayedCallsWaitForPlayWhileFrameCallsRunAnyway)
{
    PlayerLoopStep* table = GetPlayerLoopSlotTable();
    table[kPlayerLoopDelayedCallsPass4Slot] = &DelayedCallsPass4;
    table[kPlayerLoopDelayedCallsPass1Slot] = &DelayedCallsPass1;
    table[kPlayerLoopDelayedCallsPass2Slot] = &DelayedCallsPass2;
    DelayedCallManager* calls = GetDelayedCallManager();
    ASSERT_NE(calls, nullptr);
    const struct
    {
        bool playing;
        std::vector<int32_t> ran;
    } cases[] = {
        {false, {kRunFrameStart, kRunFrame}},
        {true, {kRunFrameStart, kRunFixedStep, kRunFrame}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.playing);
        g_Calls.clear();
        calls->CancelAllCallDelayed(time->GetInstanceID());
        for (int32_t mode : {kRunFixedStep, kRunFrame, kRunFrameStart})
            calls->CallDelayed(&RecordDelayedMode, time->GetInstanceID(), reinterpret_cast<void*>(intptr_t(mode)),
                               nullptr, mode, -1.0f, 0.0f);
        SetPlayModeActive(c.playing);
        MakeThreeFixedStepsDue();
        PlayerLoop();
        EXPECT_EQ(IsPlayingThisFrame(), c.playing);
        EXPECT_EQ(g_Calls, c.ran);
    }
}

TEST_F(PlayerLoopTest, APauseChangeDropsThePausedTimeFromTheNextFrame)
{
    time->ResetTime(true);
    time->Update();
    time->Update();
    const double before = time->GetFrameTime();
    // Pausing needs the build settings of a loaded game.
    BuildSettings settings;
    SetBuildSettingsInstance(&settings);
    SetPlayerPause(kPlayerPaused, true);
    SetPlayerPause(kPlayerRunning, true);
    SetBuildSettingsInstance(nullptr);
    time->Update();
    EXPECT_EQ(time->GetFrameTime(), before + static_cast<double>(0.02f));
}

TEST(FrameTimingPlanTest, TheRateAndTheWaitFollowTheSourcesOfTheFrame)
{
    const struct
    {
        const char* what;
        FrameTimingInputs inputs;
        float rate;
        bool wait;
        float waitRate;
    } cases[] = {
        {"vSync 2 at 60 Hz honoured by the device", {false, false, true, 2, 60, -1, 2}, 30.0f, false, -1.0f},
        {"vSync 2 with a device maximum of 1", {false, false, true, 2, 60, -1, 1}, 30.0f, true, 30.0f},
        {"refresh 0 counts as 60", {false, false, true, 1, 0, -1, 0}, 60.0f, true, 60.0f},
        {"no vSync, no target: capped at 1000", {false, false, true, 0, 60, -1, 4}, -1.0f, true, 1000.0f},
        {"no quality settings: the target", {false, false, false, 3, 60, 45, 4}, 45.0f, true, 45.0f},
        {"a target above 1000 is capped", {false, false, true, 0, 60, 5000, 4}, 1000.0f, true, 1000.0f},
        {"a target of 0 is none", {false, false, true, 0, 60, 0, 4}, -1.0f, true, 1000.0f},
        {"an active VR device paces the frame", {true, true, true, 1, 60, 90, 4}, 90.0f, false, -1.0f},
        {"an idle VR device waits for the target", {true, false, true, 1, 60, 90, 4}, 60.0f, true, 60.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const FrameTimingPlan plan = PlanFrameTiming(c.inputs);
        EXPECT_EQ(plan.rate, c.rate);
        EXPECT_EQ(plan.wait, c.wait);
        if (c.wait)
        {
            EXPECT_EQ(plan.waitRate, c.waitRate);
        }
    }
}

TEST(FrameTimingPlanTest, TheEffectiveTargetIsMinusOneWithoutATarget)
{
    const int32_t saved = GetApplicationTargetFrameRate();
    SetApplicationTargetFrameRate(0);
    EXPECT_EQ(GetEffectiveTargetFrameRate(), -1.0f);
    SetApplicationTargetFrameRate(30);
    EXPECT_EQ(GetEffectiveTargetFrameRate(), 30.0f);
    SetApplicationTargetFrameRate(saved);
}

// Counts what the loop asks of the device; can be made to stay invalid.
class CountingDevice : public NullGfxDevice
{
public:
    void BeginFrame() override
    {
        ++begins;
        NullGfxDevice::BeginFrame();
    }
    void EndFrame() override
    {
        ++ends;
        NullGfxDevice::EndFrame();
    }
    void PresentFrame() override { presents.push_back(g_Calls.empty() ? -1 : g_Calls.back()); }
    bool IsValidState() override { return valid; }
    bool HandleInvalidState() override { return false; }

    int begins = 0;
    int ends = 0;
    // The slot recorded last before each present.
    std::vector<int32_t> presents;
    bool valid = true;
};

class PlayerLoopPresentationTest : public PlayerLoopTest
{
protected:
    void SetUp() override
    {
        PlayerLoopTest::SetUp();
        device = new CountingDevice();
        SetGfxDevice(device);
        RegisterEnginePlayerLoopSteps();
        PlayerLoopStep* table = GetPlayerLoopSlotTable();
        // Only the presentation's steps, with markers around them.
        for (int32_t slot = 0; slot < kPlayerLoopSlotCount; ++slot)
        {
            const bool keep = slot == kPlayerLoopUpdateGraphicsDeviceStateSlot ||
                              slot == kPlayerLoopRenderFrameSlot || slot == kPlayerLoopBatchModeRenderStepSlot ||
                              slot == kPlayerLoopPresentFrameSlot || slot == kPlayerLoopUpdateScreenManagerSlot;
            if (!keep)
                table[slot] = nullptr;
        }
        table[kPlayerLoopEmptyEarlyStep2Slot] = &RecordSlot<15>;
        table[kPlayerLoopCanvasRenderHooksSlot] = &RecordSlot<93>;
        table[kPlayerLoopCaptureScreenshotsSlot] = &RecordSlot<97>;
        SetFramePresentPending(true);
        SetPresentAtFrameEnd(true);
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        delete device;
        SetFramePresentPending(true);
        SetPresentAtFrameEnd(true);
        PlayerLoopTest::TearDown();
    }

    CountingDevice* device = nullptr;
};

TEST_F(PlayerLoopPresentationTest, PresentModeZeroPresentsEachFrameEarlyInTheNextPass)
{
    // A frame is pending from the start: the first pass presents at order 16
    // and, being the first, at its own end; the second frame is presented at
    // order 16 of the third pass.
    for (int pass = 0; pass < 3; ++pass)
    {
        MakeThreeFixedStepsDue();
        PlayerLoop();
    }
    EXPECT_EQ(device->begins, 3);
    EXPECT_EQ(device->ends, 3);
    EXPECT_EQ(device->presents, (std::vector<int32_t>{15, 97, 15}));
}

TEST_F(PlayerLoopPresentationTest, BatchModeNeitherRendersNorPresents)
{
    SetBatchMode(true);
    for (int pass = 0; pass < 2; ++pass)
        PlayerLoop();
    EXPECT_EQ(device->begins, 0);
    EXPECT_TRUE(device->presents.empty());
    SetBatchMode(false);
    PlayerLoop();
    EXPECT_EQ(device->begins, 1);
    EXPECT_EQ(device->presents, (std::vector<int32_t>{15, 97}));
}

TEST_F(PlayerLoopPresentationTest, ADeviceStuckInvalidSkipsRenderingAndThePassGoesOn)
{
    device->valid = false;
    orvix::test::LogCapture log;
    PlayerLoop();
    EXPECT_TRUE(log.Contains("Skipped rendering frame because GfxDevice is in invalid state (device lost)"))
        << log.Text();
    EXPECT_EQ(device->begins, 0);
    EXPECT_EQ(g_Calls.back(), 97) << "the steps after rendering still run";
    EXPECT_EQ(device->presents, (std::vector<int32_t>{15, 97})) << "presentation still runs";
}
} // namespace
