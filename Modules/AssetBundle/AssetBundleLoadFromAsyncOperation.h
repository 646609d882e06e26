#pragma once
// The base of every operation that turns a bundle archive into a loaded
// AssetBundle: it opens the archive (usable in place, or to be converted),
// checks its CRC, and on the main thread mounts it, opens its serialized
// files in the persistent store, finds or creates the bundle object, checks
// compatibility and registers the bundle. The result is set once; the first
// one wins.
#include <atomic>
#include <cstdint>

#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/Archive/ArchiveFormat.h"
#include "Runtime/Threading/Mutex.h"

class ArchiveReader;
class FileSystemEntry;

enum AssetBundleLoadResult : int32_t
{
    kAssetBundleLoadSuccess = 0,
    kAssetBundleLoadCancelled = 1,
    kAssetBundleLoadInvalidCrc = 2,
    kAssetBundleLoadCacheInitFailed = 3,
    kAssetBundleLoadNotAnAssetBundle = 4,
    kAssetBundleLoadNoSerializedData = 5,
    kAssetBundleLoadIncompatibleVersion = 6,
    kAssetBundleLoadAlreadyLoaded = 7,
    kAssetBundleLoadReadFailed = 8,
    kAssetBundleLoadDecompressFailed = 9,
    kAssetBundleLoadInternalError = 10,
};

class AssetBundleLoadFromAsyncOperation : public PreloadManagerOperation
{
public:
    // Two references: the creator's and the one the loading work gives up
    // when it ends (QueueForIntegration or FinishSynchronously).
    explicit AssetBundleLoadFromAsyncOperation(MemoryLabel label);
    ~AssetBundleLoadFromAsyncOperation() override;

    // Done once a result is set, or when the loading queue says so.
    bool IsDone() override;
    // The loading thread has no work of its own for this operation.
    void Perform() override {}
    // The loading queue's main-thread step.
    void IntegrateMainThread() override { CompleteOnMainThread(); }

    void SetResult(AssetBundleLoadResult code, const char* text = nullptr);
    EngineString FormatResultMessage(AssetBundleLoadResult code) const;
    void Cancel();
    EngineString GetErrorMessage() const;
    AssetBundleLoadResult GetResult() const
    {
        return static_cast<AssetBundleLoadResult>(m_Result.load(std::memory_order_acquire));
    }

    // 0 opened and usable in place (held), 1 must be converted, -1 failed.
    int OpenArchiveFromEntry(const FileSystemEntry& entry, uint64_t offset);
    int OpenArchiveFromPath(const EngineString& path, uint64_t offset);
    bool VerifyCrc();
    static bool HasSerializedFiles(const dynamic_array<ArchiveNode>& nodes);
    void ReleaseArchive();

    // Main thread (or the synchronous caller).
    bool IntegrateArchive();
    bool CreateBundleObject(const dynamic_array<EngineString>& serializedFilePaths);
    void CompleteOnMainThread();
    void FinishSynchronously();
    void QueueForIntegration();

    InstanceID GetAssetBundleInstanceID() const { return m_Bundle.load(std::memory_order_acquire); }
    ArchiveReader* GetArchive() const { return m_Archive; }
    const EngineString& GetDisplayName() const { return m_DisplayName; }
    void SetDisplayName(const EngineString& name) { m_DisplayName = name; }
    uint32_t GetExpectedCrc() const { return m_ExpectedCrc; }
    void SetExpectedCrc(uint32_t crc) { m_ExpectedCrc = crc; }
    bool GetCompatibilityChecks() const { return m_CompatibilityChecks; }
    void SetCompatibilityChecks(bool enabled) { m_CompatibilityChecks = enabled; }
    // The folder of a converted copy of the archive (the conversion sets it),
    // and whether it was made under a hold on the in-memory file system.
    void SetConvertedPath(const EngineString& path, bool isCached, bool holdsMemoryFileSystem = false);
    const EngineString& GetConvertedPath() const { return m_ConvertedPath; }

private:
    int OpenArchive(const FileSystemEntry& entry, uint64_t offset, int closeWhenUnused);
    void CloseAndUnmount(const dynamic_array<EngineString>& paths, bool mounted);

    EngineString m_ConvertedPath;
    bool m_ConvertedPathIsCached;
    bool m_HoldsMemoryFileSystem;
    ArchiveReader* m_Archive;
    std::atomic<InstanceID> m_Bundle;
    uint32_t m_ExpectedCrc;
    // Written once; read from any thread.
    std::atomic<int32_t> m_Result;
    EngineString m_Message;
    mutable Mutex m_MessageMutex;
    EngineString m_DisplayName;
    bool m_CompatibilityChecks;
    // What the reader answered on the last failed open: bad data (-1) or an
    // incomplete or unreadable archive (1); 0 when no open failed.
    int m_OpenFailure;
};
