#include "Runtime/Player/PlayerLoop.h"

#include <chrono>

#include "Runtime/Player/BehaviourPlayerLoopSteps.h"
#include "Runtime/Player/DelayedCallPlayerLoopSteps.h"
#include "Runtime/Player/PlayingThisFrame.h"
#include "Runtime/Player/TimeManager.h"

double ElapsedWallClockSeconds()
{
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point start = Clock::now();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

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
    BehaviourLateUpdate();
    DelayedCallsPass2Late();
    EndOfFrameDelayedCalls();
}
