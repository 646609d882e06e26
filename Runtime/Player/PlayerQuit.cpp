#include "Runtime/Player/PlayerQuit.h"

#include "Platform/Linux/SDLEventPump.h"
#include "Platform/Linux/ScreenManager.h"
#include "Runtime/Assets/AsyncRead/AsyncReadManager.h"
#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Assets/SceneRegistry.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Mono/Startup/ScriptingDomain.h"
#include "Runtime/Objects/ComponentQueries.h"
#include "Runtime/Objects/EngineLifecycle/EngineShutdown.h"
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Player/PlayerApplicationState.h"
#include "Runtime/Player/PlayerGameManagerFiles.h"
#include "Runtime/Player/PlayerPrefsStore.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "Runtime/Threading/BackgroundJobQueue.h"

namespace
{
// Main thread only.
bool g_TornDown = false;

void SendApplicationQuitToGameObjects()
{
    MessageData data;
    SendMessageToAllActiveGameObjects(kApplicationQuitMessage, data);
}

void ReleaseScreenAtQuit()
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return;
    // Unlocked first: leaving the window while the cursor is still locked
    // would hide it again.
    screen->SetCursorLock(0);
    screen->SetCursorOverWindow(false);
    screen->SetCursorVisible(true);
    screen->SetFocus(false);
}

void StopLoadingAtQuit()
{
    StopPreloadManager();
}

void ReleaseScenesAtQuit()
{
    if (SceneRegistry* scenes = GetSceneManager())
        scenes->ReleaseScenesForSingleLoad();
}

void RunQuitCallbacks()
{
    GetEngineCallbacks().beforeQuit.Invoke();
}

void SyncPreferences()
{
    PlayerPrefsStore::Sync();
}

// The game controllers' devices go first, then what the pump kept of them.
void ShutdownPlayerInput()
{
    ShutdownSDLInput();
    ResetSDLInputState();
}

void CleanupEngineAndManagerFiles()
{
    // The store's manager-file access outlives no engine.
    RemoveStoreGameManagerFileAccess();
    CleanupEngine();
}

const PlayerQuitCalls kEngineQuitCalls = [] {
    PlayerQuitCalls calls;
    calls.sendApplicationQuit = &SendApplicationQuitToGameObjects;
    calls.releaseScreen = &ReleaseScreenAtQuit;
    calls.stopLoading = &StopLoadingAtQuit;
    calls.releaseScenes = &ReleaseScenesAtQuit;
    calls.runQuitCallbacks = &RunQuitCallbacks;
    calls.destroyPreloadManager = &DestroyPreloadManager;
    calls.syncPreferences = &SyncPreferences;
    calls.cleanupEngine = &CleanupEngineAndManagerFiles;
    calls.shutdownInput = &ShutdownPlayerInput;
    calls.destroyPersistentStore = &DestroyPersistentStore;
    calls.destroyAsyncReadManager = &DestroyAsyncReadManager;
    calls.cleanupScriptingRuntime = &CleanupScriptingRuntime;
    calls.shutdownJobSystem = &DestroyJobSystem;
    return calls;
}();
} // namespace

const PlayerQuitCalls& GetPlayerQuitCalls()
{
    return kEngineQuitCalls;
}

bool QuitPlayer(bool force)
{
    return QuitPlayerWith(force, kEngineQuitCalls);
}

bool QuitPlayerWith(bool force, const PlayerQuitCalls& calls)
{
    SetPlayerPauseState(kPlayerPaused);
    // Without player settings no game is loaded to be told.
    if (PlayerSettingsInstance() != nullptr)
    {
        SetQuitRequested(true);
        calls.sendApplicationQuit();
        if (!force && !IsQuitRequested())
        {
            SetPlayerPauseState(kPlayerRunning);
            return false;
        }
        calls.releaseScreen();
        calls.stopLoading();
        calls.releaseScenes();
    }
    calls.runQuitCallbacks();
    TearDownPlayerEngine(calls);
    return true;
}

void TearDownPlayerEngine(const PlayerQuitCalls& calls)
{
    if (g_TornDown)
        return;
    g_TornDown = true;
    calls.destroyPreloadManager();
    calls.syncPreferences();
    calls.cleanupEngine();
    calls.shutdownInput();
    calls.destroyPersistentStore();
    calls.destroyAsyncReadManager();
    calls.cleanupScriptingRuntime();
    calls.shutdownJobSystem();
}

void ArmPlayerTeardown()
{
    g_TornDown = false;
}
