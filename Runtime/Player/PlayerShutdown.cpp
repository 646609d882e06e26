#include "Runtime/Player/PlayerShutdown.h"

#include "Platform/Linux/SDLEventPump.h"
#include "Runtime/Assets/AsyncRead/AsyncReadManager.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Memory/AllocatorInterface.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/EngineLifecycle/EngineShutdown.h"
#include "Runtime/Player/PlayerGameManagerFiles.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "Runtime/Threading/BackgroundJobQueue.h"

void PlayerCleanupEngine()
{
    RemoveStoreGameManagerFileAccess();
    // Stops the job system's work as its last step.
    CleanupEngine();
    ShutdownSDLInput();
    DestroyPersistentStore();
    DestroyAsyncReadManager();
    DestroyJobSystem();
}

void LogMemoryReport()
{
    MemoryManager& memory = GetMemoryManager();
    LogPrintf("Memory report (%s):\n", memory.IsSingleAllocatorMode() ? "one allocator for every label"
                                                                       : "allocators by label");
    for (int index = 0; index < memory.GetAllocatorCount(); ++index)
    {
        const AllocatorInterface* allocator = memory.GetAllocatorByIndex(index);
        LogPrintf("  %s: used %zu B, peak %zu B, reserved %zu B\n", allocator->GetName(), allocator->GetUsedBytes(),
                  allocator->GetPeakUsedBytes(), allocator->GetReservedBytes());
    }
}

namespace
{
bool g_PlayerInitialized = false;
} // namespace

bool IsPlayerInitialized()
{
    return g_PlayerInitialized;
}

void SetPlayerInitialized(bool initialized)
{
    g_PlayerInitialized = initialized;
}

void PlayerCleanup()
{
    if (!g_PlayerInitialized)
        return;
    g_PlayerInitialized = false;
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    DestroyFileSystem();
    FileSystem::SetCurrentDirectory(EngineString());
    GetMemoryManager().FrameMaintenance(true);
    ReleaseLogState();
    // Last: the main thread's teardown takes the default allocators away.
    MemoryManager::ThreadCleanup();
}
