#pragma once
// The player's pause state and application focus, with the messages that
// tell the game about them, and its quit request. The quit request is the
// input manager's flag once that manager exists; a window close, the
// scripts' quit call or a termination signal sets it. Main thread only.
#include <cstdint>

#include "Runtime/Objects/MessageDescriptor.h"

extern MessageDescriptor kApplicationPauseMessage;
extern MessageDescriptor kApplicationFocusMessage;
extern MessageDescriptor kApplicationQuitMessage;

enum PlayerPauseState : int32_t
{
    kPlayerRunning = 0,
    // A pause has been asked for; it takes effect at the next main-loop pass.
    kPlayerPausing = 1,
    kPlayerPaused = 2,
};

PlayerPauseState GetPlayerPauseState();
// Stores the state without any effect (the quit handling forces 2 this way).
void SetPlayerPauseState(PlayerPauseState state);
// The transition with its effects: the audio, video and playables told,
// the input reset on resuming, and, with notify, the pause callbacks and
// "OnApplicationPause" on reaching 0 or 2. Paused to pausing is refused;
// nothing happens without build settings.
void SetPlayerPause(PlayerPauseState state, bool notify);

// Stores the focus, resets the input axes when it is lost and sends
// "OnApplicationFocus"; nothing without build settings.
void SetApplicationFocus(bool focused);
bool IsApplicationFocused();
// "OnApplicationPause" with the current paused state, then the screen
// manager's focus applied; once the first scene is loaded.
void SendInitialFocusAndPause();

bool GetRunInBackground();
// Turning it on while paused resumes the player with notification.
void SetRunInBackground(bool run);
bool IsRunInBackgroundAllowed();

bool IsQuitRequested();
void SetQuitRequested(bool requested);

// SIGINT and SIGTERM become a quit request at the next ProcessQuitSignals,
// as the window system's quit event does.
void InstallQuitSignalHandlers();
void RemoveQuitSignalHandlers();
// Turns a signal received since the last call into the quit request.
void ProcessQuitSignals();
