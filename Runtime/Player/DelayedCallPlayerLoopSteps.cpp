#include "Runtime/Player/DelayedCallPlayerLoopSteps.h"

#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Player/FrameRenderingEnabled.h"
#include "Runtime/Player/PlayingThisFrame.h"

namespace
{
void RunDelayedCalls(int32_t mask)
{
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->Update(mask);
}
} // namespace

void DelayedCallsPass4()
{
    RunDelayedCalls(kRunFrameStart);
}

void DelayedCallsPass1()
{
    if (IsPlayingThisFrame())
        RunDelayedCalls(kRunFixedStep);
}

void DelayedCallsPass2()
{
    RunDelayedCalls(kRunFrame);
}

void DelayedCallsPass2Late()
{
    RunDelayedCalls(kRunFrame);
}

void EndOfFrameDelayedCalls()
{
    if (IsFrameRenderingEnabled())
        RunDelayedCalls(kRunEndOfFrame);
}
