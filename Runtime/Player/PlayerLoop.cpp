#include "Runtime/Player/PlayerLoop.h"

#include "Runtime/Player/BehaviourPlayerLoopSteps.h"
#include "Runtime/Player/DelayedCallPlayerLoopSteps.h"
#include "Runtime/Player/PlayerLoopSlotTable.h"
#include "Runtime/Player/PlayingThisFrame.h"
#include "Runtime/Player/TimeManager.h"

void PlayerLoop(bool batchMode)
{
    (void)batchMode;
    LatchIsPlayingThisFrame(true);
    DelayedCallsPass4();
    const double now = ElapsedWallClockSeconds();
    TimeManager* time = TimeManagerInstanceOrNull();
    if (time != nullptr)
    {
        time->AdvanceFrame(now);
        // One fixed step a frame until the fixed-step clock is built.
        time->BeginFixedStep(now);
    }
    BehaviourFixedUpdate();
    DelayedCallsPass1();
    if (time != nullptr)
        time->EndFixedStep();
    BehaviourUpdate();
    DelayedCallsPass2();
    // The graphics device's per-frame work, in the slot its creation fills.
    if (PlayerLoopStep step = GetPlayerLoopSlotTable()[kPlayerLoopGfxDeviceUpdateSlot])
        step();
    BehaviourLateUpdate();
    DelayedCallsPass2Late();
    EndOfFrameDelayedCalls();
}
