#pragma once
// One asset-bundle cache: a folder of stored bundle versions ({root}/{bundle}
// /{hash} with "__data", "__info" and "__lock") and the in-memory index of
// those versions, oldest first, that a "ReadCacheIndex" thread builds from
// the folder. Versions that a process has loaded are marked in use by an
// advisory lock on their "__lock" file, which keeps every process from
// deleting them.
#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/EngineStringVector.h"
#include "Runtime/Core/Hash128.h"
#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Threading/Mutex.h"
#include "Runtime/Threading/Thread.h"

class FileSystemEntry;

struct CacheIndexEntry
{
    EngineString path;
    int64_t size = 0;
    // 0 when the version's info could not be read.
    int64_t time = 0;
};

// The clock that stamps versions and judges expiry (seconds since 1970);
// tests put a fixed one in its place, null restores the wall clock.
using CacheClockFunction = int64_t (*)();
void SetCacheClock(CacheClockFunction clock);
int64_t CacheNowSeconds();

class Cache
{
public:
    static constexpr int32_t kMaxExpirationDelay = 12960000;
    static constexpr int64_t kInitialExpirationTime = 2147483647;

    explicit Cache(MemoryLabel label);
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // The cache must have been made with new under its label; the release
    // that reaches 0 destroys it and frees it under that label.
    void Retain();
    void Release();

    // Reads the header; with scan, starts the index reader, without it the
    // cache is ready at once.
    bool StartIndexRead(bool scan);
    // Waits for a running index reader to finish its walk.
    void WaitForIndex();

    // The cache path joined with the relative folder, which must be a safe
    // name; with create the folder is made and "" answers a failure.
    EngineString GetVersionPath(const EngineString& relativeFolder, bool create);
    bool IsVersionCached(const EngineString& relativeFolder, EngineString* fullPath, EngineStringVector* files);
    int32_t WriteVersionInfoNow(const EngineString& versionFolder, const EngineStringVector& files);

    void AddIndexEntry(const EngineString& versionFolder, int64_t size);
    void UpdateTimestamp(const EngineString& versionFolder, int64_t time);
    // The caller holds the lock.
    void RemoveIndexEntry(const EngineString& versionFolder);

    int64_t GetSpaceFree();
    bool MakeRoom(uint64_t bytesNeeded);

    void LockVersionInUse(const EngineString& versionFolder);
    bool UnlockVersionInUse(const EngineString& versionFolder);

    bool ClearCache();
    bool ClearExpired(int32_t seconds);
    bool ClearCachedVersion(const EngineString& name, const Hash128& hash);
    bool ClearCachedVersions(const EngineString& name, const Hash128& hash, bool keepGivenVersion);
    // Adds the hashes of the bundle's stored versions to a list kept sorted
    // by the first word, then the second, without duplicates.
    void GetCachedVersions(const EngineString& name, std::vector<Hash128>& hashes);

    void SetExpirationDelay(int32_t seconds);
    // The caller holds the lock.
    void WriteCacheHeader(bool renewExpiration);

    bool IsReady() const { return m_Ready.load(std::memory_order_acquire); }
    bool IsReadOnly() const { return m_ReadOnly; }
    void SetReadOnly(bool readOnly) { m_ReadOnly = readOnly; }
    // A folder that held other files before it became a cache is never
    // emptied: a script may name any folder, its home among them.
    void SetHoldsForeignFiles(bool holds) { m_HoldsForeignFiles = holds; }
    // True for a missing or empty folder and for one with a cache header.
    static bool IsEmptyOrCacheFolder(const EngineString& folder);
    const EngineString& GetName() const { return m_Name; }
    void SetName(const EngineString& name) { m_Name = name; }
    const EngineString& GetPath() const { return m_Path; }
    void SetPath(const EngineString& path) { m_Path = path; }
    int64_t GetUsedBytes() const { return m_UsedBytes.load(std::memory_order_relaxed); }
    int64_t GetMaximumAvailableStorageSpace() const { return m_MaximumSpace.load(std::memory_order_relaxed); }
    void SetMaximumAvailableStorageSpace(int64_t bytes) { m_MaximumSpace.store(bytes, std::memory_order_relaxed); }
    int32_t GetExpirationDelay() const { return m_ExpirationDelay.load(std::memory_order_relaxed); }
    int64_t GetExpirationTime() const { return m_ExpirationTime.load(std::memory_order_relaxed); }
    int32_t GetHandle() const { return m_Handle; }
    MemoryLabel GetMemoryLabel() const { return m_Label; }
    Mutex& GetLock() { return m_Lock; }

    // A copy of the index in time order, taken under the lock.
    std::vector<CacheIndexEntry> GetIndexSnapshot();
    bool IsMarkedInUse(const EngineString& versionFolder);
    const char* GetIndexReaderName() const { return m_IndexReader.GetName(); }

private:
    struct InUseMark
    {
        FileSystemEntry* lockFile = nullptr;
        // Only a mark whose lock was granted takes the file away again:
        // otherwise the file is another process's mark.
        bool lockGranted = false;
    };

    static void* ReadIndexThread(void* cache);
    void ReadIndex();
    void InsertEntry(const CacheIndexEntry& entry);
    // A version may go when its folder exists and nobody holds it in use.
    bool TryEvict(const CacheIndexEntry& entry);
    bool IsHeldInUse(const EngineString& versionFolder);
    static void ReleaseMark(InUseMark& mark);

    MemoryLabel m_Label;
    std::atomic<int32_t> m_ReferenceCount;
    int32_t m_Handle;
    bool m_ReadOnly;
    bool m_HoldsForeignFiles;
    EngineString m_Name;
    EngineString m_Path;
    // The fields below are read without the lock (scripts, GetSpaceFree, the
    // index reader), so each is a relaxed atomic of its own: no order between
    // them is relied on.
    std::atomic<int64_t> m_ExpirationTime;
    // Changed under m_Lock.
    std::atomic<int64_t> m_UsedBytes;
    std::atomic<int64_t> m_MaximumSpace;
    std::atomic<int32_t> m_ExpirationDelay;
    Thread m_IndexReader;
    // Guards the index, the used bytes and the in-use table.
    Mutex m_Lock;
    // Written by the index reader, read on any thread without the lock.
    std::atomic<bool> m_Ready;
    // Oldest first; an entry goes behind those of an equal time.
    std::vector<CacheIndexEntry> m_Index;
    // Version folders this process holds in use, by full path.
    std::map<EngineString, InUseMark> m_InUse;
};
