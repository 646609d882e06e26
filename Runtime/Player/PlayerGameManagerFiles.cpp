#include "Runtime/Player/PlayerGameManagerFiles.h"

#include "Runtime/Assets/PreloadData.h"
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

bool StoreGameManagerFileAccess::GetPreloadAssetInstanceIDs(Object& object, dynamic_array<InstanceID>& out)
{
    if (!object.IsDerivedFrom(PreloadData::GetClassType()))
        return false;
    static_cast<PreloadData&>(object).GetAssets(out);
    return true;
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
