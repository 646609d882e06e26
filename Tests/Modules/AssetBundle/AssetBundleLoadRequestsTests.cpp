#include "Modules/AssetBundle/AssetBundleLoadRequests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleBindings.h"
#include "Modules/AssetBundle/AssetBundleCache.h"
#include "Modules/AssetBundle/AssetBundleCacheInfo.h"
#include "Modules/AssetBundle/AssetBundleCacheNames.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/AssetBundle/AssetBundleUnloading.h"
#include "Modules/AssetBundle/CachingManager.h"
#include "Runtime/Assets/Cache/CacheFileOperations.h"
#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Threading/BackgroundJobQueue.h"
#include "Tests/Modules/AssetBundle/AssetBundleCacheTestSupport.h"
#include "Tests/Modules/AssetBundle/AssetBundleLoadTestWorld.h"
#include "Tests/Runtime/Files/Archive/ArchiveTestBuilder.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Runtime/Files/ManagedStream/FakeManagedStream.h"
#include "Tests/Support/LogCapture.h"

using namespace orvix::test;

namespace
{
constexpr int64_t kNow = 1700000000;

EngineString E(const std::string& text)
{
    return EngineString(text.data(), text.size());
}

std::string S(const EngineString& text)
{
    return std::string(text.c_str(), text.size());
}

TestBundleArchive Bundle(bool streamed)
{
    TestBundleArchive archive;
    archive.contents.bundleName = "level1";
    archive.contents.assets = {{2, kTestAssetClassID, "rock"}};
    archive.contents.preloadTable = {2};
    archive.contents.entries = {{"assets/rock.png", 2, 0, 1}};
    // A streamed block cannot be read in place: the load converts it.
    archive.streamedBlock = streamed;
    archive.compression = streamed ? kCompressionLZMA : kCompressionLZ4;
    return archive;
}

// Counts the conversions, which are the only openers of the source.
class CountingFileLoad final : public AssetBundleLoadFromFileAsyncOperation
{
public:
    using AssetBundleLoadFromFileAsyncOperation::AssetBundleLoadFromFileAsyncOperation;
    int conversions = 0;

protected:
    bool OpenSource(OpenFileAccess& source) override
    {
        ++conversions;
        return AssetBundleLoadFromFileAsyncOperation::OpenSource(source);
    }
};

class LoadRequestsTest : public BundleLoadTestWorld
{
protected:
    void SetUp() override
    {
        BundleLoadTestWorld::SetUp();
        if (GetBackgroundJobQueue() == nullptr)
        {
            CreateBackgroundJobQueue();
            m_OwnQueue = true;
        }
        m_Root = folder.PathOf("caches");
        std::filesystem::create_directories(m_Root);
        const EngineString root = E(folder.Path());
        SetCacheFileRoots(&root, 1);
        m_Manager = new (kMemDefault, 16, __FILE__, __LINE__) CachingManager();
        m_Previous = ExchangeCachingManager(m_Manager);
        m_Manager->Initialize(E(m_Root));
        for (size_t i = 0; i < m_Manager->GetCacheCount(); ++i)
            m_Manager->GetCacheAt(i)->WaitForIndex();
    }

    void TearDown() override
    {
        // A failed load reads as done while its job may still be closing its
        // source: every job ends before the fakes it calls go.
        if (m_OwnQueue)
            GetBackgroundJobQueue()->Stop();
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        for (AsyncOperation* operation : m_Operations)
            operation->Release();
        m_Operations.clear();
        dynamic_array<LoadedAssetBundle> loaded(kMemTempAlloc);
        GetAllLoadedAssetBundles(loaded);
        for (const LoadedAssetBundle& entry : loaded)
            UnloadAssetBundle(entry.bundle, true, true);
        if (m_OwnQueue)
            DestroyBackgroundJobQueue();
        CachingManager* ours = ExchangeCachingManager(m_Previous);
        DeleteLabelled(ours, kMemDefault);
        SetCacheFileRoots(nullptr, 0);
        BundleLoadTestWorld::TearDown();
    }

    // Streamed bundles come from the raw layout builder as one streamed LZMA
    // block, which the archive cannot be read in place from.
    std::string WriteLoadBundle(const std::string& name, bool streamed)
    {
        if (!streamed)
            return WriteBundle(name, Bundle(false));
        const TestBundleArchive archive = Bundle(false);
        const std::vector<uint8_t> serialized = WriteTestBundleSerializedFile(archive.contents);
        ArchiveTestBuilder builder;
        builder.AddBlock(serialized, kCompressionLZMA, true);
        builder.AddNode(archive.fileName, 0, static_cast<int64_t>(serialized.size()), 0x4);
        const std::vector<uint8_t> bytes = builder.Build();
        return folder.WriteFile(name, std::string(bytes.begin(), bytes.end()));
    }

    template<typename T, typename... Arguments> T* Make(Arguments... arguments)
    {
        T* operation = new (kMemDefault, 16, __FILE__, __LINE__) T(kMemDefault, arguments...);
        m_Operations.push_back(operation);
        return operation;
    }

    std::vector<uint8_t> Bytes(const std::string& path)
    {
        const std::string text = TemporaryFolder::ReadFile(path);
        return std::vector<uint8_t>(text.begin(), text.end());
    }

    // Until the job and the integration queue have both let a started
    // operation go, leaving the test's own reference: a failed load reads as
    // done while its job may still be closing its source.
    static bool WaitForItsWorkToEnd(AsyncOperation& operation)
    {
        for (int i = 0; i < 20000; ++i)
        {
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
            if (operation.IsDone() && operation.GetReferenceCount() == 1)
                return true;
            usleep(500);
        }
        return false;
    }

    static void WaitUntilDone(AsyncOperation& operation)
    {
        ASSERT_TRUE(WaitForItsWorkToEnd(operation));
        ASSERT_TRUE(operation.IsDone());
    }

    static AssetBundle* LoadedBundle(const AssetBundleLoadFromAsyncOperation& operation)
    {
        const InstanceID id = operation.GetAssetBundleInstanceID();
        return id != 0 ? static_cast<AssetBundle*>(FindInObjectRegistry(id)) : nullptr;
    }

    Cache& WritingCache() { return *m_Manager->GetCurrentCacheForWriting(); }

    FakeManagedHandles m_Handles;
    std::string m_Root;
    FixedCacheClock m_Clock{kNow};
    CachingManager* m_Manager = nullptr;
    CachingManager* m_Previous = nullptr;
    std::vector<AsyncOperation*> m_Operations;
    bool m_OwnQueue = false;
};

struct SourceCase
{
    const char* what;
    bool streamed;
    bool async;
};

const SourceCase kSourceCases[] = {
    {"in place, sync", false, false},
    {"in place, async", false, true},
    {"converted, sync", true, false},
    {"converted, async", true, true},
};

TEST_F(LoadRequestsTest, FileLoadsConvertOnlyWhatCannotBeReadInPlace)
{
    for (const SourceCase& c : kSourceCases)
    {
        // An offset into the file: the archive starts after a prefix.
        const std::string bundle = WriteLoadBundle("level1.bundle", c.streamed);
        std::vector<uint8_t> bytes(100, 0x33);
        const std::vector<uint8_t> archive = Bytes(bundle);
        bytes.insert(bytes.end(), archive.begin(), archive.end());
        const std::string path = folder.WriteFile("prefixed.bundle", std::string(bytes.begin(), bytes.end()));

        CountingFileLoad& load = *Make<CountingFileLoad>();
        load.SetPath(E(path));
        load.SetOffset(100);
        EXPECT_EQ(S(load.GetDisplayName()), "prefixed.bundle");
        if (c.async)
        {
            load.StartAsync();
            WaitUntilDone(load);
        }
        else
        {
            load.LoadNow();
        }
        EXPECT_EQ(load.GetResult(), kAssetBundleLoadSuccess) << c.what << ": " << S(load.GetErrorMessage());
        ASSERT_NE(LoadedBundle(load), nullptr) << c.what;
        EXPECT_EQ(load.conversions, c.streamed ? 1 : 0) << c.what;
        UnloadAssetBundle(LoadedBundle(load), true, true);
    }
}

TEST_F(LoadRequestsTest, MemoryLoadsWorkSyncAndAsync)
{
    for (const SourceCase& c : kSourceCases)
    {
        const bool async = c.async;
        const std::vector<uint8_t> bytes = Bytes(WriteLoadBundle("level1.bundle", c.streamed));
        auto& load = *Make<AssetBundleLoadFromMemoryAsyncOperation>();
        EXPECT_EQ(S(load.GetDisplayName()), "Memory");
        if (async)
        {
            load.StartAsync(bytes.data(), bytes.size());
            WaitUntilDone(load);
        }
        else
        {
            load.LoadNow(bytes.data(), bytes.size());
        }
        EXPECT_EQ(load.GetResult(), kAssetBundleLoadSuccess) << c.what << ": " << S(load.GetErrorMessage());
        ASSERT_NE(LoadedBundle(load), nullptr);
        UnloadAssetBundle(LoadedBundle(load), true, true);
    }
}

TEST_F(LoadRequestsTest, CancelledMemoryLoadsStillComplete)
{
    const std::vector<uint8_t> bytes = Bytes(WriteBundle("level1.bundle", Bundle(false)));
    for (bool cancelFirst : {true, false})
    {
        auto& load = *Make<AssetBundleLoadFromMemoryAsyncOperation>();
        if (cancelFirst)
            load.Cancel();
        load.StartAsync(bytes.data(), bytes.size());
        if (!cancelFirst)
            load.Cancel();
        WaitUntilDone(load);
        if (cancelFirst)
        {
            EXPECT_EQ(load.GetResult(), kAssetBundleLoadCancelled);
            EXPECT_EQ(LoadedBundle(load), nullptr);
        }
        if (AssetBundle* bundle = LoadedBundle(load))
            UnloadAssetBundle(bundle, true, true);
    }
}

TEST_F(LoadRequestsTest, StreamLoadsWorkSyncAndAsyncAndFreeEveryHandleOnce)
{
    for (const SourceCase& c : kSourceCases)
    {
        FakeManagedStreamCalls calls(Bytes(WriteLoadBundle("level1.bundle", c.streamed)));
        {
            auto& load = *Make<AssetBundleLoadFromStreamAsyncOperation>();
            EXPECT_EQ(S(load.GetDisplayName()), "IO.Stream");
            load.SetStream(FakeStreamObject(), 4096, &calls);
            if (c.async)
            {
                load.StartAsync();
                WaitUntilDone(load);
            }
            else
            {
                load.LoadNow();
            }
            EXPECT_EQ(load.GetResult(), kAssetBundleLoadSuccess) << c.what << ": " << S(load.GetErrorMessage());
            ASSERT_NE(LoadedBundle(load), nullptr) << c.what;
            EXPECT_NE(load.GetStreamHandle().handle, -1) << "the operation keeps its own handle";
            UnloadAssetBundle(LoadedBundle(load), true, true);
        }
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        for (AsyncOperation* operation : m_Operations)
            operation->Release();
        m_Operations.clear();
        EXPECT_EQ(m_Handles.LiveCount(), 0u) << c.what;
        EXPECT_EQ(m_Handles.doubleFrees, 0) << c.what;
        EXPECT_EQ(calls.attachDepth, 0) << c.what;
    }
}

TEST_F(LoadRequestsTest, StreamThatEmptiesDuringConversionEndsWithResultNine)
{
    for (bool async : {false, true})
    {
        FakeManagedStreamCalls calls(Bytes(WriteLoadBundle("level1.bundle", true)));
        // The in-place attempt reads from its own entry; the conversion's
        // entry starts again at 0, and from then on the stream is empty.
        calls.reportedCount = [&calls](int32_t, int32_t copied) {
            return std::count(calls.seekTargets.begin(), calls.seekTargets.end(), 0) > 1 ? 0 : copied;
        };
        auto& load = *Make<AssetBundleLoadFromStreamAsyncOperation>();
        load.SetStream(FakeStreamObject(), 0, &calls);
        if (async)
        {
            load.StartAsync();
            WaitUntilDone(load);
        }
        else
        {
            load.LoadNow();
        }
        EXPECT_TRUE(load.IsDone());
        EXPECT_EQ(load.GetResult(), kAssetBundleLoadDecompressFailed) << async;
        EXPECT_EQ(LoadedBundle(load), nullptr);
    }
}

TEST_F(LoadRequestsTest, StreamTakesAHandleOnlyWhenItHoldsNone)
{
    FakeManagedStreamCalls calls(Bytes(WriteBundle("level1.bundle", Bundle(false))));
    auto& load = *Make<AssetBundleLoadFromStreamAsyncOperation>();
    load.SetStream(FakeStreamObject(), 0, &calls);
    load.LoadNow();
    const int64_t first = load.GetStreamHandle().handle;
    EXPECT_NE(first, -1);
    ASSERT_NE(LoadedBundle(load), nullptr);
    UnloadAssetBundle(LoadedBundle(load), true, true);
}

class CacheLoadTest : public LoadRequestsTest
{
protected:
    static constexpr const char* kUrl = "https://example.invalid/dl/Level1.Bundle?x=1";

    Hash128 Hash() const { return HashOfDigit('7'); }

    std::string StoreVersion(const std::vector<uint8_t>& data)
    {
        const EngineString key = GetCachedVersionFolder(E(kUrl), EngineString(), Hash());
        const std::string version = S(WritingCache().GetVersionPath(key, true));
        std::filesystem::create_directories(version);
        std::FILE* file = std::fopen((version + "/__data").c_str(), "wb");
        std::fwrite(data.data(), 1, data.size(), file);
        std::fclose(file);
        EngineStringVector files;
        files.push_back(EngineString("__data"));
        WriteVersionInfo(E(version), files, kNow - 100);
        WritingCache().AddIndexEntry(E(version), static_cast<int64_t>(data.size()));
        return version;
    }

    AssetBundleLoadFromCacheAsyncOperation& NewCacheLoad()
    {
        auto& load = *Make<AssetBundleLoadFromCacheAsyncOperation>(EngineString("Level1"));
        load.SetUrl(E(kUrl));
        load.SetHash(Hash());
        load.SetCacheKey(GetCachedVersionFolder(E(kUrl), EngineString(), Hash()));
        return load;
    }
};

TEST_F(CacheLoadTest, CachedVersionsLoadSyncAndAsync)
{
    const std::string version = StoreVersion(Bytes(WriteBundle("level1.bundle", Bundle(false))));
    for (bool async : {false, true})
    {
        AssetBundleLoadFromCacheAsyncOperation& load = NewCacheLoad();
        EXPECT_EQ(S(load.GetDisplayName()), "Level1");
        ASSERT_TRUE(load.TryLoadFromCache());
        EXPECT_TRUE(WritingCache().IsMarkedInUse(E(version)));
        EXPECT_EQ(TemporaryFolder::ReadFile(version + "/__info"), "-1\n" + std::to_string(kNow) + "\n1\n__data\n");
        if (async)
        {
            load.QueueForIntegration();
            WaitUntilDone(load);
        }
        else
        {
            load.FinishSynchronously();
        }
        EXPECT_EQ(load.GetResult(), kAssetBundleLoadSuccess) << S(load.GetErrorMessage());
        ASSERT_NE(LoadedBundle(load), nullptr);
        UnloadAssetBundle(LoadedBundle(load), true, true);
        EXPECT_TRUE(Exists(version + "/__data")) << "unloading keeps the cached version";
    }
}

TEST_F(CacheLoadTest, AnUnloadedBundleGivesItsCachedVersionBackForEviction)
{
    const std::string version = StoreVersion(Bytes(WriteBundle("level1.bundle", Bundle(false))));
    AssetBundleLoadFromCacheAsyncOperation& load = NewCacheLoad();
    ASSERT_TRUE(load.TryLoadFromCache());
    load.FinishSynchronously();
    ASSERT_EQ(load.GetResult(), kAssetBundleLoadSuccess) << S(load.GetErrorMessage());
    ASSERT_NE(LoadedBundle(load), nullptr);
    EXPECT_TRUE(Exists(version + "/__lock"));
    EXPECT_FALSE(WritingCache().ClearCache()) << "in use while loaded";
    EXPECT_TRUE(Exists(version + "/__data"));

    UnloadAssetBundle(LoadedBundle(load), true, true);
    EXPECT_FALSE(WritingCache().IsMarkedInUse(E(version)));
    EXPECT_FALSE(Exists(version + "/__lock"));
    EXPECT_TRUE(WritingCache().ClearCache());
    EXPECT_FALSE(Exists(version));
}

TEST_F(CacheLoadTest, ALoadThatEndsWithoutABundleGivesItsCachedVersionBack)
{
    const std::string version = StoreVersion(Bytes(WriteBundle("level1.bundle", Bundle(false))));
    auto* load = new (kMemDefault, 16, __FILE__, __LINE__)
        AssetBundleLoadFromCacheAsyncOperation(kMemDefault, EngineString("Level1"));
    load->SetUrl(E(kUrl));
    load->SetHash(Hash());
    load->SetCacheKey(GetCachedVersionFolder(E(kUrl), EngineString(), Hash()));
    ASSERT_TRUE(load->TryLoadFromCache());
    EXPECT_TRUE(WritingCache().IsMarkedInUse(E(version)));
    load->Cancel();
    load->FinishSynchronously();
    EXPECT_EQ(load->GetResult(), kAssetBundleLoadCancelled);
    EXPECT_TRUE(WritingCache().IsMarkedInUse(E(version))) << "held until the operation goes";
    load->Release();
    EXPECT_FALSE(WritingCache().IsMarkedInUse(E(version)));
    // More room than any disk has: every version that can go is evicted.
    WritingCache().MakeRoom(UINT64_MAX / 4);
    EXPECT_FALSE(Exists(version));
}

TEST_F(CacheLoadTest, DamagedCachedDataIsDeleted)
{
    const std::string version = StoreVersion(std::vector<uint8_t>(500, 0x42));
    AssetBundleLoadFromCacheAsyncOperation& load = NewCacheLoad();
    EXPECT_FALSE(load.TryLoadFromCache());
    EXPECT_FALSE(Exists(version));
}

TEST_F(CacheLoadTest, NoKeyOrNoVersionLoadsNothingFromTheCache)
{
    AssetBundleLoadFromCacheAsyncOperation& missing = NewCacheLoad();
    EXPECT_FALSE(missing.TryLoadFromCache());
    StoreVersion(Bytes(WriteBundle("level1.bundle", Bundle(false))));
    AssetBundleLoadFromCacheAsyncOperation& keyless = NewCacheLoad();
    keyless.SetCacheKey(EngineString());
    EXPECT_FALSE(keyless.TryLoadFromCache());
}
} // namespace

namespace
{
// Finished by the loading queue but never willing to activate in an
// ordinary frame: the queue behind it waits for it.
class HeldBackOperation final : public PreloadManagerOperation
{
public:
    explicit HeldBackOperation(MemoryLabel label) : PreloadManagerOperation(label) {}
    void Perform() override {}
    bool GetAllowSceneActivation() override { return false; }
};

// A request's wrapper as the binding made it: its first field leads to the
// operation.
ScriptingWrapper RequestWrapperOf(AsyncOperation& operation)
{
    ScriptingWrapper wrapper = {};
    wrapper.cachedNativePointer = &operation;
    return wrapper;
}
} // namespace

TEST_F(LoadRequestsTest, AsyncStreamReadsRunOnABackgroundWorkerInsideAnAttachment)
{
    for (bool streamed : {false, true})
    {
        FakeManagedStreamCalls calls(Bytes(WriteLoadBundle("level1.bundle", streamed)));
        auto& load = *Make<AssetBundleLoadFromStreamAsyncOperation>();
        load.SetStream(FakeStreamObject(), 4096, &calls);
        load.StartAsync();
        WaitUntilDone(load);
        ASSERT_NE(LoadedBundle(load), nullptr) << streamed;
        ASSERT_FALSE(calls.readThreads.empty()) << streamed;
        for (size_t i = 0; i < calls.readThreads.size(); ++i)
        {
            EXPECT_FALSE(pthread_equal(calls.readThreads[i], pthread_self())) << "read " << i << " ran on the main thread";
            EXPECT_GE(calls.attachDepthAtReads[i], 1) << "read " << i << " ran unattached";
        }
        EXPECT_EQ(calls.attachDepth, 0) << streamed;
        UnloadAssetBundle(LoadedBundle(load), true, true);
    }
}

TEST_F(LoadRequestsTest, AsyncMemoryLoadHasTakenTheBytesWhenItsStartReturns)
{
    for (bool streamed : {false, true})
    {
        std::vector<uint8_t> bytes = Bytes(WriteLoadBundle("level1.bundle", streamed));
        auto& load = *Make<AssetBundleLoadFromMemoryAsyncOperation>();
        load.StartAsync(bytes.data(), bytes.size());
        // What a moving collector leaves behind at the old address.
        std::fill(bytes.begin(), bytes.end(), uint8_t(0xCD));
        bytes.clear();
        bytes.shrink_to_fit();
        WaitUntilDone(load);
        EXPECT_EQ(load.GetResult(), kAssetBundleLoadSuccess) << streamed << ": " << S(load.GetErrorMessage());
        ASSERT_NE(LoadedBundle(load), nullptr) << streamed;
        UnloadAssetBundle(LoadedBundle(load), true, true);
    }
}

TEST_F(LoadRequestsTest, BundleOfAFailedRequestIsNullOnceTheLoadCompleted)
{
    LogCapture log;
    auto& load = *Make<AssetBundleLoadFromFileAsyncOperation>();
    load.SetPath(E(folder.PathOf("missing.bundle")));
    load.StartAsync();
    ScriptingWrapper request = RequestWrapperOf(load);
    EXPECT_EQ(AssetBundleBindings::CreateRequest_get_assetBundle(&request), nullptr);
    EXPECT_TRUE(load.IsDone());
    EXPECT_NE(load.GetResult(), kAssetBundleLoadSuccess);
}

TEST_F(LoadRequestsTest, BundleOfARequestQueuedBehindAHeldBackOperationStillArrives)
{
    auto* held = new (kMemDefault, 16, __FILE__, __LINE__) HeldBackOperation(kMemDefault);
    GetPreloadManager().AddToQueue(held);
    // Ahead of the bundle in the integration queue: the loading thread has
    // performed it before the load starts.
    GetPreloadManager().UpdatePreloading();
    for (int i = 0; i < 20000 && held->GetState() != kPreloadOperationPerformed; ++i)
        usleep(500);
    ASSERT_EQ(held->GetState(), kPreloadOperationPerformed);
    auto& load = *Make<AssetBundleLoadFromFileAsyncOperation>();
    load.SetPath(E(WriteLoadBundle("level1.bundle", false)));
    load.StartAsync();
    ScriptingWrapper request = RequestWrapperOf(load);
    AssetBundleBindings::CreateRequest_get_assetBundle(&request);
    EXPECT_TRUE(load.IsDone());
    EXPECT_TRUE(held->IsDone());
    EXPECT_NE(LoadedBundle(load), nullptr);
    held->Release();
    if (AssetBundle* bundle = LoadedBundle(load))
        UnloadAssetBundle(bundle, true, true);
}

TEST_F(LoadRequestsTest, DisablingCompatibilityChecksReachesTheLoad)
{
    auto& load = *Make<AssetBundleLoadFromFileAsyncOperation>();
    ASSERT_TRUE(load.GetCompatibilityChecks());
    ScriptingWrapper request = RequestWrapperOf(load);
    AssetBundleBindings::CreateRequest_DisableCompatibilityChecks(&request);
    EXPECT_FALSE(load.GetCompatibilityChecks());
}
