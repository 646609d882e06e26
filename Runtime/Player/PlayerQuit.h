#pragma once
// The player's quit: the scripts are asked through "OnApplicationQuit" and
// may keep the player running; once it goes, the screen, the loading and
// the scenes are let go, the quit callbacks run and the engine is taken down
// in a fixed order.

// What the quit calls outside itself, in the order it calls them. The main
// loop uses the engine's own (GetPlayerQuitCalls); every entry is filled.
struct PlayerQuitCalls
{
    // "OnApplicationQuit" to every active game object; a script may clear
    // the quit request from it.
    void (*sendApplicationQuit)() = nullptr;
    // Cursor shown, unlocked and off the window; focus dropped.
    void (*releaseScreen)() = nullptr;
    // The loading thread stopped once its pending work is integrated.
    void (*stopLoading)() = nullptr;
    void (*releaseScenes)() = nullptr;
    void (*runQuitCallbacks)() = nullptr;

    // The teardown.
    void (*destroyPreloadManager)() = nullptr;
    void (*syncPreferences)() = nullptr;
    void (*cleanupEngine)() = nullptr;
    void (*shutdownInput)() = nullptr;
    void (*destroyPersistentStore)() = nullptr;
    void (*destroyAsyncReadManager)() = nullptr;
    void (*cleanupScriptingRuntime)() = nullptr;
    void (*shutdownJobSystem)() = nullptr;
};

const PlayerQuitCalls& GetPlayerQuitCalls();

// True once the player is shut down; false when a script cancelled the quit
// (never with force), the player then running on.
bool QuitPlayer(bool force);
bool QuitPlayerWith(bool force, const PlayerQuitCalls& calls);

// The teardown alone, once: a second call, or one after a quit, does
// nothing until the engine is started again (ArmPlayerTeardown).
void TearDownPlayerEngine(const PlayerQuitCalls& calls);
void ArmPlayerTeardown();
