// Program entry of the standalone player: the start-up steps in their order,
// each announced, then the main loop until quit, then the way down in
// reverse. Steps whose subsystem this build does not have yet say so.
#include <pthread.h>
#include <stdlib.h>

#include <optional>

#include "Platform/Linux/PlayerPrefsFolder.h"
#include "Platform/Linux/PluginLibraries.h"
#include "Platform/Linux/SDLEventCalls.h"
#include "Platform/Linux/SDLWindowCalls.h"
#include "Platform/Linux/ScreenManager.h"
#include "Platform/Linux/ScriptingRuntimePaths.h"
#include "Platform/Linux/InstanceLockFile.h"
#include "Runtime/Assets/SceneRegistry.h"
#include "Runtime/Core/BootConfigData.h"
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/Startup/ScriptingDomain.h"
#include "Runtime/Mono/Startup/ScriptingRuntimeLoading.h"
#include "Runtime/Objects/EngineLifecycle/EngineLifecycleHooks.h"
#include "Runtime/Player/BootConfig.h"
#include "Runtime/Player/MainThreadID.h"
#include "Runtime/Player/PlayerApplicationState.h"
#include "Runtime/Player/PlayerDataFolder.h"
#include "Runtime/Player/PlayerFirstScene.h"
#include "Runtime/Player/PlayerGraphicsStartup.h"
#include "Runtime/Player/PlayerGraphicsSteps.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Runtime/Player/PlayerLogOptions.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerMainLoop.h"
#include "Runtime/Player/PlayerPrefsStore.h"
#include "Runtime/Player/PlayerQuit.h"
#include "Runtime/Player/PlayerScreenSettings.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/PlayerShutdown.h"
#include "Runtime/Player/PlayerSplash.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/PlayerStartupOptions.h"
#include "Runtime/Player/PlayerWindowEvents.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Threading/BackgroundJobQueue.h"

namespace
{
constexpr int kExitQuit = 0;
constexpr int kExitFailure = 1;
constexpr int kExitCleanedLogUnavailable = 127;

void Step(int number, const char* what)
{
    LogPrintf("Start-up step %d: %s\n", number, what);
}

bool LoadPlayerScriptingRuntime(const EngineString& dataFolder, int argc, char** argv)
{
    EngineString libraryPath;
    EngineString runtimeFolder;
    GetScriptingRuntimePaths(libraryPath, runtimeFolder);
    const EngineString managedFolder = JoinPath(dataFolder, EngineString("Managed"));
    const EngineString configFolder = JoinPath(runtimeFolder, EngineString("etc"));
    const EngineStringVector searchFolders{managedFolder};
    WaitForManagedDebugger();
    // The loading thread stays attached to the runtime while it waits for
    // work in native code; under the runtime's default (hybrid) suspension a
    // collection on the main thread, as the first scene's load makes, waits
    // for it forever. A value set by the user is kept.
    setenv("MONO_THREADS_SUSPEND", "preemptive", 0);
    return LoadScriptingRuntime(searchFolders, configFolder, managedFolder, libraryPath, argc, argv, nullptr);
}

void LogFirstScene()
{
    const SceneRegistry* scenes = GetSceneManager();
    const SceneRecord* scene = scenes != nullptr ? scenes->GetActiveScene() : nullptr;
    // Not the untitled scene that stays when the load could not start.
    if (scene == nullptr || !scene->IsLoaded() || scene->GetBuildIndex() != 0)
        return;
    LogPrintf("First scene %s loaded: %d root objects\n", scene->GetPath().c_str(), scene->GetRootCount());
}

// An immediate exit skips the rest of the start-up and the main loop; the
// way down runs for every exit, so that nothing the start-up made outlives
// the allocators.
struct StartupResult
{
    int status = kExitQuit;
    bool immediate = false;
};

// Steps 10 to 29 and the main loop.
StartupResult RunPlayer(PlayerStartupState& state, int argc, char** argv)
{
    Step(10, "find the executable");
    const EngineString executable = GetPlayerExecutablePath(argc > 0 ? argv[0] : nullptr);
    if (!SetUpPlayerApplicationPath(executable.c_str()))
        return {kExitFailure};

    Step(11, "data folder");
    const EngineString dataFolder = GetPlayerDataFolder();
    LogPrintf("Data folder: %s\n", dataFolder.c_str());

    Step(12, "boot configuration");
    LoadPlayerBootConfig(dataFolder, argc, argv);
    if (HasBootConfigKey("single-instance"))
        state.singleInstance = true;

    Step(13, "single-instance lock");
    std::optional<InstanceLockFile> instanceLock;
    // Without a per-user folder (no HOME) there is no place for the lock.
    const EngineString userFolder = state.singleInstance ? GetPlayerPrefsFolder() : EngineString();
    if (!userFolder.empty())
    {
        instanceLock.emplace(userFolder);
        if (instanceLock->IsAnotherInstanceRunning())
        {
            LogMessage("Player is already running", 0, "", __LINE__, kLogModeError, 0, 0, 0);
            return {kExitQuit};
        }
    }

    Step(14, "null renderer without graphics");
    if (state.noGraphics)
    {
        state.forcedRenderer = kNullRenderer;
        SetForcedGfxRenderer(state.forcedRenderer);
    }

    Step(15, "data folder check");
    if (dataFolder.empty() || !DirectoryExists(dataFolder))
    {
        LogPrintf("There is no data folder\n");
        return {kExitFailure};
    }

    Step(16, "scripting runtime version");
    ReadScriptingRuntimeVersionOption(GetBootConfigValue("scripting-runtime-version", 0));

    Step(17, "scripting runtime");
    if (!LoadPlayerScriptingRuntime(dataFolder, argc, argv))
    {
        LogPrintf("Failed to load mono\n");
        return {kExitFailure};
    }

    Step(18, "native plug-ins");
    // Libraries that fail to load are listed; start-up goes on without them.
    PreloadPlugins();

    Step(19, "engine without graphics");
    if (!PlayerInitEngineNoGraphics(dataFolder))
    {
        LogPrintf("Failed to initialize player\n");
        return {kExitFailure};
    }

    Step(20, "player preferences");
    PlayerPrefsStore::Sync();

    Step(21, "log file");
    if (!state.noLog)
        OpenPlayerLog();

    const PlayerGraphicsStepsResult graphics = RunPlayerGraphicsSteps(state, GetPlayerGraphicsStepCalls());
    if (!graphics.proceed)
        return {graphics.status};

    Step(27, "input system");
    // Once more with the window in place, as the engine's start ran it before.
    if (void (*initialize)() = GetEngineLifecycleHooks().initializeInputBackend)
        initialize();

    Step(28, "first scene");
    if (!BeginFirstSceneBehindSplash(state))
    {
        state.splashActive = false;
        PrepareAndLoadFirstScene(false);
        LogFirstScene();
        SendInitialFocusAndPause();
    }

    Step(29, "automation options");
    ReadAutomationOptions();
    if (const ScreenManagerLinux* screen = GetScreenManagerPtr())
        RaiseWindow(screen->GetWindow());

    LogPrintf("Main loop\n");
    PlayerMainLoopCalls calls;
    calls.processWindowEvents = &ProcessPlayerWindowEvents;
    calls.playerLoop = &PlayerLoop;
    calls.quitPlayer = &QuitPlayer;
    calls.setScreenSaverEnabled = &SetScreenSaverEnabled;
    calls.sendInitialApplicationMessages = &SendInitialFocusAndPause;
    SetPlayerSplashCalls(calls);
    RunPlayerMainLoop(state, calls);
    // A quit during the splash leaves the first scene's load pending.
    SetPendingFirstSceneLoad(nullptr);

    ShutdownSDL();
    RemoveQuitSignalHandlers();
    PlayerPrefsStore::Sync();
    return {kExitQuit};
}

// Steps 2 to 9: the command line's own options, before any file is read.
StartupResult ReadCommandLineSteps(PlayerStartupState& state)
{
    Step(2, "batch mode");
    ReadBatchModeOption(state);
    Step(3, "screen, quality and monitor options");
    ReadScreenOptions(state);
    Step(4, "no-graphics option");
    ReadNoGraphicsOption(state);
    Step(5, "graphics device options");
    ParseGfxDeviceCommandLine();
    Step(6, "single-instance option");
    ReadSingleInstanceOption(state);
    Step(7, "log options");
    ReadNoLogOption(state);
    if (!ApplyPlayerLogOptions())
        return {kExitCleanedLogUnavailable, true};
    Step(8, "window options");
    ReadWindowOptions(state);
    Step(9, "window system (termination signals become quit requests)");
    InstallQuitSignalHandlers();
    // Start-up goes on without SDL: the window step then reports it.
    InitSDL();
    return {};
}
} // namespace

int main(int argc, char** argv)
{
    Step(1, "command line, runtime initialisers and wall clock");
    // Before the memory set-up: the allocator options are read from it.
    SetupCommandLine(argc, argv);
    PlayerInitialize();
    InstallPlayerHooks();
    InitializeJobSystem();
    ElapsedWallClockSeconds();

    StartupResult result;
    {
        PlayerStartupState state;
        result = ReadCommandLineSteps(state);
        if (!result.immediate)
            result = RunPlayer(state, argc, argv);
    }
    // After a quit the engine is down already; the start-up's early returns
    // leave it, and SDL, running.
    PlayerCleanupEngine();
    ShutdownSDL();
    RemoveQuitSignalHandlers();
    PlayerPrefsStore::Reset();
    GetBootConfig().Clear();
    LogMemoryReport();
    PlayerCleanup();
    return result.status;
}
