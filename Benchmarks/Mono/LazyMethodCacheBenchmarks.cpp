// Hits of the script method cache against absl::flat_hash_map keyed by the
// same (class, name) pair, over 10^4 pairs asked in a scrambled order.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "Runtime/Mono/MonoBehaviour/LazyMethodCache.h"

namespace
{
constexpr int kPairs = 10000;
constexpr int kClasses = 100;

struct Pairs
{
    std::vector<MonoClass*> classes;
    std::vector<std::string> names;
    std::vector<int> order;
    Pairs()
    {
        static uint64_t classStorage[kClasses];
        for (int i = 0; i < kPairs; ++i)
        {
            classes.push_back(reinterpret_cast<MonoClass*>(&classStorage[i % kClasses]));
            names.push_back("OnMessage" + std::to_string(i / kClasses));
            order.push_back(static_cast<int>((static_cast<uint64_t>(i) * 7919u) % kPairs));
        }
    }
};

const Pairs& GetPairs()
{
    static const Pairs pairs;
    return pairs;
}

MonoMethod* FakeLookup(MonoClass* klass, const char* name)
{
    return reinterpret_cast<MonoMethod*>(reinterpret_cast<uintptr_t>(klass) ^ reinterpret_cast<uintptr_t>(name));
}

void BM_LazyMethodCacheHit(benchmark::State& state)
{
    const Pairs& pairs = GetPairs();
    LazyMethodCache cache(kMemLazyScriptCache, &FakeLookup);
    for (int i = 0; i < kPairs; ++i)
        cache.Find(pairs.classes[i], pairs.names[i].c_str());
    for (auto _ : state)
    {
        for (int i : pairs.order)
            benchmark::DoNotOptimize(cache.Find(pairs.classes[i], pairs.names[i].c_str()));
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_LazyMethodCacheHit);

void BM_AbslFlatHashMapHit(benchmark::State& state)
{
    const Pairs& pairs = GetPairs();
    // The names outlive the map, so the key can view them.
    absl::flat_hash_map<std::pair<MonoClass*, std::string_view>, MonoMethod*> map;
    for (int i = 0; i < kPairs; ++i)
        map.emplace(std::make_pair(pairs.classes[i], std::string_view(pairs.names[i])),
                    FakeLookup(pairs.classes[i], pairs.names[i].c_str()));
    for (auto _ : state)
    {
        for (int i : pairs.order)
        {
            // The caller holds a C string, as the cache's callers do.
            const char* name = pairs.names[i].c_str();
            auto found = map.find(std::make_pair(pairs.classes[i], std::string_view(name)));
            benchmark::DoNotOptimize(found);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_AbslFlatHashMapHit);
} // namespace

BENCHMARK_MAIN();
