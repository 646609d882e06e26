#include "Modules/AssetBundle/CachingManager.h"

#include <algorithm>
#include <cstring>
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
#include "Runtime/Core/StringComparison.h"
#include "Runtime/Core/StringFormatting.h"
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
        manager->UnlockCachedBundle(versionFolder);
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

EngineString WithForwardSlashes(const EngineString& path)
{
    EngineString converted(path.c_str(), path.size(), kMemString);
    if (char* text = converted.GetMutableData())
        std::replace(text, text + converted.size(), '\\', '/');
    return converted;
}

bool IsInsideFolder(const EngineString& path, const EngineString& folder)
{
    return !folder.empty() && path.size() > folder.size() && std::strncmp(path.c_str(), folder.c_str(), folder.size()) == 0 &&
           path.c_str()[folder.size()] == '/';
}

// Calls visit(folderPath, expirationTime) for every cache folder under the root
// ("Temp" aside), in listing order; a folder without a header counts as fresh.
template<typename Visit> void ForEachCacheFolder(const EngineString& cacheRoot, Visit visit)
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
        int64_t expiration = now + Cache::kMaxExpirationDelay;
        ReadCacheHeader(entry, expiration);
        visit(entry, expiration, now);
    }
}

Cache* FindInList(const std::vector<Cache*>& caches, int32_t handle)
{
    for (Cache* cache : caches)
    {
        if (cache->GetHandle() == handle)
            return cache;
    }
    return nullptr;
}
} // namespace

void PendingCachingException::Set(CachingExceptionKind kind, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    m_Message = VPrintfToString(format, arguments);
    va_end(arguments);
    m_Kind = kind;
}

CachingManager::CachingManager()
    : m_CacheRoot(kMemString), m_CurrentCacheForWriting(nullptr), m_DefaultCache(nullptr), m_CompressionEnabled(true),
      m_LegacyCacheIndex(nullptr)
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
    CleanCachingTempFolder(cacheRoot);
    CreateDefaultCache(GetCachingFolderName(), kUnlimitedSpace);
    m_CompressionEnabled = true;
}

void CachingManager::Clear()
{
    Mutex::AutoLock lock(m_Mutex);
    ReleaseLegacyCacheIndex();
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
    const EngineString converted = WithForwardSlashes(path);
    Mutex::AutoLock lock(m_Mutex);
    m_Caches.push_back(cache);
    cache->SetReadOnly(readOnly);
    // A script may name any folder; clearing must not erase one that is not a
    // cache. Inside the root every folder is the engine's own.
    cache->SetHoldsForeignFiles(!IsInsideFolder(converted, m_CacheRoot) && !Cache::IsEmptyOrCacheFolder(converted));
    cache->SetName(GetLastPathComponent(path));
    cache->SetPath(converted);
    cache->SetMaximumAvailableStorageSpace(kUnlimitedSpace);
    cache->StartIndexRead(true);
    return cache->GetHandle();
}

bool CachingManager::RemoveCacheAt(int32_t index)
{
    Mutex::AutoLock lock(m_Mutex);
    if (index < 0 || static_cast<size_t>(index) >= m_Caches.size())
        return false;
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

void CachingManager::MoveCacheBefore(Cache* source, Cache* destination)
{
    MoveCache(source, destination, false);
}

void CachingManager::MoveCacheAfter(Cache* source, Cache* destination)
{
    MoveCache(source, destination, true);
}

void CachingManager::MoveCache(Cache* source, Cache* destination, bool after)
{
    Mutex::AutoLock lock(m_Mutex);
    auto sourcePlace = std::find(m_Caches.begin(), m_Caches.end(), source);
    if (source == destination || sourcePlace == m_Caches.end() ||
        std::find(m_Caches.begin(), m_Caches.end(), destination) == m_Caches.end())
        return;
    m_Caches.erase(sourcePlace);
    auto destinationPlace = std::find(m_Caches.begin(), m_Caches.end(), destination);
    m_Caches.insert(after ? destinationPlace + 1 : destinationPlace, source);
}

Cache* CachingManager::FindCacheByPath(const EngineString& path) const
{
    const EngineString converted = WithForwardSlashes(path);
    Mutex::AutoLock lock(m_Mutex);
    for (Cache* cache : m_Caches)
    {
        if (CompareNoCase(cache->GetPath().c_str(), converted.c_str()) == 0)
            return cache;
    }
    return nullptr;
}

Cache* CachingManager::FindCacheByHandle(int32_t handle) const
{
    Mutex::AutoLock lock(m_Mutex);
    return FindInList(m_Caches, handle);
}

int32_t CachingManager::IndexOfCacheHandle(int32_t handle) const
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

template<typename Clearing> bool CachingManager::ClearEachCache(Clearing clearing)
{
    // Each clear runs without the list's lock: it may wait for an index reader.
    std::vector<Cache*> caches;
    {
        Mutex::AutoLock lock(m_Mutex);
        caches = m_Caches;
        for (Cache* cache : caches)
            cache->Retain();
    }
    bool cleared = true;
    for (Cache* cache : caches)
    {
        if (cleared && !clearing(*cache))
            cleared = false;
        cache->Release();
    }
    return cleared;
}

bool CachingManager::ClearCache()
{
    if (!ClearEachCache([](Cache& cache) { return cache.ClearCache(); }))
        return false;
    Mutex::AutoLock lock(m_Mutex);
    ReleaseLegacyCacheIndex();
    return true;
}

bool CachingManager::ClearCacheOlderThan(int32_t seconds)
{
    return ClearEachCache([seconds](Cache& cache) { return cache.ClearExpired(seconds); });
}

bool CachingManager::ClearCachedVersion(const EngineString& name, const Hash128& hash)
{
    return ClearEachCache([&](Cache& cache) { return cache.ClearCachedVersion(name, hash); });
}

bool CachingManager::ClearCachedVersions(const EngineString& name, const Hash128& hash, bool keepGivenVersion)
{
    return ClearEachCache([&](Cache& cache) { return cache.ClearCachedVersions(name, hash, keepGivenVersion); });
}

void CachingManager::GetCachedVersions(const EngineString& name, std::vector<Hash128>& versions)
{
    std::vector<Hash128> sorted;
    {
        Mutex::AutoLock lock(m_Mutex);
        for (Cache* cache : m_Caches)
            cache->GetCachedVersions(name, sorted);
    }
    versions.insert(versions.end(), sorted.begin(), sorted.end());
}

const std::vector<Cache*>& CachingManager::GetLegacyCacheIndex()
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_LegacyCacheIndex == nullptr)
    {
        m_LegacyCacheIndex = new (kMemCachingManager, 16, __FILE__, __LINE__) std::vector<Cache*>();
        if (m_LegacyCacheIndex == nullptr)
        {
            static const std::vector<Cache*> none;
            return none;
        }
        ScanCacheFolders(m_CacheRoot, *m_LegacyCacheIndex, true);
    }
    return *m_LegacyCacheIndex;
}

void CachingManager::ReleaseLegacyCacheIndex()
{
    if (m_LegacyCacheIndex == nullptr)
        return;
    for (Cache* cache : *m_LegacyCacheIndex)
        cache->Release();
    DeleteLabelled(m_LegacyCacheIndex, kMemCachingManager);
    m_LegacyCacheIndex = nullptr;
}

bool CachingManager::FindCachedBundle(const EngineString& url, const EngineString& name, const Hash128& hash,
                                      Cache*& retainedCache, EngineString& versionFolder, EngineStringVector& files)
{
    Cache*& cache = retainedCache;
    const EngineString relative = GetCachedVersionFolder(url, name, hash);
    if (relative.empty())
        return false;
    Mutex::AutoLock lock(m_Mutex);
    for (Cache* candidate : m_Caches)
    {
        if (candidate->IsVersionCached(relative, &versionFolder, &files))
        {
            candidate->Retain();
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
    m_CurrentCacheForWriting->Retain();
    cache = m_CurrentCacheForWriting;
    versionFolder = target;
    return true;
}

bool CachingManager::IsVersionCached(const EngineString& url, const EngineString& name, const Hash128& hash)
{
    Cache* cache = nullptr;
    EngineString folder(kMemString);
    EngineStringVector files;
    if (!FindCachedBundle(url, name, hash, cache, folder, files))
        return false;
    cache->Release();
    return true;
}

bool CachingManager::MarkAsUsed(const EngineString& url, const EngineString& name, const Hash128& hash)
{
    Cache* cache = nullptr;
    EngineString folder(kMemString);
    EngineStringVector files;
    if (!FindCachedBundle(url, name, hash, cache, folder, files))
        return false;
    const int64_t now = CacheNowSeconds();
    WriteVersionInfo(folder, files, now);
    cache->UpdateTimestamp(folder, now);
    cache->Release();
    return true;
}

void CachingManager::UnlockCachedBundle(const EngineString& versionFolder)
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

EngineString CreateCachingTempFolder()
{
    return CreateCachingTempFolderUnder(GetUserCacheFolder());
}

EngineString CreateCachingTempFolderUnder(const EngineString& cacheRoot)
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

void CleanCachingTempFolder(const EngineString& cacheRoot)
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
    ForEachCacheFolder(cacheRoot, [](const EngineString& folder, int64_t expiration, int64_t now) {
        if (expiration < now)
            DeletePathRecursive(folder);
    });
}

void ScanCacheFolders(const EngineString& cacheRoot, std::vector<Cache*>& caches, bool readIndex)
{
    caches.clear();
    ForEachCacheFolder(cacheRoot, [&](const EngineString& folder, int64_t, int64_t now) {
        Cache* cache = new (kMemDefault, 16, __FILE__, __LINE__) Cache(kMemDefault);
        if (cache == nullptr)
            return;
        cache->SetName(GetLastPathComponentByLength(folder));
        cache->SetPath(folder);
        cache->SetMaximumAvailableStorageSpace(CachingManager::kUnlimitedSpace);
        cache->StartIndexRead(readIndex);
        if (cache->GetExpirationTime() >= now)
        {
            caches.push_back(cache);
            return;
        }
        cache->Release();
        DeletePathRecursive(folder);
    });
}

const std::vector<Cache*>& GetLegacyCacheIndex()
{
    static const std::vector<Cache*> none;
    CachingManager* manager = GetCachingManager();
    return manager != nullptr ? manager->GetLegacyCacheIndex() : none;
}

int32_t GetCacheAtIndex(CachingManager& manager, int32_t index, PendingCachingException& exception)
{
    Cache* cache = index >= 0 ? manager.GetCacheAt(static_cast<size_t>(index)) : nullptr;
    if (cache == nullptr)
    {
        exception.Set(CachingExceptionKind::kIndexOutOfRange, "Invalid input cache index %d", index);
        return -1;
    }
    return cache->GetHandle();
}

int32_t GetCacheHandleByPath(CachingManager& manager, const EngineString& path, PendingCachingException& exception)
{
    if (path.empty())
    {
        exception.Set(CachingExceptionKind::kArgument, "Invalid empty input cache path.");
        return -1;
    }
    Cache* cache = manager.FindCacheByPath(path);
    return cache != nullptr ? cache->GetHandle() : -1;
}

bool RemoveCacheByHandle(CachingManager& manager, int32_t handle, PendingCachingException& exception)
{
    const int32_t index = manager.IndexOfCacheHandle(handle);
    if (index < 0)
    {
        exception.Set(CachingExceptionKind::kInvalidOperation, "Input cache is invalid.");
        return false;
    }
    return manager.RemoveCacheAt(index);
}

namespace
{
void MoveCacheByHandle(CachingManager& manager, int32_t source, int32_t destination, bool after,
                       PendingCachingException& exception)
{
    Cache* sourceCache = manager.FindCacheByHandle(source);
    if (sourceCache == nullptr)
    {
        exception.Set(CachingExceptionKind::kArgument, "Cache src is invalid.");
        return;
    }
    Cache* destinationCache = manager.FindCacheByHandle(destination);
    if (destinationCache == nullptr)
    {
        exception.Set(CachingExceptionKind::kArgument, "Cache dst is invalid.");
        return;
    }
    if (after)
        manager.MoveCacheAfter(sourceCache, destinationCache);
    else
        manager.MoveCacheBefore(sourceCache, destinationCache);
}
} // namespace

void MoveCacheBeforeByHandle(CachingManager& manager, int32_t source, int32_t destination,
                             PendingCachingException& exception)
{
    MoveCacheByHandle(manager, source, destination, false, exception);
}

void MoveCacheAfterByHandle(CachingManager& manager, int32_t source, int32_t destination,
                            PendingCachingException& exception)
{
    MoveCacheByHandle(manager, source, destination, true, exception);
}

int32_t GetDefaultCacheHandle(CachingManager& manager)
{
    Cache* cache = manager.GetDefaultCache();
    return cache != nullptr ? cache->GetHandle() : -1;
}

int32_t GetCurrentCacheForWritingHandle(CachingManager& manager)
{
    Cache* cache = manager.GetCurrentCacheForWriting();
    return cache != nullptr ? cache->GetHandle() : -1;
}

void SetCurrentCacheForWritingByHandle(CachingManager& manager, int32_t handle, PendingCachingException& exception)
{
    Cache* cache = manager.FindCacheByHandle(handle);
    if (cache == nullptr)
    {
        exception.Set(CachingExceptionKind::kInvalidOperation, "The input cache is invalid.");
        return;
    }
    if (cache->IsReadOnly())
    {
        exception.Set(CachingExceptionKind::kInvalidOperation, "The input cache '%s' is readonly.", cache->GetPath().c_str());
        return;
    }
    manager.SetCurrentCacheForWriting(cache);
}
