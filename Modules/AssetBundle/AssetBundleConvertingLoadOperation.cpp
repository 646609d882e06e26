#include "Modules/AssetBundle/AssetBundleConvertingLoadOperation.h"

#include "Modules/AssetBundle/AssetBundleCache.h"
#include "Modules/AssetBundle/AssetBundleCacheInfo.h"
#include "Modules/AssetBundle/AssetBundleCacheNames.h"
#include "Modules/AssetBundle/CachingManager.h"
#include "Runtime/Assets/Cache/CacheFileOperations.h"
#include "Runtime/Core/EngineStringVector.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Files/Archive/ArchiveReader.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Files/TemporaryFiles.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr const char* kDataFileName = "__data";
constexpr const char* kLockFileName = "__lock";
// File mode 1 creates or truncates; lock mode 2 is exclusive and does not
// wait, mode 8 unlocks.
constexpr int32_t kFileModeWrite = 1;
constexpr int32_t kLockExclusiveNoWait = 2;
constexpr int32_t kUnlock = 8;

void LogCacheWarning(const EngineString& text)
{
    LogMessage(text.c_str(), 0, "", __LINE__, kLogModeScriptWarning, 0, 0, 0);
}

EngineString DataFileIn(const EngineString& folder)
{
    return JoinPath(folder, EngineString(kDataFileName));
}
} // namespace

AssetBundleConvertingLoadOperation::AssetBundleConvertingLoadOperation(MemoryLabel label)
    : AssetBundleLoadFromAsyncOperation(label), m_WritingCache(nullptr), m_Converter(nullptr), m_StreamProgress(0.0f),
      m_CacheKey(kMemString), m_BackgroundConversion(false)
{
}

AssetBundleConvertingLoadOperation::~AssetBundleConvertingLoadOperation()
{
    DestroyConverter();
    m_LockFile.Close();
    ReleaseWritingCache();
}

void AssetBundleConvertingLoadOperation::DestroyConverter()
{
    DeleteLabelled(m_Converter, kMemFile);
    m_Converter = nullptr;
}

void AssetBundleConvertingLoadOperation::ReleaseWritingCache()
{
    if (m_WritingCache != nullptr)
        m_WritingCache->Release();
    m_WritingCache = nullptr;
}

bool AssetBundleConvertingLoadOperation::FeedData(const void* data, uint64_t size)
{
    if (GetResult() != kAssetBundleLoadSuccess || GetArchive() != nullptr)
        return false;
    if (m_Converter == nullptr)
    {
        m_Converter = new (kMemFile, 16, __FILE__, __LINE__) ArchiveConverter(this, m_BackgroundConversion);
        if (m_Converter == nullptr)
        {
            SetResult(kAssetBundleLoadDecompressFailed);
            return false;
        }
        m_Converter->SetWorkerPriority(GetPriority());
    }
    if (data != nullptr && size != 0 && m_Converter->AppendData(data, size) < 0)
    {
        SetResult(kAssetBundleLoadDecompressFailed);
        return false;
    }
    m_StreamProgress = m_Converter->GetProgress();
    return true;
}

bool AssetBundleConvertingLoadOperation::FinishData()
{
    if (GetResult() != kAssetBundleLoadSuccess || GetArchive() != nullptr)
        return false;
    bool finished = m_Converter != nullptr && m_Converter->Finish(nullptr);
    DestroyConverter();
    if (finished && GetExpectedCrc() != 0)
    {
        // The converter reports no CRC of its output: the written file is
        // read back and checked.
        finished = OpenArchiveFromPath(DataFileIn(GetConvertedPath()), 0) == 0;
        if (finished)
        {
            ReleaseArchive();
            SetExpectedCrc(0);
        }
    }
    if (finished)
        finished = CommitToCache();
    if (finished)
        finished = OpenArchiveFromPath(DataFileIn(GetConvertedPath()), 0) == 0;
    if (!finished)
    {
        SetResult(kAssetBundleLoadDecompressFailed);
        return false;
    }
    m_StreamProgress = 1.0f;
    return true;
}

float AssetBundleConvertingLoadOperation::GetProgress()
{
    if (GetAssetBundleInstanceID() != 0)
        return 1.0f;
    return 0.9f * m_StreamProgress + 0.1f * PreloadManagerOperation::GetProgress();
}

void AssetBundleConvertingLoadOperation::SetPriority(int32_t priority)
{
    PreloadManagerOperation::SetPriority(priority);
    if (m_Converter != nullptr)
        m_Converter->SetWorkerPriority(priority);
}

uint64_t AssetBundleConvertingLoadOperation::GetTotalSize() const
{
    if (m_Converter == nullptr)
        return 0;
    const ArchiveReader* reader = m_Converter->GetReader();
    return reader != nullptr ? static_cast<uint64_t>(reader->GetHeader().totalSize) : 0;
}

bool AssetBundleConvertingLoadOperation::OnOpened(ArchiveConverter& converter, ArchiveReader&)
{
    if (!PrepareCacheTarget(converter) && !PrepareTemporaryTarget(converter))
    {
        SetResult(kAssetBundleLoadCacheInitFailed);
        return false;
    }
    const EngineString& folder = GetConvertedPath();
    SetFileFlags(folder, 3, 3);
    if (!m_LockFile.Open(JoinPath(folder, EngineString(kLockFileName)), kFileModeWrite, 1))
    {
        SetResult(kAssetBundleLoadCacheInitFailed);
        return false;
    }
    m_LockFile.Lock(kLockExclusiveNoWait);

    const CachingManager* manager = GetCachingManager();
    const bool compress = manager != nullptr && manager->IsCompressionEnabled();
    if (!converter.SetTarget(DataFileIn(folder), compress ? kCompressionLZ4 : kCompressionNone, kTargetChunkSize))
    {
        SetResult(kAssetBundleLoadDecompressFailed);
        return false;
    }
    return true;
}

bool AssetBundleConvertingLoadOperation::OnDirectoryKnown(ArchiveConverter&, ArchiveReader& reader)
{
    if (HasSerializedFiles(reader.GetNodes()))
        return true;
    SetResult(kAssetBundleLoadNotAnAssetBundle);
    return false;
}

bool AssetBundleConvertingLoadOperation::PrepareCacheTarget(ArchiveConverter& converter)
{
    if (m_CacheKey.empty())
        return false;
    CachingManager* manager = GetCachingManager();
    if (manager == nullptr)
        return false;
    // Taken with its reference under the manager's lock: the main thread may
    // remove it from the list meanwhile.
    if (m_WritingCache == nullptr)
        m_WritingCache = manager->RetainCurrentCacheForWriting();
    if (m_WritingCache == nullptr)
        return false;

    // An unsafe key gives no path: the bundle goes to memory, uncached.
    const EngineString versionFolder = m_WritingCache->GetVersionPath(m_CacheKey, false);
    if (versionFolder.empty())
        return false;
    if (PathExists(versionFolder) && !DeletePathRecursive(versionFolder))
    {
        LogCacheWarning(PrintfToString("Couldn't remove existing cached file '%s'.", versionFolder.c_str()));
        return false;
    }

    const uint64_t needed = converter.GetExpectedSize();
    const int64_t spaceFree = m_WritingCache->GetSpaceFree();
    if ((spaceFree < 0 || needed > static_cast<uint64_t>(spaceFree)) && !m_WritingCache->MakeRoom(needed))
    {
        LogCacheWarning(PrintfToString("Not enough space in cache to write file '%s'.", versionFolder.c_str()));
        return false;
    }

    const EngineString root = manager->GetCacheRoot();
    const EngineString temporary = root.empty() ? CreateCachingTempFolder() : CreateCachingTempFolderUnder(root);
    if (temporary.empty() || !CreateDirectory(temporary))
    {
        LogCacheWarning(PrintfToString("Couldn't create temporary cache directory '%s'!", temporary.c_str()));
        return false;
    }
    SetConvertedPath(temporary, true);
    return true;
}

bool AssetBundleConvertingLoadOperation::PrepareTemporaryTarget(ArchiveConverter& converter)
{
    m_CacheKey.clear();
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr)
        return false;
    fileSystem->AcquireMemoryFileSystem();

    EngineString name("OrvixAssetBundle");
    const ArchiveReader* reader = converter.GetReader();
    // The node's path comes from the download: one that could leave "mem:/" is not used.
    if (reader != nullptr && reader->IsDirectoryComplete() && reader->GetNodes().size() != 0 &&
        IsSafeCacheBundleName(reader->GetNodes()[0].path))
        name = reader->GetNodes()[0].path;
    const EngineString folder = CreateUniqueTemporaryDirectory(JoinPath(EngineString("mem:/"), name), 100);
    if (folder.empty())
    {
        // Nothing will record the folder, so nothing else gives the hold back.
        fileSystem->ReleaseMemoryFileSystem();
        return false;
    }
    SetConvertedPath(folder, false, true);
    return true;
}

bool AssetBundleConvertingLoadOperation::CommitToCache()
{
    if (m_CacheKey.empty())
        return true;
    const EngineString temporary = GetConvertedPath();
    m_LockFile.Lock(kUnlock);
    m_LockFile.Close();
    DeletePath(JoinPath(temporary, EngineString(kLockFileName)));

    // The cache's own folder: the version-path lookup refuses an empty name.
    if (m_WritingCache == nullptr || EnsureFolder(m_WritingCache->GetPath()).empty())
    {
        SetResult(kAssetBundleLoadCacheInitFailed,
                  PrintfToString("Couldn't create cache folder '%s' when caching AssetBundle '%s'.", temporary.c_str(),
                                 GetDisplayName().c_str())
                      .c_str());
        return false;
    }
    const EngineString versionFolder = m_WritingCache->GetVersionPath(m_CacheKey, false);
    const EngineString parent = RemoveLastPathComponent(versionFolder);
    if (versionFolder.empty() || (!DirectoryExists(parent) && !CreateDirectoryRecursive(parent)))
        return false;
    if (!MoveCacheFile(temporary, versionFolder))
    {
        SetResult(kAssetBundleLoadCacheInitFailed,
                  PrintfToString("Couldn't move cache data '%s' into place '%s' when caching AssetBundle '%s'.",
                                 temporary.c_str(), versionFolder.c_str(), GetDisplayName().c_str())
                      .c_str());
        return false;
    }
    EngineStringVector files;
    files.push_back(EngineString(kDataFileName));
    const int32_t infoBytes = WriteVersionInfo(versionFolder, files, CacheNowSeconds());
    if (infoBytes == 0)
    {
        SetResult(
            kAssetBundleLoadCacheInitFailed,
            PrintfToString("Couldn't write cache header file when caching AssetBundle '%s'.", GetDisplayName().c_str())
                .c_str());
        return false;
    }
    const int64_t size =
        static_cast<int64_t>(infoBytes) + static_cast<int64_t>(GetFileLength(DataFileIn(versionFolder)));
    m_WritingCache->LockVersionInUse(versionFolder);
    m_WritingCache->AddIndexEntry(versionFolder, size);
    SetConvertedPath(versionFolder, true);
    ReleaseWritingCache();
    return true;
}
