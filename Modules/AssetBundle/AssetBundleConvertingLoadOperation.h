#pragma once
// The load of a bundle that arrives in pieces (a download, a buffer, a
// managed stream): an archive converter rewrites the pieces into "__data"
// while they arrive, in a temporary folder that is moved into the cache
// under the cache key once complete, or in a "mem:/" folder when there is
// no key or the cache cannot take it. The bundle is then opened from there.
#include <cstdint>

#include "Modules/AssetBundle/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/Archive/ArchiveConverter.h"
#include "Runtime/Files/File.h"

class Cache;

class AssetBundleConvertingLoadOperation : public AssetBundleLoadFromAsyncOperation, public ArchiveConverterCallbacks
{
public:
    // The largest piece the converter's target is written in.
    static constexpr uint32_t kTargetChunkSize = 131072;

    explicit AssetBundleConvertingLoadOperation(MemoryLabel label);
    ~AssetBundleConvertingLoadOperation() override;

    // The next piece, in order; false once a result is set or the converter
    // refused the piece.
    bool FeedData(const void* data, uint64_t size);
    // After the last piece: finishes the conversion, checks the CRC, commits
    // to the cache when so arranged and opens the bundle from the copy.
    bool FinishData();

    // 1 once the bundle object exists; 0.9 x the converter's progress +
    // 0.1 x the queue's progress before that.
    float GetProgress() override;
    void SetPriority(int32_t priority) override;
    // Nothing is cached yet for this operation.
    virtual bool TryLoadFromCache() { return false; }

    bool OnOpened(ArchiveConverter& converter, ArchiveReader& reader) override;
    bool OnDirectoryKnown(ArchiveConverter& converter, ArchiveReader& reader) override;

    // The incoming archive's total size once the converter opened it.
    uint64_t GetTotalSize() const;

    // The version folder relative to a cache root; empty: do not cache.
    void SetCacheKey(const EngineString& key) { m_CacheKey = key; }
    const EngineString& GetCacheKey() const { return m_CacheKey; }
    void SetBackgroundConversion(bool enabled) { m_BackgroundConversion = enabled; }
    bool GetBackgroundConversion() const { return m_BackgroundConversion; }

private:
    bool PrepareCacheTarget(ArchiveConverter& converter);
    bool PrepareTemporaryTarget(ArchiveConverter& converter);
    bool CommitToCache();
    void ReleaseWritingCache();
    void DestroyConverter();

    Cache* m_WritingCache;
    ArchiveConverter* m_Converter;
    // Written by the feeding thread, read by GetProgress on the main thread.
    float m_StreamProgress;
    File m_LockFile;
    EngineString m_CacheKey;
    bool m_BackgroundConversion;
};
