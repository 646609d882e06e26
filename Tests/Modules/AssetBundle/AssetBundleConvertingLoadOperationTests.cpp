#include "Modules/AssetBundle/AssetBundleConvertingLoadOperation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleCache.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/AssetBundle/AssetBundleUnloading.h"
#include "Modules/AssetBundle/CachingManager.h"
#include "Runtime/Assets/Cache/CacheFileOperations.h"
#include "Runtime/Files/Archive/ArchiveReader.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Tests/Modules/AssetBundle/AssetBundleCacheTestSupport.h"
#include "Tests/Modules/AssetBundle/AssetBundleLoadTestWorld.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Support/LogCapture.h"

using namespace orvix::test;

namespace
{
constexpr int64_t kNow = 1700000000;
constexpr const char* kKey = "level1/0123456789abcdef0123456789abcdef";

EngineString E(const std::string& text)
{
    return EngineString(text.data(), text.size());
}

std::string S(const EngineString& text)
{
    return std::string(text.c_str(), text.size());
}

bool IsHex32(const std::string& text)
{
    if (text.size() != 32)
        return false;
    for (char c : text)
    {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

TestBundleArchive SmallBundle()
{
    TestBundleArchive archive;
    archive.contents.bundleName = "level1";
    archive.contents.assets = {{2, kTestAssetClassID, "rock"}};
    archive.contents.preloadTable = {2};
    archive.contents.entries = {{"assets/rock.png", 2, 0, 1}};
    return archive;
}

// A serialized file of several hundred kilobytes, stored uncompressed.
TestBundleArchive LargeUncompressedBundle()
{
    TestBundleArchive archive = SmallBundle();
    archive.compression = kCompressionNone;
    for (int i = 0; i < 400; ++i)
        archive.contents.assets.push_back({100 + i, kTestAssetClassID, std::string(900, char('a' + i % 26))});
    return archive;
}

class ConvertingLoadTest : public BundleLoadTestWorld
{
protected:
    void SetUp() override
    {
        BundleLoadTestWorld::SetUp();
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
        for (AssetBundleConvertingLoadOperation* operation : m_Operations)
            operation->Release();
        dynamic_array<LoadedAssetBundle> loaded(kMemTempAlloc);
        GetAllLoadedAssetBundles(loaded);
        for (const LoadedAssetBundle& entry : loaded)
            UnloadAssetBundle(entry.bundle, true, true);
        CachingManager* ours = ExchangeCachingManager(m_Previous);
        DeleteLabelled(ours, kMemDefault);
        SetCacheFileRoots(nullptr, 0);
        BundleLoadTestWorld::TearDown();
    }

    Cache& WritingCache() { return *m_Manager->GetCurrentCacheForWriting(); }

    std::vector<uint8_t> BundleBytes(const TestBundleArchive& archive, uint32_t* crc = nullptr)
    {
        const std::string path = WriteBundle("source.bundle", archive, crc);
        return ReadAll(path);
    }

    static std::vector<uint8_t> ReadAll(const std::string& path)
    {
        const std::string text = TemporaryFolder::ReadFile(path);
        return std::vector<uint8_t>(text.begin(), text.end());
    }

    // The creator's reference stays with the test until tear-down.
    AssetBundleConvertingLoadOperation* NewLoad(const char* key = nullptr, uint32_t crc = 0)
    {
        auto* operation = new (kMemFile, 16, __FILE__, __LINE__) AssetBundleConvertingLoadOperation(kMemFile);
        operation->SetDisplayName(EngineString("level1.bundle"));
        operation->SetExpectedCrc(crc);
        if (key != nullptr)
            operation->SetCacheKey(EngineString(key));
        m_Operations.push_back(operation);
        return operation;
    }

    // Feeds in pieces of the given size, then finishes and integrates.
    bool FeedAll(AssetBundleConvertingLoadOperation& operation, const std::vector<uint8_t>& bytes, size_t piece,
                 float* highestProgress = nullptr)
    {
        for (size_t at = 0; at < bytes.size(); at += piece)
        {
            const size_t size = bytes.size() - at < piece ? bytes.size() - at : piece;
            if (!operation.FeedData(bytes.data() + at, size))
                return false;
            if (highestProgress != nullptr && operation.GetProgress() > *highestProgress)
                *highestProgress = operation.GetProgress();
        }
        return operation.FinishData();
    }

    AssetBundle* Bundle(AssetBundleConvertingLoadOperation& operation)
    {
        const InstanceID id = operation.GetAssetBundleInstanceID();
        return id != 0 ? static_cast<AssetBundle*>(FindInObjectRegistry(id)) : nullptr;
    }

    size_t CountEntries(const std::string& path)
    {
        size_t count = 0;
        for (auto it = std::filesystem::recursive_directory_iterator(path);
             it != std::filesystem::recursive_directory_iterator(); ++it)
            ++count;
        return count;
    }

    std::string VersionFolder() { return S(WritingCache().GetVersionPath(EngineString(kKey), false)); }

    std::string m_Root;
    FixedCacheClock m_Clock{kNow};
    CachingManager* m_Manager = nullptr;
    CachingManager* m_Previous = nullptr;
    std::vector<AssetBundleConvertingLoadOperation*> m_Operations;
};

TEST_F(ConvertingLoadTest, WithoutAKeyTheDataLandsInAMemoryFolderNamedAfterTheFirstNode)
{
    const std::vector<uint8_t> bytes = BundleBytes(SmallBundle());
    const size_t entriesBefore = CountEntries(folder.Path());
    AssetBundleConvertingLoadOperation& operation = *NewLoad();
    ASSERT_TRUE(FeedAll(operation, bytes, 100));

    const std::string path = S(operation.GetConvertedPath());
    const std::string prefix = "mem:/CAB-0a1b";
    ASSERT_EQ(path.compare(0, prefix.size(), prefix), 0) << path;
    EXPECT_TRUE(IsHex32(path.substr(prefix.size()))) << path;
    EXPECT_TRUE(FileExists(E(path + "/__data")));
    EXPECT_TRUE(FileExists(E(path + "/__lock")));
    EXPECT_EQ(CountEntries(folder.Path()), entriesBefore) << "nothing is written to disk";
    EXPECT_TRUE(operation.GetCacheKey().empty());

    operation.FinishSynchronously();
    EXPECT_EQ(operation.GetResult(), kAssetBundleLoadSuccess);
    ASSERT_NE(Bundle(operation), nullptr);
    EXPECT_EQ(operation.GetProgress(), 1.0f);
}

TEST_F(ConvertingLoadTest, AFirstNodeThatCouldLeaveTheMemoryRootDoesNotNameTheFolder)
{
    for (const char* node : {"../../escape", "..\\..\\escape", "/abs", "a/./b"})
    {
        SCOPED_TRACE(node);
        TestBundleArchive archive = SmallBundle();
        archive.fileName = node;
        const std::vector<uint8_t> bytes = BundleBytes(archive);
        AssetBundleConvertingLoadOperation& operation = *NewLoad();
        ASSERT_TRUE(FeedAll(operation, bytes, 100));
        const std::string path = S(operation.GetConvertedPath());
        const std::string prefix = "mem:/OrvixAssetBundle";
        ASSERT_EQ(path.compare(0, prefix.size(), prefix), 0) << path;
        EXPECT_TRUE(IsHex32(path.substr(prefix.size()))) << path;
    }
}

TEST_F(ConvertingLoadTest, WithAKeyAnOldVersionIsReplacedAndTheNewOneCommittedAndIndexed)
{
    const std::string version = VersionFolder();
    std::filesystem::create_directories(version);
    {
        std::FILE* old = std::fopen((version + "/stale").c_str(), "wb");
        ASSERT_NE(old, nullptr);
        std::fclose(old);
    }
    const std::vector<uint8_t> bytes = BundleBytes(SmallBundle());
    AssetBundleConvertingLoadOperation& operation = *NewLoad(kKey);
    LogCapture log;
    ASSERT_TRUE(FeedAll(operation, bytes, 4096))
        << operation.GetResult() << S(operation.GetErrorMessage()) << log.Text();

    EXPECT_EQ(S(operation.GetConvertedPath()), version);
    EXPECT_FALSE(Exists(version + "/stale")) << "the old version folder was deleted first";
    EXPECT_TRUE(Exists(version + "/__data"));
    EXPECT_TRUE(Exists(version + "/__info"));
    EXPECT_EQ(TemporaryFolder::ReadFile(version + "/__info"), "-1\n" + std::to_string(kNow) + "\n1\n__data\n");
    EXPECT_TRUE(WritingCache().IsMarkedInUse(E(version)));
    EXPECT_NE(IndexOrder(WritingCache(), S(WritingCache().GetPath())).find("level1"), std::string::npos);

    operation.FinishSynchronously();
    EXPECT_EQ(operation.GetResult(), kAssetBundleLoadSuccess);
    EXPECT_NE(Bundle(operation), nullptr);
}

TEST_F(ConvertingLoadTest, TooLittleRoomWarnsAndLoadsFromMemory)
{
    WritingCache().SetMaximumAvailableStorageSpace(10);
    const std::vector<uint8_t> bytes = BundleBytes(SmallBundle());
    AssetBundleConvertingLoadOperation& operation = *NewLoad(kKey);
    LogCapture log;
    ASSERT_TRUE(FeedAll(operation, bytes, 4096));
    EXPECT_TRUE(log.Contains("Not enough space in cache to write file '" + VersionFolder() + "'.")) << log.Text();
    EXPECT_EQ(S(operation.GetConvertedPath()).compare(0, 5, "mem:/"), 0);
    EXPECT_TRUE(operation.GetCacheKey().empty());
    EXPECT_FALSE(Exists(VersionFolder()));

    operation.FinishSynchronously();
    EXPECT_EQ(operation.GetResult(), kAssetBundleLoadSuccess);
    EXPECT_NE(Bundle(operation), nullptr);
}

TEST_F(ConvertingLoadTest, UnsafeKeysGoToMemoryUncached)
{
    const char* keys[] = {"../escape/0123", "/abs/0123", "a//b", "a/./b"};
    const std::vector<uint8_t> bytes = BundleBytes(SmallBundle());
    for (const char* key : keys)
    {
        AssetBundleConvertingLoadOperation& operation = *NewLoad(key);
        ASSERT_TRUE(FeedAll(operation, bytes, 4096)) << key;
        EXPECT_EQ(S(operation.GetConvertedPath()).compare(0, 5, "mem:/"), 0) << key;
    }
    EXPECT_FALSE(Exists(folder.PathOf("escape")));
}

TEST_F(ConvertingLoadTest, ExpectedCrcIsCheckedAndAWrongOneCommitsNothing)
{
    uint32_t crc = 0;
    const std::vector<uint8_t> bytes = BundleBytes(SmallBundle(), &crc);
    struct CrcCase
    {
        uint32_t expected;
        AssetBundleLoadResult result;
    };
    const CrcCase cases[] = {
        {0, kAssetBundleLoadSuccess}, {crc, kAssetBundleLoadSuccess}, {crc ^ 1u, kAssetBundleLoadInvalidCrc}};
    for (const CrcCase& c : cases)
    {
        std::filesystem::remove_all(VersionFolder());
        WritingCache().RemoveIndexEntry(E(VersionFolder()));
        AssetBundleConvertingLoadOperation& operation = *NewLoad(kKey, c.expected);
        LogCapture log;
        EXPECT_EQ(FeedAll(operation, bytes, 4096), c.result == kAssetBundleLoadSuccess);
        EXPECT_EQ(operation.GetResult(), c.result) << c.expected;
        EXPECT_EQ(Exists(VersionFolder() + "/__data"), c.result == kAssetBundleLoadSuccess) << c.expected;
        if (c.result == kAssetBundleLoadInvalidCrc)
        {
            EXPECT_EQ(S(operation.GetErrorMessage()).rfind("CRC Mismatch. Provided ", 0), 0u)
                << S(operation.GetErrorMessage());
            EXPECT_FALSE(operation.FeedData(bytes.data(), 1)) << "after a failure nothing more is fed";
        }
        operation.FinishSynchronously();
        if (c.result == kAssetBundleLoadSuccess)
        {
            ASSERT_NE(Bundle(operation), nullptr);
            UnloadAssetBundle(Bundle(operation), true, true);
        }
    }
}

TEST_F(ConvertingLoadTest, CompressionWritesLz4BlocksOfAtMostTheChunkSize)
{
    const struct
    {
        bool compression;
        uint16_t kind;
    } cases[] = {{true, kCompressionLZ4}, {false, kCompressionNone}};
    const std::vector<uint8_t> bytes = BundleBytes(LargeUncompressedBundle());
    for (const auto& c : cases)
    {
        m_Manager->SetCompressionEnabled(c.compression);
        AssetBundleConvertingLoadOperation& operation = *NewLoad();
        ASSERT_TRUE(FeedAll(operation, bytes, 50000));
        ArchiveReader* reader = operation.GetArchive();
        ASSERT_NE(reader, nullptr);
        uint64_t total = 0;
        for (const ArchiveBlock& block : reader->GetBlocks())
        {
            if (c.compression)
            {
                EXPECT_EQ(block.flags & kArchiveBlockCompressionMask, c.kind);
                EXPECT_LE(block.uncompressedSize, AssetBundleConvertingLoadOperation::kTargetChunkSize);
            }
            total += block.uncompressedSize;
        }
        EXPECT_GT(total, 2u * AssetBundleConvertingLoadOperation::kTargetChunkSize);
        if (c.compression)
        {
            EXPECT_GT(reader->GetBlocks().size(), 2u);
        }
        operation.FinishSynchronously();
        EXPECT_EQ(operation.GetResult(), kAssetBundleLoadSuccess);
        if (AssetBundle* bundle = Bundle(operation))
            UnloadAssetBundle(bundle, true, true);
    }
}

TEST_F(ConvertingLoadTest, ProgressStaysAtMostNineTenthsUntilTheBundleExists)
{
    const std::vector<uint8_t> bytes = BundleBytes(LargeUncompressedBundle());
    AssetBundleConvertingLoadOperation& operation = *NewLoad();
    EXPECT_EQ(operation.GetProgress(), 0.0f);
    float highest = 0.0f;
    ASSERT_TRUE(FeedAll(operation, bytes, 20000, &highest));
    EXPECT_GT(highest, 0.0f);
    EXPECT_LE(highest, 0.9f);
    EXPECT_LE(operation.GetProgress(), 0.9f) << "finished, but no bundle yet";
    operation.FinishSynchronously();
    EXPECT_EQ(operation.GetProgress(), 1.0f);
}

TEST_F(ConvertingLoadTest, FailuresSetTheirResultAndStopFeeding)
{
    std::vector<uint8_t> garbage(4096, 0x5A);
    std::vector<uint8_t> noSerialized;
    {
        TestBundleArchive archive = SmallBundle();
        archive.serializedFlag = false;
        noSerialized = BundleBytes(archive);
    }
    const std::vector<uint8_t> good = BundleBytes(SmallBundle());
    const std::vector<uint8_t> cut(good.begin(), good.begin() + good.size() / 2);
    const struct
    {
        const char* what;
        const std::vector<uint8_t>* bytes;
        AssetBundleLoadResult result;
    } cases[] = {
        {"garbage", &garbage, kAssetBundleLoadDecompressFailed},
        {"no serialized file", &noSerialized, kAssetBundleLoadNotAnAssetBundle},
        {"cut short", &cut, kAssetBundleLoadDecompressFailed},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        AssetBundleConvertingLoadOperation& operation = *NewLoad(kKey);
        EXPECT_FALSE(FeedAll(operation, *c.bytes, 512)) << c.what;
        EXPECT_EQ(operation.GetResult(), c.result) << c.what;
        EXPECT_FALSE(operation.FeedData(good.data(), good.size())) << c.what;
        EXPECT_FALSE(operation.FinishData()) << c.what;
        EXPECT_FALSE(Exists(VersionFolder())) << c.what;
    }
}

TEST_F(ConvertingLoadTest, BackgroundConversionGivesTheSameCommittedVersion)
{
    const std::vector<uint8_t> bytes = BundleBytes(LargeUncompressedBundle());
    AssetBundleConvertingLoadOperation& operation = *NewLoad(kKey);
    operation.SetBackgroundConversion(true);
    operation.SetPriority(3);
    ASSERT_TRUE(FeedAll(operation, bytes, 30000)) << S(operation.GetErrorMessage());
    EXPECT_EQ(S(operation.GetConvertedPath()), VersionFolder());
    operation.FinishSynchronously();
    EXPECT_EQ(operation.GetResult(), kAssetBundleLoadSuccess);
    EXPECT_NE(Bundle(operation), nullptr);
}
} // namespace
