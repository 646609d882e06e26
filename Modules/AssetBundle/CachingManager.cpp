#include "Modules/AssetBundle/CachingManager.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "Modules/AssetBundle/AssetBundleCache.h"
#include "Modules/AssetBundle/AssetBundleCacheInfo.h"
#include "Modules/AssetBundle/AssetBundleCacheNames.h"
#include "Modules/AssetBundle/AssetBundleUnloading.h"
#include "Platform/Linux/UserFolders.h"
#include "Runtime/Assets/ApplicationFolders.h"
#include "Runtime/Assets/Cache/CacheFileOperations.h"
#include "Runtime/Core/Hash128.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Files/TemporaryFiles.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Made once on first use, under the creation mutex; read by any thread.
std::atomic<CachingManager*> g_CachingManager{nullptr};

Mutex& CreationMutex()
{
    static Mutex mutex;
    return mutex;
}

void ReleaseCachedVersion(const EngineString& versionFolder)
{
    if (CachingManager* manager = g_CachingManager.load(std::memory_order_acquire))
        manager->UnlockCachedVersion(versionFolder);
}

void CleanUpCachingManager(void*)
{
    DestroyCachingManager();
}

// No initialiser: the manager is made on first use.
RegisterRuntimeInitializeAndCleanup g_CachingManagerCleanup(nullptr, &CleanUpCachingManager, 0, nullptr);

const EngineString& TemporaryFolderName()
{
    static const EngineString name("Temp");
    return name;
}
} // namespace

CachingManager::CachingManager()
    : m_CacheRoot(kMemString), m_CurrentCacheForWriting(nullptr), m_DefaultCache(nullptr), m_CompressionEnabled(true)
{
    SetAssetBundleCachedVersionRelease(&ReleaseCachedVersion);
}

CachingManager::~CachingManager()
{
    Clear();
}

void CachingManager::Initialize(const EngineString& cacheRoot)
{
    Mutex::AutoLock lock(m_Mutex);
    Clear();
    m_CacheRoot = cacheRoot;
    // The sweep reads headers only, before the default cache's reader walks
    // a folder that the sweep might delete.
    DeleteExpiredCacheFolders(cacheRoot);
    CleanCachingTemporaryFolder(cacheRoot);
    CreateDefaultCache(GetCachingFolderName(), kUnlimitedSpace);
    m_CompressionEnabled = true;
}

void CachingManager::Clear()
{
    Mutex::AutoLock lock(m_Mutex);
    for (Cache* cache : m_Caches)
        cache->Release();
    m_Caches.clear();
    m_Caches.shrink_to_fit();
    m_CurrentCacheForWriting = nullptr;
    m_DefaultCache = nullptr;
}

Cache* CachingManager::MakeCache()
{
    return new (kMemDefault, 16, __FILE__, __LINE__) Cache(kMemDefault);
}

void CachingManager::CreateDefaultCache(const EngineString& name, int64_t maximumSpace)
{
    Cache* cache = MakeCache();
    if (cache == nullptr)
        return;
    Mutex::AutoLock lock(m_Mutex);
    m_DefaultCache = cache;
    m_Caches.push_back(cache);
    cache->SetName(name);
    cache->SetPath(name.empty() ? m_CacheRoot : JoinPath(m_CacheRoot, name));
    cache->SetMaximumAvailableStorageSpace(maximumSpace);
    cache->StartIndexRead(true);
    m_CurrentCacheForWriting = cache;
}

int32_t CachingManager::AddCache(const EngineString& path, bool readOnly)
{
    Cache* cache = MakeCache();
    if (cache == nullptr)
        return -1;
    EngineString converted(path.c_str(), path.size(), kMemString);
    if (char* text = converted.GetMutableData())
        std::replace(text, text + converted.size(), '\\', '/');
    Mutex::AutoLock lock(m_Mutex);
    m_Caches.push_back(cache);
    cache->SetReadOnly(readOnly);
    cache->SetName(GetLastPathComponent(path));
    cache->SetPath(converted);
    cache->SetMaximumAvailableStorageSpace(kUnlimitedSpace);
    cache->StartIndexRead(true);
    return cache->GetHandle();
}

bool CachingManager::RemoveCacheAt(int32_t index)
{
    Mutex::AutoLock lock(m_Mutex);
    Cache* cache = m_Caches[static_cast<size_t>(index)];
    if (cache == m_DefaultCache)
    {
        LogMessage("Cannot remove the default cache.", 0, "", 0, kLogModeScriptWarning, 0, 0, 0);
        return false;
    }
    if (cache == m_CurrentCacheForWriting)
        m_CurrentCacheForWriting = m_DefaultCache;
    m_Caches.erase(m_Caches.begin() + index);
    cache->Release();
    return true;
}

Cache* CachingManager::FindCacheByHandle(int32_t handle) const
{
    Mutex::AutoLock lock(m_Mutex);
    for (Cache* cache : m_Caches)
    {
        if (cache->GetHandle() == handle)
            return cache;
    }
    return nullptr;
}

int32_t CachingManager::GetCacheIndex(int32_t handle) const
{
    Mutex::AutoLock lock(m_Mutex);
    for (size_t i = 0; i < m_Caches.size(); ++i)
    {
        if (m_Caches[i]->GetHandle() == handle)
            return static_cast<int32_t>(i);
    }
    return -1;
}

size_t CachingManager::GetCacheCount() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Caches.size();
}

Cache* CachingManager::GetCacheAt(size_t index) const
{
    Mutex::AutoLock lock(m_Mutex);
    return index < m_Caches.size() ? m_Caches[index] : nullptr;
}

Cache* CachingManager::GetDefaultCache() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_DefaultCache;
}

Cache* CachingManager::GetCurrentCacheForWriting() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_CurrentCacheForWriting;
}

Cache* CachingManager::RetainCurrentCacheForWriting() const
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_CurrentCacheForWriting != nullptr)
        m_CurrentCacheForWriting->Retain();
    return m_CurrentCacheForWriting;
}

void CachingManager::SetCurrentCacheForWriting(Cache* cache)
{
    Mutex::AutoLock lock(m_Mutex);
    m_CurrentCacheForWriting = cache;
}

bool CachingManager::IsReady() const
{
    Mutex::AutoLock lock(m_Mutex);
    for (Cache* cache : m_Caches)
    {
        if (!cache->IsReady())
            return false;
    }
    return true;
}

bool CachingManager::FindCachedVersion(const EngineString& url, const EngineString& name, const Hash128& hash,
                                       Cache*& cache, EngineString& versionFolder, EngineStringVector& files)
{
    const EngineString relative = GetCachedVersionFolder(url, name, hash);
    if (relative.empty())
        return false;
    Mutex::AutoLock lock(m_Mutex);
    for (Cache* candidate : m_Caches)
    {
        if (candidate->IsVersionCached(relative, &versionFolder, &files))
        {
            cache = candidate;
            return true;
        }
    }
    if (url.empty() || m_DefaultCache == nullptr || m_CurrentCacheForWriting == nullptr)
        return false;
    EngineString legacyFolder(kMemString);
    if (!m_DefaultCache->IsVersionCached(GetLegacyCacheName(url, hash), &legacyFolder, &files))
        return false;
    const EngineString target = JoinPath(m_CurrentCacheForWriting->GetPath(), relative);
    // The move renames; the bundle folder it lands in must exist.
    if (EnsureFolder(RemoveLastPathComponent(target)).empty() || !MoveCacheFile(legacyFolder, target))
        return false;
    cache = m_CurrentCacheForWriting;
    versionFolder = target;
    return true;
}

bool CachingManager::IsVersionCached(const EngineString& url, const EngineString& name, const Hash128& hash)
{
    Cache* cache = nullptr;
    EngineString folder(kMemString);
    EngineStringVector files;
    return FindCachedVersion(url, name, hash, cache, folder, files);
}

bool CachingManager::MarkAsUsed(const EngineString& url, const EngineString& name, const Hash128& hash)
{
    Cache* cache = nullptr;
    EngineString folder(kMemString);
    EngineStringVector files;
    if (!FindCachedVersion(url, name, hash, cache, folder, files))
        return false;
    const int64_t now = CacheNowSeconds();
    WriteVersionInfo(folder, files, now);
    cache->UpdateTimestamp(folder, now);
    return true;
}

void CachingManager::UnlockCachedVersion(const EngineString& versionFolder)
{
    Mutex::AutoLock lock(m_Mutex);
    for (Cache* cache : m_Caches)
    {
        if (cache->UnlockVersionInUse(versionFolder))
            return;
    }
}

CachingManager* GetCachingManager()
{
    CachingManager* manager = g_CachingManager.load(std::memory_order_acquire);
    if (manager != nullptr)
        return manager;
    Mutex::AutoLock lock(CreationMutex());
    manager = g_CachingManager.load(std::memory_order_acquire);
    if (manager != nullptr)
        return manager;
    manager = new (kMemCachingManager, 16, __FILE__, __LINE__) CachingManager();
    if (manager == nullptr)
        return nullptr;
    manager->Initialize(GetUserCacheFolder());
    g_CachingManager.store(manager, std::memory_order_release);
    return manager;
}

void DestroyCachingManager()
{
    DeleteLabelled(g_CachingManager.exchange(nullptr, std::memory_order_acq_rel), kMemCachingManager);
}

CachingManager* ExchangeCachingManager(CachingManager* manager)
{
    return g_CachingManager.exchange(manager, std::memory_order_acq_rel);
}

EngineString GetCachingTemporaryFolder()
{
    return CreateCachingTemporaryFolderUnder(GetUserCacheFolder());
}

EngineString CreateCachingTemporaryFolderUnder(const EngineString& cacheRoot)
{
    const EngineString folder =
        cacheRoot.empty() ? EngineString(kMemString) : EnsureFolder(JoinPath(cacheRoot, TemporaryFolderName()));
    if (folder.empty())
    {
        LogMessage("Failed to get Caching Temp directory!", 0, "", 0, kLogModeError, 0, 0, 0);
        return EngineString(kMemString);
    }
    EngineString prefix = folder;
    prefix += "/";
    return CreateUniqueTemporaryDirectory(prefix, 100);
}

void CleanCachingTemporaryFolder(const EngineString& cacheRoot)
{
    if (cacheRoot.empty())
        return;
    const EngineString temporary = JoinPath(cacheRoot, TemporaryFolderName());
    if (!DirectoryExists(temporary))
        return;
    PathSet entries;
    ListDirectoryWithOptions(temporary, 0, entries, kListFullPath, EngineString());
    for (const EngineString& entry : entries)
    {
        const EngineString lockFile = JoinPath(entry, EngineString(kCacheLockFileName));
        // Only a folder whose "__lock" somebody holds is still being written.
        if (!FileExists(lockFile) || !FileSystemEntry(entry).IsInUse())
            DeletePathRecursive(entry);
    }
}

void DeleteExpiredCacheFolders(const EngineString& cacheRoot)
{
    if (cacheRoot.empty() || !DirectoryExists(cacheRoot))
        return;
    PathSet entries;
    // The enumeration filter 0x02|0x08 leaves every file out.
    ListDirectoryWithOptions(cacheRoot, 0x02 | 0x08, entries, kListFullPath, EngineString());
    const int64_t now = CacheNowSeconds();
    for (const EngineString& entry : entries)
    {
        if (GetLastPathComponentByLength(entry) == TemporaryFolderName())
            continue;
        // Without a header a folder is as fresh as a newly indexed cache.
        int64_t expiration = now + Cache::kMaxExpirationDelay;
        ReadCacheHeader(entry, expiration);
        if (expiration < now)
            DeletePathRecursive(entry);
    }
}
