#pragma once
// The player's main loop: an iteration drains the window events and runs the
// player loop by the pause state, or integrates loads and draws the splash
// while the splash shows; a quit request asks the scripts and ends the loop.
#include "Runtime/Player/PlayerStartupOptions.h"

// The calls of an iteration. The program entry fills them with the engine's
// own; the splash calls are needed only while the splash is active.
struct PlayerMainLoopCalls
{
    void (*processWindowEvents)() = nullptr;
    void (*playerLoop)() = nullptr;
    // False when a script cancelled the quit.
    bool (*quitPlayer)(bool force) = nullptr;
    void (*setScreenSaverEnabled)(bool enabled) = nullptr;
    void (*sendInitialApplicationMessages)() = nullptr;

    void (*updatePreloading)() = nullptr;
    void (*drawSplash)(bool clear) = nullptr;
    bool (*isSplashFadingOrDone)() = nullptr;
    void (*beginSplashFadeOut)() = nullptr;
    // True once the splash has finished.
    bool (*updateSplash)() = nullptr;
    bool (*hasPendingFirstScene)() = nullptr;
    // Lets the first scene activate, waits for every background load and
    // drops the operation.
    void (*completePendingFirstScene)() = nullptr;
};

// One iteration; false once the loop is to end.
bool RunPlayerMainLoopIteration(PlayerStartupState& state, const PlayerMainLoopCalls& calls);
void RunPlayerMainLoop(PlayerStartupState& state, const PlayerMainLoopCalls& calls);
