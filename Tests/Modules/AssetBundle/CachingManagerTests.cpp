#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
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
    EXPECT_EQ(m_Manager.IndexOfCacheHandle(first), 1);
    EXPECT_EQ(m_Manager.IndexOfCacheHandle(second), 2);
    EXPECT_EQ(m_Manager.IndexOfCacheHandle(-77), -1);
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
    ASSERT_TRUE(m_Manager.FindCachedBundle(E("http://h/level.bundle"), EngineString(), hash, found, folder, files));
    EXPECT_EQ(found, m_Manager.GetCacheAt(1));
    found->Release();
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
    const std::string legacyName = std::string(ComputeSHA1Hex("Level1.Bundle", 13).c_str()) + HashText(hash);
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
    EXPECT_FALSE(m_Manager.FindCachedBundle(EngineString(), E("Level1.Bundle"), hash, found, folder, files));
    EXPECT_TRUE(Exists(DefaultPath() + "/" + legacyName));

    ASSERT_TRUE(
        m_Manager.FindCachedBundle(E("https://h/dl/Level1.Bundle?x=1"), EngineString(), hash, found, folder, files));
    EXPECT_EQ(found, m_Manager.FindCacheByHandle(handle));
    found->Release();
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
    m_Manager.UnlockCachedBundle(E(version));
    EXPECT_FALSE(cache->IsMarkedInUse(E(version)));
    EXPECT_FALSE(Exists(version + "/__lock"));
}

TEST_F(CachingManagerTest, TemporaryFoldersAreUniqueFoldersUnderTemp)
{
    const EngineString first = CreateCachingTempFolderUnder(E(m_Root));
    const EngineString second = CreateCachingTempFolderUnder(E(m_Root));
    const std::string prefix = m_Root + "/Temp/";
    ASSERT_EQ(std::string(first.c_str()).rfind(prefix, 0), 0u);
    EXPECT_EQ(first.size(), prefix.size() + 32);
    EXPECT_TRUE(std::filesystem::is_directory(first.c_str()));
    EXPECT_NE(std::string(first.c_str()), std::string(second.c_str()));

    LogCapture log;
    EXPECT_TRUE(CreateCachingTempFolderUnder(EngineString()).empty());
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
                m_Manager.UnlockCachedBundle(E(m_Root + "/level/none"));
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

TEST_F(CachingManagerTest, FindCacheByPathIgnoresLetterCaseAndBackslashesAndFindsTheFirst)
{
    Initialize();
    const int32_t first = m_Manager.AddCache(E(m_Folder.PathOf("Shared/Cache")), false);
    const int32_t second = m_Manager.AddCache(E(m_Folder.PathOf("Shared/Cache")), false);
    WaitUntilReady();
    EXPECT_NE(first, second);
    std::string other = m_Folder.PathOf("SHARED\\cache");
    for (const std::string& path : {m_Folder.PathOf("Shared/Cache"), other})
    {
        Cache* found = m_Manager.FindCacheByPath(E(path));
        ASSERT_NE(found, nullptr) << path;
        EXPECT_EQ(found->GetHandle(), first) << path;
    }
    EXPECT_EQ(m_Manager.FindCacheByPath(E(m_Folder.PathOf("Shared"))), nullptr);
}

TEST_F(CachingManagerTest, MovesReorderTheListAndLeaveTheCachePointersAlone)
{
    Initialize();
    Cache* defaultCache = m_Manager.GetDefaultCache();
    const int32_t a = m_Manager.AddCache(E(m_Folder.PathOf("a")), false);
    const int32_t b = m_Manager.AddCache(E(m_Folder.PathOf("b")), false);
    WaitUntilReady();
    Cache* cacheA = m_Manager.FindCacheByHandle(a);
    Cache* cacheB = m_Manager.FindCacheByHandle(b);
    auto order = [&] {
        std::string text;
        for (size_t i = 0; i < m_Manager.GetCacheCount(); ++i)
        {
            Cache* cache = m_Manager.GetCacheAt(i);
            text += cache == defaultCache ? "D" : cache == cacheA ? "A" : cache == cacheB ? "B" : "?";
        }
        return text;
    };
    struct Move
    {
        Cache* source;
        Cache* destination;
        bool after;
        const char* expected;
    };
    const Move moves[] = {
        {cacheB, defaultCache, false, "BDA"}, {cacheB, cacheB, false, "BDA"}, {cacheB, cacheB, true, "BDA"},
        {defaultCache, cacheA, true, "BAD"},  {cacheA, cacheB, false, "ABD"}, {cacheA, cacheA, true, "ABD"},
        {cacheB, defaultCache, true, "ADB"},
    };
    for (const Move& move : moves)
    {
        if (move.after)
            m_Manager.MoveCacheAfter(move.source, move.destination);
        else
            m_Manager.MoveCacheBefore(move.source, move.destination);
        EXPECT_EQ(order(), move.expected);
    }
    EXPECT_EQ(m_Manager.GetDefaultCache(), defaultCache);
    EXPECT_EQ(m_Manager.GetCurrentCacheForWriting(), defaultCache);

    // A cache no longer in the list moves nothing, on either side.
    cacheA->Retain();
    ASSERT_TRUE(m_Manager.RemoveCacheAt(m_Manager.IndexOfCacheHandle(a)));
    m_Manager.MoveCacheBefore(cacheA, cacheB);
    m_Manager.MoveCacheAfter(cacheB, cacheA);
    EXPECT_EQ(order(), "DB");
    cacheA->Release();
}

TEST_F(CachingManagerTest, RemovalRefusesTheDefaultCacheAndIndicesOutsideTheList)
{
    Initialize();
    const int32_t handle = m_Manager.AddCache(E(m_Folder.PathOf("w")), false);
    WaitUntilReady();
    m_Manager.SetCurrentCacheForWriting(m_Manager.FindCacheByHandle(handle));
    LogCapture log;
    EXPECT_FALSE(m_Manager.RemoveCacheAt(0));
    EXPECT_TRUE(log.Contains("Cannot remove the default cache."));
    EXPECT_FALSE(m_Manager.RemoveCacheAt(2));
    EXPECT_FALSE(m_Manager.RemoveCacheAt(-1));
    EXPECT_EQ(m_Manager.GetCacheCount(), 2u);
    EXPECT_TRUE(m_Manager.RemoveCacheAt(1));
    EXPECT_EQ(m_Manager.GetCurrentCacheForWriting(), m_Manager.GetDefaultCache());
}

TEST_F(CachingManagerTest, HandleCallsMakeTheExceptionsTheirCallerRaises)
{
    Initialize();
    const int32_t writable = m_Manager.AddCache(E(m_Folder.PathOf("writable")), false);
    const std::string readOnlyPath = m_Folder.PathOf("readonly");
    const int32_t readOnly = m_Manager.AddCache(E(readOnlyPath), true);
    WaitUntilReady();
    const int32_t defaultHandle = GetDefaultCacheHandle(m_Manager);
    const std::string readOnlyMessage = "The input cache '" + readOnlyPath + "' is readonly.";
    struct Case
    {
        const char* name;
        std::function<int64_t(PendingCachingException&)> call;
        int64_t result;
        CachingExceptionKind kind;
        std::string message;
    };
    const Case cases[] = {
        {"index 1", [&](auto& e) { return GetCacheAtIndex(m_Manager, 1, e); }, writable, CachingExceptionKind::kNone, ""},
        {"index -1", [&](auto& e) { return GetCacheAtIndex(m_Manager, -1, e); }, -1,
         CachingExceptionKind::kIndexOutOfRange, "Invalid input cache index -1"},
        {"index 3", [&](auto& e) { return GetCacheAtIndex(m_Manager, 3, e); }, -1,
         CachingExceptionKind::kIndexOutOfRange, "Invalid input cache index 3"},
        {"empty path", [&](auto& e) { return GetCacheHandleByPath(m_Manager, EngineString(), e); }, -1,
         CachingExceptionKind::kArgument, "Invalid empty input cache path."},
        {"unknown path", [&](auto& e) { return GetCacheHandleByPath(m_Manager, E("/nowhere"), e); }, -1,
         CachingExceptionKind::kNone, ""},
        {"path", [&](auto& e) { return GetCacheHandleByPath(m_Manager, E(readOnlyPath), e); }, readOnly,
         CachingExceptionKind::kNone, ""},
        {"remove unknown", [&](auto& e) { return int64_t{RemoveCacheByHandle(m_Manager, -5, e)}; }, 0,
         CachingExceptionKind::kInvalidOperation, "Input cache is invalid."},
        {"remove default", [&](auto& e) { return int64_t{RemoveCacheByHandle(m_Manager, defaultHandle, e)}; }, 0,
         CachingExceptionKind::kNone, ""},
        {"move both unknown", [&](auto& e) { MoveCacheBeforeByHandle(m_Manager, -5, -6, e); return int64_t{0}; }, 0,
         CachingExceptionKind::kArgument, "Cache src is invalid."},
        {"move destination unknown", [&](auto& e) { MoveCacheAfterByHandle(m_Manager, writable, -6, e); return int64_t{0}; },
         0, CachingExceptionKind::kArgument, "Cache dst is invalid."},
        {"write unknown", [&](auto& e) { SetCurrentCacheForWritingByHandle(m_Manager, -5, e); return int64_t{0}; }, 0,
         CachingExceptionKind::kInvalidOperation, "The input cache is invalid."},
        {"write read-only", [&](auto& e) { SetCurrentCacheForWritingByHandle(m_Manager, readOnly, e); return int64_t{0}; },
         0, CachingExceptionKind::kInvalidOperation, readOnlyMessage},
    };
    for (const Case& c : cases)
    {
        PendingCachingException exception;
        EXPECT_EQ(c.call(exception), c.result) << c.name;
        EXPECT_EQ(exception.GetKind(), c.kind) << c.name;
        EXPECT_EQ(std::string(exception.GetMessage()), c.message) << c.name;
    }
    EXPECT_EQ(GetCurrentCacheForWritingHandle(m_Manager), defaultHandle);
    PendingCachingException none;
    SetCurrentCacheForWritingByHandle(m_Manager, writable, none);
    EXPECT_FALSE(none.IsSet());
    EXPECT_EQ(GetCurrentCacheForWritingHandle(m_Manager), writable);
    MoveCacheBeforeByHandle(m_Manager, writable, writable, none);
    EXPECT_FALSE(none.IsSet());
    EXPECT_EQ(m_Manager.IndexOfCacheHandle(writable), 1);
}

TEST_F(CachingManagerTest, CachedVersionsOfAllCachesComeAscendingOnceEach)
{
    const std::string second = m_Folder.PathOf("second");
    WriteVersion(DefaultPath(), "level", HashOfDigit('9'), kNow, 10);
    WriteVersion(DefaultPath(), "level", HashOfDigit('2'), kNow, 10);
    WriteVersion(second, "level", HashOfDigit('5'), kNow, 10);
    WriteVersion(second, "level", HashOfDigit('2'), kNow, 10);
    WriteVersion(second, "other", HashOfDigit('1'), kNow, 10);
    Initialize();
    m_Manager.AddCache(E(second), false);
    WaitUntilReady();
    std::vector<Hash128> versions{HashOfDigit('7')};
    m_Manager.GetCachedVersions(E("level"), versions);
    ASSERT_EQ(versions.size(), 4u);
    EXPECT_EQ(versions[0], HashOfDigit('7')) << "the output's earlier contents stay in front";
    EXPECT_EQ(versions[1], HashOfDigit('2'));
    EXPECT_EQ(versions[2], HashOfDigit('5'));
    EXPECT_EQ(versions[3], HashOfDigit('9'));
}

TEST_F(CachingManagerTest, ClearingStopsAtTheFirstCacheThatCannotBeEmptied)
{
    const std::string second = m_Folder.PathOf("second");
    const std::string third = m_Folder.PathOf("third");
    WriteVersion(DefaultPath(), "a", HashOfDigit('1'), kNow, 10);
    const std::string held = WriteVersion(second, "b", HashOfDigit('2'), kNow, 10);
    WriteVersion(third, "c", HashOfDigit('3'), kNow, 10);
    // Caches of an earlier run, with their headers.
    m_Folder.WriteFile("second/__info", std::to_string(kNow + 5) + "\n1\n0\n");
    m_Folder.WriteFile("third/__info", std::to_string(kNow + 5) + "\n1\n0\n");
    Initialize();
    const int32_t secondHandle = m_Manager.AddCache(E(second), false);
    m_Manager.AddCache(E(third), false);
    WaitUntilReady();
    m_Manager.FindCacheByHandle(secondHandle)->LockVersionInUse(E(held));
    EXPECT_FALSE(m_Manager.ClearCache());
    EXPECT_FALSE(Exists(DefaultPath() + "/a"));
    EXPECT_TRUE(Exists(held));
    EXPECT_TRUE(Exists(third + "/c")) << "the caches after the failing one are not tried";
    m_Manager.UnlockCachedBundle(E(held));
    EXPECT_TRUE(m_Manager.ClearCache());
    EXPECT_FALSE(Exists(second + "/b"));
    EXPECT_FALSE(Exists(third + "/c"));
}

TEST_F(CachingManagerTest, ClearingAFolderOutsideTheCacheRootKeepsOneThatIsNoCache)
{
    const std::string home = m_Folder.PathOf("home/u");
    m_Folder.WriteFile("home/u/notes.txt", "precious");
    const std::string cacheLike = m_Folder.PathOf("elsewhere");
    WriteVersion(cacheLike, "a", HashOfDigit('1'), kNow, 10);
    m_Folder.WriteFile("elsewhere/__info", std::to_string(kNow + 5) + "\n1\n0\n");
    const std::string empty = m_Folder.PathOf("empty");
    std::filesystem::create_directories(empty);
    Initialize();
    const int32_t homeHandle = m_Manager.AddCache(E(home), false);
    const int32_t cacheLikeHandle = m_Manager.AddCache(E(cacheLike), false);
    const int32_t emptyHandle = m_Manager.AddCache(E(empty), false);
    WaitUntilReady();
    EXPECT_FALSE(m_Manager.FindCacheByHandle(homeHandle)->ClearCache());
    EXPECT_EQ(TemporaryFolder::ReadFile(home + "/notes.txt"), "precious");
    EXPECT_TRUE(m_Manager.FindCacheByHandle(cacheLikeHandle)->ClearCache());
    EXPECT_FALSE(Exists(cacheLike + "/a"));
    EXPECT_TRUE(m_Manager.FindCacheByHandle(emptyHandle)->ClearCache());
    EXPECT_FALSE(m_Manager.ClearCache()) << "the folder that is no cache stops the clearing";

    // Inside the root every cache folder is the engine's own.
    const std::string inside = m_Root + "/mine";
    m_Folder.WriteFile("caches/mine/loose.txt", "x");
    const int32_t insideHandle = m_Manager.AddCache(E(inside), false);
    WaitUntilReady();
    EXPECT_TRUE(m_Manager.FindCacheByHandle(insideHandle)->ClearCache());
    EXPECT_FALSE(Exists(inside + "/loose.txt"));
}

TEST_F(CachingManagerTest, TheLegacyIndexListsTheUnexpiredCacheFoldersUntilTheCachesAreCleared)
{
    m_Folder.WriteFile("caches/expired/__info", std::to_string(kNow - 1) + "\n1\n0\n");
    m_Folder.WriteFile("caches/fresh/__info", std::to_string(kNow + 5) + "\n1\n0\n");
    WriteVersion(m_Root + "/fresh", "a", HashOfDigit('1'), kNow, 10);
    std::filesystem::create_directories(m_Root + "/noheader");
    Initialize();
    // Expired after start-up: the scan deletes it.
    m_Folder.WriteFile("caches/late/__info", std::to_string(kNow - 2) + "\n1\n0\n");
    const std::vector<Cache*>& index = m_Manager.GetLegacyCacheIndex();
    std::vector<std::string> names;
    for (Cache* cache : index)
    {
        cache->WaitForIndex();
        names.push_back(cache->GetName().c_str());
        EXPECT_TRUE(cache->IsReady());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"fresh", "noheader"}));
    EXPECT_FALSE(Exists(m_Root + "/late"));
    EXPECT_GT(index[0]->GetUsedBytes(), 0) << "the legacy index reads each cache's index";
    EXPECT_EQ(&m_Manager.GetLegacyCacheIndex(), &index) << "made once";

    EXPECT_TRUE(m_Manager.ClearCache());
    m_Folder.WriteFile("caches/newer/__info", std::to_string(kNow + 5) + "\n1\n0\n");
    std::vector<std::string> after;
    for (Cache* cache : m_Manager.GetLegacyCacheIndex())
    {
        cache->WaitForIndex();
        after.push_back(cache->GetName().c_str());
    }
    EXPECT_EQ(after, (std::vector<std::string>{GetCachingFolderName().c_str(), "fresh", "newer", "noheader"}))
        << "clearing every cache drops the index, and the next read scans again";
}

TEST_F(CachingManagerTest, AVersionFoundOnADownloadThreadOutlivesItsCachesRemoval)
{
    Initialize();
    const Hash128 hash = HashOfDigit('4');
    std::vector<std::string> folders;
    for (int i = 0; i < 4; ++i)
    {
        folders.push_back(m_Folder.PathOf("held" + std::to_string(i)));
        WriteVersion(folders.back(), "level", hash, kNow, 10);
    }
    std::atomic<bool> stop{false};
    std::thread downloader([&] {
        while (!stop.load())
            m_Manager.MarkAsUsed(EngineString(), E("level"), hash);
    });
    for (int round = 0; round < 200; ++round)
    {
        m_Manager.AddCache(E(folders[static_cast<size_t>(round % 4)]), false);
        if (m_Manager.GetCacheCount() > 2)
        {
            EXPECT_TRUE(m_Manager.RemoveCacheAt(1));
        }
    }
    stop = true;
    downloader.join();
    EXPECT_EQ(m_Manager.GetCacheCount(), 2u);
}
} // namespace
