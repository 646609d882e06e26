#include "Modules/AssetBundle/AssetBundleUnloading.h"

#include <atomic>
#include <cstring>
#include <set>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/AssetBundle/AssetBundleNames.h"
#include "Runtime/Assets/Cache/CacheFileOperations.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Files/Archive/ArchiveReader.h"
#include "Runtime/Files/Archive/ArchiveRedirectFileSystemBackend.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"

namespace
{
std::atomic<AssetBundleCachedVersionRelease> g_CachedVersionRelease{nullptr};
std::atomic<AssetBundleUploadFileClose> g_UploadFileClose{nullptr};

constexpr char kMemoryRoot[] = "mem:/";

bool NamesParentFolder(const char* path)
{
    for (const char* at = path; *at != '\0';)
    {
        const char* end = std::strchr(at, '/');
        const size_t length = end != nullptr ? static_cast<size_t>(end - at) : std::strlen(at);
        if (length == 2 && at[0] == '.' && at[1] == '.')
            return true;
        if (end == nullptr)
            break;
        at = end + 1;
    }
    return false;
}

// Only what the engine itself made for a bundle may be deleted: a copy in
// the in-memory file system, or one under the cache or temporary folders
// reached without a link. Data-file paths come from scripts and downloads.
bool IsEngineMadeBundleCopy(const EngineString& path)
{
    if (std::strncmp(path.c_str(), kMemoryRoot, sizeof(kMemoryRoot) - 1) == 0)
    {
        if (!NamesParentFolder(path.c_str() + sizeof(kMemoryRoot) - 1))
            return true;
        const EngineString message =
            PrintfToString("Refused to delete bundle data '%s': it names a parent folder", path.c_str());
        LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return false;
    }
    return IsAllowedCachePath(path);
}

void CloseUploadFile(const EngineString& path)
{
    if (AssetBundleUploadFileClose close = g_UploadFileClose.load(std::memory_order_acquire))
        close(path);
}
} // namespace

void SetAssetBundleCachedVersionRelease(AssetBundleCachedVersionRelease release)
{
    g_CachedVersionRelease.store(release, std::memory_order_release);
}

void SetAssetBundleUploadFileClose(AssetBundleUploadFileClose close)
{
    g_UploadFileClose.store(close, std::memory_order_release);
}

bool DisposeAssetBundleDataPath(const EngineString& path, bool isCached, bool holdsMemoryFileSystem)
{
    bool disposed = true;
    if (!path.empty() && isCached)
    {
        if (AssetBundleCachedVersionRelease release = g_CachedVersionRelease.load(std::memory_order_acquire))
            release(path);
    }
    else if (!path.empty())
    {
        disposed = IsEngineMadeBundleCopy(path) && DeletePathRecursive(path);
    }
    if (holdsMemoryFileSystem)
    {
        if (FileSystem* fileSystem = GetFileSystem())
            fileSystem->ReleaseMemoryFileSystem();
    }
    return disposed;
}

void DestroyObjectsOfFile(const EngineString& path)
{
    PersistentStore* store = GetPersistentStore();
    if (store == nullptr)
        return;
    std::set<int32_t> ids;
    store->CollectLiveInstanceIDsOfFile(path, ids);

    LockObjectRegistry();
    const TypeRecord* gameObjectType = GameObject::GetClassType();
    for (int32_t id : ids)
    {
        Object* object = FindInObjectRegistry(id);
        if (object == nullptr || object->GetType() == nullptr || gameObjectType == nullptr ||
            !object->GetType()->IsDerivedFrom(gameObjectType))
            continue;
        // Components added at run time belong to no file: they go first.
        GameObject* gameObject = static_cast<GameObject*>(object);
        for (int i = gameObject->GetComponentCount() - 1; i >= 0; --i)
        {
            Component* component = gameObject->GetComponentPtrAtIndex(i);
            if (component == nullptr || component->IsPersistent())
                continue;
            gameObject->RemoveComponentAtIndex(i);
            DestroySingleObjectNoLock(component);
        }
    }
    for (int32_t id : ids)
    {
        if (Object* object = FindInObjectRegistry(id))
            DestroySingleObjectNoLock(object);
    }
    UnlockObjectRegistry();
}

void UnloadAssetBundle(AssetBundle* bundle, bool unloadLoadedObjects, bool forgetInstanceIDs)
{
    if (bundle == nullptr)
        return;
    if (AssetBundleManager* manager = GetAssetBundleManagerPointer())
        manager->RemoveAssetBundle(bundle);
    if (bundle->GetArchiveReader() == nullptr)
    {
        LogMessage("Resource file has already been unloaded.", 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return;
    }

    // Everything needed is taken out first: destroying the file's objects
    // may destroy the bundle object itself.
    EngineString dataPath(kMemString);
    bool dataPathIsCached = false;
    bool holdsMemoryFileSystem = false;
    ArchiveReader* archive = bundle->TakeArchive(dataPath, dataPathIsCached, &holdsMemoryFileSystem);
    const InstanceID bundleID = bundle->GetInstanceID();
    const dynamic_array<ArchiveNode>& nodes = archive->GetNodes();
    const EngineString mountPath = GetArchiveMountPath(nodes.empty() ? EngineString() : nodes[0].path);
    dynamic_array<EngineString> serializedFiles(kMemTempAlloc);

    PersistentStore* store = GetPersistentStore();
    for (const ArchiveNode& node : nodes)
    {
        const EngineString path = JoinPath(mountPath, node.path);
        if ((node.flags & kArchiveNodeSerializedFile) != 0)
        {
            serializedFiles.push_back(path);
            if (unloadLoadedObjects)
                DestroyObjectsOfFile(path);
            if (forgetInstanceIDs && store != nullptr)
                store->ForgetInstanceIDsOfFile(path);
        }
        CloseUploadFile(path);
    }

    DestroyObjectByInstanceID(bundleID, forgetInstanceIDs);

    if (store != nullptr)
    {
        for (const EngineString& path : serializedFiles)
            store->UnloadFile(path, true);
    }
    GetArchiveRedirectFileSystem()->UnmountArchive(archive);
    archive->Release();

    DisposeAssetBundleDataPath(dataPath, dataPathIsCached, holdsMemoryFileSystem);
}

void GetAllLoadedAssetBundles(dynamic_array<LoadedAssetBundle>& out)
{
    if (AssetBundleManager* manager = GetAssetBundleManagerPointer())
        manager->GetLoadedAssetBundles(out);
    else
        out.clear();
}

void UnloadAllAssetBundles(bool unloadLoadedObjects)
{
    dynamic_array<LoadedAssetBundle> bundles(kMemTempAlloc);
    GetAllLoadedAssetBundles(bundles);
    for (const LoadedAssetBundle& entry : bundles)
        UnloadAssetBundle(entry.bundle, unloadLoadedObjects, true);
    bundles.FreeStorage();
}
