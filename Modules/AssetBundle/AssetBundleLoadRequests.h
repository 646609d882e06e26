#pragma once
// The loads scripts start: from bytes in memory, from a managed stream, from
// a file at an offset, and from a download that may already be cached. Each
// opens the archive in place when it can, else pours the bytes through the
// converting load, and ends queued for integration (asynchronous forms) or
// finished on the calling thread (synchronous forms). The asynchronous forms
// run their work on the background job queue, each job attached to the
// scripting domain of the thread that started the load.
#include <cstdint>

#include "Modules/AssetBundle/AssetBundleConvertingLoadOperation.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/Hash128.h"
#include "Runtime/Mono/ManagedHandle.h"
#include "Runtime/Mono/ScriptingRuntime.h"

class FileSystemEntry;
class ManagedStreamCalls;
struct MonoDomain;

class AssetBundleLoadFromMemoryAsyncOperation : public AssetBundleConvertingLoadOperation
{
public:
    explicit AssetBundleLoadFromMemoryAsyncOperation(MemoryLabel label);

    // The bytes are handed to the converter before StartAsync returns.
    void StartAsync(const void* data, uint64_t size);
    void LoadNow(const void* data, uint64_t size);

private:
    static void FinishJob(void* operation);

    MonoDomain* m_JobDomain;
};

// What the file and the stream loads share: open in place, else convert.
class AssetBundleLoadFromSourceAsyncOperation : public AssetBundleConvertingLoadOperation
{
public:
    explicit AssetBundleLoadFromSourceAsyncOperation(MemoryLabel label);

    void StartAsync();
    void LoadNow();

protected:
    virtual void PrepareStart() {}
    // 0 opened in place, 1 needs conversion, -1 failed.
    virtual int OpenInPlace() = 0;
    // Opens the source for reading and seeks to where the archive starts.
    virtual bool OpenSource(OpenFileAccess& source) = 0;

private:
    void Convert();
    static void OpenJob(void* operation);
    static void ConvertJob(void* operation);

    MonoDomain* m_JobDomain;
};

class AssetBundleLoadFromFileAsyncOperation : public AssetBundleLoadFromSourceAsyncOperation
{
public:
    explicit AssetBundleLoadFromFileAsyncOperation(MemoryLabel label);

    // Also names the operation after the path's last component.
    void SetPath(const EngineString& path);
    const EngineString& GetPath() const { return m_Path; }
    void SetOffset(uint64_t offset) { m_Offset = offset; }

protected:
    int OpenInPlace() override;
    bool OpenSource(OpenFileAccess& source) override;

private:
    EngineString m_Path;
    uint64_t m_Offset;
};

class AssetBundleLoadFromStreamAsyncOperation : public AssetBundleLoadFromSourceAsyncOperation
{
public:
    explicit AssetBundleLoadFromStreamAsyncOperation(MemoryLabel label);
    ~AssetBundleLoadFromStreamAsyncOperation() override;

    // Calls null: the core module's managed stream helpers.
    void SetStream(ManagedObjectRef stream, int32_t readBufferSize, ManagedStreamCalls* calls = nullptr);
    const ManagedHandle& GetStreamHandle() const { return m_StreamHandle; }

protected:
    void PrepareStart() override;
    int OpenInPlace() override;
    bool OpenSource(OpenFileAccess& source) override;

private:
    // Each entry gets its own strong handle and frees it when it closes;
    // the operation's handle keeps the stream alive between them.
    bool MakeStreamEntry(FileSystemEntry& entry);

    ManagedObjectRef m_Stream;
    ManagedHandle m_StreamHandle;
    int32_t m_ReadBufferSize;
    MonoDomain* m_Domain;
    ManagedStreamCalls* m_Calls;
};

class AssetBundleLoadFromCacheAsyncOperation : public AssetBundleConvertingLoadOperation
{
public:
    AssetBundleLoadFromCacheAsyncOperation(MemoryLabel label, const EngineString& cacheName);

    void SetUrl(const EngineString& url) { m_Url = url; }
    void SetHash(const Hash128& hash) { m_Hash = hash; }
    const EngineString& GetCacheName() const { return m_CacheName; }

    // Opens an already cached version in place; a version whose data cannot
    // be opened is deleted.
    bool TryLoadFromCache() override;

private:
    EngineString m_Url;
    Hash128 m_Hash;
    EngineString m_CacheName;
};
