#include "Modules/AssetBundle/AssetBundleRequest.h"

#include <algorithm>
#include <new>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ManagedWrapper.h"
#include "Runtime/Objects/ObjectRegistry.h"

namespace
{
AssetBundle* LiveBundle(InstanceID id)
{
    if (id == 0)
        return nullptr;
    LockObjectRegistry();
    Object* object = FindInObjectRegistry(id);
    UnlockObjectRegistry();
    if (object == nullptr || !object->IsDerivedFrom(AssetBundle::GetClassType()))
        return nullptr;
    return static_cast<AssetBundle*>(object);
}

void SortUnique(dynamic_array<InstanceID>& ids)
{
    std::sort(ids.begin(), ids.end());
    size_t kept = 0;
    for (size_t i = 0; i < ids.size(); ++i)
    {
        if (kept == 0 || ids[i] != ids[kept - 1])
            ids[kept++] = ids[i];
    }
    while (ids.size() > kept)
        ids.pop_back();
}

void CopyIDs(const dynamic_array<InstanceID>& from, dynamic_array<InstanceID>& to)
{
    to.clear();
    if (!to.reserve(from.size()))
        return;
    for (InstanceID id : from)
        to.push_back(id);
}
} // namespace

AssetBundleLoadAssetOperation::AssetBundleLoadAssetOperation(MemoryLabel label)
    : LoadObjectsOperation(label), m_AssetName(kMemString), m_Type(nullptr), m_Candidates(kMemDynamicArray),
      m_LoadList(kMemThread), m_KeepList(kMemDynamicArray)
{
}

AssetBundleLoadAssetOperation::~AssetBundleLoadAssetOperation()
{
    if (AssetBundleManager* manager = GetAssetBundleManagerPointer())
        manager->RemovePendingRequest(this);
    m_Candidates.FreeStorage();
    m_LoadList.FreeStorage();
    m_KeepList.FreeStorage();
    m_BundleName.Release();
}

void AssetBundleLoadAssetOperation::Start(AssetBundle* bundle, const EngineString& assetName,
                                          ManagedObjectRef managedType, bool withSubAssets)
{
    m_Bundle = PPtr<AssetBundle>(bundle);
    if (bundle != nullptr)
        m_BundleName = bundle->m_AssetBundleName;
    m_AssetName = assetName;
    m_Type = managedType;
    if (AssetBundleManager* manager = GetAssetBundleManagerPointer())
        manager->AddPendingRequest(this);

    if (AssetBundle* live = LiveBundle(m_Bundle.GetInstanceID()))
    {
        const AssetBundleEntryRange entries =
            m_AssetName.empty() ? live->GetAllEntries() : live->FindAssetsByName(m_AssetName);
        live->CollectCandidateAssets(entries, m_Type, !withSubAssets, m_Candidates, m_LoadList, m_KeepList);
        // An explicit layout loads what the container names, in its order.
        if (!live->m_ExplicitDataLayout)
            SortUnique(m_LoadList);
    }
    else
    {
        const EngineString message = PrintfToString(
            "AssetBundleRequest won't complete. Asset bundle %s was already unloaded.", m_BundleName.c_str());
        LogMessage(message.c_str(), 0, __FILE__, __LINE__, kLogModeScriptWarning, 0, 0, 0);
    }
    GetPreloadManager().AddToQueue(this);
}

void AssetBundleLoadAssetOperation::Perform()
{
    if (AssetBundleManager* manager = GetAssetBundleManagerPointer())
    {
        manager->CollectDependencies(m_Bundle, m_LoadList, false);
        manager->CollectDependencies(m_Bundle, m_KeepList, false);
    }
    CopyIDs(m_LoadList, GetInstanceIDs());
    PerformLoadObjects();
}

void AssetBundleLoadAssetOperation::CollectMatchingAssets(dynamic_array<Object*>& out, bool firstOnly)
{
    out.clear();
    if (!IsDone())
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    ScriptingClass* requested = ManagedClassFromType(m_Type);
    for (InstanceID id : m_Candidates)
    {
        if (id == 0)
            continue;
        Object* object = FindInObjectRegistry(id);
        if (object == nullptr)
            object = LoadObjectByInstanceID(id);
        if (object == nullptr)
            continue;
        ScriptingWrapper* wrapper = GetManagedWrapper(object, object->GetManagedHandle());
        if (wrapper == nullptr || !IsManagedSubclassOf(GetManagedObjectClass(wrapper), requested))
            continue;
        out.push_back(object);
        if (firstOnly)
            return;
    }
}

Object* AssetBundleLoadAssetOperation::GetAsset()
{
    dynamic_array<Object*> found(kMemTempAlloc);
    CollectMatchingAssets(found, true);
    return found.empty() ? nullptr : found[0];
}

void AssetBundleLoadAssetOperation::GetAllAssets(dynamic_array<Object*>& out)
{
    CollectMatchingAssets(out, false);
}

AssetBundleLoadAssetOperation* CreateLoadAssetRequest(AssetBundle* bundle, const EngineString& assetName,
                                                      ManagedObjectRef managedType, bool withSubAssets)
{
    void* storage =
        AllocateMemory(sizeof(AssetBundleLoadAssetOperation), 16, kMemFile, kAllocateOptionNone, __FILE__, __LINE__);
    if (storage == nullptr)
        return nullptr;
    auto* operation = ::new (storage) AssetBundleLoadAssetOperation(kMemFile);
    operation->Start(bundle, assetName, managedType, withSubAssets);
    return operation;
}
