#include "Runtime/Player/PlayerWindowEvents.h"

#include "Platform/Linux/ScreenManager.h"
#include "Platform/Linux/WindowEvents.h"
#include "Runtime/Player/PlayerApplicationState.h"

namespace
{
void RequestPlayerQuit()
{
    SetQuitRequested(true);
}

void AllowScreenCursorLock(bool allow)
{
    if (ScreenManager* screen = GetScreenManager())
        screen->SetAllowCursorLock(allow);
}
} // namespace

void OnPlayerWindowFocusChanged(bool focused)
{
    SetApplicationFocus(focused);
    ScreenManager* screen = GetScreenManager();
    if (screen == nullptr)
        return;
    if (focused)
    {
        SetPlayerPause(kPlayerRunning, true);
        screen->SetFocus(true);
        AllowScreenCursorLock(true);
        return;
    }
    screen->SetFocus(false);
    AllowScreenCursorLock(false);
    if (!IsRunInBackgroundAllowed())
        SetPlayerPause(kPlayerPausing, true);
}

void ProcessPlayerWindowEvents()
{
    ProcessQuitSignals();
    WindowEventActions actions;
    actions.requestQuit = &RequestPlayerQuit;
    actions.focusChanged = &OnPlayerWindowFocusChanged;
    ProcessWindowEvents(actions);
}
