#include "Runtime/Mono/MonoBehaviour/LazyMethodCache.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace
{
struct LookupLog
{
    std::vector<std::pair<MonoClass*, std::string>> calls;
};
LookupLog g_Log;

// Answers a distinct fake method per (class, name) and records every call.
MonoMethod* CountingLookup(MonoClass* klass, const char* name)
{
    g_Log.calls.emplace_back(klass, name);
    return reinterpret_cast<MonoMethod*>(g_Log.calls.size() * 16);
}

MonoClass* ClassAt(uintptr_t n)
{
    return reinterpret_cast<MonoClass*>(n * 64);
}

class LazyMethodCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { g_Log.calls.clear(); }
};

TEST_F(LazyMethodCacheTest, OnePairAskedTwiceCostsOneLookup)
{
    LazyMethodCache cache(kMemLazyScriptCache, &CountingLookup);
    MonoMethod* first = cache.Find(ClassAt(1), "OnHit");
    EXPECT_EQ(cache.Find(ClassAt(1), "OnHit"), first);
    EXPECT_EQ(g_Log.calls.size(), 1u);
    EXPECT_NE(cache.Find(ClassAt(2), "OnHit"), first) << "the class is part of the key";
    EXPECT_NE(cache.Find(ClassAt(1), "OnMiss"), first);
    EXPECT_EQ(g_Log.calls.size(), 3u);
}

TEST_F(LazyMethodCacheTest, NullAnswersAreKeptToo)
{
    LazyMethodCache cache(kMemLazyScriptCache, [](MonoClass* klass, const char* name) -> MonoMethod* {
        g_Log.calls.emplace_back(klass, name);
        return nullptr;
    });
    EXPECT_EQ(cache.Find(ClassAt(1), "Missing"), nullptr);
    EXPECT_EQ(cache.Find(ClassAt(1), "Missing"), nullptr);
    EXPECT_EQ(g_Log.calls.size(), 1u);
}

TEST_F(LazyMethodCacheTest, ClearingForgetsEveryEntry)
{
    LazyMethodCache cache(kMemLazyScriptCache, &CountingLookup);
    cache.Find(ClassAt(1), "Update");
    cache.Clear();
    EXPECT_EQ(cache.GetElementCount(), 0u);
    cache.Find(ClassAt(1), "Update");
    EXPECT_EQ(g_Log.calls.size(), 2u);
}

TEST_F(LazyMethodCacheTest, BucketsStartAtSixtyFourAndDoubleAtTwoThirds)
{
    LazyMethodCache cache(kMemLazyScriptCache, &CountingLookup);
    EXPECT_EQ(cache.GetBucketCount(), 0u);
    cache.Find(ClassAt(1), "m0");
    EXPECT_EQ(cache.GetBucketCount(), 64u);
    struct Step
    {
        uint32_t entries;
        uint32_t buckets;
    };
    const Step steps[] = {{42, 64}, {43, 128}, {85, 128}, {86, 256}};
    uint32_t made = 1;
    for (const Step& step : steps)
    {
        while (made < step.entries)
            cache.Find(ClassAt(1), ("m" + std::to_string(made++)).c_str());
        EXPECT_EQ(cache.GetBucketCount(), step.buckets) << step.entries;
        EXPECT_LE(cache.GetElementCount() * 3, cache.GetBucketCount() * 2);
    }
    // Every entry survived the rebuilds.
    const size_t lookups = g_Log.calls.size();
    for (uint32_t i = 0; i < made; ++i)
        cache.Find(ClassAt(1), ("m" + std::to_string(i)).c_str());
    EXPECT_EQ(g_Log.calls.size(), lookups);
}

// Two names with one 32-bit hash must not answer each other's method.
TEST_F(LazyMethodCacheTest, NamesWithEqualHashesKeepTheirOwnMethods)
{
    std::unordered_map<uint32_t, std::string> seen;
    std::string first;
    std::string second;
    for (uint32_t i = 0; first.empty(); ++i)
    {
        std::string name = "Method" + std::to_string(i);
        const uint32_t hash = LazyMethodCache::HashName(name.data(), name.size());
        auto [found, inserted] = seen.emplace(hash, name);
        if (!inserted)
        {
            first = found->second;
            second = name;
        }
    }
    LazyMethodCache cache(kMemLazyScriptCache, &CountingLookup);
    MonoMethod* a = cache.Find(ClassAt(1), first.c_str());
    MonoMethod* b = cache.Find(ClassAt(1), second.c_str());
    EXPECT_NE(a, b);
    EXPECT_EQ(g_Log.calls.size(), 2u);
    EXPECT_EQ(cache.Find(ClassAt(1), first.c_str()), a);
    EXPECT_EQ(cache.Find(ClassAt(1), second.c_str()), b);
    EXPECT_EQ(g_Log.calls.size(), 2u);
}
} // namespace
