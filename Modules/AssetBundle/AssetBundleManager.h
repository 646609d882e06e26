#pragma once
// The one registry of the loaded asset bundles: bundles by name, scenes by
// path and by name, the asset-load requests under way, and the dependency
// closure that orders a bundle's objects for loading. Any thread may ask; a
// reader/writer lock guards every table (readers in parallel, writers alone
// and not starved).
#include <cstdint>

#include "Modules/AssetBundle/AssetBundleManagerTables.h"
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/RegisteredStatic.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/SharedConstString.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Threading/ReadWriteLock.h"

class AssetBundle;
class AssetBundleLoadAssetOperation;

// One registered bundle under its build name.
struct LoadedAssetBundle
{
    LoadedAssetBundle() : bundle(nullptr) {}
    LoadedAssetBundle(const SharedConstString& bundleName, AssetBundle* loaded) : name(bundleName), bundle(loaded) {}
    SharedConstString name;
    AssetBundle* bundle;
};

class AssetBundleManager
{
public:
    explicit AssetBundleManager(MemoryLabel label);
    // Under the label of its holder, "Manager".
    AssetBundleManager() : AssetBundleManager(kMemManager) {}
    ~AssetBundleManager();
    AssetBundleManager(const AssetBundleManager&) = delete;
    AssetBundleManager& operator=(const AssetBundleManager&) = delete;

    // Write side.
    void AddAssetBundle(AssetBundle& bundle);
    // Null does nothing.
    void RemoveAssetBundle(AssetBundle* bundle);
    // Replaces out's contents with the bundles by name, in name order.
    void GetLoadedAssetBundles(dynamic_array<LoadedAssetBundle>& out);
    void AddPendingRequest(AssetBundleLoadAssetOperation* request);
    void RemovePendingRequest(AssetBundleLoadAssetOperation* request);

    // Read side. A scene name or path (with a '/'; made a full scene path
    // when it is not one) to the registered path, the scene's file and its
    // shared-assets file inside the bundle's mounted archive.
    bool FindSceneFiles(const EngineString& sceneNameOrPath, EngineString& scenePath, EngineString& sceneFile,
                        EngineString& sharedAssetsFile);
    // Appends once each, ascending, every ID a done pending request lists.
    void GetPendingRequestObjects(dynamic_array<InstanceID>& out);
    // Extends ids through preload data to everything they need, then orders
    // them for loading: scripts first, then by file and local identifier.
    void CollectDependencies(PPtr<AssetBundle> bundle, dynamic_array<InstanceID>& ids, bool scriptsOnly);
    void CollectDependenciesOfBundle(const AssetBundle* bundle, const dynamic_array<SharedConstString>& dependencies,
                                     dynamic_array<InstanceID>& ids, bool scriptsOnly, bool alreadyLocked);
    // The closure over the bundle's own dependencies, then every ID not in
    // memory loaded in that order.
    void LoadBundleObjects(const AssetBundle& bundle, dynamic_array<InstanceID>& ids, bool scriptsOnly);

private:
    using SceneTable = AssetBundleManagerTable<AssetBundleManagerTextKey, AssetBundle*>;
    using RequestSet = AssetBundleManagerTable<AssetBundleManagerPointerKey<AssetBundleLoadAssetOperation*>,
                                               AssetBundleLoadAssetOperation*>;

    // Under a lock held by the caller.
    const AssetBundle* FindBundleByName(const char* name) const;
    const AssetBundle* FindScene(const EngineString& sceneNameOrPath, EngineString& scenePath) const;
    const AssetBundle* FindPreloadDataOwner(InstanceID id, const AssetBundle* preferred,
                                            const dynamic_array<SharedConstString>* dependencies, bool alreadyLocked,
                                            dynamic_array<InstanceID>& preload);
    void ExtendThroughPreloadData(const AssetBundle* bundle, const dynamic_array<SharedConstString>& dependencies,
                                  dynamic_array<InstanceID>& ids, bool alreadyLocked);

    MemoryLabel m_Label;
    // Sorted by strcmp of the names; streamed-scene bundles are never here.
    dynamic_array<LoadedAssetBundle> m_BundlesByName;
    RequestSet m_PendingRequests;
    SceneTable m_ScenesByPath;
    SceneTable m_ScenesByName;
    // Guards every field above. Not recursive: the closure passes an
    // already-locked flag down instead of locking twice.
    mutable ReadWriteLock m_Lock;
};

// Made by a start-up initialiser; null before it and after the clean-up.
AssetBundleManager& GetAssetBundleManager();
AssetBundleManager* GetAssetBundleManagerPointer();
// The start-up and clean-up steps, also for tests that need a fresh manager.
void CreateAssetBundleManager();
void DestroyAssetBundleManager();

// Orders ids for loading: the store's scripts first, then ascending file
// index and local identifier; with scriptsOnly everything else is dropped.
void SortInstanceIDsForLoading(dynamic_array<InstanceID>& ids, bool scriptsOnly);

// The holder of the process's registry, for memory accounting.
const StaticObjectHolder<AssetBundleManager>& GetAssetBundleManagerHolder();
