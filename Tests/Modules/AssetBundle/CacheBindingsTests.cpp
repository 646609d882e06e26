#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Modules/AssetBundle/AssetBundleCache.h"
#include "Modules/AssetBundle/CacheBindings.h"
#include "Modules/AssetBundle/CachingManager.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/ManagedErrors.h"
#include "Tests/Modules/AssetBundle/AssetBundleCacheTestSupport.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
using namespace orvix::test;
using namespace CacheBindings;

EngineString E(const std::string& text)
{
    return EngineString(text.c_str(), text.size());
}

std::vector<std::string>& Raised()
{
    static std::vector<std::string> raised;
    return raised;
}

void RecordRaise(const char* message)
{
    Raised().push_back(message);
}

// The process's manager is one of the test's own while the test runs.
class CacheBindingsTest : public ::testing::Test
{
protected:
    TemporaryFolder m_Folder;
    FixedCacheClock m_Clock{1700000000};
    CachingManager m_Manager;
    CachingManager* m_Previous = nullptr;
    int32_t m_Handle = -1;
    int32_t m_Removed = -1;

    void SetUp() override
    {
        m_Manager.Initialize(E(m_Folder.PathOf("caches")));
        m_Handle = m_Manager.AddCache(E(m_Folder.PathOf("kept")), true);
        m_Removed = m_Manager.AddCache(E(m_Folder.PathOf("removed")), false);
        for (size_t i = 0; i < m_Manager.GetCacheCount(); ++i)
            m_Manager.GetCacheAt(i)->WaitForIndex();
        EXPECT_TRUE(m_Manager.RemoveCacheAt(m_Manager.IndexOfCacheHandle(m_Removed)));
        m_Previous = ExchangeCachingManager(&m_Manager);
        Raised().clear();
        SetManagedInvalidOperationRaiser(&RecordRaise);
    }
    void TearDown() override
    {
        SetManagedInvalidOperationRaiser(nullptr);
        ExchangeCachingManager(m_Previous);
    }
};

TEST_F(CacheBindingsTest, ARemovedCacheIsInvalidAndHasNoIndexWithoutRaising)
{
    EXPECT_FALSE(IsValid(m_Manager, m_Removed));
    EXPECT_EQ(GetIndex(m_Manager, m_Removed), -1);
    EXPECT_FALSE(Cache_IsValid(m_Removed));
    EXPECT_EQ(Cache_GetIndex(m_Removed), -1);
    EXPECT_TRUE(Raised().empty());
    EXPECT_TRUE(Cache_IsValid(m_Handle));
    EXPECT_EQ(Cache_GetIndex(m_Handle), 1);
}

TEST_F(CacheBindingsTest, EveryOtherCallOnARemovedCacheRaisesCacheIsInvalidAfterReturning)
{
    struct Call
    {
        const char* name;
        std::function<int64_t()> invoke;
    };
    const int32_t h = m_Removed;
    const Call calls[] = {
        {"IsReady", [&] { return int64_t(Cache_IsReady(h)); }},
        {"IsReadonly", [&] { return int64_t(Cache_IsReadonly(h)); }},
        {"GetPath", [&] { return int64_t(Cache_GetPath(h) != nullptr); }},
        {"GetSpaceFree", [&] { return Cache_GetSpaceFree(h); }},
        {"GetMaximumDiskSpaceAvailable", [&] { return Cache_GetMaximumDiskSpaceAvailable(h); }},
        {"SetMaximumDiskSpaceAvailable", [&] { return (Cache_SetMaximumDiskSpaceAvailable(h, 5), int64_t(0)); }},
        {"GetCachingDiskSpaceUsed", [&] { return Cache_GetCachingDiskSpaceUsed(h); }},
        {"GetExpirationDelay", [&] { return int64_t(Cache_GetExpirationDelay(h)); }},
        {"SetExpirationDelay", [&] { return (Cache_SetExpirationDelay(h, 5), int64_t(0)); }},
        {"ClearCache", [&] { return int64_t(Cache_ClearCache(h)); }},
        {"ClearCache_Expiration", [&] { return int64_t(Cache_ClearCache_Expiration(h, 5)); }},
    };
    for (const Call& call : calls)
    {
        Raised().clear();
        EXPECT_EQ(call.invoke(), 0) << call.name;
        EXPECT_EQ(Raised(), std::vector<std::string>{"Cache is invalid."}) << call.name;
    }
}

TEST_F(CacheBindingsTest, TheNativeCallsHandTheExceptionBackWithAnEmptyResult)
{
    PendingException exception;
    EXPECT_TRUE(GetPath(m_Manager, m_Removed, exception).empty());
    EXPECT_STREQ(exception.invalidOperation, "Cache is invalid.");
    EXPECT_TRUE(Raised().empty());

    PendingException none;
    EXPECT_STREQ(GetPath(m_Manager, m_Handle, none).c_str(), m_Folder.PathOf("kept").c_str());
    EXPECT_EQ(none.invalidOperation, nullptr);
}

TEST_F(CacheBindingsTest, AValidHandleReadsAndChangesItsCache)
{
    Cache* cache = m_Manager.FindCacheByHandle(m_Handle);
    ASSERT_NE(cache, nullptr);
    EXPECT_TRUE(Cache_IsReady(m_Handle));
    EXPECT_TRUE(Cache_IsReadonly(m_Handle));
    Cache_SetMaximumDiskSpaceAvailable(m_Handle, 1000);
    EXPECT_EQ(Cache_GetMaximumDiskSpaceAvailable(m_Handle), 1000);
    EXPECT_EQ(Cache_GetCachingDiskSpaceUsed(m_Handle), 0);
    EXPECT_EQ(Cache_GetSpaceFree(m_Handle), 1000);
    EXPECT_EQ(Cache_GetExpirationDelay(m_Handle), 12960000);
    {
        LogCapture log;
        Cache_SetExpirationDelay(m_Handle, 12960001);
        EXPECT_TRUE(log.Contains("Cache expiration may not be higher then 12960000"));
    }
    EXPECT_EQ(Cache_GetExpirationDelay(m_Handle), 12960000);
    Cache_SetExpirationDelay(m_Handle, 60);
    EXPECT_EQ(Cache_GetExpirationDelay(m_Handle), 60);
    // Read-only: clearing touches nothing and succeeds.
    EXPECT_TRUE(Cache_ClearCache(m_Handle));
    EXPECT_TRUE(Cache_ClearCache_Expiration(m_Handle, 0));
    EXPECT_TRUE(Raised().empty());
}

TEST_F(CacheBindingsTest, SpaceFreeIsNeverNegative)
{
    Cache* cache = m_Manager.GetDefaultCache();
    const std::string version = WriteVersion(cache->GetPath().c_str(), "b", HashOfDigit('1'), 1700000000, 1);
    cache->AddIndexEntry(E(version), 5000);
    const int32_t handle = cache->GetHandle();
    const int64_t maximums[] = {0, 1, 4999, 5000, 5001, INT64_MAX};
    for (int64_t maximum : maximums)
    {
        Cache_SetMaximumDiskSpaceAvailable(handle, maximum);
        EXPECT_EQ(Cache_GetSpaceFree(handle), maximum > 5000 ? maximum - 5000 : 0) << maximum;
    }
    Cache_SetMaximumDiskSpaceAvailable(handle, -10);
    EXPECT_EQ(Cache_GetSpaceFree(handle), 0);
}

TEST(CacheBindingsTableTest, NamesEveryCallOfTheManagedCacheClass)
{
    ASSERT_EQ(kInternalCallCount, 13u);
    for (size_t i = 0; i < kInternalCallCount; ++i)
    {
        EXPECT_EQ(std::string(kInternalCalls[i].managedName).rfind("OrvixEngine.Cache::Cache_", 0), 0u) << i;
        EXPECT_NE(kInternalCalls[i].function, nullptr) << i;
    }
    EXPECT_STREQ(kInternalCalls[12].managedName, "OrvixEngine.Cache::Cache_ClearCache_Expiration");
}
} // namespace
