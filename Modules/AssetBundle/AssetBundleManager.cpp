#include "Modules/AssetBundle/AssetBundleManager.h"


#include <xxhash.h>

#include <algorithm>
#include <cstring>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleManagerSceneFiles.h"
#include "Modules/AssetBundle/AssetBundleRequest.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/StringComparison.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Files/Archive/ArchiveReader.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"

namespace
{
constexpr uint32_t kTextKeySeed = 0x8F37154B;
constexpr int32_t kMonoScriptClassID = 115;

// The registry of loaded bundles, named for memory accounting.
constinit StaticObjectHolder<AssetBundleManager> g_AssetBundleManager(kMemManager, 16, "AssetBundle",
                                                                      "AssetBundleManager");

const char* NameOf(const SharedConstString& name)
{
    return name.c_str() != nullptr ? name.c_str() : "";
}

// Read or write side of the manager's lock, unless the caller holds it.
class ScopedReadLock
{
public:
    ScopedReadLock(ReadWriteLock& lock, bool alreadyLocked) : m_Lock(alreadyLocked ? nullptr : &lock)
    {
        if (m_Lock != nullptr)
            m_Lock->ReadLock();
    }
    ~ScopedReadLock()
    {
        if (m_Lock != nullptr)
            m_Lock->ReadUnlock();
    }
    ScopedReadLock(const ScopedReadLock&) = delete;
    ScopedReadLock& operator=(const ScopedReadLock&) = delete;

private:
    ReadWriteLock* m_Lock;
};

class ScopedWriteLock
{
public:
    explicit ScopedWriteLock(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.WriteLock(); }
    ~ScopedWriteLock() { m_Lock.WriteUnlock(); }
    ScopedWriteLock(const ScopedWriteLock&) = delete;
    ScopedWriteLock& operator=(const ScopedWriteLock&) = delete;

private:
    ReadWriteLock& m_Lock;
};

// The first entry whose name is not less than the given one.
size_t LowerBoundByName(const dynamic_array<LoadedAssetBundle>& bundles, const char* name)
{
    const LoadedAssetBundle* found =
        std::lower_bound(bundles.begin(), bundles.end(), name, [](const LoadedAssetBundle& entry, const char* key) {
            return std::strcmp(NameOf(entry.name), key) < 0;
        });
    return static_cast<size_t>(found - bundles.begin());
}

bool IsLiveObject(InstanceID id)
{
    LockObjectRegistry();
    const bool live = FindInObjectRegistry(id) != nullptr;
    UnlockObjectRegistry();
    return live;
}

bool EqualsNoCase(const char* a, const char* b, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        if (FoldAsciiCase(static_cast<unsigned char>(a[i])) != FoldAsciiCase(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The ordered set of IDs the closure has seen, and the work still to do.
struct ClosureWork
{
    // Constructors: an aggregate would be built from the array's label.
    struct Item
    {
        Item(InstanceID itemID, const AssetBundle* itemBundle, const dynamic_array<SharedConstString>* names)
            : id(itemID), bundle(itemBundle), dependencies(names)
        {
        }
        InstanceID id;
        const AssetBundle* bundle;
        const dynamic_array<SharedConstString>* dependencies;
    };

    ClosureWork() : seen(kMemTempAlloc), visited(kMemTempAlloc), stack(kMemTempAlloc) {}

    // Marks the ID; a new one that is not in memory becomes work.
    void Visit(InstanceID id, const AssetBundle* bundle, const dynamic_array<SharedConstString>* dependencies)
    {
        bool inserted = false;
        seen.Insert(id, 1, &inserted);
        if (!inserted)
            return;
        visited.push_back(id);
        if (!IsLiveObject(id))
            stack.push_back(Item(id, bundle, dependencies));
    }

    StoreHashMap<InstanceID, uint8_t, StoreIntKeyTraits> seen;
    dynamic_array<InstanceID> visited;
    dynamic_array<Item> stack;
};

void CopyInto(const dynamic_array<InstanceID>& from, dynamic_array<InstanceID>& to)
{
    to.clear();
    to.reserve(from.size());
    for (InstanceID id : from)
        to.push_back(id);
}

void SortAndDeduplicate(dynamic_array<InstanceID>& ids)
{
    std::sort(ids.begin(), ids.end());
    InstanceID* last = std::unique(ids.begin(), ids.end());
    while (ids.end() != last)
        ids.pop_back();
}

const RegisterRuntimeInitializeAndCleanup s_ManagerRegistration(&StaticObjectHolder<AssetBundleManager>::InitializeEntry,
                                                                &StaticObjectHolder<AssetBundleManager>::CleanupEntry, 0,
                                                                &g_AssetBundleManager);
} // namespace

uint32_t HashAssetBundleManagerText(const char* text, size_t length)
{
    return XXH32(text, length, kTextKeySeed);
}

AssetBundleManager::AssetBundleManager(MemoryLabel label)
    : m_Label(label), m_BundlesByName(label), m_PendingRequests(label), m_ScenesByPath(label), m_ScenesByName(label)
{
}

AssetBundleManager::~AssetBundleManager() = default;

void AssetBundleManager::AddAssetBundle(AssetBundle& bundle)
{
    dynamic_array<EngineString> scenePaths(kMemTempAlloc);
    bundle.GetAllScenePaths(scenePaths);

    ScopedWriteLock lock(m_Lock);
    if (!bundle.m_IsStreamedSceneAssetBundle)
    {
        const char* name = NameOf(bundle.m_AssetBundleName);
        const size_t position = LowerBoundByName(m_BundlesByName, name);
        if (position < m_BundlesByName.size() && std::strcmp(NameOf(m_BundlesByName[position].name), name) == 0)
        {
            m_BundlesByName[position].bundle = &bundle;
        }
        else if (m_BundlesByName.push_back(LoadedAssetBundle(bundle.m_AssetBundleName, &bundle)))
        {
            std::rotate(m_BundlesByName.begin() + position, m_BundlesByName.end() - 1, m_BundlesByName.end());
        }
    }

    for (const EngineString& path : scenePaths)
    {
        if (AssetBundle* const* registered = m_ScenesByPath.Find(path))
        {
            const EngineString message = PrintfToString(
                "Scene '%s' from AssetBundle '%s' is already registered with another AssetBundle '%s'.", path.c_str(),
                NameOf(bundle.m_AssetBundleName), NameOf((*registered)->m_AssetBundleName));
            LogMessage(message.c_str(), 0, "", __LINE__, kLogModeScriptWarning, 0, 0, 0);
            continue;
        }
        m_ScenesByPath.Insert(path, &bundle);
        // The first registration of a scene name stays.
        m_ScenesByName.Insert(GetSceneNameFromPath(path), &bundle);
    }
}

void AssetBundleManager::RemoveAssetBundle(AssetBundle* bundle)
{
    if (bundle == nullptr)
        return;
    dynamic_array<EngineString> scenePaths(kMemTempAlloc);
    bundle->GetAllScenePaths(scenePaths);

    ScopedWriteLock lock(m_Lock);
    if (!bundle->m_IsStreamedSceneAssetBundle)
    {
        const char* name = NameOf(bundle->m_AssetBundleName);
        const size_t position = LowerBoundByName(m_BundlesByName, name);
        if (position < m_BundlesByName.size() && std::strcmp(NameOf(m_BundlesByName[position].name), name) == 0)
        {
            std::rotate(m_BundlesByName.begin() + position, m_BundlesByName.begin() + position + 1,
                        m_BundlesByName.end());
            m_BundlesByName.pop_back();
        }
    }
    for (const EngineString& path : scenePaths)
    {
        // Entries that another bundle registered first stay with it.
        AssetBundle* const* byPath = m_ScenesByPath.Find(path);
        if (byPath != nullptr && *byPath == bundle)
            m_ScenesByPath.Erase(path);
        const EngineString sceneName = GetSceneNameFromPath(path);
        AssetBundle* const* byName = m_ScenesByName.Find(sceneName);
        if (byName != nullptr && *byName == bundle)
            m_ScenesByName.Erase(sceneName);
    }
}

void AssetBundleManager::GetLoadedAssetBundles(dynamic_array<LoadedAssetBundle>& out)
{
    ScopedWriteLock lock(m_Lock);
    out.clear();
    out.reserve(m_BundlesByName.size());
    for (const LoadedAssetBundle& entry : m_BundlesByName)
        out.push_back(entry);
}

void AssetBundleManager::AddPendingRequest(AssetBundleLoadAssetOperation* request)
{
    if (request == nullptr)
        return;
    ScopedWriteLock lock(m_Lock);
    m_PendingRequests.Insert(request, request);
}

void AssetBundleManager::RemovePendingRequest(AssetBundleLoadAssetOperation* request)
{
    if (request == nullptr)
        return;
    ScopedWriteLock lock(m_Lock);
    m_PendingRequests.Erase(request);
}

void AssetBundleManager::GetPendingRequestObjects(dynamic_array<InstanceID>& out)
{
    ScopedReadLock lock(m_Lock, false);
    if (m_PendingRequests.size() == 0)
        return;
    dynamic_array<InstanceID> held(kMemTempAlloc);
    m_PendingRequests.ForEach([&held](AssetBundleLoadAssetOperation* const&, AssetBundleLoadAssetOperation* request) {
        // A request's lists are final once it is done.
        if (!request->IsDone())
            return;
        for (InstanceID id : request->GetLoadList())
            held.push_back(id);
        for (InstanceID id : request->GetKeepList())
            held.push_back(id);
    });
    SortAndDeduplicate(held);
    for (InstanceID id : held)
        out.push_back(id);
}

const AssetBundle* AssetBundleManager::FindBundleByName(const char* name) const
{
    const size_t position = LowerBoundByName(m_BundlesByName, name);
    if (position < m_BundlesByName.size() && std::strcmp(NameOf(m_BundlesByName[position].name), name) == 0)
        return m_BundlesByName[position].bundle;
    return nullptr;
}

const AssetBundle* AssetBundleManager::FindScene(const EngineString& sceneNameOrPath, EngineString& scenePath) const
{
    if (std::strchr(sceneNameOrPath.c_str(), '/') != nullptr)
    {
        static constexpr char kFolder[] = "Assets/";
        static constexpr char kExtension[] = ".orvix";
        const char* text = sceneNameOrPath.c_str();
        const size_t length = sceneNameOrPath.size();
        const bool isFullPath = length >= 7 && HasPrefixNoCase(text, kFolder) &&
                                HasSuffixNoCase(text, length, kExtension, sizeof(kExtension) - 1);
        const EngineString path = isFullPath ? sceneNameOrPath : BuildSettings::MakeFullScenePath(sceneNameOrPath);
        const EngineString* key = m_ScenesByPath.FindKey(path);
        if (key == nullptr)
            return nullptr;
        scenePath = *key;
        return *m_ScenesByPath.Find(path);
    }

    AssetBundle* const* found = m_ScenesByName.Find(sceneNameOrPath);
    if (found == nullptr)
        return nullptr;
    const AssetBundle* bundle = *found;
    for (const AssetBundleEntry& entry : bundle->GetAllEntries())
    {
        const EngineString name = GetSceneNameFromPath(entry.first);
        if (name.size() == sceneNameOrPath.size() && EqualsNoCase(name.c_str(), sceneNameOrPath.c_str(), name.size()))
        {
            scenePath = entry.first;
            break;
        }
    }
    return bundle;
}

bool AssetBundleManager::FindSceneFiles(const EngineString& sceneNameOrPath, EngineString& scenePath,
                                        EngineString& sceneFile, EngineString& sharedAssetsFile)
{
    AssetBundleSceneFiles files;
    {
        ScopedReadLock lock(m_Lock, false);
        const AssetBundle* bundle = FindScene(sceneNameOrPath, scenePath);
        if (bundle == nullptr)
            return false;
        const ArchiveReader* archive = bundle->GetArchiveReader();
        if (archive == nullptr || !archive->IsDirectoryComplete() || archive->GetNodes().empty())
            return false;
        EngineString hash(kMemString);
        const bool hasHash = bundle->GetSceneHash(scenePath, hash);
        files = MakeAssetBundleSceneFiles(archive->GetName(), scenePath, hasHash ? &hash : nullptr);
    }
    sceneFile = files.sceneFile;
    sharedAssetsFile = files.sharedAssetsFile;
    return true;
}

const AssetBundle* AssetBundleManager::FindPreloadDataOwner(InstanceID id, const AssetBundle* preferred,
                                                            const dynamic_array<SharedConstString>* dependencies,
                                                            bool alreadyLocked, dynamic_array<InstanceID>& preload)
{
    if (preferred != nullptr && preferred->GetPreloadDataForAsset(id, preload))
        return preferred;
    if (dependencies == nullptr)
        return nullptr;
    ScopedReadLock lock(m_Lock, alreadyLocked);
    for (const SharedConstString& name : *dependencies)
    {
        const AssetBundle* bundle = FindBundleByName(NameOf(name));
        if (bundle != nullptr && bundle->GetPreloadDataForAsset(id, preload))
            return bundle;
    }
    return nullptr;
}

void AssetBundleManager::ExtendThroughPreloadData(const AssetBundle* bundle,
                                                  const dynamic_array<SharedConstString>& dependencies,
                                                  dynamic_array<InstanceID>& ids, bool alreadyLocked)
{
    ClosureWork work;
    for (InstanceID id : ids)
        work.Visit(id, bundle, &dependencies);

    dynamic_array<InstanceID> preload(kMemTempAlloc);
    while (!work.stack.empty())
    {
        const ClosureWork::Item item = work.stack.back();
        work.stack.pop_back();
        const AssetBundle* owner =
            FindPreloadDataOwner(item.id, item.bundle, item.dependencies, alreadyLocked, preload);
        if (owner != nullptr)
        {
            for (InstanceID needed : preload)
                work.Visit(needed, owner, &owner->m_Dependencies);
        }
        preload.clear();
    }
    CopyInto(work.visited, ids);
    std::sort(ids.begin(), ids.end());
}

void AssetBundleManager::CollectDependenciesOfBundle(const AssetBundle* bundle,
                                                     const dynamic_array<SharedConstString>& dependencies,
                                                     dynamic_array<InstanceID>& ids, bool scriptsOnly,
                                                     bool alreadyLocked)
{
    if (ids.empty() || (bundle != nullptr && bundle->m_ExplicitDataLayout))
        return;
    ExtendThroughPreloadData(bundle, dependencies, ids, alreadyLocked);
    SortInstanceIDsForLoading(ids, scriptsOnly);
}

void AssetBundleManager::CollectDependencies(PPtr<AssetBundle> bundleReference, dynamic_array<InstanceID>& ids,
                                             bool scriptsOnly)
{
    ScopedReadLock lock(m_Lock, false);
    const InstanceID bundleID = bundleReference.GetInstanceID();
    Object* object = nullptr;
    if (bundleID != 0)
    {
        LockObjectRegistry();
        object = FindInObjectRegistry(bundleID);
        UnlockObjectRegistry();
    }
    if (object == nullptr)
    {
        LogMessage("Asset bundle was already unloaded.", 0, "", __LINE__, kLogModeScriptWarning, 0, 0, 0);
        return;
    }
    const TypeRecord* bundleType = AssetBundle::GetClassType();
    if (bundleType != nullptr && object->GetType() != nullptr && object->GetType()->IsDerivedFrom(bundleType))
    {
        const AssetBundle* bundle = static_cast<const AssetBundle*>(object);
        CollectDependenciesOfBundle(bundle, bundle->m_Dependencies, ids, scriptsOnly, true);
        return;
    }
    // Not a bundle: nothing to follow, only the set and its loading order.
    SortAndDeduplicate(ids);
    SortInstanceIDsForLoading(ids, scriptsOnly);
}

void AssetBundleManager::LoadBundleObjects(const AssetBundle& bundle, dynamic_array<InstanceID>& ids, bool scriptsOnly)
{
    CollectDependenciesOfBundle(&bundle, bundle.m_Dependencies, ids, scriptsOnly, false);
    for (InstanceID id : ids)
    {
        if (id != 0 && FindInObjectRegistry(id) == nullptr)
            LoadObjectByInstanceID(id);
    }
}

void SortInstanceIDsForLoading(dynamic_array<InstanceID>& ids, bool scriptsOnly)
{
    struct LoadKey
    {
        LoadKey(bool script, int32_t file, int64_t local, InstanceID objectID)
            : isScript(script), fileIndex(file), localIdentifier(local), id(objectID)
        {
        }
        bool isScript;
        int32_t fileIndex;
        int64_t localIdentifier;
        InstanceID id;
    };

    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    dynamic_array<FileObjectKey> keys(kMemTempAlloc);
    if (PersistentStore* store = GetPersistentStore())
        store->GetTypesAndKeysOfInstanceIDs(ids, types, keys);
    const TypeRecord* scriptType = FindTypeByPersistentTypeID(kMonoScriptClassID);

    dynamic_array<LoadKey> order(kMemTempAlloc);
    order.reserve(ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const TypeRecord* type = i < types.size() ? types[i] : nullptr;
        const bool isScript = type != nullptr && scriptType != nullptr && type->IsDerivedFrom(scriptType);
        if (scriptsOnly && !isScript)
            continue;
        const FileObjectKey key = i < keys.size() ? keys[i] : FileObjectKey();
        order.push_back(LoadKey(isScript, key.serializedFileIndex, key.localIdentifier, ids[i]));
    }
    std::stable_sort(order.begin(), order.end(), [](const LoadKey& a, const LoadKey& b) {
        if (a.isScript != b.isScript)
            return a.isScript;
        if (a.fileIndex != b.fileIndex)
            return a.fileIndex < b.fileIndex;
        return a.localIdentifier < b.localIdentifier;
    });
    ids.clear();
    for (const LoadKey& key : order)
        ids.push_back(key.id);
}

AssetBundleManager* GetAssetBundleManagerPointer()
{
    return g_AssetBundleManager.GetIfCreated();
}

AssetBundleManager& GetAssetBundleManager()
{
    return *g_AssetBundleManager.GetIfCreated();
}

const StaticObjectHolder<AssetBundleManager>& GetAssetBundleManagerHolder()
{
    return g_AssetBundleManager;
}

void CreateAssetBundleManager()
{
    g_AssetBundleManager.Create();
}

void DestroyAssetBundleManager()
{
    g_AssetBundleManager.Destroy();
}
