#include "Runtime/Player/PlayerWindowEvents.h"

#include "Platform/Linux/ScreenManager.h"
#include "Platform/Linux/SDLEventPump.h"
#include "Runtime/Player/PlayerApplicationState.h"

namespace
{
void RequestPlayerQuit()
{
    SetQuitRequested(true);
}

bool IsPlayerPaused()
{
    return GetPlayerPauseState() == kPlayerPaused;
}
} // namespace

void InstallPlayerWindowEventCalls()
{
    SDLEventPumpCalls& calls = GetSDLEventPumpCalls();
    calls.isPlayerPaused = &IsPlayerPaused;
    calls.requestQuit = &RequestPlayerQuit;
    calls.focusChanged = &OnPlayerWindowFocusChanged;
}

void OnPlayerWindowFocusChanged(bool focused)
{
    SetApplicationFocus(focused);
    ScreenManagerLinux* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return;
    if (focused)
    {
        SetPlayerPause(kPlayerRunning, true);
        screen->SetAllowCursorLock(true);
        screen->SetFocus(true);
        return;
    }
    // Losing the focus also lets go of a cursor lock.
    screen->SetFocus(false);
    if (!IsRunInBackgroundAllowed())
    {
        SetPlayerPause(kPlayerPausing, true);
        screen->SetAllowCursorLock(false);
    }
}

void ProcessPlayerWindowEvents()
{
    ProcessQuitSignals();
    ProcessSDLEvents();
}
