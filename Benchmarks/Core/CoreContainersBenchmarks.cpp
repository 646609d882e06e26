// IntHashMap against absl::flat_hash_map with 32-bit keys, and EngineString
// against std::string for copies and appends; each pair runs in this binary
// so their times compare directly.
#include <benchmark/benchmark.h>

#include <absl/container/flat_hash_map.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/IntHashMap.h"

namespace
{
constexpr size_t kEntryCount = 10000;

struct KeySets
{
    std::vector<int32_t> present;
    std::vector<int32_t> absent;
};

const KeySets& GetKeys()
{
    static const KeySets keys = [] {
        KeySets sets;
        std::mt19937 random(1234);
        std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
        absl::flat_hash_map<int32_t, int32_t> used;
        while (sets.present.size() < kEntryCount)
        {
            const int32_t key = any(random);
            if (used.emplace(key, 0).second)
                sets.present.push_back(key);
        }
        while (sets.absent.size() < kEntryCount)
        {
            const int32_t key = any(random);
            if (used.emplace(key, 0).second)
                sets.absent.push_back(key);
        }
        return sets;
    }();
    return keys;
}

struct EngineMap
{
    IntHashMap<int32_t, int32_t> map;
    void Insert(int32_t key, int32_t value) { map.Insert(key, value); }
    bool Contains(int32_t key) { return map.Find(key) != map.End(); }
};

struct AbslMap
{
    absl::flat_hash_map<int32_t, int32_t> map;
    void Insert(int32_t key, int32_t value) { map.emplace(key, value); }
    bool Contains(int32_t key) { return map.find(key) != map.end(); }
};

template<typename Map> void FindHit(benchmark::State& state)
{
    const KeySets& keys = GetKeys();
    Map map;
    for (int32_t key : keys.present)
        map.Insert(key, key);
    size_t index = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.Contains(keys.present[index]));
        index = index + 1 == kEntryCount ? 0 : index + 1;
    }
}

template<typename Map> void FindMiss(benchmark::State& state)
{
    const KeySets& keys = GetKeys();
    Map map;
    for (int32_t key : keys.present)
        map.Insert(key, key);
    size_t index = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.Contains(keys.absent[index]));
        index = index + 1 == kEntryCount ? 0 : index + 1;
    }
}

template<typename Map> void Insert(benchmark::State& state)
{
    const KeySets& keys = GetKeys();
    for (auto _ : state)
    {
        Map map;
        for (int32_t key : keys.present)
            map.Insert(key, key);
        benchmark::DoNotOptimize(map.map);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEntryCount);
}

const std::string& TextOfLength(size_t length)
{
    static const std::string eight(8, 'e');
    static const std::string hundred(100, 'h');
    return length == 8 ? eight : hundred;
}

template<typename String> void Copy(benchmark::State& state)
{
    const std::string& text = TextOfLength(static_cast<size_t>(state.range(0)));
    const String source(text.c_str());
    for (auto _ : state)
    {
        String copy(source);
        benchmark::DoNotOptimize(copy.c_str());
    }
}

template<typename String> void Append(benchmark::State& state)
{
    const std::string& text = TextOfLength(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        String target;
        target.append(text.c_str(), text.size());
        benchmark::DoNotOptimize(target.c_str());
    }
}

BENCHMARK(FindHit<EngineMap>)->Name("IntHashMap/FindHit");
BENCHMARK(FindHit<AbslMap>)->Name("absl_flat_hash_map/FindHit");
BENCHMARK(FindMiss<EngineMap>)->Name("IntHashMap/FindMiss");
BENCHMARK(FindMiss<AbslMap>)->Name("absl_flat_hash_map/FindMiss");
BENCHMARK(Insert<EngineMap>)->Name("IntHashMap/Insert10000");
BENCHMARK(Insert<AbslMap>)->Name("absl_flat_hash_map/Insert10000");
BENCHMARK(Copy<EngineString>)->Name("EngineString/Copy")->Arg(8)->Arg(100);
BENCHMARK(Copy<std::string>)->Name("std_string/Copy")->Arg(8)->Arg(100);
BENCHMARK(Append<EngineString>)->Name("EngineString/Append")->Arg(8)->Arg(100);
BENCHMARK(Append<std::string>)->Name("std_string/Append")->Arg(8)->Arg(100);
} // namespace

BENCHMARK_MAIN();
