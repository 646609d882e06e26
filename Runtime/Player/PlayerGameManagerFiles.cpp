#include "Runtime/Player/PlayerGameManagerFiles.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"

namespace
{
StoreGameManagerFileAccess g_StoreFileAccess;
} // namespace

InstanceID StoreGameManagerFileAccess::GetInstanceIDForFileAndLocalID(const char* path, int64_t localID)
{
    PersistentStore* store = GetPersistentStore();
    if (store == nullptr || path == nullptr)
        return 0;
    return store->GetInstanceIDOfPathID(EngineString(path), localID);
}

bool StoreGameManagerFileAccess::GetPreloadAssetInstanceIDs(Object&, dynamic_array<InstanceID>&)
{
    // The preload list is not an engine object of this build: nothing loaded
    // from the assets file can be one.
    return false;
}

void StoreGameManagerFileAccess::LoadObjects(const dynamic_array<InstanceID>& ids)
{
    if (PersistentStore* store = GetPersistentStore())
        store->LoadObjects(ids);
}

bool StoreGameManagerFileAccess::LoadFileCompletely(const char* path)
{
    PersistentStore* store = GetPersistentStore();
    if (store == nullptr || path == nullptr)
        return true;
    return store->LoadAllObjectsOfFile(EngineString(path));
}

void InstallStoreGameManagerFileAccess()
{
    SetGameManagerFileAccess(&g_StoreFileAccess);
}

void RemoveStoreGameManagerFileAccess()
{
    if (GetGameManagerFileAccess() == &g_StoreFileAccess)
        SetGameManagerFileAccess(nullptr);
}
