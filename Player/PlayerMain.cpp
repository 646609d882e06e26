// Program entry of the standalone player. The start-up sequence grows here as
// the subsystems it calls are built: today it starts the engine core, finds
// the data folder beside the executable, checks its global game managers and
// runs the engine's initialisation and clean-up steps around them.
#include <pthread.h>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/EngineLifecycle/EngineInitialization.h"
#include "Runtime/Objects/EngineLifecycle/EngineShutdown.h"
#include "Runtime/Player/MainThreadID.h"
#include "Runtime/Player/PlayerDataFolder.h"
#include "Runtime/Player/PlayerStartup.h"

int main(int argc, char** argv)
{
    SetMainThreadID(pthread_self());
    GetMemoryManager().InitializeMainThread();
    StartEngineCore();
    SetUpPlayerApplicationPath(argc > 0 ? argv[0] : nullptr);

    const EngineString dataFolder = GetPlayerDataFolder();
    LogPrintf("Data folder: %s\n", dataFolder.c_str());
    const bool started = PlayerInitEngineNoGraphics(dataFolder) && InitializeEngine();
    if (started)
    {
        LogPrintf("Global game managers found; loading them and running the player loop are not built yet.\n");
        CleanupEngine();
    }

    StopEngineCore();
    return started ? 0 : 1;
}
