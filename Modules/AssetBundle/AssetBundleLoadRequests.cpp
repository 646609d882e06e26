#include "Modules/AssetBundle/AssetBundleLoadRequests.h"

#include "Modules/AssetBundle/AssetBundleCache.h"
#include "Modules/AssetBundle/AssetBundleCacheInfo.h"
#include "Modules/AssetBundle/CachingManager.h"
#include "Runtime/Core/EngineStringVector.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Files/ManagedStream/ManagedStreamFile.h"
#include "Runtime/Files/OpenFileAccess.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/ManagedInstance.h"
#include "Runtime/Mono/ManagedThreads.h"
#include "Runtime/Threading/BackgroundJobQueue.h"

namespace
{
constexpr uint64_t kReadChunkSize = 131072;

bool IsCancelled(const AssetBundleLoadFromAsyncOperation& operation)
{
    return operation.GetResult() == kAssetBundleLoadCancelled;
}

// Without a background queue (start-up, tools) the job runs at once.
void ScheduleBackgroundJob(JobFunction function, void* operation)
{
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ScheduleJob(function, operation);
    else
        function(operation);
}

// A job may call managed code (a managed stream's reads, the converter's
// callbacks), so its worker joins the domain of the starting thread for the
// job's length. Without a runtime there is no domain and nothing to join.
class JobDomainScope
{
public:
    explicit JobDomainScope(MonoDomain* domain) : m_Domain(domain)
    {
        if (m_Domain != nullptr)
            AttachThreadToManagedRuntime(m_Domain);
    }
    ~JobDomainScope()
    {
        if (m_Domain != nullptr)
            DetachThreadFromManagedRuntime();
    }
    JobDomainScope(const JobDomainScope&) = delete;
    JobDomainScope& operator=(const JobDomainScope&) = delete;

private:
    MonoDomain* m_Domain;
};
} // namespace

AssetBundleLoadFromMemoryAsyncOperation::AssetBundleLoadFromMemoryAsyncOperation(MemoryLabel label)
    : AssetBundleConvertingLoadOperation(label), m_JobDomain(nullptr)
{
    SetDisplayName(EngineString("Memory"));
    SetBackgroundConversion(true);
}

void AssetBundleLoadFromMemoryAsyncOperation::StartAsync(const void* data, uint64_t size)
{
    if (!FeedData(data, size))
    {
        QueueForIntegration();
        return;
    }
    m_JobDomain = GetManagedDomain();
    ScheduleBackgroundJob(&FinishJob, this);
}

void AssetBundleLoadFromMemoryAsyncOperation::FinishJob(void* userData)
{
    auto* operation = static_cast<AssetBundleLoadFromMemoryAsyncOperation*>(userData);
    {
        JobDomainScope attached(operation->m_JobDomain);
        if (!IsCancelled(*operation))
            operation->FinishData();
    }
    operation->QueueForIntegration();
}

void AssetBundleLoadFromMemoryAsyncOperation::LoadNow(const void* data, uint64_t size)
{
    if (FeedData(data, size))
        FinishData();
    FinishSynchronously();
}

AssetBundleLoadFromSourceAsyncOperation::AssetBundleLoadFromSourceAsyncOperation(MemoryLabel label)
    : AssetBundleConvertingLoadOperation(label), m_JobDomain(nullptr)
{
}

void AssetBundleLoadFromSourceAsyncOperation::StartAsync()
{
    PrepareStart();
    m_JobDomain = GetManagedDomain();
    ScheduleBackgroundJob(&OpenJob, this);
}

void AssetBundleLoadFromSourceAsyncOperation::OpenJob(void* userData)
{
    auto* operation = static_cast<AssetBundleLoadFromSourceAsyncOperation*>(userData);
    int opened = -1;
    {
        JobDomainScope attached(operation->m_JobDomain);
        if (!IsCancelled(*operation))
            opened = operation->OpenInPlace();
    }
    if (opened != 1)
    {
        operation->QueueForIntegration();
        return;
    }
    // Scheduled from the first job, so it starts after that one ended.
    ScheduleBackgroundJob(&ConvertJob, operation);
}

void AssetBundleLoadFromSourceAsyncOperation::ConvertJob(void* userData)
{
    auto* operation = static_cast<AssetBundleLoadFromSourceAsyncOperation*>(userData);
    {
        JobDomainScope attached(operation->m_JobDomain);
        if (!IsCancelled(*operation))
            operation->Convert();
    }
    operation->QueueForIntegration();
}

void AssetBundleLoadFromSourceAsyncOperation::LoadNow()
{
    PrepareStart();
    if (OpenInPlace() == 1)
        Convert();
    FinishSynchronously();
}

void AssetBundleLoadFromSourceAsyncOperation::Convert()
{
    OpenFileAccess source;
    if (!OpenSource(source))
        return;
    const uint64_t size = source.Size();
    const uint64_t chunk = size < kReadChunkSize ? size : kReadChunkSize;
    void* buffer =
        chunk != 0 ? AllocateMemory(chunk, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__) : nullptr;
    // The conversion runs inside this job, not on a worker of its own.
    SetBackgroundConversion(false);
    for (;;)
    {
        uint64_t got = 0;
        if (buffer != nullptr && source.Read(chunk, buffer, &got) && got != 0)
        {
            if (!FeedData(buffer, got))
                break;
            continue;
        }
        FinishData();
        break;
    }
    if (buffer != nullptr)
        FreeMemory(buffer, kMemTempAlloc);
    source.Close();
}

AssetBundleLoadFromFileAsyncOperation::AssetBundleLoadFromFileAsyncOperation(MemoryLabel label)
    : AssetBundleLoadFromSourceAsyncOperation(label), m_Path(kMemString), m_Offset(0)
{
    SetBackgroundConversion(false);
}

void AssetBundleLoadFromFileAsyncOperation::SetPath(const EngineString& path)
{
    m_Path = path;
    SetDisplayName(GetLastPathComponent(path));
}

int AssetBundleLoadFromFileAsyncOperation::OpenInPlace()
{
    return OpenArchiveFromPath(m_Path, m_Offset);
}

bool AssetBundleLoadFromFileAsyncOperation::OpenSource(OpenFileAccess& source)
{
    if (!source.OpenPath(m_Path.c_str(), kFileRead, 0))
        return false;
    source.Seek(static_cast<int64_t>(m_Offset), kFileOriginBegin);
    return true;
}

AssetBundleLoadFromStreamAsyncOperation::AssetBundleLoadFromStreamAsyncOperation(MemoryLabel label)
    : AssetBundleLoadFromSourceAsyncOperation(label), m_Stream(nullptr), m_ReadBufferSize(0), m_Domain(nullptr),
      m_Calls(nullptr)
{
    SetDisplayName(EngineString("IO.Stream"));
    SetBackgroundConversion(false);
}

AssetBundleLoadFromStreamAsyncOperation::~AssetBundleLoadFromStreamAsyncOperation()
{
    FreeManagedHandle(m_StreamHandle);
    m_Domain = nullptr;
}

void AssetBundleLoadFromStreamAsyncOperation::SetStream(ManagedObjectRef stream, int32_t readBufferSize,
                                                        ManagedStreamCalls* calls)
{
    m_Stream = stream;
    m_ReadBufferSize = readBufferSize;
    m_Calls = calls;
}

void AssetBundleLoadFromStreamAsyncOperation::PrepareStart()
{
    // The starting thread's domain: the stream file's reads attach to it.
    m_Domain = GetManagedDomain();
    if (m_StreamHandle.handle == -1)
        NewStrongManagedHandle(m_StreamHandle, m_Stream);
}

bool AssetBundleLoadFromStreamAsyncOperation::MakeStreamEntry(FileSystemEntry& entry)
{
    ManagedHandle entryHandle;
    NewStrongManagedHandle(entryHandle, m_Stream);
    return MakeManagedStreamFileEntry(entry, kMemFile, m_Stream, m_Domain, m_ReadBufferSize, entryHandle, m_Calls);
}

int AssetBundleLoadFromStreamAsyncOperation::OpenInPlace()
{
    FileSystemEntry entry;
    if (!MakeStreamEntry(entry))
        return -1;
    return OpenArchiveFromEntry(entry, 0);
}

bool AssetBundleLoadFromStreamAsyncOperation::OpenSource(OpenFileAccess& source)
{
    FileSystemEntry entry;
    return MakeStreamEntry(entry) && source.Open(entry, kFileRead, 0);
}

AssetBundleLoadFromCacheAsyncOperation::AssetBundleLoadFromCacheAsyncOperation(MemoryLabel label,
                                                                               const EngineString& cacheName)
    : AssetBundleConvertingLoadOperation(label), m_Url(kMemString), m_CacheName(cacheName)
{
    SetDisplayName(cacheName);
    SetBackgroundConversion(true);
}

bool AssetBundleLoadFromCacheAsyncOperation::TryLoadFromCache()
{
    if (GetCacheKey().empty())
        return false;
    CachingManager* manager = GetCachingManager();
    Cache* cache = nullptr;
    EngineString versionFolder;
    EngineStringVector files;
    if (manager == nullptr || !manager->FindCachedBundle(m_Url, m_CacheName, m_Hash, cache, versionFolder, files))
        return false;
    const int64_t now = CacheNowSeconds();
    WriteVersionInfo(versionFolder, files, now);
    cache->UpdateTimestamp(versionFolder, now);
    if (OpenArchiveFromPath(JoinPath(versionFolder, EngineString("__data")), 0) != 0)
    {
        cache->Release();
        ReleaseArchive();
        DeletePathRecursive(versionFolder);
        return false;
    }
    cache->LockVersionInUse(versionFolder);
    cache->Release();
    SetConvertedPath(versionFolder, true);
    return true;
}
