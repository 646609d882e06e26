#include "Runtime/Player/PlayerShutdown.h"

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Memory/AllocatorInterface.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Player/PlayerQuit.h"
#include "Runtime/Player/PlayerStartup.h"

void PlayerCleanupEngine()
{
    TearDownPlayerEngine(GetPlayerQuitCalls());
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
