#include "Runtime/Player/PlayerLoop.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/SplashScreen.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Rendering/2D/GPUFencePool.h"
#include "Runtime/Rendering/TransientGeometryFrame.h"
#include "Runtime/Threading/SleepSeconds.h"

namespace
{
// Main thread only, as the whole loop.
bool g_InsidePlayerLoop = false;
bool g_FramePresentPending = true;
bool g_PresentAtFrameEnd = true;
bool g_TextFieldInputAtFrameStart = false;
bool g_DeviceInsideFrame = false;
int32_t g_ApplicationTargetFrameRate = -1;

constexpr float kMaximumFrameRate = 1000.0f;
constexpr int32_t kDefaultRefreshRate = 60;
// This player has one display until the display table is built.
constexpr int32_t kDisplayCount = 1;

// The call order of one pass: frame timing and the early pumps, then the
// fixed-step group, then the rest of the frame.
constexpr int32_t kBeforeFixedSteps[] = {0,  1,  3,  2,  4,  5,  6,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                                         19, 20, 21, 22, 23, 24, 25, 26, 27, 36, 28, 29, 30, 31, 32, 33, 34, 35, 37};
constexpr int32_t kFixedSteps[] = {38, 51, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50};
constexpr int32_t kAfterFixedSteps[] = {52, 53, 54, 55, 60, 56, 57, 58,  59, 61, 63, 62, 64,  65,  66,  67,
                                        68, 69, 70, 71, 72, 73, 74, 75,  80, 81, 112, 76, 77, 78, 82, 83,
                                        84, 85, 86, 87, 88, 89, 90, 91,  79, 92, 93,  113, 94, 95, 96, 97,
                                        98, 99, 111, 101, 102, 114, 103, 104, 105, 106, 107, 108, 109, 110};

// The contiguous slot ranges [first, last) that each group's order covers:
// a group none of whose slots holds a step is passed over with one
// branch-free sweep of its part of the table instead of a test per slot.
struct SlotRange
{
    int32_t first;
    int32_t last;
};
constexpr SlotRange kBeforeFixedRanges[] = {{0, 7}, {8, 38}};
constexpr SlotRange kFixedRanges[] = {{38, 52}};
constexpr SlotRange kAfterFixedRanges[] = {{52, 100}, {101, 115}};

template<size_t N, size_t R> constexpr bool RangesCoverExactly(const int32_t (&slots)[N], const SlotRange (&ranges)[R])
{
    size_t covered = 0;
    for (const SlotRange& range : ranges)
        covered += static_cast<size_t>(range.last - range.first);
    if (covered != N)
        return false;
    for (int32_t slot : slots)
    {
        bool inside = false;
        for (const SlotRange& range : ranges)
            inside = inside || (slot >= range.first && slot < range.last);
        if (!inside)
            return false;
        int32_t seen = 0;
        for (int32_t other : slots)
            seen += other == slot ? 1 : 0;
        if (seen != 1)
            return false;
    }
    return true;
}
static_assert(RangesCoverExactly(kBeforeFixedSteps, kBeforeFixedRanges));
static_assert(RangesCoverExactly(kFixedSteps, kFixedRanges));
static_assert(RangesCoverExactly(kAfterFixedSteps, kAfterFixedRanges));

template<size_t R> bool AnySlotSet(const PlayerLoopStep* table, const SlotRange (&ranges)[R])
{
    uintptr_t any = 0;
    for (const SlotRange& range : ranges)
    {
        for (int32_t slot = range.first; slot < range.last; ++slot)
            any |= reinterpret_cast<uintptr_t>(table[slot]);
    }
    return any != 0;
}

// The table is read again at every slot: a step may fill or clear a later
// slot of the same pass. A group found empty runs no step, so nothing can
// fill it while it is passed over.
template<size_t N, size_t R> void CallSlots(const int32_t (&slots)[N], const SlotRange (&ranges)[R])
{
    const PlayerLoopStep* table = GetPlayerLoopSlotTable();
    if (!AnySlotSet(table, ranges))
        return;
    for (int32_t slot : slots)
    {
        if (PlayerLoopStep step = table[slot])
            step();
    }
}

void CallSlot(int32_t slot)
{
    if (PlayerLoopStep step = GetPlayerLoopSlotTable()[slot])
        step();
}

void CallDisplaySlot(int32_t slot, int32_t display)
{
    if (PlayerLoopDisplayStep step = GetPlayerLoopDisplaySlot(slot))
        step(display);
}

GfxDevice* FrameDevice()
{
    return IsGfxDeviceCreated() ? GetGfxDeviceForThread() : nullptr;
}

void EndDeviceFrame(GfxDevice& device)
{
    if (!g_DeviceInsideFrame)
        return;
    device.EndFrame();
    g_DeviceInsideFrame = false;
}
} // namespace

bool IsInsidePlayerLoop()
{
    return g_InsidePlayerLoop;
}

bool GetFramePresentPending()
{
    return g_FramePresentPending;
}

void SetFramePresentPending(bool pending)
{
    g_FramePresentPending = pending;
}

bool GetPresentAtFrameEnd()
{
    return g_PresentAtFrameEnd;
}

void SetPresentAtFrameEnd(bool atEnd)
{
    g_PresentAtFrameEnd = atEnd;
}

bool GetTextFieldInputAtFrameStart()
{
    return g_TextFieldInputAtFrameStart;
}

void SetTextFieldInputAtFrameStart(bool textFieldInput)
{
    g_TextFieldInputAtFrameStart = textFieldInput;
}

int32_t GetApplicationTargetFrameRate()
{
    return g_ApplicationTargetFrameRate;
}

void SetApplicationTargetFrameRate(int32_t rate)
{
    g_ApplicationTargetFrameRate = rate;
}

bool IsDeviceInsideFrame()
{
    return g_DeviceInsideFrame;
}

void PlayerLoop()
{
    if (g_InsidePlayerLoop)
    {
        LogMessage("An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. "
                   "Please contact Customer Support with a sample project so that we can reproduce the problem and "
                   "troubleshoot it.",
                   0, "", 0, kLogModeError, 0, 0, 0);
        return;
    }
    g_InsidePlayerLoop = true;
    LatchIsPlayingThisFrame(IsPlayModeActive());

    CallSlots(kBeforeFixedSteps, kBeforeFixedRanges);
    // Asked after the last slot of an iteration: an iteration is never cut short.
    TimeManager* time = TimeManagerInstanceOrNull();
    while (time != nullptr && time->CheckFixedStep())
        CallSlots(kFixedSteps, kFixedRanges);
    CallSlots(kAfterFixedSteps, kAfterFixedRanges);

    g_InsidePlayerLoop = false;
}

FrameTimingPlan PlanFrameTiming(const FrameTimingInputs& inputs)
{
    int32_t vSyncCount = 0;
    float rate = static_cast<float>(inputs.applicationTargetFrameRate);
    if (!(inputs.vrInstalled && inputs.vrActive) && inputs.hasQualitySettings)
    {
        vSyncCount = inputs.vSyncCount;
        if (vSyncCount > 0)
        {
            const int32_t refresh = inputs.refreshRate > 0 ? inputs.refreshRate : kDefaultRefreshRate;
            rate = static_cast<float>(refresh) / static_cast<float>(vSyncCount);
        }
    }
    FrameTimingPlan plan;
    plan.rate = rate > 0.0f ? std::min(rate, kMaximumFrameRate) : -1.0f;
    if (inputs.vrInstalled)
    {
        plan.wait = !inputs.vrActive;
        plan.waitRate = plan.rate;
    }
    else if (vSyncCount == 0 || inputs.deviceMaximumVSyncCount < vSyncCount)
    {
        plan.wait = true;
        plan.waitRate = plan.rate < 0.0f ? kMaximumFrameRate : plan.rate;
    }
    return plan;
}

FrameTimingInputs CurrentFrameTimingInputs()
{
    FrameTimingInputs inputs;
    inputs.applicationTargetFrameRate = g_ApplicationTargetFrameRate;
    if (const QualitySettings* quality = QualitySettingsInstance())
    {
        inputs.hasQualitySettings = true;
        inputs.vSyncCount = quality->GetCurrent().vSyncCount;
    }
    // The screen's refresh rate comes with the screen manager; until then
    // the default of 60 applies.
    inputs.refreshRate = 0;
    if (const GraphicsCaps* caps = GetGraphicsCaps())
        inputs.deviceMaximumVSyncCount = caps->maxVSyncCount;
    return inputs;
}

float GetEffectiveTargetFrameRate()
{
    return PlanFrameTiming(CurrentFrameTimingInputs()).rate;
}

void UpdateFrameTiming()
{
    TimeManager* time = TimeManagerInstanceOrNull();
    if (time == nullptr)
        return;
    const FrameTimingPlan plan = PlanFrameTiming(CurrentFrameTimingInputs());
    if (plan.wait)
        time->WaitForTargetFrameRate(plan.waitRate);
    time->Update();
}

void RenderFrame(bool presentNow)
{
    GfxDevice* device = FrameDevice();
    if (device == nullptr)
        return;
    while (!device->IsValidState())
    {
        if (!device->HandleInvalidState())
        {
            LogMessage("Skipped rendering frame because GfxDevice is in invalid state (device lost)", 0, "", 0,
                       kLogModeLog, 0, 0, 0);
            return;
        }
    }
    if (!g_DeviceInsideFrame)
    {
        device->BeginFrame();
        g_DeviceInsideFrame = true;
    }
    for (int32_t display = 0; display < kDisplayCount; ++display)
    {
        CallDisplaySlot(kPlayerLoopDisplayCanvasRenderHookSlot, display);
        CallDisplaySlot(kPlayerLoopDisplayGUIRenderHookSlot, display);
        // Over the game's own overlays: a splash started late covers the frame.
        SplashScreen::DrawOverFrame();
    }
    device->FinishRendering();
    // A device that takes its maintenance at the end of the frame gets it
    // here rather than from its own per-frame step.
    if (device->DoesEndOfFrameUpdate())
    {
        device->AdvanceTransientGeometryFrame(NextTransientGeometryFrame());
        if (IsGPUFencePoolCreated())
            ProcessGPUFencePool();
    }
    g_FramePresentPending = true;
    if (presentNow)
    {
        EndDeviceFrame(*device);
        PresentFrameNow();
    }
}

void PresentFrameNow()
{
    GfxDevice* device = FrameDevice();
    if (device == nullptr)
        return;
    device->SetInvertProjectionMatrix(false);
    device->PresentFrame();
    g_FramePresentPending = false;
}

void RunCanvasWillRenderHooks()
{
    CallSlot(kPlayerLoopCanvasWillRenderHook1Slot);
    CallSlot(kPlayerLoopCanvasWillRenderHook2Slot);
}

void RunCanvasRenderHooks()
{
    CallSlot(kPlayerLoopCanvasRenderHook2Slot);
    CallSlot(kPlayerLoopCanvasRenderHook1Slot);
}

void RunDisplayCanvasRenderHook(int32_t display)
{
    CallDisplaySlot(kPlayerLoopDisplayCanvasRenderHookSlot, display);
}

void RunDisplayGUIRenderHook(int32_t display)
{
    CallDisplaySlot(kPlayerLoopDisplayGUIRenderHookSlot, display);
}

void SleepTenMilliseconds()
{
    SleepSeconds(static_cast<double>(0.01f));
}

void UpdateGraphicsDeviceState()
{
    GfxDevice* device = FrameDevice();
    if (device != nullptr && device->GetFramePresentMode() == 0 && g_FramePresentPending)
        PresentFrameNow();
}

void PresentFrameAtEndOfFrame()
{
    GfxDevice* device = FrameDevice();
    if (device == nullptr)
        return;
    EndDeviceFrame(*device);
    if (device->GetFramePresentMode() == 1 || g_PresentAtFrameEnd)
        PresentFrameNow();
    g_PresentAtFrameEnd = false;
}

void ResetFrameStatisticsInMode(int32_t mode)
{
    GfxDevice* device = FrameDevice();
    if (device != nullptr && device->GetFramePresentMode() == mode)
        device->ResetFrameStats();
}
