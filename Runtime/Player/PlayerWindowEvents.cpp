#include "Runtime/Player/PlayerWindowEvents.h"

#include "Platform/Linux/ScreenManager.h"
#include "Platform/Linux/WindowEvents.h"
#include "Runtime/Player/PlayerApplicationState.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

namespace
{
void RequestPlayerQuit()
{
    SetQuitRequested(true);
}

void SetScreenFocus(bool focus)
{
    if (ScreenManagerLinux* screen = GetScreenManagerPtr())
        screen->SetFocus(focus);
}
} // namespace

void OnPlayerWindowFocusChanged(bool focused)
{
    if (focused)
    {
        SetPlayerPause(kPlayerRunning, true);
        SetScreenFocus(true);
        return;
    }
    const PlayerSettings* settings = PlayerSettingsInstance();
    if (settings == nullptr || !settings->runInBackground)
        SetPlayerPause(kPlayerPausing, true);
    SetScreenFocus(false);
}

void ProcessPlayerWindowEvents()
{
    ProcessQuitSignals();
    WindowEventActions actions;
    actions.requestQuit = &RequestPlayerQuit;
    actions.focusChanged = &OnPlayerWindowFocusChanged;
    ProcessWindowEvents(actions);
}
