#include "Runtime/Player/PlayerMainLoop.h"

#include <chrono>
#include <thread>

#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Player/PlayerApplicationState.h"

namespace
{
// The paused state has no frame to wait for: without a pause between the
// callbacks the loop would take a whole core.
constexpr std::chrono::milliseconds kPausedIterationSleep{10};

void RunSplashIteration(PlayerStartupState& state, const PlayerMainLoopCalls& calls)
{
    calls.updatePreloading();
    calls.drawSplash(!calls.isSplashFadingOrDone());
    if (calls.isSplashFadingOrDone() && calls.hasPendingFirstScene())
    {
        calls.completePendingFirstScene();
        calls.sendInitialApplicationMessages();
        calls.beginSplashFadeOut();
    }
    if (calls.updateSplash())
        state.splashActive = false;
}

void RunNormalIteration(const PlayerStartupState& state, const PlayerMainLoopCalls& calls)
{
    calls.processWindowEvents();
    switch (GetPlayerPauseState())
    {
    case kPlayerPaused:
        GetEngineCallbacks().pausedLoopPass.Invoke();
        std::this_thread::sleep_for(kPausedIterationSleep);
        return;
    case kPlayerPausing:
        SetPlayerPause(kPlayerPaused, true);
        calls.setScreenSaverEnabled(true);
        break;
    case kPlayerRunning:
        break;
    }
    SetBatchMode(state.batchMode);
    calls.playerLoop();
}
} // namespace

bool RunPlayerMainLoopIteration(PlayerStartupState& state, const PlayerMainLoopCalls& calls)
{
    if (!state.quitLatch)
    {
        if (IsQuitRequested())
            state.quitLatch = true;
        else if (state.splashActive)
            RunSplashIteration(state, calls);
        else
            RunNormalIteration(state, calls);
    }
    if (!IsQuitRequested())
        return true;
    if (state.quitLatch)
        return false;
    if (calls.quitPlayer(false))
    {
        state.quitLatch = true;
        return false;
    }
    return true;
}

void RunPlayerMainLoop(PlayerStartupState& state, const PlayerMainLoopCalls& calls)
{
    while (RunPlayerMainLoopIteration(state, calls))
    {
    }
}
