#include "Runtime/Player/PlayerSplash.h"

#include "Platform/Linux/ScreenManager.h"
#include "Runtime/Assets/AsyncOperation.h"
#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Player/PlayerFirstScene.h"
#include "Runtime/Player/SplashScreen.h"

namespace
{
AsyncOperation* g_PendingFirstScene = nullptr;

void UpdatePreloading()
{
    GetPreloadManager().UpdatePreloading();
}

bool HasPendingFirstScene()
{
    return g_PendingFirstScene != nullptr;
}

void CompletePendingFirstScene()
{
    if (g_PendingFirstScene == nullptr)
        return;
    g_PendingFirstScene->SetAllowSceneActivation(true);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    SetPendingFirstSceneLoad(nullptr);
}
} // namespace

void SetPendingFirstSceneLoad(AsyncOperation* operation)
{
    if (g_PendingFirstScene != nullptr)
        g_PendingFirstScene->Release();
    g_PendingFirstScene = operation;
}

AsyncOperation* GetPendingFirstSceneLoad()
{
    return g_PendingFirstScene;
}

bool BeginFirstSceneBehindSplash(PlayerStartupState& state)
{
    if (state.batchMode || !SplashScreen::ShouldShow())
        return false;
    // Without an operation (a VR device took over the start) the loop runs
    // normal frames from the first.
    if (AsyncOperation* operation = PrepareAndLoadFirstScene(true))
    {
        SetPendingFirstSceneLoad(operation);
        state.splashActive = true;
        operation->SetAllowSceneActivation(false);
        SplashScreen::Begin();
    }
    if (ScreenManagerLinux* screen = GetScreenManagerPtr())
        screen->SetAllowCursorLock(true);
    return true;
}

void SetPlayerSplashCalls(PlayerMainLoopCalls& calls)
{
    calls.updatePreloading = &UpdatePreloading;
    calls.drawSplash = &SplashScreen::Draw;
    calls.isSplashFadingOrDone = &SplashScreen::IsFadingOrDone;
    calls.beginSplashFadeOut = &SplashScreen::BeginFadeOut;
    calls.updateSplash = &SplashScreen::Update;
    calls.hasPendingFirstScene = &HasPendingFirstScene;
    calls.completePendingFirstScene = &CompletePendingFirstScene;
}
