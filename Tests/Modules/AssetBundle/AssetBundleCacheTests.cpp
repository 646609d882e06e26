#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <pthread.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Modules/AssetBundle/AssetBundleCache.h"
#include "Modules/AssetBundle/AssetBundleCacheInfo.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/Hash128.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Tests/Modules/AssetBundle/AssetBundleCacheTestSupport.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
using namespace orvix::test;

constexpr int64_t kStoredAt = 1700000000;
constexpr int64_t kDelay = Cache::kMaxExpirationDelay;

EngineString E(const std::string& text)
{
    return EngineString(text.c_str(), text.size());
}

class CacheFolderTest : public ::testing::Test
{
protected:
    TemporaryFolder m_Folder;
    const std::string m_Root = m_Folder.PathOf("cache");
    FixedCacheClock m_Clock{kStoredAt};

    void SetUp() override { std::filesystem::create_directories(m_Root); }
    std::string Version(const std::string& bundle, char digit) const
    {
        return m_Root + "/" + bundle + "/" + HashText(HashOfDigit(digit));
    }
};

TEST_F(CacheFolderTest, AnEmptyCacheIndexesToTheHeaderOfItsExpiryFormatOneAndNoOldestTime)
{
    IndexedCache cache(m_Root);
    EXPECT_TRUE(cache->IsReady());
    EXPECT_EQ(cache->GetExpirationTime(), kStoredAt + kDelay);
    EXPECT_EQ(TemporaryFolder::ReadFile(m_Root + "/__info"), std::to_string(kStoredAt + kDelay) + "\n1\n0\n");
    EXPECT_EQ(cache->GetUsedBytes(), 0);
}

TEST_F(CacheFolderTest, TheHeaderKeepsTheExpiryItHoldsAndNamesTheOldestVersion)
{
    m_Folder.WriteFile("cache/__info", "4102444800\n1\n0\n");
    WriteVersion(m_Root, "b", HashOfDigit('1'), kStoredAt - 50, 10);
    WriteVersion(m_Root, "a", HashOfDigit('2'), kStoredAt - 70, 10);
    IndexedCache cache(m_Root);
    EXPECT_EQ(cache->GetExpirationTime(), 4102444800);
    EXPECT_EQ(TemporaryFolder::ReadFile(m_Root + "/__info"), "4102444800\n1\n" + std::to_string(kStoredAt - 70) + "\n");
}

TEST_F(CacheFolderTest, AVersionStoredNowHasTheTwentyThreeByteInfo)
{
    IndexedCache cache(m_Root);
    const std::string folder = m_Root + "/b/" + HashText(HashOfDigit('1'));
    std::filesystem::create_directories(folder);
    EngineStringVector files;
    files.emplace_back("__data");
    EXPECT_EQ(cache->WriteVersionInfoNow(E(folder), files), 23);
    EXPECT_EQ(TemporaryFolder::ReadFile(folder + "/__info"), "-1\n1700000000\n1\n__data\n");
}

TEST_F(CacheFolderTest, IndexingSumsEachVersionFoldersFilesAndOrdersByTime)
{
    WriteVersion(m_Root, "late", HashOfDigit('1'), kStoredAt - 10, 100);
    WriteVersion(m_Root, "early", HashOfDigit('2'), kStoredAt - 30, 200);
    WriteVersion(m_Root, "nested/deep", HashOfDigit('3'), kStoredAt - 20, 300);
    IndexedCache cache(m_Root);
    const std::string info = "-1\n" + std::to_string(kStoredAt) + "\n1\n__data\n";
    EXPECT_EQ(cache->GetUsedBytes(), int64_t(600 + 3 * info.size()));
    EXPECT_EQ(IndexOrder(*cache, m_Root), "early/" + HashText(HashOfDigit('2')) + " nested/deep/" +
                                              HashText(HashOfDigit('3')) + " late/" + HashText(HashOfDigit('1')));
}

struct ExpiryCase
{
    int64_t indexedAt;
    bool kept;
};

TEST_F(CacheFolderTest, AVersionIsKeptUntilTheDelayHasPassedAndDeletedByTheNextIndexRead)
{
    const ExpiryCase cases[] = {
        {kStoredAt + kDelay - 1, true},
        {kStoredAt + kDelay, true},
        {kStoredAt + kDelay + 1, false},
        {kStoredAt + 2 * kDelay, false},
    };
    for (const ExpiryCase& c : cases)
    {
        const std::string folder = WriteVersion(m_Root, "b", HashOfDigit('1'), kStoredAt, 10);
        m_Clock.Set(c.indexedAt);
        IndexedCache cache(m_Root);
        EXPECT_EQ(Exists(folder), c.kept) << c.indexedAt;
        EXPECT_EQ(cache->GetIndexSnapshot().size(), c.kept ? 1u : 0u) << c.indexedAt;
        EXPECT_EQ(cache->GetUsedBytes() > 0, c.kept) << c.indexedAt;
    }
}

TEST_F(CacheFolderTest, AShorterDelayExpiresVersionsSooner)
{
    const std::string folder = WriteVersion(m_Root, "b", HashOfDigit('1'), kStoredAt, 10);
    m_Clock.Set(kStoredAt + 100);
    Cache* cache = new (kMemDefault, 16, __FILE__, __LINE__) Cache(kMemDefault);
    cache->SetPath(E(m_Root));
    cache->SetMaximumAvailableStorageSpace(INT64_MAX);
    cache->SetExpirationDelay(99);
    cache->StartIndexRead(true);
    cache->WaitForIndex();
    EXPECT_FALSE(Exists(folder));
    cache->Release();
}

TEST_F(CacheFolderTest, AnExpiredVersionInUseByAnotherProcessStaysOnDiskAndIsIndexed)
{
    const std::string folder = WriteVersion(m_Root, "b", HashOfDigit('1'), kStoredAt, 10);
    ForeignLockHolder holder(folder + "/__lock");
    ASSERT_TRUE(holder.Holding());
    m_Clock.Set(kStoredAt + kDelay + 1);
    IndexedCache cache(m_Root);
    EXPECT_TRUE(Exists(folder + "/__data"));
    ASSERT_EQ(cache->GetIndexSnapshot().size(), 1u);
    EXPECT_EQ(cache->GetIndexSnapshot()[0].time, kStoredAt);
}

TEST_F(CacheFolderTest, AnExpiredVersionThisProcessHoldsStaysOnDiskWhenTheCacheIsIndexedAgain)
{
    const std::string folder = WriteVersion(m_Root, "b", HashOfDigit('1'), kStoredAt, 10);
    IndexedCache cache(m_Root);
    cache->LockVersionInUse(E(folder));
    m_Clock.Set(kStoredAt + kDelay + 1);
    cache->StartIndexRead(true);
    cache->WaitForIndex();
    EXPECT_TRUE(Exists(folder + "/__data"));
    EXPECT_EQ(cache->GetIndexSnapshot().size(), 1u);
    EXPECT_TRUE(cache->UnlockVersionInUse(E(folder)));
}

TEST_F(CacheFolderTest, AVersionWithoutInfoIsIndexedAtTimeZeroAndEvictedFirst)
{
    const std::string legacy = WriteVersion(m_Root, "z", HashOfDigit('1'), -1, 100);
    const std::string old = WriteVersion(m_Root, "a", HashOfDigit('2'), kStoredAt - 500, 100);
    IndexedCache cache(m_Root);
    const std::vector<CacheIndexEntry> index = cache->GetIndexSnapshot();
    ASSERT_EQ(index.size(), 2u);
    EXPECT_STREQ(index[0].path.c_str(), legacy.c_str());
    EXPECT_EQ(index[0].time, 0);
    EXPECT_EQ(index[0].size, 100);

    cache->SetMaximumAvailableStorageSpace(cache->GetUsedBytes());
    EXPECT_TRUE(cache->MakeRoom(1));
    EXPECT_FALSE(Exists(legacy));
    EXPECT_TRUE(Exists(old));
    EXPECT_EQ(cache->GetUsedBytes(), index[1].size);
}

struct DamagedInfoCase
{
    const char* description;
    std::string info;
    bool cached;
    int64_t indexedTime;
};

TEST_F(CacheFolderTest, DamagedOrForeignInfosLeaveAVersionUncachedOrAtTimeZero)
{
    const std::string t = std::to_string(kStoredAt);
    const DamagedInfoCase cases[] = {
        {"well formed", "-1\n" + t + "\n1\n__data\n", true, kStoredAt},
        {"count 2 with one name", "-1\n" + t + "\n2\n__data\n", false, kStoredAt},
        {"first line 5", "5\n" + t + "\n1\n__data\n", false, 0},
        {"count 0 and nothing after", "-1\n" + t + "\n0\n", false, kStoredAt},
        {"empty", "", false, 0},
        {"cut after the time", "-1\n" + t, false, kStoredAt},
        {"garbage", std::string("\0\xff\xfe\n\x01", 5), false, 0},
        {"count larger than the names", "-1\n" + t + "\n1000000\n__data\nx\n", false, kStoredAt},
    };
    for (const DamagedInfoCase& c : cases)
    {
        TemporaryFolder folder;
        const std::string root = folder.PathOf("cache");
        const std::string version = WriteVersion(root, "b", HashOfDigit('4'), -1, 10);
        folder.WriteFile("cache/b/" + HashText(HashOfDigit('4')) + "/__info", c.info);
        IndexedCache cache(root);
        EngineString fullPath;
        EngineStringVector files;
        EXPECT_EQ(cache->IsVersionCached(E("b/" + HashText(HashOfDigit('4'))), &fullPath, &files), c.cached)
            << c.description;
        EXPECT_STREQ(fullPath.c_str(), version.c_str()) << c.description;
        ASSERT_EQ(cache->GetIndexSnapshot().size(), 1u) << c.description;
        EXPECT_EQ(cache->GetIndexSnapshot()[0].time, c.indexedTime) << c.description;
    }
}

TEST_F(CacheFolderTest, EqualTimesKeepInsertionOrderAndATouchMovesBehindItsEquals)
{
    IndexedCache cache(m_Root);
    for (const char* name : {"first", "second", "third"})
    {
        const std::string folder = WriteVersion(m_Root, name, HashOfDigit('1'), kStoredAt, 10);
        cache->AddIndexEntry(E(folder), 10);
    }
    const std::string hash = HashText(HashOfDigit('1'));
    EXPECT_EQ(IndexOrder(*cache, m_Root), "first/" + hash + " second/" + hash + " third/" + hash);
    cache->UpdateTimestamp(E(m_Root + "/first/" + hash), kStoredAt);
    EXPECT_EQ(IndexOrder(*cache, m_Root), "second/" + hash + " third/" + hash + " first/" + hash);
    cache->UpdateTimestamp(E(m_Root + "/third/" + hash), kStoredAt - 1);
    EXPECT_EQ(IndexOrder(*cache, m_Root), "third/" + hash + " second/" + hash + " first/" + hash);
    cache->UpdateTimestamp(E(m_Root + "/missing/" + hash), 1);
    EXPECT_EQ(cache->GetIndexSnapshot().size(), 3u);
}

TEST_F(CacheFolderTest, SizesBeyondThirtyTwoBitsAreCounted)
{
    IndexedCache cache(m_Root);
    const std::string folder = WriteVersion(m_Root, "big", HashOfDigit('1'), kStoredAt, 1);
    cache->AddIndexEntry(E(folder), 5000000000LL);
    EXPECT_EQ(cache->GetUsedBytes(), 5000000000LL);
    cache->SetMaximumAvailableStorageSpace(6000000000LL);
    EXPECT_LE(cache->GetSpaceFree(), 1000000000LL);
    EXPECT_GE(cache->GetSpaceFree(), 0);
}

TEST_F(CacheFolderTest, SpaceFreeIsZeroOnceTheUsedBytesReachTheMaximum)
{
    WriteVersion(m_Root, "b", HashOfDigit('1'), kStoredAt, 1000);
    IndexedCache cache(m_Root, 10);
    EXPECT_EQ(cache->GetSpaceFree(), 0);
    cache->SetMaximumAvailableStorageSpace(INT64_MAX);
    EXPECT_GT(cache->GetSpaceFree(), 0);
}

TEST_F(CacheFolderTest, MakeRoomSkipsAVersionAnotherProcessHoldsAndEvictsTheNext)
{
    const std::string held = WriteVersion(m_Root, "a", HashOfDigit('1'), kStoredAt - 300, 100);
    const std::string next = WriteVersion(m_Root, "b", HashOfDigit('2'), kStoredAt - 200, 100);
    const std::string newest = WriteVersion(m_Root, "c", HashOfDigit('3'), kStoredAt - 100, 100);
    ForeignLockHolder holder(held + "/__lock");
    ASSERT_TRUE(holder.Holding());
    IndexedCache cache(m_Root);
    cache->SetMaximumAvailableStorageSpace(cache->GetUsedBytes());
    EXPECT_TRUE(cache->MakeRoom(50));
    EXPECT_TRUE(Exists(held + "/__data"));
    EXPECT_FALSE(Exists(next));
    EXPECT_TRUE(Exists(newest));
    EXPECT_EQ(cache->GetIndexSnapshot().size(), 2u);
}

TEST_F(CacheFolderTest, MakeRoomFailsWhenEveryVersionIsHeldOrGone)
{
    const std::string held = WriteVersion(m_Root, "a", HashOfDigit('1'), kStoredAt - 300, 100);
    const std::string gone = WriteVersion(m_Root, "b", HashOfDigit('2'), kStoredAt - 200, 100);
    IndexedCache cache(m_Root);
    cache->LockVersionInUse(E(held));
    std::filesystem::remove_all(gone);
    cache->SetMaximumAvailableStorageSpace(cache->GetUsedBytes());
    EXPECT_FALSE(cache->MakeRoom(1));
    EXPECT_TRUE(Exists(held));
    // A vanished folder stays indexed: only a deletion that succeeded counts.
    EXPECT_EQ(cache->GetIndexSnapshot().size(), 2u);
}

TEST_F(CacheFolderTest, ClearExpiredEvictsOnlyVersionsOlderThanTheLimitThatNobodyHolds)
{
    const std::string oldest = WriteVersion(m_Root, "a", HashOfDigit('1'), kStoredAt - 300, 10);
    const std::string held = WriteVersion(m_Root, "b", HashOfDigit('2'), kStoredAt - 200, 10);
    const std::string recent = WriteVersion(m_Root, "c", HashOfDigit('3'), kStoredAt - 100, 10);
    IndexedCache cache(m_Root);
    cache->LockVersionInUse(E(held));
    EXPECT_TRUE(cache->ClearExpired(150));
    EXPECT_FALSE(Exists(oldest));
    EXPECT_TRUE(Exists(held));
    EXPECT_TRUE(Exists(recent));
    EXPECT_EQ(cache->GetIndexSnapshot().size(), 2u);
}

class ClearVersionsTest : public CacheFolderTest
{
protected:
    // Versions A to D of one bundle, their hash texts ordered as listed.
    std::string m_A, m_B, m_C, m_D;
    void SetUp() override
    {
        CacheFolderTest::SetUp();
        m_A = WriteVersion(m_Root, "level", HashOfDigit('a'), kStoredAt, 10);
        m_B = WriteVersion(m_Root, "level", HashOfDigit('b'), kStoredAt, 10);
        m_C = WriteVersion(m_Root, "level", HashOfDigit('c'), kStoredAt, 10);
        m_D = WriteVersion(m_Root, "level", HashOfDigit('d'), kStoredAt, 10);
    }
};

TEST_F(ClearVersionsTest, KeepingBOverABCInUseAndDDeletesAWarnsForCAndLeavesD)
{
    IndexedCache cache(m_Root);
    cache->LockVersionInUse(E(m_C));
    LogCapture log;
    EXPECT_FALSE(cache->ClearCachedVersions(E("level.bundle"), HashOfDigit('b'), true));
    EXPECT_FALSE(Exists(m_A));
    EXPECT_TRUE(Exists(m_B));
    EXPECT_TRUE(Exists(m_C));
    EXPECT_TRUE(Exists(m_D));
    EXPECT_TRUE(
        log.Contains("AssetBundle 'level.bundle' with hash '" + HashText(HashOfDigit('c')) + "' is still in use. "));
    EXPECT_EQ(IndexOrder(*cache, m_Root), "level/" + HashText(HashOfDigit('b')) + " level/" +
                                              HashText(HashOfDigit('c')) + " level/" + HashText(HashOfDigit('d')));
}

TEST_F(ClearVersionsTest, WithoutKeepingEveryVersionGoesWhenNoneIsHeld)
{
    IndexedCache cache(m_Root);
    EXPECT_TRUE(cache->ClearCachedVersions(E("level"), HashOfDigit('b'), false));
    for (const std::string& version : {m_A, m_B, m_C, m_D})
        EXPECT_FALSE(Exists(version)) << version;
    EXPECT_EQ(cache->GetUsedBytes(), 0);
    EXPECT_TRUE(cache->ClearCachedVersions(E("nothing-stored"), HashOfDigit('b'), false));
}

TEST_F(ClearVersionsTest, OneVersionIsClearedUnlessAnotherProcessHoldsIt)
{
    IndexedCache cache(m_Root);
    EXPECT_TRUE(cache->ClearCachedVersion(E("level.bundle"), HashOfDigit('a')));
    EXPECT_FALSE(Exists(m_A));
    EXPECT_TRUE(cache->ClearCachedVersion(E("level.bundle"), HashOfDigit('a')));

    ForeignLockHolder holder(m_B + "/__lock");
    ASSERT_TRUE(holder.Holding());
    LogCapture log;
    EXPECT_FALSE(cache->ClearCachedVersion(E("level.bundle"), HashOfDigit('b')));
    EXPECT_TRUE(Exists(m_B + "/__data"));
    EXPECT_TRUE(
        log.Contains("AssetBundle 'level.bundle' with hash '" + HashText(HashOfDigit('b')) + "' is still in use. "));
}

TEST_F(ClearVersionsTest, TheStoredVersionsOfABundleJoinASortedListWithoutDuplicates)
{
    IndexedCache cache(m_Root);
    std::vector<Hash128> hashes = {HashOfDigit('b'), HashOfDigit('f')};
    cache->GetCachedVersions(E("level.bundle"), hashes);
    std::vector<std::string> texts;
    for (const Hash128& hash : hashes)
        texts.push_back(HashText(hash));
    EXPECT_EQ(texts, (std::vector<std::string>{HashText(HashOfDigit('a')), HashText(HashOfDigit('b')),
                                               HashText(HashOfDigit('c')), HashText(HashOfDigit('d')),
                                               HashText(HashOfDigit('f'))}));
}

TEST_F(ClearVersionsTest, AReadOnlyCacheAnswersTrueAndKeepsEverything)
{
    IndexedCache cache(m_Root);
    cache->SetReadOnly(true);
    EXPECT_TRUE(cache->ClearCachedVersions(E("level"), HashOfDigit('b'), false));
    EXPECT_TRUE(cache->ClearCachedVersion(E("level"), HashOfDigit('a')));
    EXPECT_TRUE(cache->ClearCache());
    for (const std::string& version : {m_A, m_B, m_C, m_D})
        EXPECT_TRUE(Exists(version)) << version;
}

TEST_F(CacheFolderTest, NamesThatLeaveTheCacheFolderAreRefusedByEveryOperation)
{
    // A bundle folder beside the cache, reachable through "..".
    const std::string victim = WriteVersion(m_Folder.Path(), "victim", HashOfDigit('1'), kStoredAt, 10);
    const std::string inside = WriteVersion(m_Root, "level", HashOfDigit('1'), kStoredAt, 10);
    IndexedCache cache(m_Root);
    const char* names[] = {"../victim",  "../victim.bundle", "level/../../victim", "/abs/victim", "", "a//b", ".",
                           "..\\victim", "..\\victim.bundle", "level\\..\\..\\victim", "\\abs\\victim"};
    for (const char* name : names)
    {
        EXPECT_FALSE(cache->ClearCachedVersions(E(name), Hash128(), false)) << name;
        EXPECT_FALSE(cache->ClearCachedVersion(E(name), HashOfDigit('1'))) << name;
        std::vector<Hash128> hashes;
        cache->GetCachedVersions(E(name), hashes);
        EXPECT_TRUE(hashes.empty()) << name;
    }
    EXPECT_TRUE(cache->GetVersionPath(E("../victim/" + HashText(HashOfDigit('2'))), true).empty());
    EXPECT_FALSE(Exists(m_Folder.PathOf("victim/" + HashText(HashOfDigit('2')))));
    EXPECT_FALSE(cache->IsVersionCached(E("../victim/" + HashText(HashOfDigit('1'))), nullptr, nullptr));
    EXPECT_TRUE(cache->GetVersionPath(E("..\\victim\\" + HashText(HashOfDigit('2'))), true).empty());
    EXPECT_FALSE(cache->IsVersionCached(E("..\\victim\\" + HashText(HashOfDigit('1'))), nullptr, nullptr));
    EXPECT_TRUE(Exists(victim + "/__data"));
    EXPECT_TRUE(Exists(inside + "/__data"));
}

TEST_F(CacheFolderTest, GetVersionPathCreatesTheFolderWhenAsked)
{
    IndexedCache cache(m_Root);
    const EngineString path = cache->GetVersionPath(E("a/b/" + HashText(HashOfDigit('1'))), true);
    EXPECT_STREQ(path.c_str(), (m_Root + "/a/b/" + HashText(HashOfDigit('1'))).c_str());
    EXPECT_TRUE(std::filesystem::is_directory(path.c_str()));
}

TEST_F(CacheFolderTest, ClearCacheWithAVersionInUseHereAnswersFalseAndDeletesNothing)
{
    const std::string held = WriteVersion(m_Root, "a", HashOfDigit('1'), kStoredAt, 10);
    const std::string other = WriteVersion(m_Root, "b", HashOfDigit('2'), kStoredAt, 10);
    IndexedCache cache(m_Root);
    cache->LockVersionInUse(E(held));
    EXPECT_FALSE(cache->ClearCache());
    EXPECT_TRUE(Exists(held + "/__data"));
    EXPECT_TRUE(Exists(other + "/__data"));
    EXPECT_EQ(cache->GetIndexSnapshot().size(), 2u);

    EXPECT_TRUE(cache->UnlockVersionInUse(E(held)));
    EXPECT_FALSE(cache->UnlockVersionInUse(E(held)));
    EXPECT_TRUE(cache->ClearCache());
    EXPECT_FALSE(Exists(held));
    EXPECT_FALSE(Exists(other));
    EXPECT_TRUE(std::filesystem::is_directory(m_Root));
    EXPECT_EQ(cache->GetUsedBytes(), 0);
    EXPECT_TRUE(cache->GetIndexSnapshot().empty());
}

TEST_F(CacheFolderTest, AnInUseMarkLocksTheLockFileAndItsReleaseRemovesIt)
{
    const std::string folder = WriteVersion(m_Root, "a", HashOfDigit('1'), kStoredAt, 10);
    IndexedCache cache(m_Root);
    cache->LockVersionInUse(E(folder));
    cache->LockVersionInUse(E(folder));
    EXPECT_TRUE(cache->IsMarkedInUse(E(folder)));
    EXPECT_TRUE(Exists(folder + "/__lock"));
    EXPECT_TRUE(FileSystemEntry(E(folder)).IsInUse());
    EXPECT_TRUE(cache->UnlockVersionInUse(E(folder)));
    EXPECT_FALSE(Exists(folder + "/__lock"));
    EXPECT_FALSE(FileSystemEntry(E(folder)).IsInUse());
}

TEST_F(CacheFolderTest, AMarkWhoseLockAnotherProcessHoldsLeavesThatProcesssLockFile)
{
    const std::string folder = WriteVersion(m_Root, "a", HashOfDigit('1'), kStoredAt, 10);
    ForeignLockHolder holder(folder + "/__lock");
    ASSERT_TRUE(holder.Holding());
    IndexedCache cache(m_Root);
    cache->LockVersionInUse(E(folder));
    EXPECT_TRUE(cache->IsMarkedInUse(E(folder)));
    EXPECT_TRUE(cache->UnlockVersionInUse(E(folder)));
    EXPECT_TRUE(Exists(folder + "/__lock"));
    EXPECT_TRUE(FileSystemEntry(E(folder)).IsInUse());
}

TEST_F(CacheFolderTest, DestroyingTheCacheReleasesItsMarks)
{
    const std::string folder = WriteVersion(m_Root, "a", HashOfDigit('1'), kStoredAt, 10);
    {
        IndexedCache cache(m_Root);
        cache->LockVersionInUse(E(folder));
        EXPECT_TRUE(FileSystemEntry(E(folder)).IsInUse());
    }
    EXPECT_FALSE(Exists(folder + "/__lock"));
    EXPECT_FALSE(FileSystemEntry(E(folder)).IsInUse());
}

struct DelayCase
{
    int32_t seconds;
    int32_t stored;
    bool logged;
};

TEST_F(CacheFolderTest, SetExpirationDelayCapsTheDelayAndRenewsTheHeader)
{
    const DelayCase cases[] = {
        {12960001, 12960000, true},
        {INT32_MAX, 12960000, true},
        {12960000, 12960000, false},
        {3600, 3600, false},
    };
    for (const DelayCase& c : cases)
    {
        IndexedCache cache(m_Root);
        LogCapture log;
        cache->SetExpirationDelay(c.seconds);
        EXPECT_EQ(cache->GetExpirationDelay(), c.stored) << c.seconds;
        EXPECT_EQ(log.Contains("Cache expiration may not be higher then 12960000"), c.logged) << c.seconds;
        EXPECT_EQ(log.Text().empty(), !c.logged) << c.seconds;
        EXPECT_EQ(cache->GetExpirationTime(), kStoredAt + c.stored) << c.seconds;
        EXPECT_EQ(TemporaryFolder::ReadFile(m_Root + "/__info"), std::to_string(kStoredAt + c.stored) + "\n1\n0\n");
    }
}

TEST_F(CacheFolderTest, AReadOnlyCacheStoresTheDelayButNeverWritesItsHeader)
{
    Cache* cache = new (kMemDefault, 16, __FILE__, __LINE__) Cache(kMemDefault);
    cache->SetPath(E(m_Root));
    cache->SetReadOnly(true);
    cache->StartIndexRead(true);
    cache->WaitForIndex();
    cache->SetExpirationDelay(60);
    EXPECT_EQ(cache->GetExpirationDelay(), 60);
    EXPECT_FALSE(Exists(m_Root + "/__info"));
    cache->Release();
}

TEST_F(CacheFolderTest, WithoutScanTheCacheIsReadyAtOnceWithTheHeadersExpiry)
{
    m_Folder.WriteFile("cache/__info", "1600000000\n1\n0\n");
    WriteVersion(m_Root, "a", HashOfDigit('1'), kStoredAt, 10);
    IndexedCache cache(m_Root, INT64_MAX, false);
    EXPECT_TRUE(cache->IsReady());
    EXPECT_EQ(cache->GetExpirationTime(), 1600000000);
    EXPECT_TRUE(cache->GetIndexSnapshot().empty());
}

TEST(CacheHandleTest, EachCacheTakesTheNextHandle)
{
    Cache* first = new (kMemDefault, 16, __FILE__, __LINE__) Cache(kMemDefault);
    Cache* second = new (kMemDefault, 16, __FILE__, __LINE__) Cache(kMemDefault);
    EXPECT_EQ(second->GetHandle(), first->GetHandle() + 1);
    EXPECT_EQ(first->GetExpirationTime(), Cache::kInitialExpirationTime);
    EXPECT_EQ(first->GetExpirationDelay(), 12960000);
    EXPECT_FALSE(first->IsReady());
    first->Retain();
    first->Release();
    EXPECT_EQ(first->GetHandle() + 1, second->GetHandle());
    first->Release();
    second->Release();
}

// The index reader's clock reads are where a test can watch it work.
class ReaderWatch
{
public:
    static ReaderWatch& Get()
    {
        static ReaderWatch watch;
        return watch;
    }
    static int64_t Clock()
    {
        ReaderWatch& watch = Get();
        std::unique_lock<std::mutex> lock(watch.mutex);
        if (!pthread_equal(pthread_self(), watch.mainThread))
        {
            watch.readerThreads.insert(pthread_self());
            watch.changed.notify_all();
            watch.changed.wait(lock, [&] { return watch.released; });
        }
        return kStoredAt;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::set<pthread_t> readerThreads;
    pthread_t mainThread = pthread_self();
    bool released = false;
};

TEST_F(CacheFolderTest, EachCacheIndexesOnAReadCacheIndexThreadOfItsOwnAndIsReadyAfterwards)
{
    const std::string other = m_Folder.PathOf("other");
    WriteVersion(m_Root, "a", HashOfDigit('1'), kStoredAt, 10);
    WriteVersion(other, "b", HashOfDigit('2'), kStoredAt, 10);
    ReaderWatch& watch = ReaderWatch::Get();
    watch.mainThread = pthread_self();
    watch.released = false;
    watch.readerThreads.clear();
    SetCacheClock(&ReaderWatch::Clock);

    Cache* first = new (kMemDefault, 16, __FILE__, __LINE__) Cache(kMemDefault);
    Cache* second = new (kMemDefault, 16, __FILE__, __LINE__) Cache(kMemDefault);
    first->SetPath(E(m_Root));
    second->SetPath(E(other));
    EXPECT_STREQ(first->GetIndexReaderName(), "ReadCacheIndex");
    first->StartIndexRead(true);
    second->StartIndexRead(true);
    {
        std::unique_lock<std::mutex> lock(watch.mutex);
        watch.changed.wait(lock, [&] { return watch.readerThreads.size() == 2; });
    }
    EXPECT_FALSE(first->IsReady());
    EXPECT_FALSE(second->IsReady());
    {
        std::lock_guard<std::mutex> lock(watch.mutex);
        watch.released = true;
    }
    watch.changed.notify_all();
    first->WaitForIndex();
    second->WaitForIndex();
    EXPECT_TRUE(first->IsReady());
    EXPECT_TRUE(second->IsReady());
    EXPECT_EQ(first->GetIndexSnapshot().size(), 1u);
    first->Release();
    second->Release();
    SetCacheClock(nullptr);
}

TEST_F(CacheFolderTest, DestroyingACacheStopsItsIndexReader)
{
    for (int i = 0; i < 40; ++i)
        WriteVersion(m_Root, "b" + std::to_string(i), HashOfDigit('1'), kStoredAt, 10);
    Cache* cache = new (kMemDefault, 16, __FILE__, __LINE__) Cache(kMemDefault);
    cache->SetPath(E(m_Root));
    cache->StartIndexRead(true);
    cache->Release();
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE(Exists(m_Root + "/b" + std::to_string(i) + "/" + HashText(HashOfDigit('1')) + "/__data")) << i;
}
} // namespace
