#pragma once
// The process's ordered list of asset-bundle caches: the default cache in
// the user's cache folder, caches that scripts add by path, the cache that
// receives new downloads, and the search of a stored version over all of
// them (moving a version stored under the older digest name into place).
// The list is shared with converter workers, background jobs and operation
// destructors: every walk or change of it holds the manager's mutex.
#include <cstdint>
#include <vector>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/EngineStringVector.h"
#include "Runtime/Threading/Mutex.h"

class Cache;
struct Hash128;

class CachingManager
{
public:
    static constexpr int64_t kUnlimitedSpace = INT64_MAX;

    // Installs the bundles' release of cached versions, which goes to the
    // process's manager.
    CachingManager();
    ~CachingManager();
    CachingManager(const CachingManager&) = delete;
    CachingManager& operator=(const CachingManager&) = delete;

    // Sweeps the expired cache folders under the root, cleans its "Temp"
    // folder and creates the default cache in the root's default folder.
    void Initialize(const EngineString& cacheRoot);
    // Releases every cache; both cache pointers become null.
    void Clear();

    void CreateDefaultCache(const EngineString& name, int64_t maximumSpace);
    // A new cache at the end of the list, indexed on its own thread; its handle.
    int32_t AddCache(const EngineString& path, bool readOnly);
    // The index must lie in the list. The default cache is never removed.
    bool RemoveCacheAt(int32_t index);

    Cache* FindCacheByHandle(int32_t handle) const;
    // The position in the list, -1 when no cache has the handle.
    int32_t GetCacheIndex(int32_t handle) const;
    size_t GetCacheCount() const;
    Cache* GetCacheAt(size_t index) const;

    Cache* GetDefaultCache() const;
    Cache* GetCurrentCacheForWriting() const;
    // The cache for writing with one more reference, for a user off the main
    // thread; null when there is none.
    Cache* RetainCurrentCacheForWriting() const;
    void SetCurrentCacheForWriting(Cache* cache);
    bool IsCompressionEnabled() const { return m_CompressionEnabled; }
    void SetCompressionEnabled(bool enabled) { m_CompressionEnabled = enabled; }
    const EngineString& GetCacheRoot() const { return m_CacheRoot; }

    // True when every cache has read its index.
    bool IsReady() const;

    // The first cache in list order that stores the version; failing that,
    // with a URL, a version under the older name in the default cache moved
    // into the cache for writing. An unsafe name has no cache key: false.
    bool FindCachedVersion(const EngineString& url, const EngineString& name, const Hash128& hash, Cache*& cache,
                           EngineString& versionFolder, EngineStringVector& files);
    bool IsVersionCached(const EngineString& url, const EngineString& name, const Hash128& hash);
    // Stamps a found version with the current time.
    bool MarkAsUsed(const EngineString& url, const EngineString& name, const Hash128& hash);
    // Asks each cache in turn until one held the version in use.
    void UnlockCachedVersion(const EngineString& versionFolder);

private:
    Cache* MakeCache();

    mutable Mutex m_Mutex;
    EngineString m_CacheRoot;
    // Search order; each pointer holds one reference.
    std::vector<Cache*> m_Caches;
    Cache* m_CurrentCacheForWriting;
    Cache* m_DefaultCache;
    bool m_CompressionEnabled;
};

// Created and initialised once, on first use from any thread, under the
// user's cache folder.
CachingManager* GetCachingManager();
// The shutdown clean-up: destroys the manager; a later use builds a new one.
void DestroyCachingManager();
// Puts a manager of the caller's in place of the process's (tests); null
// empties the slot. Answers the previous one, which the caller then owns.
CachingManager* ExchangeCachingManager(CachingManager* manager);

// A unique folder under the user's cache folder's "Temp"; empty on failure.
EngineString GetCachingTemporaryFolder();
// The same under a given cache root.
EngineString CreateCachingTemporaryFolderUnder(const EngineString& cacheRoot);
// Deletes every entry of {root}/Temp except those whose "__lock" is held.
void CleanCachingTemporaryFolder(const EngineString& cacheRoot);
// Deletes the cache folders under the root ("Temp" aside) whose header's
// expiration time has passed.
void DeleteExpiredCacheFolders(const EngineString& cacheRoot);
