#pragma once
// Where the player's log goes: the command line's choices early in the
// start-up, and the game's own log file in the per-user folder once the
// engine runs without graphics.
#include "Runtime/Core/EngineString.h"

// "logfile" sends the log to its value at once; "cleanedLogFile" opens the
// cleaned log. False when the cleaned log cannot be opened: the player ends
// with exit code 127.
bool ApplyPlayerLogOptions();

// Unless "nolog" or "logfile" was given: announces the per-user "Player.log"
// and sends the log there.
void OpenPlayerLog();
