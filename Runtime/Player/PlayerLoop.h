#pragma once
// One pass of the player loop runs one frame: the step slots of
// PlayerLoopSlotTable.h in the loop's fixed order, with the fixed-step loop
// in the middle repeated while the time manager says a fixed step is due.
// Everything here belongs to the main thread.
#include <cstdint>

#include "Runtime/Player/ElapsedWallClock.h"
#include "Runtime/Player/FrameRenderingEnabled.h"
#include "Runtime/Player/PlayerLoopSlotTable.h"
#include "Runtime/Player/PlayingThisFrame.h"

void PlayerLoop();

// Stores the engine's own steps into their slots; the last act of the
// engine's initialisation.
void RegisterEnginePlayerLoopSteps();

bool IsInsidePlayerLoop();
bool GetFramePresentPending();
void SetFramePresentPending(bool pending);
bool GetPresentAtFrameEnd();
void SetPresentAtFrameEnd(bool atEnd);
bool GetTextFieldInputAtFrameStart();
void SetTextFieldInputAtFrameStart(bool textFieldInput);

// The frame rate the game asked for; -1 is no target.
int32_t GetApplicationTargetFrameRate();
void SetApplicationTargetFrameRate(int32_t rate);

// What UpdateFrameTiming decides from the frame's sources.
struct FrameTimingInputs
{
    bool vrInstalled = false;
    bool vrActive = false;
    bool hasQualitySettings = false;
    int32_t vSyncCount = 0;
    // The screen's; 0 or less counts as 60.
    int32_t refreshRate = 0;
    int32_t applicationTargetFrameRate = -1;
    int32_t deviceMaximumVSyncCount = 0;
};
struct FrameTimingPlan
{
    // -1 when there is no target, else at most 1000.
    float rate = -1.0f;
    bool wait = false;
    // The rate handed to the pacing wait.
    float waitRate = -1.0f;
};
FrameTimingPlan PlanFrameTiming(const FrameTimingInputs& inputs);
// The inputs as the player has them now.
FrameTimingInputs CurrentFrameTimingInputs();
// The rate the loop paces to; -1 without one.
float GetEffectiveTargetFrameRate();

// The frame's pacing and the time manager's advance.
void UpdateFrameTiming();
// Renders every active display; with presentNow, ends the device frame and
// presents.
void RenderFrame(bool presentNow);
void PresentFrameNow();
// Early in a pass: a frame whose present the device defers (present mode 0)
// is presented now.
void UpdateGraphicsDeviceState();
// At the end of a pass: ends the device frame and presents by the mode.
void PresentFrameAtEndOfFrame();
// The device's frame statistics restart where its frames are presented.
void ResetFrameStatisticsInMode(int32_t presentMode);

// For rendering outside the loop: each runs its sub-slots when filled.
void RunCanvasWillRenderHooks();
void RunCanvasRenderHooks();
void RunDisplayCanvasRenderHook(int32_t display);
void RunDisplayGUIRenderHook(int32_t display);

// 0.01 s (the single-precision value widened) through the thread layer's sleep.
void SleepTenMilliseconds();

// Whether the device is inside a frame the loop began.
bool IsDeviceInsideFrame();
