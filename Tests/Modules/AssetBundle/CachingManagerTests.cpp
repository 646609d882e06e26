#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Modules/AssetBundle/AssetBundleCache.h"
#include "Modules/AssetBundle/AssetBundleCacheNames.h"
#include "Modules/AssetBundle/CachingManager.h"
#include "Platform/Linux/UserFolders.h"
#include "Platform/Linux/Sha1.h"
#include "Runtime/Assets/ApplicationFolders.h"
#include "Runtime/Assets/Cache/CacheFileOperations.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/Hash128.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Tests/Modules/AssetBundle/AssetBundleCacheTestSupport.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
using namespace orvix::test;

// The process's manager lives in the user's cache folder: this binary's is a
// temporary one, set before anything asks for it.
struct TemporaryUserCacheFolder
{
    TemporaryUserCacheFolder()
    {
        char pattern[] = "/tmp/orvix-user-cache-XXXXXX";
        if (mkdtemp(pattern) != nullptr)
        {
            path = pattern;
            setenv("XDG_CACHE_HOME", pattern, 1);
        }
    }
    ~TemporaryUserCacheFolder()
    {
        if (!path.empty())
            std::filesystem::remove_all(path);
    }
    std::string path;
} g_TemporaryUserCacheFolder;

constexpr int64_t kNow = 1700000000;

EngineString E(const std::string& text)
{
    return EngineString(text.c_str(), text.size());
}

class CachingManagerTest : public ::testing::Test
{
protected:
    TemporaryFolder m_Folder;
    const std::string m_Root = m_Folder.PathOf("caches");
    FixedCacheClock m_Clock{kNow};
    CachingManager m_Manager;

    void SetUp() override
    {
        std::filesystem::create_directories(m_Root);
        // Moves out of the older layout stay inside the test's folder.
        const EngineString root = E(m_Folder.Path());
        SetCacheFileRoots(&root, 1);
    }
    void TearDown() override
    {
        m_Manager.Clear();
        SetCacheFileRoots(nullptr, 0);
    }
    void Initialize()
    {
        m_Manager.Initialize(E(m_Root));
        WaitUntilReady();
    }
    void WaitUntilReady()
    {
        for (size_t i = 0; i < m_Manager.GetCacheCount(); ++i)
            m_Manager.GetCacheAt(i)->WaitForIndex();
    }
    std::string DefaultPath() const { return m_Root + "/" + GetCachingFolderName().c_str(); }
};

TEST_F(CachingManagerTest, StartsWithTheDefaultCacheAsTheOnlyAndTheWritingCache)
{
    Initialize();
    ASSERT_EQ(m_Manager.GetCacheCount(), 1u);
    Cache* cache = m_Manager.GetDefaultCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(m_Manager.GetCurrentCacheForWriting(), cache);
    EXPECT_STREQ(cache->GetPath().c_str(), DefaultPath().c_str());
    EXPECT_STREQ(cache->GetName().c_str(), GetCachingFolderName().c_str());
    EXPECT_EQ(cache->GetMaximumAvailableStorageSpace(), INT64_MAX);
    EXPECT_FALSE(cache->IsReadOnly());
    EXPECT_TRUE(m_Manager.IsCompressionEnabled());
    EXPECT_TRUE(m_Manager.IsReady());
}

TEST_F(CachingManagerTest, StartUpDeletesExpiredCacheFoldersAndUnheldTemporaryFolders)
{
    m_Folder.WriteFile("caches/old/__info", std::to_string(kNow - 1) + "\n1\n0\n");
    m_Folder.WriteFile("caches/fresh/__info", std::to_string(kNow + 5) + "\n1\n0\n");
    std::filesystem::create_directories(m_Root + "/noheader");
    m_Folder.WriteFile("caches/Temp/aaaa/__data", "partial");
    m_Folder.WriteFile("caches/Temp/bbbb/__lock", "");
    m_Folder.WriteFile("caches/Temp/cccc/__lock", "");
    m_Folder.WriteFile("caches/Temp/loose", "x");
    ForeignLockHolder writer(m_Root + "/Temp/cccc/__lock");
    ASSERT_TRUE(writer.Holding());
    Initialize();
    EXPECT_FALSE(Exists(m_Root + "/old"));
    EXPECT_TRUE(Exists(m_Root + "/fresh"));
    EXPECT_TRUE(Exists(m_Root + "/noheader"));
    EXPECT_FALSE(Exists(m_Root + "/Temp/aaaa"));
    EXPECT_FALSE(Exists(m_Root + "/Temp/bbbb"));
    EXPECT_FALSE(Exists(m_Root + "/Temp/loose"));
    EXPECT_TRUE(Exists(m_Root + "/Temp/cccc/__lock"));
}

TEST_F(CachingManagerTest, AddedCachesGoToTheEndAndAreFoundByHandle)
{
    Initialize();
    const int32_t first = m_Manager.AddCache(E(m_Folder.PathOf("extra\\one")), true);
    const int32_t second = m_Manager.AddCache(E(m_Folder.PathOf("two")), false);
    WaitUntilReady();
    EXPECT_NE(first, second);
    EXPECT_EQ(m_Manager.GetCacheIndex(first), 1);
    EXPECT_EQ(m_Manager.GetCacheIndex(second), 2);
    EXPECT_EQ(m_Manager.GetCacheIndex(-77), -1);
    EXPECT_EQ(m_Manager.FindCacheByHandle(-77), nullptr);
    Cache* added = m_Manager.FindCacheByHandle(first);
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->IsReadOnly());
    EXPECT_STREQ(added->GetPath().c_str(), m_Folder.PathOf("extra/one").c_str());
    EXPECT_STREQ(added->GetName().c_str(), "extra\\one");
    EXPECT_EQ(m_Manager.GetCurrentCacheForWriting(), m_Manager.GetDefaultCache());
}

TEST_F(CachingManagerTest, TheDefaultCacheIsNeverRemovedAndRemovingTheWritingCacheFallsBackToIt)
{
    Initialize();
    const int32_t handle = m_Manager.AddCache(E(m_Folder.PathOf("two")), false);
    WaitUntilReady();
    m_Manager.SetCurrentCacheForWriting(m_Manager.FindCacheByHandle(handle));
    LogCapture log;
    EXPECT_FALSE(m_Manager.RemoveCacheAt(0));
    EXPECT_TRUE(log.Contains("Cannot remove the default cache."));
    EXPECT_EQ(m_Manager.GetCacheCount(), 2u);
    EXPECT_TRUE(m_Manager.RemoveCacheAt(1));
    EXPECT_EQ(m_Manager.GetCacheCount(), 1u);
    EXPECT_EQ(m_Manager.FindCacheByHandle(handle), nullptr);
    EXPECT_EQ(m_Manager.GetCurrentCacheForWriting(), m_Manager.GetDefaultCache());
}

TEST_F(CachingManagerTest, AVersionIsFoundInTheFirstCacheThatStoresIt)
{
    const Hash128 hash = HashOfDigit('5');
    const std::string second = m_Folder.PathOf("second");
    const std::string third = m_Folder.PathOf("third");
    WriteVersion(second, "level", hash, kNow, 10);
    WriteVersion(third, "level", hash, kNow, 10);
    Initialize();
    m_Manager.AddCache(E(second), false);
    m_Manager.AddCache(E(third), false);
    WaitUntilReady();
    Cache* found = nullptr;
    EngineString folder;
    EngineStringVector files;
    ASSERT_TRUE(m_Manager.FindCachedVersion(E("http://h/level.bundle"), EngineString(), hash, found, folder, files));
    EXPECT_EQ(found, m_Manager.GetCacheAt(1));
    EXPECT_STREQ(folder.c_str(), (second + "/level/" + HashText(hash)).c_str());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_STREQ(files[0].c_str(), "__data");
    EXPECT_FALSE(m_Manager.IsVersionCached(EngineString(), E("level"), HashOfDigit('6')));
}

TEST_F(CachingManagerTest, AnUnsafeNameHasNoCacheKey)
{
    const Hash128 hash = HashOfDigit('5');
    WriteVersion(m_Folder.Path(), "victim", hash, kNow, 10);
    Initialize();
    m_Manager.AddCache(E(m_Folder.PathOf("caches/sub")), false);
    WaitUntilReady();
    for (const char* name : {"../../victim", "../victim.bundle", "/victim", "..\\..\\victim", "..\\victim.bundle"})
        EXPECT_FALSE(m_Manager.IsVersionCached(EngineString(), E(name), hash)) << name;
    EXPECT_FALSE(m_Manager.IsVersionCached(E("http://h/dl/..?x=1"), EngineString(), hash));
}

TEST_F(CachingManagerTest, AVersionUnderTheOlderNameMovesIntoTheCacheForWriting)
{
    const Hash128 hash = HashOfDigit('7');
    Initialize();
    const std::string legacyName = std::string(Sha1HexDigest("Level1.Bundle", 13).c_str()) + HashText(hash);
    m_Folder.WriteFile("caches/" + std::string(GetCachingFolderName().c_str()) + "/" + legacyName + "/__data", "dd");
    m_Folder.WriteFile("caches/" + std::string(GetCachingFolderName().c_str()) + "/" + legacyName + "/__info",
                       "-1\n1700000000\n1\n__data\n");
    const std::string writing = m_Folder.PathOf("writing");
    std::filesystem::create_directories(writing);
    const int32_t handle = m_Manager.AddCache(E(writing), false);
    WaitUntilReady();
    m_Manager.SetCurrentCacheForWriting(m_Manager.FindCacheByHandle(handle));

    Cache* found = nullptr;
    EngineString folder;
    EngineStringVector files;
    EXPECT_FALSE(m_Manager.FindCachedVersion(EngineString(), E("Level1.Bundle"), hash, found, folder, files));
    EXPECT_TRUE(Exists(DefaultPath() + "/" + legacyName));

    ASSERT_TRUE(
        m_Manager.FindCachedVersion(E("https://h/dl/Level1.Bundle?x=1"), EngineString(), hash, found, folder, files));
    EXPECT_EQ(found, m_Manager.FindCacheByHandle(handle));
    EXPECT_STREQ(folder.c_str(), (writing + "/Level1/" + HashText(hash)).c_str());
    EXPECT_TRUE(Exists(writing + "/Level1/" + HashText(hash) + "/__data"));
    EXPECT_FALSE(Exists(DefaultPath() + "/" + legacyName));
    EXPECT_TRUE(m_Manager.IsVersionCached(EngineString(), E("Level1.Bundle"), hash));
}

TEST_F(CachingManagerTest, MarkingAsUsedStampsTheInfoAndMovesTheIndexEntryLast)
{
    const std::string second = m_Folder.PathOf("second");
    const std::string older = WriteVersion(second, "a", HashOfDigit('1'), kNow - 100, 10);
    const std::string newer = WriteVersion(second, "b", HashOfDigit('2'), kNow - 50, 10);
    Initialize();
    const int32_t handle = m_Manager.AddCache(E(second), false);
    WaitUntilReady();
    Cache* cache = m_Manager.FindCacheByHandle(handle);
    EXPECT_EQ(IndexOrder(*cache, second), "a/" + HashText(HashOfDigit('1')) + " b/" + HashText(HashOfDigit('2')));
    m_Clock.Set(kNow + 9);
    EXPECT_TRUE(m_Manager.MarkAsUsed(EngineString(), E("a.bundle"), HashOfDigit('1')));
    EXPECT_EQ(TemporaryFolder::ReadFile(older + "/__info"), "-1\n" + std::to_string(kNow + 9) + "\n1\n__data\n");
    EXPECT_EQ(IndexOrder(*cache, second), "b/" + HashText(HashOfDigit('2')) + " a/" + HashText(HashOfDigit('1')));
    EXPECT_FALSE(m_Manager.MarkAsUsed(EngineString(), E("c"), HashOfDigit('1')));
}

TEST_F(CachingManagerTest, UnlockingAVersionReleasesTheMarkOfTheCacheThatHeldIt)
{
    const std::string second = m_Folder.PathOf("second");
    const std::string version = WriteVersion(second, "a", HashOfDigit('1'), kNow, 10);
    Initialize();
    const int32_t handle = m_Manager.AddCache(E(second), false);
    WaitUntilReady();
    Cache* cache = m_Manager.FindCacheByHandle(handle);
    cache->LockVersionInUse(E(version));
    m_Manager.UnlockCachedVersion(E(version));
    EXPECT_FALSE(cache->IsMarkedInUse(E(version)));
    EXPECT_FALSE(Exists(version + "/__lock"));
}

TEST_F(CachingManagerTest, TemporaryFoldersAreUniqueFoldersUnderTemp)
{
    const EngineString first = CreateCachingTemporaryFolderUnder(E(m_Root));
    const EngineString second = CreateCachingTemporaryFolderUnder(E(m_Root));
    const std::string prefix = m_Root + "/Temp/";
    ASSERT_EQ(std::string(first.c_str()).rfind(prefix, 0), 0u);
    EXPECT_EQ(first.size(), prefix.size() + 32);
    EXPECT_TRUE(std::filesystem::is_directory(first.c_str()));
    EXPECT_NE(std::string(first.c_str()), std::string(second.c_str()));

    LogCapture log;
    EXPECT_TRUE(CreateCachingTemporaryFolderUnder(EngineString()).empty());
    EXPECT_TRUE(log.Contains("Failed to get Caching Temp directory!"));
}

TEST_F(CachingManagerTest, ThreadsMeetingAtFirstUseShareOneManager)
{
    if (g_TemporaryUserCacheFolder.path.empty() ||
        std::string(GetUserCacheFolder().c_str()).rfind(g_TemporaryUserCacheFolder.path, 0) != 0)
        GTEST_SKIP() << "the user's cache folder is not this binary's own";
    CachingManager* previous = ExchangeCachingManager(nullptr);
    std::atomic<bool> go{false};
    std::vector<CachingManager*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
    {
        threads.emplace_back([&, i] {
            while (!go.load())
                std::this_thread::yield();
            seen[i] = GetCachingManager();
        });
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_NE(seen[0], nullptr);
    for (CachingManager* manager : seen)
        EXPECT_EQ(manager, seen[0]);
    EXPECT_EQ(GetCachingManager(), seen[0]);
    DestroyCachingManager();
    EXPECT_EQ(ExchangeCachingManager(previous), nullptr);
}

TEST_F(CachingManagerTest, TheListIsWalkedWhileCachesComeAndGo)
{
    Initialize();
    const Hash128 hash = HashOfDigit('3');
    std::atomic<bool> stop{false};
    std::vector<std::thread> walkers;
    for (int i = 0; i < 3; ++i)
    {
        walkers.emplace_back([&] {
            while (!stop.load())
            {
                m_Manager.IsVersionCached(EngineString(), E("level"), hash);
                m_Manager.UnlockCachedVersion(E(m_Root + "/level/none"));
                m_Manager.IsReady();
            }
        });
    }
    for (int round = 0; round < 200; ++round)
    {
        m_Manager.AddCache(E(m_Folder.PathOf("extra" + std::to_string(round % 4))), true);
        if (m_Manager.GetCacheCount() > 3)
        {
            EXPECT_TRUE(m_Manager.RemoveCacheAt(1));
        }
    }
    stop = true;
    for (std::thread& thread : walkers)
        thread.join();
    EXPECT_EQ(m_Manager.GetCacheAt(0), m_Manager.GetDefaultCache());
}

TEST_F(CachingManagerTest, TheProcessManagerCanBeReplacedAndIsDestroyedAtCleanUp)
{
    CachingManager* mine = new (kMemCachingManager, 16, __FILE__, __LINE__) CachingManager();
    mine->Initialize(E(m_Root));
    CachingManager* previous = ExchangeCachingManager(mine);
    EXPECT_EQ(GetCachingManager(), mine);
    DestroyCachingManager();
    EXPECT_EQ(ExchangeCachingManager(previous), nullptr);
}
} // namespace
