#include "Runtime/Mono/Profiling/ManagedCallProfiler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/CommandLine.h"

namespace
{
// Stand-ins for samplers and managed methods: the map only stores them.
ProfilerSampler* FakeSampler(uintptr_t value)
{
    return reinterpret_cast<ProfilerSampler*>(value);
}

const void* FakeMethod(uintptr_t index)
{
    return reinterpret_cast<const void*>(0x10000 + index * 0x40);
}

struct FactoryCount
{
    std::atomic<int> calls{0};
};

// The sampler "made" for a key is its address plus one, so a hit shows
// which key it belongs to.
ProfilerSampler* CountingFactory(const void* key, void* userData)
{
    static_cast<FactoryCount*>(userData)->calls.fetch_add(1, std::memory_order_relaxed);
    return FakeSampler(reinterpret_cast<uintptr_t>(key) + 1);
}

ProfilerSampler* NullFactory(const void*, void* userData)
{
    static_cast<FactoryCount*>(userData)->calls.fetch_add(1, std::memory_order_relaxed);
    return nullptr;
}

TEST(ManagedCallProfilerNames, BuildsMethodAndCoroutineNames)
{
    struct Case
    {
        const char* className;
        const char* methodName;
        const char* outerClassName;
        const char* expected;
    };
    const Case cases[] = {
        {"Player", "Update", nullptr, "Player.Update()"},
        {"", "Update", nullptr, ".Update()"},
        {"Player", "", nullptr, "Player.()"},
        {"<Start>c__Iterator0", "MoveNext", "Player", "Player.Start() [Coroutine: MoveNext]"},
        {"<>c__Iterator1", "MoveNext", "Player", "Player.() [Coroutine: MoveNext]"},
        {"Plain", "MoveNext", "Player", "Player.Plain() [Coroutine: MoveNext]"},
        {"<Unclosed", "MoveNext", "Player", "Player.<Unclosed() [Coroutine: MoveNext]"},
        {"<Walk>d__3", "MoveNext", "", ".Walk() [Coroutine: MoveNext]"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(BuildManagedMethodSamplerName(c.className, c.methodName, c.outerClassName).c_str(), c.expected)
            << c.expected;
}

TEST(ManagedCallProfilerNames, LongNamesSpanChunks)
{
    const std::string longClass(1500, 'C');
    const EngineString name = BuildManagedMethodSamplerName(longClass.c_str(), "Run", nullptr);
    EXPECT_EQ(std::string(name.c_str()), longClass + ".Run()");
}

TEST(ManagedCallProfilerMap, NullIsCachedLikeASampler)
{
    ManagedCallProfiler profiler;
    FactoryCount count;
    EXPECT_EQ(profiler.GetCachedSampler(FakeMethod(1), &NullFactory, &count), nullptr);
    EXPECT_EQ(profiler.GetCachedSampler(FakeMethod(1), &NullFactory, &count), nullptr);
    EXPECT_EQ(count.calls.load(), 1);
    EXPECT_EQ(profiler.GetEntryCount(), 1u);
}

TEST(ManagedCallProfilerMap, FirstBucketIsHashAndMaskOverEight)
{
    ManagedCallProfiler profiler;
    EXPECT_EQ(profiler.GetBucketCount(), 0u);
    FactoryCount count;
    const void* key = FakeMethod(7);
    profiler.GetCachedSampler(key, &CountingFactory, &count);
    ASSERT_EQ(profiler.GetBucketCount(), 64u);
    EXPECT_EQ(profiler.GetMask(), 63u * 8);
    const uint32_t hash = ManagedCallProfiler::StoredHash(key);
    EXPECT_EQ(hash & 3u, 0u);
    EXPECT_EQ(hash, uint32_t(uint64_t(reinterpret_cast<uintptr_t>(key)) * 0x106689D45497FDB5ull) & ~3u);
    const ManagedCallProfiler::Bucket& bucket = profiler.GetBuckets()[(hash & profiler.GetMask()) / 8];
    EXPECT_EQ(bucket.key, key);
    EXPECT_EQ(bucket.hash, hash);
}

TEST(ManagedCallProfilerMap, TheFortyThirdMethodGrowsTo128AndEarlierOnesStillHit)
{
    ManagedCallProfiler profiler;
    FactoryCount count;
    for (uintptr_t i = 0; i < 42; ++i)
        profiler.GetCachedSampler(FakeMethod(i), &CountingFactory, &count);
    EXPECT_EQ(profiler.GetBucketCount(), 64u);
    profiler.GetCachedSampler(FakeMethod(42), &CountingFactory, &count);
    EXPECT_EQ(profiler.GetBucketCount(), 128u);
    EXPECT_EQ(profiler.GetEntryCount(), 43u);
    for (uintptr_t i = 0; i < 43; ++i)
        EXPECT_EQ(profiler.GetCachedSampler(FakeMethod(i), &CountingFactory, &count),
                  FakeSampler(reinterpret_cast<uintptr_t>(FakeMethod(i)) + 1));
    EXPECT_EQ(count.calls.load(), 43);
}

TEST(ManagedCallProfilerMap, ResetEmptiesTheMap)
{
    ManagedCallProfiler profiler;
    FactoryCount count;
    profiler.GetCachedSampler(FakeMethod(1), &CountingFactory, &count);
    profiler.Reset();
    EXPECT_EQ(profiler.GetBucketCount(), 0u);
    EXPECT_EQ(profiler.GetEntryCount(), 0u);
    profiler.GetCachedSampler(FakeMethod(1), &CountingFactory, &count);
    EXPECT_EQ(count.calls.load(), 2);
}

TEST(ManagedCallProfilerMap, TwoThreadsAskingForOneNewMethodLeaveOneEntry)
{
    for (int round = 0; round < 20; ++round)
    {
        ManagedCallProfiler profiler;
        FactoryCount count;
        std::atomic<bool> go{false};
        ProfilerSampler* seen[2] = {};
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t)
            threads.emplace_back([&, t] {
                while (!go.load(std::memory_order_acquire))
                {
                }
                seen[t] = profiler.GetCachedSampler(FakeMethod(5), &CountingFactory, &count);
            });
        go.store(true, std::memory_order_release);
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(count.calls.load(), 1);
        EXPECT_EQ(profiler.GetEntryCount(), 1u);
        EXPECT_EQ(seen[0], seen[1]);
    }
}

TEST(ManagedCallProfilerMap, EightReadersAndAWriterAgree)
{
    ManagedCallProfiler profiler;
    FactoryCount count;
    constexpr uintptr_t kPreloaded = 32;
    for (uintptr_t i = 0; i < kPreloaded; ++i)
        profiler.GetCachedSampler(FakeMethod(i), &CountingFactory, &count);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int pass = 0; pass < 2000; ++pass)
            {
                const uintptr_t i = uintptr_t(pass) % kPreloaded;
                if (profiler.GetCachedSampler(FakeMethod(i), &CountingFactory, &count) !=
                    FakeSampler(reinterpret_cast<uintptr_t>(FakeMethod(i)) + 1))
                    wrong.fetch_add(1, std::memory_order_relaxed);
            }
        });
    // The writer's inserts grow the map twice while the readers read.
    threads.emplace_back([&] {
        for (uintptr_t i = kPreloaded; i < 200; ++i)
            profiler.GetCachedSampler(FakeMethod(i), &CountingFactory, &count);
    });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(profiler.GetEntryCount(), 200u);
    EXPECT_EQ(profiler.GetBucketCount(), 512u);
    EXPECT_EQ(count.calls.load(), 200);
}

TEST(ManagedCallProfilerLifetime, CreatedOnceAndDestroyed)
{
    DestroyManagedCallProfiler();
    EXPECT_EQ(GetManagedCallProfiler(), nullptr);
    CreateManagedCallProfiler();
    ManagedCallProfiler* first = GetManagedCallProfiler();
    ASSERT_NE(first, nullptr);
    CreateManagedCallProfiler();
    EXPECT_EQ(GetManagedCallProfiler(), first);
    DestroyManagedCallProfiler();
    EXPECT_EQ(GetManagedCallProfiler(), nullptr);
}

TEST(ManagedCallProfilerLifetime, DeepProfilingFollowsTheCommandLine)
{
    // The store keeps the pointers, as it does with the real argv.
    static const char* const withOption[] = {"player", "-deepprofiling"};
    SetupCommandLine(2, withOption);
    EXPECT_TRUE(ManagedCallProfiler().IsDeepProfiling());
    static const char* const without[] = {"player"};
    SetupCommandLine(1, without);
    EXPECT_FALSE(ManagedCallProfiler().IsDeepProfiling());
}
} // namespace
