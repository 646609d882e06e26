#include "Runtime/Player/PlayerApplicationState.h"

#include <signal.h>

#include <atomic>

#include "Modules/Director/PlayableGraphRegistry.h"
#include "Platform/Linux/Input/InputManager.h"
#include "Platform/Linux/ScreenManager.h"
#include "Runtime/Core/AudioModuleInterface.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Core/VideoModuleInterface.h"
#include "Runtime/Objects/ComponentQueries.h"
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/TimeManager.h"

MessageDescriptor kApplicationPauseMessage;
MessageDescriptor kApplicationFocusMessage;
MessageDescriptor kApplicationQuitMessage;

namespace
{
// Main thread only, like the loop that reads them.
PlayerPauseState g_PauseState = kPlayerRunning;
bool g_ApplicationFocused = false;
bool g_QuitRequested = false;
// Written by the signal handler: lock-free and relaxed, as the main loop
// only needs to see it eventually.
std::atomic<bool> g_QuitSignal{false};
static_assert(std::atomic<bool>::is_always_lock_free);

struct sigaction g_PreviousInterrupt;
struct sigaction g_PreviousTerminate;
bool g_HandlersInstalled = false;

const bool g_MessagesRegistered = [] {
    MessageDescriptor::Init(kApplicationPauseMessage, "OnApplicationPause", kMessageToScripts,
                            &GetNonObjectTypeRecord(kNonObjectBool), nullptr);
    MessageDescriptor::Init(kApplicationFocusMessage, "OnApplicationFocus", kMessageToScripts,
                            &GetNonObjectTypeRecord(kNonObjectBool), nullptr);
    MessageDescriptor::Init(kApplicationQuitMessage, "OnApplicationQuit", kMessageToScripts, nullptr, nullptr);
    return true;
}();

void OnQuitSignal(int)
{
    g_QuitSignal.store(true, std::memory_order_relaxed);
}

void SendBoolToAllActiveGameObjects(const MessageDescriptor& message, bool value)
{
    MessageData data;
    data.type = &GetNonObjectTypeRecord(kNonObjectBool);
    data.data = value ? 1 : 0;
    SendMessageToAllActiveGameObjects(message, data);
}

// The window layer's input reset: every axis and key state dropped.
void ResetInputAxes()
{
    if (InputManager* input = InputManagerInstance())
        input->ResetInputAxes();
}

void TellModulesPaused(bool paused)
{
    if (AudioModuleInterface* audio = GetAudioInterface())
        audio->SetPause(paused);
    if (VideoModuleInterface* video = GetVideoInterface())
        video->SetPause(paused);
    GetPlayableGraphRegistry().SetPlayerPaused(paused);
}
} // namespace

PlayerPauseState GetPlayerPauseState()
{
    return g_PauseState;
}

void SetPlayerPauseState(PlayerPauseState state)
{
    g_PauseState = state;
}

void SetPlayerPause(PlayerPauseState state, bool notify)
{
    if (state == g_PauseState)
        return;
    if (g_PauseState == kPlayerPaused && state == kPlayerPausing)
        return;
    if (BuildSettingsInstance() == nullptr)
        return;
    TellModulesPaused(state != kPlayerRunning);
    // Time spent paused is dropped: the next frame advances by one fixed step.
    if (TimeManager* time = TimeManagerInstanceOrNull())
        time->SetNextFrameFixedDelta();
    if (state == kPlayerPaused)
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
        {
            screen->SetCursorOverWindow(false);
            screen->SetFocus(false);
        }
    }
    else if (state == kPlayerRunning)
    {
        ResetInputAxes();
    }
    g_PauseState = state;
    if (state == kPlayerPausing || !notify)
        return;
    const bool paused = state == kPlayerPaused;
    GetEngineCallbacks().pauseStateChanged.Invoke(paused ? 1 : 0);
    SendBoolToAllActiveGameObjects(kApplicationPauseMessage, paused);
}

void SetApplicationFocus(bool focused)
{
    if (BuildSettingsInstance() == nullptr)
        return;
    g_ApplicationFocused = focused;
    if (!focused)
        ResetInputAxes();
    SendBoolToAllActiveGameObjects(kApplicationFocusMessage, focused);
}

bool IsApplicationFocused()
{
    return g_ApplicationFocused;
}

void SendInitialFocusAndPause()
{
    SendBoolToAllActiveGameObjects(kApplicationPauseMessage, g_PauseState == kPlayerPaused);
    const ScreenManager* screen = GetScreenManagerPtr();
    SetApplicationFocus(screen != nullptr && screen->HasApplicationFocus());
}

bool GetRunInBackground()
{
    const PlayerSettings* settings = PlayerSettingsInstance();
    return settings != nullptr && settings->runInBackground;
}

void SetRunInBackground(bool run)
{
    PlayerSettings* settings = PlayerSettingsInstance();
    if (settings == nullptr || settings->runInBackground == run)
        return;
    settings->runInBackground = run;
    if (run)
        SetPlayerPause(kPlayerRunning, true);
}

bool IsRunInBackgroundAllowed()
{
    return GetRunInBackground();
}

bool IsQuitRequested()
{
    if (const InputManager* input = InputManagerInstance())
        return input->quitRequested || g_QuitRequested;
    return g_QuitRequested;
}

void SetQuitRequested(bool requested)
{
    g_QuitRequested = requested;
    if (InputManager* input = InputManagerInstance())
        input->quitRequested = requested;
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
        SetQuitRequested(true);
}
