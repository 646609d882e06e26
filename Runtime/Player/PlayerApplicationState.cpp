#include "Runtime/Player/PlayerApplicationState.h"

#include <signal.h>

#include <atomic>

#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Player/Settings/TimeManager.h"

namespace
{
// Main thread only, like the loop that reads them.
PlayerPauseState g_PauseState = kPlayerRunning;
bool g_QuitRequested = false;
// Written by the signal handler: lock-free and relaxed, as the main loop
// only needs to see it eventually.
std::atomic<bool> g_QuitSignal{false};
static_assert(std::atomic<bool>::is_always_lock_free);

struct sigaction g_PreviousInterrupt;
struct sigaction g_PreviousTerminate;
bool g_HandlersInstalled = false;

void OnQuitSignal(int)
{
    g_QuitSignal.store(true, std::memory_order_relaxed);
}
} // namespace

PlayerPauseState GetPlayerPause()
{
    return g_PauseState;
}

void SetPlayerPause(PlayerPauseState state, bool notify)
{
    (void)notify;
    if (g_PauseState == state)
        return;
    g_PauseState = state;
    // Time spent paused is dropped: the next frame advances by one fixed step.
    if (TimeManager* time = TimeManagerInstanceOrNull())
        time->SetNextFrameFixedDelta();
    GetEngineCallbacks().pauseStateChanged.Invoke(static_cast<int>(state));
}

bool IsQuitRequested()
{
    return g_QuitRequested;
}

void SetQuitRequested(bool requested)
{
    g_QuitRequested = requested;
}

void InstallQuitSignalHandlers()
{
    if (g_HandlersInstalled)
        return;
    struct sigaction action = {};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &g_PreviousInterrupt);
    sigaction(SIGTERM, &action, &g_PreviousTerminate);
    g_HandlersInstalled = true;
}

void RemoveQuitSignalHandlers()
{
    if (!g_HandlersInstalled)
        return;
    sigaction(SIGINT, &g_PreviousInterrupt, nullptr);
    sigaction(SIGTERM, &g_PreviousTerminate, nullptr);
    g_HandlersInstalled = false;
    g_QuitSignal.store(false, std::memory_order_relaxed);
}

void ProcessQuitSignals()
{
    if (g_QuitSignal.exchange(false, std::memory_order_relaxed))
        g_QuitRequested = true;
}
