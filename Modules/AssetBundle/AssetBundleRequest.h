#pragma once
// An asynchronous load of a bundle's assets by name and managed type. At
// creation it picks the candidate assets and the preload entries they need;
// the loading thread extends those through the bundle's dependencies and
// loads them; afterwards the getters hand out the assets of the type. From
// creation to destruction it is listed as pending with the bundle manager,
// which keeps the objects of done requests from the unused-asset collection.
#include <cstdint>

#include "Runtime/Assets/PreloadManagerObjectLoading.h"
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/SharedConstString.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/ObjectLookup.h"

class AssetBundle;
class Object;

class AssetBundleLoadAssetOperation : public LoadObjectsOperation
{
public:
    explicit AssetBundleLoadAssetOperation(MemoryLabel label);
    ~AssetBundleLoadAssetOperation() override;

    void Perform() override;

    // Main thread. Reading before the request is done first finishes every
    // queued load.
    Object* GetAsset();
    void GetAllAssets(dynamic_array<Object*>& out);

    // Written at creation and in Perform only; read by the bundle manager
    // once the request is done.
    const dynamic_array<InstanceID>& GetCandidates() const { return m_Candidates; }
    const dynamic_array<InstanceID>& GetLoadList() const { return m_LoadList; }
    const dynamic_array<InstanceID>& GetKeepList() const { return m_KeepList; }

private:
    friend AssetBundleLoadAssetOperation* CreateLoadAssetRequest(AssetBundle* bundle, const EngineString& assetName,
                                                                 ManagedObjectRef managedType, bool withSubAssets);
    void Start(AssetBundle* bundle, const EngineString& assetName, ManagedObjectRef managedType, bool withSubAssets);
    void CollectMatchingAssets(dynamic_array<Object*>& out, bool firstOnly);

    PPtr<AssetBundle> m_Bundle;
    SharedConstString m_BundleName;
    EngineString m_AssetName;
    ManagedObjectRef m_Type;
    dynamic_array<InstanceID> m_Candidates;
    dynamic_array<InstanceID> m_LoadList;
    dynamic_array<InstanceID> m_KeepList;
};

// Allocates, starts and queues a request; the caller holds the creator's
// reference. An empty name asks for every asset of the bundle; without
// sub-assets the search ends at the first match.
AssetBundleLoadAssetOperation* CreateLoadAssetRequest(AssetBundle* bundle, const EngineString& assetName,
                                                      ManagedObjectRef managedType, bool withSubAssets);
