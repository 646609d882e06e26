#pragma once
// The first scene behind the splash screen: the start-up's splash branch and
// the main loop's splash calls over the real splash and loading queue.
#include "Runtime/Player/PlayerMainLoop.h"
#include "Runtime/Player/PlayerStartupOptions.h"

class AsyncOperation;

// False when the splash is not to be shown (batch mode, or the settings say
// no): the caller then loads the first scene at once. Otherwise starts the
// asynchronous load with its activation held back; when an operation came,
// the splash begins and splash active is set.
bool BeginFirstSceneBehindSplash(PlayerStartupState& state);
// The splash and loading calls of the main loop's splash iterations.
void SetPlayerSplashCalls(PlayerMainLoopCalls& calls);

// Held as the loop's pending first-scene load; the caller's reference is
// taken over. Null drops the one held.
void SetPendingFirstSceneLoad(AsyncOperation* operation);
AsyncOperation* GetPendingFirstSceneLoad();
