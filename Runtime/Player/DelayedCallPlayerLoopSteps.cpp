#include "Runtime/Player/DelayedCallPlayerLoopSteps.h"

#include "Runtime/Mono/MonoBehaviour/Coroutine.h"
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
    // Once a frame, before any coroutine runs: the handles the garbage
    // collector finalized on its own thread let their records go.
    Coroutine::ProcessReleasesFromManaged();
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
