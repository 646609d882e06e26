#pragma once
// The process's ordered list of asset-bundle caches: the default cache in
// the user's cache folder, caches that scripts add by path, the cache that
// receives new downloads, and the search of a stored version over all of
// them (moving a version stored under the older digest name into place).
// The list is shared with converter workers, background jobs and operation
// destructors: every walk or change of it holds the manager's mutex.
#include <cstdarg>
#include <cstdint>
#include <vector>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/EngineStringVector.h"
#include "Runtime/Threading/Mutex.h"

class Cache;
struct Hash128;

enum class CachingExceptionKind : uint8_t
{
    kNone,
    kArgument,
    kInvalidOperation,
    kIndexOutOfRange,
};

// An exception that a script-facing call made for its caller, which raises
// it once the call's own scope has ended.
class PendingCachingException
{
public:
    void Set(CachingExceptionKind kind, const char* format, ...) __attribute__((format(printf, 3, 4)));
    bool IsSet() const { return m_Kind != CachingExceptionKind::kNone; }
    CachingExceptionKind GetKind() const { return m_Kind; }
    const char* GetMessage() const { return m_Message.c_str(); }

private:
    CachingExceptionKind m_Kind = CachingExceptionKind::kNone;
    EngineString m_Message{kMemString};
};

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
    // Releases the legacy index and every cache; both cache pointers become null.
    void Clear();

    void CreateDefaultCache(const EngineString& name, int64_t maximumSpace);
    // A new cache at the end of the list, indexed on its own thread; its handle.
    int32_t AddCache(const EngineString& path, bool readOnly);
    // An index outside the list removes nothing. The default cache is never removed.
    bool RemoveCacheAt(int32_t index);
    // Source placed just before (after) the destination; nothing when either
    // is not in the list or both are the same cache.
    void MoveCacheBefore(Cache* source, Cache* destination);
    void MoveCacheAfter(Cache* source, Cache* destination);

    // The first cache whose path equals this one, ignoring ASCII case and
    // reading '\\' as '/'.
    Cache* FindCacheByPath(const EngineString& path) const;
    Cache* FindCacheByHandle(int32_t handle) const;
    // The position in the list, -1 when no cache has the handle.
    int32_t IndexOfCacheHandle(int32_t handle) const;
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

    // Each cache in list order; false at the first cache that cannot be
    // emptied, the rest untried. Emptying them all also drops the legacy index.
    bool ClearCache();
    bool ClearCacheOlderThan(int32_t seconds);
    bool ClearCachedVersion(const EngineString& name, const Hash128& hash);
    bool ClearCachedVersions(const EngineString& name, const Hash128& hash, bool keepGivenVersion);
    // Every version any cache stores under the name, ascending, once each,
    // appended to the output.
    void GetCachedVersions(const EngineString& name, std::vector<Hash128>& versions);

    // The first cache in list order that stores the version; failing that,
    // with a URL, a version under the older name in the default cache moved
    // into the cache for writing. An unsafe name has no cache key: false.
    // The found cache comes with one reference for the caller, who releases
    // it: the list may drop the cache meanwhile on another thread.
    bool FindCachedBundle(const EngineString& url, const EngineString& name, const Hash128& hash,
                          Cache*& retainedCache, EngineString& versionFolder, EngineStringVector& files);
    bool IsVersionCached(const EngineString& url, const EngineString& name, const Hash128& hash);
    // Stamps a found version with the current time.
    bool MarkAsUsed(const EngineString& url, const EngineString& name, const Hash128& hash);
    // Asks each cache in turn until one held the version in use.
    void UnlockCachedBundle(const EngineString& versionFolder);

    // Every cache folder under the root with its index read, made on first
    // use; each entry holds one reference.
    const std::vector<Cache*>& GetLegacyCacheIndex();

private:
    Cache* MakeCache();
    void MoveCache(Cache* source, Cache* destination, bool after);
    void ReleaseLegacyCacheIndex();
    template<typename Clearing> bool ClearEachCache(Clearing clearing);

    mutable Mutex m_Mutex;
    EngineString m_CacheRoot;
    // Search order; each pointer holds one reference.
    std::vector<Cache*> m_Caches;
    Cache* m_CurrentCacheForWriting;
    Cache* m_DefaultCache;
    bool m_CompressionEnabled;
    // Null until the first read of the legacy index.
    std::vector<Cache*>* m_LegacyCacheIndex;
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
EngineString CreateCachingTempFolder();
// The same under a given cache root.
EngineString CreateCachingTempFolderUnder(const EngineString& cacheRoot);
// Deletes every entry of {root}/Temp except those whose "__lock" is held.
void CleanCachingTempFolder(const EngineString& cacheRoot);
// Deletes the cache folders under the root ("Temp" aside) whose header's
// expiration time has passed.
void DeleteExpiredCacheFolders(const EngineString& cacheRoot);
// A cache for each unexpired cache folder under the root ("Temp" aside), in
// listing order, each with one reference for the list; expired folders are
// deleted. Without index reading the caches are ready at once.
void ScanCacheFolders(const EngineString& cacheRoot, std::vector<Cache*>& caches, bool readIndex);
// The process's manager's legacy index.
const std::vector<Cache*>& GetLegacyCacheIndex();

// The calls behind the script API, by handle. Each fills the exception that
// its caller raises; the manager is the process's.
int32_t GetCacheAtIndex(CachingManager& manager, int32_t index, PendingCachingException& exception);
int32_t GetCacheHandleByPath(CachingManager& manager, const EngineString& path, PendingCachingException& exception);
bool RemoveCacheByHandle(CachingManager& manager, int32_t handle, PendingCachingException& exception);
void MoveCacheBeforeByHandle(CachingManager& manager, int32_t source, int32_t destination,
                             PendingCachingException& exception);
void MoveCacheAfterByHandle(CachingManager& manager, int32_t source, int32_t destination,
                            PendingCachingException& exception);
int32_t GetDefaultCacheHandle(CachingManager& manager);
int32_t GetCurrentCacheForWritingHandle(CachingManager& manager);
void SetCurrentCacheForWritingByHandle(CachingManager& manager, int32_t handle, PendingCachingException& exception);
