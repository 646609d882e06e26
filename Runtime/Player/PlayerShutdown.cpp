#include "Runtime/Player/PlayerShutdown.h"

#include "Runtime/Assets/AsyncRead/AsyncReadManager.h"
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

void PlayerFinishProcess()
{
    GetMemoryManager().FrameMaintenance(true);
    ReleaseLogState();
    StopEngineCore();
    // Last: the main thread's teardown takes the default allocators away.
    MemoryManager::ThreadCleanup();
}
