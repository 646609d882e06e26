// Program entry of the standalone player: the start-up steps that exist
// today in their order, then the way down in reverse.
#include <pthread.h>

#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Logging/LogMessage.h"
#include "Platform/Linux/ScriptingRuntimePaths.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/Startup/ScriptingDomain.h"
#include "Runtime/Mono/Startup/ScriptingRuntimeLoading.h"
#include "Runtime/Player/BootConfig.h"
#include "Runtime/Player/MainThreadID.h"
#include "Runtime/Player/PlayerDataFolder.h"
#include "Runtime/Player/PlayerGraphicsStartup.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Runtime/Player/PlayerLogOptions.h"
#include "Runtime/Player/PlayerShutdown.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Threading/BackgroundJobQueue.h"

namespace
{
constexpr int kExitCleanedLogUnavailable = 127;

// The runtime the boot option names, from the data folder; the library stays
// loaded until the process ends.
bool LoadPlayerScriptingRuntime(const EngineString& dataFolder, int argc, char** argv)
{
    if (!LoadBootConfig(dataFolder))
        LogPrintf("no boot config - using default values\n");
    ReadScriptingRuntimeVersionOption(GetBootConfigValue("scripting-runtime-version", 0));
    EngineString libraryPath;
    EngineString runtimeFolder;
    GetScriptingRuntimePaths(libraryPath, runtimeFolder);
    const EngineString managedFolder = JoinPath(dataFolder, EngineString("Managed"));
    EngineString configFolder = runtimeFolder;
    configFolder += "/etc";
    const EngineStringVector searchFolders{managedFolder};
    return LoadScriptingRuntime(searchFolders, configFolder, managedFolder, libraryPath, argc, argv, nullptr);
}

// Its strings are gone before the way down takes the allocators.
bool StartPlayer(int argc, char** argv)
{
    const bool noGraphics = HasCommandLineOption(EngineString("nographics"));
    ReadPlayerGraphicsOptions(noGraphics);
    InitializeJobSystem();
    SetUpPlayerApplicationPath(argc > 0 ? argv[0] : nullptr);
    const EngineString dataFolder = GetPlayerDataFolder();
    LogPrintf("Data folder: %s\n", dataFolder.c_str());
    if (!LoadPlayerScriptingRuntime(dataFolder, argc, argv))
    {
        LogPrintf("Failed to load mono\n");
        return false;
    }
    if (!PlayerInitEngineNoGraphics(dataFolder))
    {
        LogPrintf("Failed to initialize player\n");
        return false;
    }
    OpenPlayerLog();
    // The window that every other renderer needs is not built yet, so only
    // the null device can be made.
    if (!noGraphics)
    {
        LogPrintf("The global game managers are loaded; the window and the player loop are not built yet.\n");
        return true;
    }
    if (!PlayerInitEngineGraphics(IsBatchMode()))
    {
        LogPrintf("Failed to initialize player\n");
        return false;
    }
    ApplyAutomationWebAddressOption();
    LogPrintf("The engine is started without graphics; the player loop is not built yet.\n");
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    SetMainThreadID(pthread_self());
    // Before the memory set-up: the allocator options are read from it.
    SetupCommandLine(argc, argv);
    GetMemoryManager().InitializeMainThread();
    StartEngineCore();
    InstallPlayerHooks();
    if (!ApplyPlayerLogOptions())
    {
        PlayerFinishProcess();
        return kExitCleanedLogUnavailable;
    }
    const bool started = StartPlayer(argc, argv);
    PlayerCleanupEngine();
    CleanupScriptingRuntime();
    ClearBootConfig();
    LogMemoryReport();
    PlayerFinishProcess();
    return started ? 0 : 1;
}
