#pragma once
// The player's pause state and its quit request. The quit request stands in
// for the input manager's flag, which a window close, the scripts' quit call
// or a termination signal sets.
#include <cstdint>

enum PlayerPauseState : int32_t
{
    kPlayerRunning = 0,
    kPlayerPausing = 1,
    kPlayerPaused = 2,
};

PlayerPauseState GetPlayerPause();
// Tells the engine callbacks of pause changes; notify is the scripts' cue.
void SetPlayerPause(PlayerPauseState state, bool notify);

bool IsQuitRequested();
void SetQuitRequested(bool requested);

// SIGINT and SIGTERM become a quit request at the next ProcessQuitSignals,
// as the window system's quit event does.
void InstallQuitSignalHandlers();
void RemoveQuitSignalHandlers();
// Turns a signal received since the last call into the quit request.
void ProcessQuitSignals();
