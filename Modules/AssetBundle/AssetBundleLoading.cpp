// The synchronous loading queries of a bundle: the main asset and assets by
// name and managed type. What the assets need is loaded in one ordered pass
// through the bundle manager, scripts first unless the bundle's layout is
// explicit.
#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ManagedWrapper.h"

namespace
{
Object* FindOrLoad(InstanceID id)
{
    if (id == 0)
        return nullptr;
    if (Object* object = FindInObjectRegistry(id))
        return object;
    return LoadObjectByInstanceID(id);
}

// The manager is the one that knows the dependencies; without it only the
// listed objects are loaded, in list order.
void LoadObjects(const AssetBundle& bundle, const dynamic_array<InstanceID>& ids, bool scriptsOnly)
{
    dynamic_array<InstanceID> copy(kMemTempAlloc);
    if (!copy.reserve(ids.size()))
        return;
    for (InstanceID id : ids)
        copy.push_back(id);
    if (AssetBundleManager* manager = GetAssetBundleManagerPointer())
    {
        manager->LoadBundleObjects(bundle, copy, scriptsOnly);
        return;
    }
    if (scriptsOnly)
        return;
    for (InstanceID id : copy)
        FindOrLoad(id);
}
} // namespace

Object* AssetBundle::GetMainAsset()
{
    const InstanceID main = m_MainAsset.asset.GetInstanceID();
    if (main != 0)
    {
        if (Object* object = FindInObjectRegistry(main))
            return object;
    }
    dynamic_array<InstanceID> preload(kMemTempAlloc);
    GetMainAssetPreload(preload);
    if (!m_ExplicitDataLayout)
    {
        LoadObjects(*this, preload, true);
        if (main != 0 && FindInObjectRegistry(main) == nullptr)
            LoadObjectByInstanceID(main);
    }
    LoadObjects(*this, preload, false);
    return FindOrLoad(main);
}

void AssetBundle::LoadMatchingAssets(AssetBundleEntryRange entries, ManagedObjectRef managedType, bool firstOnly,
                                     dynamic_array<Object*>& out)
{
    dynamic_array<InstanceID> candidates(kMemTempAlloc);
    dynamic_array<InstanceID> preload(kMemTempAlloc);
    dynamic_array<InstanceID> inMemory(kMemTempAlloc);
    CollectCandidateAssets(entries, managedType, firstOnly, candidates, preload, inMemory);
    if (!m_ExplicitDataLayout)
    {
        LoadObjects(*this, preload, true);
        for (InstanceID id : candidates)
        {
            if (id != 0 && FindInObjectRegistry(id) == nullptr)
                LoadObjectByInstanceID(id);
        }
    }
    LoadObjects(*this, preload, false);
    ScriptingClass* requested = ManagedClassFromType(managedType);
    for (InstanceID id : candidates)
    {
        Object* object = FindOrLoad(id);
        if (object == nullptr)
            continue;
        ScriptingWrapper* wrapper = GetManagedWrapper(object, object->GetManagedHandle());
        if (wrapper != nullptr && IsManagedSubclassOf(GetManagedObjectClass(wrapper), requested))
            out.push_back(object);
    }
}

Object* AssetBundle::LoadAsset(const EngineString& name, ManagedObjectRef managedType)
{
    dynamic_array<Object*> found(kMemTempAlloc);
    LoadMatchingAssets(FindAssetsByName(name), managedType, true, found);
    return found.empty() ? nullptr : found[0];
}

void AssetBundle::LoadAssetWithSubAssets(const EngineString& name, ManagedObjectRef managedType,
                                         dynamic_array<Object*>& out)
{
    LoadMatchingAssets(name.empty() ? GetAllEntries() : FindAssetsByName(name), managedType, false, out);
}
