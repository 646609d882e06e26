// Hits of the managed-method sampler cache from 8 threads at once against an
// absl::flat_hash_map of the same keys under a std::shared_mutex. Keys stand
// in for managed methods and values for samplers: only the lookup is timed,
// so no runtime is started.
#include <benchmark/benchmark.h>

#include <absl/container/flat_hash_map.h>

#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "Runtime/Mono/Profiling/ManagedCallProfiler.h"

namespace
{
constexpr uintptr_t kMethods = 512;

const void* MethodKey(uintptr_t index)
{
    // Method records are heap blocks a few dozen bytes apart.
    return reinterpret_cast<const void*>(0x7f0000100000ull + index * 48);
}

ProfilerSampler* SamplerOf(const void* key, void*)
{
    return reinterpret_cast<ProfilerSampler*>(reinterpret_cast<uintptr_t>(key) + 1);
}

struct Maps
{
    Maps()
    {
        for (uintptr_t i = 0; i < kMethods; ++i)
        {
            profiler.GetCachedSampler(MethodKey(i), &SamplerOf, nullptr);
            peer.emplace(MethodKey(i), SamplerOf(MethodKey(i), nullptr));
        }
    }

    ManagedCallProfiler profiler;
    absl::flat_hash_map<const void*, ProfilerSampler*> peer;
    std::shared_mutex peerLock;
};

Maps& GetMaps()
{
    static Maps maps;
    return maps;
}

void BM_SamplerMapHits(benchmark::State& state)
{
    Maps& maps = GetMaps();
    uintptr_t i = uintptr_t(state.thread_index()) * 37;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(maps.profiler.GetCachedSampler(MethodKey(i % kMethods), &SamplerOf, nullptr));
        i += 7;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SamplerMapHits)->Threads(8)->UseRealTime();

void BM_PeerSharedMutexHits(benchmark::State& state)
{
    Maps& maps = GetMaps();
    uintptr_t i = uintptr_t(state.thread_index()) * 37;
    for (auto _ : state)
    {
        std::shared_lock<std::shared_mutex> lock(maps.peerLock);
        auto found = maps.peer.find(MethodKey(i % kMethods));
        benchmark::DoNotOptimize(found != maps.peer.end() ? found->second : nullptr);
        i += 7;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PeerSharedMutexHits)->Threads(8)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
