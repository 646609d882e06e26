#include "Platform/Linux/Identity/ApplicationIdentity.h"

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

#include <new>

// The platform keeps no identity of its own; the record's texts and values
// stay empty and the queries do not read them.
struct ApplicationIdentityRecord
{
    EngineString installerName;
    EngineString identifier;
    EngineString version;
    int32_t installMode = 0;
    int32_t sandboxType = 0;
};

namespace
{
// Written by the start-up and shut-down entries on the main thread only.
ApplicationIdentityRecord* g_Record = nullptr;

void CreateRecord(void*)
{
    void* memory =
        AllocateMemory(sizeof(ApplicationIdentityRecord), 16, kMemManager, kAllocateOptionNone, __FILE__, __LINE__);
    if (memory != nullptr)
        g_Record = new (memory) ApplicationIdentityRecord();
}

void DestroyRecord(void*)
{
    DeleteLabelled(g_Record, kMemManager);
    g_Record = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_RecordEntry(CreateRecord, DestroyRecord);
} // namespace

ApplicationIdentityRecord* GetApplicationIdentityRecord()
{
    return g_Record;
}

int32_t GetInstallMode()
{
    return 0;
}

int32_t GetSandboxType()
{
    return 0;
}

EngineString GetVersion()
{
    const PlayerSettings* settings = PlayerSettingsInstance();
    if (settings == nullptr)
        return EngineString();
    return EngineString(settings->bundleVersion);
}

EngineString GetInstallerName()
{
    return EngineString();
}

EngineString GetApplicationIdentifier()
{
    return EngineString();
}
