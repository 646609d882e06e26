// Program entry of the standalone player: the start-up steps that exist
// today in their order, then the way down in reverse.
#include <pthread.h>

#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Player/MainThreadID.h"
#include "Runtime/Player/PlayerDataFolder.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Runtime/Player/PlayerLogOptions.h"
#include "Runtime/Player/PlayerShutdown.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Threading/BackgroundJobQueue.h"

namespace
{
constexpr int kExitCleanedLogUnavailable = 127;

// Its strings are gone before the way down takes the allocators.
bool StartPlayer(const char* executablePath)
{
    InitializeJobSystem();
    SetUpPlayerApplicationPath(executablePath);
    const EngineString dataFolder = GetPlayerDataFolder();
    LogPrintf("Data folder: %s\n", dataFolder.c_str());
    if (!PlayerInitEngineNoGraphics(dataFolder))
    {
        LogPrintf("Failed to initialize player\n");
        return false;
    }
    OpenPlayerLog();
    LogPrintf("The global game managers are loaded; the graphics start and the player loop are not built yet.\n");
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
    const bool started = StartPlayer(argc > 0 ? argv[0] : nullptr);
    PlayerCleanupEngine();
    LogMemoryReport();
    PlayerFinishProcess();
    return started ? 0 : 1;
}
