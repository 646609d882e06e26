#include "Modules/AssetBundle/AssetBundleCache.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Modules/AssetBundle/AssetBundleCacheInfo.h"
#include "Modules/AssetBundle/AssetBundleCacheNames.h"
#include "Runtime/Assets/Cache/CacheFileOperations.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Files/FileEntryInfo.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Filters of FileSystem::Enumerate: hidden and visible files left out.
constexpr uint32_t kFoldersOnly = 0x02 | 0x08;
constexpr uint32_t kEverything = 0;

// Set by tests before caches are made; relaxed loads suffice.
std::atomic<CacheClockFunction> g_Clock{nullptr};
// Caches are made on the main thread; atomic only so that a stray test
// thread cannot tear it.
std::atomic<int32_t> g_NextHandle{0};

struct ListedItem
{
    EngineString path;
    bool isFolder;
};

// A folder's entries as full paths in byte-wise order, whatever order the
// handler enumerates in, so that scans and clears are reproducible.
std::vector<ListedItem> ListSorted(const EngineString& folder, uint32_t filter)
{
    std::vector<ListedItem> items;
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr)
        return items;
    FileEntryInfoList listed(kMemFile);
    fileSystem->Enumerate(folder, listed, false, filter);
    items.reserve(static_cast<size_t>(listed.size()));
    for (uint64_t i = 0; i < listed.size(); ++i)
        items.push_back({EngineString(listed[i].path), listed[i].isDirectory});
    std::sort(items.begin(), items.end(),
              [](const ListedItem& a, const ListedItem& b) { return std::strcmp(a.path.c_str(), b.path.c_str()) < 0; });
    return items;
}

// Records every folder below `folder` whose own files add up to more than 0
// bytes, with that sum.
void ScanFolder(const EngineString& folder, uint32_t filter, std::map<EngineString, int64_t>& sums)
{
    int64_t sum = 0;
    for (const ListedItem& item : ListSorted(folder, filter))
    {
        if (item.isFolder)
            ScanFolder(item.path, kEverything, sums);
        else
            sum += static_cast<int64_t>(GetFileLength(item.path));
    }
    if (sum != 0)
        sums[folder] = sum;
}

bool IsFolderInUseOnDisk(const EngineString& folder)
{
    return FileSystemEntry(folder).IsInUse();
}

void LogStillInUse(const EngineString& name, const char* hashText)
{
    const EngineString message =
        PrintfToString("AssetBundle '%s' with hash '%s' is still in use. ", name.c_str(), hashText);
    LogMessage(message.c_str(), 0, "", 0, kLogModeScriptWarning, 0, 0, 0);
}

bool Hash128Less(const Hash128& a, const Hash128& b)
{
    return a.u64[0] != b.u64[0] ? a.u64[0] < b.u64[0] : a.u64[1] < b.u64[1];
}
} // namespace

void SetCacheClock(CacheClockFunction clock)
{
    g_Clock.store(clock, std::memory_order_relaxed);
}

int64_t CacheNowSeconds()
{
    if (CacheClockFunction clock = g_Clock.load(std::memory_order_relaxed))
        return clock();
    return CurrentTimeSeconds();
}

Cache::Cache(MemoryLabel label)
    : m_Label(label), m_ReferenceCount(1), m_Handle(g_NextHandle.fetch_add(1, std::memory_order_relaxed)),
      m_ReadOnly(false), m_HoldsForeignFiles(false), m_Name(kMemString), m_Path(kMemString), m_ExpirationTime(kInitialExpirationTime),
      m_UsedBytes(0), m_MaximumSpace(0), m_ExpirationDelay(kMaxExpirationDelay), m_Ready(false)
{
    m_IndexReader.SetName("ReadCacheIndex");
}

Cache::~Cache()
{
    // The reader's loop ends before its next entry once ready is set.
    m_Ready.store(true, std::memory_order_release);
    m_IndexReader.Join(true);
    m_Lock.Lock();
    for (auto& mark : m_InUse)
        ReleaseMark(mark.second);
    m_InUse.clear();
    m_Index.clear();
    m_Lock.Unlock();
}

void Cache::Retain()
{
    m_ReferenceCount.fetch_add(1, std::memory_order_relaxed);
}

void Cache::Release()
{
    // acq_rel: the releasing holder's writes happen before the destruction.
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    const MemoryLabel label = m_Label;
    this->~Cache();
    FreeMemory(this, label);
}

bool Cache::StartIndexRead(bool scan)
{
    // A second read waits for the first reader before starting over.
    m_IndexReader.Join(false);
    int64_t expiration = CacheNowSeconds() + GetExpirationDelay();
    ReadCacheHeader(m_Path, expiration);
    m_ExpirationTime.store(expiration, std::memory_order_relaxed);
    if (!scan)
    {
        m_Ready.store(true, std::memory_order_release);
        return true;
    }
    m_Ready.store(false, std::memory_order_release);
    m_Lock.Lock();
    m_UsedBytes.store(0, std::memory_order_relaxed);
    m_Index.clear();
    m_Lock.Unlock();
    m_IndexReader.Start(&Cache::ReadIndexThread, this);
    return true;
}

void Cache::WaitForIndex()
{
    m_IndexReader.Join(false);
}

void* Cache::ReadIndexThread(void* cache)
{
    static_cast<Cache*>(cache)->ReadIndex();
    return nullptr;
}

void Cache::ReadIndex()
{
    // The walk and the expiry run without the lock; each entry goes in under it.
    std::map<EngineString, int64_t> sums;
    ScanFolder(m_Path, kFoldersOnly, sums);
    for (const auto& folder : sums)
    {
        if (IsReady())
            break;
        AddIndexEntry(folder.first, folder.second);
        if (m_IndexReader.IsStopRequested())
            break;
    }
    m_Lock.Lock();
    WriteCacheHeader(false);
    m_Ready.store(true, std::memory_order_release);
    m_Lock.Unlock();
}

EngineString Cache::GetVersionPath(const EngineString& relativeFolder, bool create)
{
    if (!IsSafeCacheBundleName(relativeFolder))
        return EngineString(kMemString);
    EngineString path = JoinPath(m_Path, relativeFolder);
    if (create)
        return EnsureFolder(path);
    return path;
}

bool Cache::IsVersionCached(const EngineString& relativeFolder, EngineString* fullPath, EngineStringVector* files)
{
    const EngineString path = GetVersionPath(relativeFolder, false);
    if (fullPath != nullptr)
        *fullPath = path;
    if (path.empty())
        return false;
    EngineStringVector scratch;
    return ReadVersionInfo(path, nullptr, files != nullptr ? files : &scratch);
}

int32_t Cache::WriteVersionInfoNow(const EngineString& versionFolder, const EngineStringVector& files)
{
    return WriteVersionInfo(versionFolder, files, CacheNowSeconds());
}

bool Cache::IsHeldInUse(const EngineString& versionFolder)
{
    m_Lock.Lock();
    const bool marked = m_InUse.find(versionFolder) != m_InUse.end();
    m_Lock.Unlock();
    return marked || IsFolderInUseOnDisk(versionFolder);
}

void Cache::AddIndexEntry(const EngineString& versionFolder, int64_t size)
{
    int64_t time = 0;
    if (!ReadVersionInfoTime(versionFolder, time))
        time = 0;
    const bool expired = time > 0 && time < CacheNowSeconds() - GetExpirationDelay();
    // A version that some process holds stays on disk and in the index,
    // however old: deleting it would pull a loaded bundle away.
    if (expired && !IsHeldInUse(versionFolder))
    {
        DeletePathRecursive(versionFolder);
        return;
    }
    m_Lock.Lock();
    m_UsedBytes.fetch_add(size, std::memory_order_relaxed);
    InsertEntry({versionFolder, size, time});
    m_Lock.Unlock();
}

void Cache::InsertEntry(const CacheIndexEntry& entry)
{
    const auto place = std::upper_bound(m_Index.begin(), m_Index.end(), entry.time,
                                        [](int64_t time, const CacheIndexEntry& other) { return time < other.time; });
    m_Index.insert(place, entry);
}

void Cache::UpdateTimestamp(const EngineString& versionFolder, int64_t time)
{
    Mutex::AutoLock lock(m_Lock);
    for (auto it = m_Index.begin(); it != m_Index.end(); ++it)
    {
        if (it->path == versionFolder)
        {
            CacheIndexEntry moved = *it;
            m_Index.erase(it);
            moved.time = time;
            InsertEntry(moved);
            return;
        }
    }
}

void Cache::RemoveIndexEntry(const EngineString& versionFolder)
{
    for (auto it = m_Index.begin(); it != m_Index.end(); ++it)
    {
        if (it->path == versionFolder)
        {
            m_UsedBytes.fetch_sub(it->size, std::memory_order_relaxed);
            m_Index.erase(it);
            return;
        }
    }
}

int64_t Cache::GetSpaceFree()
{
    const int64_t used = GetUsedBytes();
    const int64_t maximum = GetMaximumAvailableStorageSpace();
    const int64_t quota = used >= maximum ? 0 : maximum - used;
    uint64_t diskFree = 0;
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr || !fileSystem->GetAvailableDiskSpace(m_Path, diskFree))
        return quota;
    return diskFree < static_cast<uint64_t>(quota) ? static_cast<int64_t>(diskFree) : quota;
}

bool Cache::TryEvict(const CacheIndexEntry& entry)
{
    return DirectoryExists(entry.path) && m_InUse.find(entry.path) == m_InUse.end() &&
           !IsFolderInUseOnDisk(entry.path) && DeletePathRecursive(entry.path);
}

bool Cache::MakeRoom(uint64_t bytesNeeded)
{
    Mutex::AutoLock lock(m_Lock);
    int64_t available = GetSpaceFree();
    const auto enough = [&]() { return available >= 0 && static_cast<uint64_t>(available) >= bytesNeeded; };
    for (size_t i = 0; i < m_Index.size() && !enough();)
    {
        if (!TryEvict(m_Index[i]))
        {
            ++i;
            continue;
        }
        m_UsedBytes.fetch_sub(m_Index[i].size, std::memory_order_relaxed);
        available += m_Index[i].size;
        m_Index.erase(m_Index.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return enough();
}

bool Cache::ClearExpired(int32_t seconds)
{
    Mutex::AutoLock lock(m_Lock);
    const int64_t limit = CacheNowSeconds() - seconds;
    for (size_t i = 0; i < m_Index.size() && m_Index[i].time < limit;)
    {
        if (!TryEvict(m_Index[i]))
        {
            ++i;
            continue;
        }
        m_UsedBytes.fetch_sub(m_Index[i].size, std::memory_order_relaxed);
        m_Index.erase(m_Index.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return true;
}

bool Cache::ClearCache()
{
    if (m_ReadOnly)
        return true;
    if (!IsReady())
        m_IndexReader.Join(true);
    Mutex::AutoLock lock(m_Lock);
    if (!m_InUse.empty() || m_HoldsForeignFiles)
        return false;
    if (PathExists(m_Path))
    {
        if (IsFolderInUseOnDisk(m_Path) || !DeletePathRecursive(m_Path))
            return false;
    }
    m_UsedBytes.store(0, std::memory_order_relaxed);
    m_Index.clear();
    CreateDirectoryRecursive(m_Path);
    return true;
}

bool Cache::IsEmptyOrCacheFolder(const EngineString& folder)
{
    return FileExists(JoinPath(folder, EngineString(kCacheInfoFileName))) || ListSorted(folder, kEverything).empty();
}

bool Cache::ClearCachedVersion(const EngineString& name, const Hash128& hash)
{
    // A name that could leave the cache folder deletes nothing.
    const EngineString relative = GetCachedVersionFolder(EngineString(), name, hash);
    if (relative.empty())
        return false;
    if (m_ReadOnly)
        return true;
    const EngineString folder = JoinPath(m_Path, relative);
    Mutex::AutoLock lock(m_Lock);
    if (!PathExists(folder))
        return true;
    if (IsFolderInUseOnDisk(folder))
    {
        LogStillInUse(name, Hash128ToString(hash).c_str());
        return false;
    }
    RemoveIndexEntry(folder);
    DeletePathRecursive(folder);
    return true;
}

bool Cache::ClearCachedVersions(const EngineString& name, const Hash128& hash, bool keepGivenVersion)
{
    const EngineString bundle = GetCachedBundleFolder(EngineString(), name);
    if (bundle.empty())
        return false;
    if (m_ReadOnly)
        return true;
    const EngineString bundleFolder = JoinPath(m_Path, bundle);
    Mutex::AutoLock lock(m_Lock);
    for (const ListedItem& version : ListSorted(bundleFolder, kFoldersOnly))
    {
        const EngineString versionName = GetLastPathComponentByLength(version.path);
        if (keepGivenVersion && StringToHash128(versionName) == hash)
            continue;
        if (IsFolderInUseOnDisk(version.path))
        {
            // Versions handled before stay deleted.
            LogStillInUse(name, versionName.c_str());
            return false;
        }
        RemoveIndexEntry(version.path);
        DeletePathRecursive(version.path);
    }
    return true;
}

void Cache::GetCachedVersions(const EngineString& name, std::vector<Hash128>& hashes)
{
    const EngineString bundle = GetCachedBundleFolder(EngineString(), name);
    if (bundle.empty())
        return;
    for (const ListedItem& version : ListSorted(JoinPath(m_Path, bundle), kFoldersOnly))
    {
        const Hash128 hash = StringToHash128(GetLastPathComponentByLength(version.path));
        const auto place = std::lower_bound(hashes.begin(), hashes.end(), hash, Hash128Less);
        if (place == hashes.end() || *place != hash)
            hashes.insert(place, hash);
    }
}

void Cache::LockVersionInUse(const EngineString& versionFolder)
{
    Mutex::AutoLock lock(m_Lock);
    if (m_InUse.find(versionFolder) != m_InUse.end())
        return;
    InUseMark& mark = m_InUse[versionFolder];
    const EngineString lockPath = JoinPath(versionFolder, EngineString(kCacheLockFileName));
    mark.lockFile = new (kMemFile, 16, __FILE__, __LINE__) FileSystemEntry(lockPath);
    if (mark.lockFile == nullptr)
        return;
    if (!mark.lockFile->Exists())
        mark.lockFile->CreateEmptyFile();
    // Non-blocking: a version another process holds stays marked here too.
    mark.lockGranted = mark.lockFile->Lock(kFileLockExclusive, nullptr);
}

bool Cache::UnlockVersionInUse(const EngineString& versionFolder)
{
    InUseMark mark;
    {
        Mutex::AutoLock lock(m_Lock);
        const auto found = m_InUse.find(versionFolder);
        if (found == m_InUse.end())
            return false;
        mark = found->second;
        m_InUse.erase(found);
    }
    ReleaseMark(mark);
    return true;
}

void Cache::ReleaseMark(InUseMark& mark)
{
    if (mark.lockFile == nullptr)
        return;
    if (mark.lockGranted)
    {
        mark.lockFile->Lock(kFileUnlock, nullptr);
        mark.lockFile->Delete(false);
    }
    DeleteLabelled(mark.lockFile, kMemFile);
    mark.lockFile = nullptr;
}

void Cache::SetExpirationDelay(int32_t seconds)
{
    int32_t delay = seconds;
    if (delay > kMaxExpirationDelay)
    {
        const EngineString message = PrintfToString("Cache expiration may not be higher then %d", kMaxExpirationDelay);
        LogMessage(message.c_str(), 0, "", 0, kLogModeError, 0, 0, 0);
        delay = kMaxExpirationDelay;
    }
    m_ExpirationDelay.store(delay, std::memory_order_relaxed);
    if (m_ReadOnly || !DirectoryExists(m_Path))
        return;
    // The index reader may be inserting: the first entry is read under the lock.
    Mutex::AutoLock lock(m_Lock);
    m_ExpirationTime.store(CacheNowSeconds() + delay, std::memory_order_relaxed);
    WriteCacheHeader(false);
}

void Cache::WriteCacheHeader(bool renewExpiration)
{
    if (m_ReadOnly || !DirectoryExists(m_Path))
        return;
    if (renewExpiration)
        m_ExpirationTime.store(CacheNowSeconds() + GetExpirationDelay(), std::memory_order_relaxed);
    const int64_t oldest = m_Index.empty() ? 0 : m_Index.front().time;
    WriteCacheHeaderFile(m_Path, GetExpirationTime(), oldest);
}

std::vector<CacheIndexEntry> Cache::GetIndexSnapshot()
{
    Mutex::AutoLock lock(m_Lock);
    return m_Index;
}

bool Cache::IsMarkedInUse(const EngineString& versionFolder)
{
    Mutex::AutoLock lock(m_Lock);
    return m_InUse.find(versionFolder) != m_InUse.end();
}
