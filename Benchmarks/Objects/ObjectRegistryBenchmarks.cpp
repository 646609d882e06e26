// ObjectRegistry::Find (hits and misses) at 100k and 1M live objects and
// insert/erase churn, each against absl::flat_hash_map<int32_t, Object*>
// holding the same IDs.
#include <benchmark/benchmark.h>

#include <absl/container/flat_hash_map.h>

#include <cstdint>
#include <vector>

#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectRegistry.h"

namespace
{
// Run-time IDs as the counter makes them; misses are IDs not yet made.
struct Population
{
    explicit Population(int64_t count)
    {
        objects.reserve(static_cast<size_t>(count));
        for (int64_t i = 0; i < count; ++i)
        {
            objects.emplace_back(kMemTest, kObjectCreateNormal);
            objects.back().SetInstanceID(static_cast<InstanceID>(-12 - 2 * i));
        }
    }
    InstanceID HitID(size_t i) const { return objects[(i * 2654435761u) % objects.size()].GetInstanceID(); }
    InstanceID MissID(size_t i) const
    {
        return static_cast<InstanceID>(-12 - 2 * static_cast<int64_t>(objects.size()) -
                                       2 * static_cast<int64_t>(i % 4096));
    }
    std::vector<Object> objects;
};

const Population& PopulationOf(int64_t count)
{
    static Population small(100000);
    static Population large(1000000);
    return count <= 100000 ? small : large;
}

void BM_ObjectRegistryFind(benchmark::State& state, bool hit)
{
    const Population& population = PopulationOf(state.range(0));
    ObjectRegistry map(kMemTest, ObjectRegistry::kInitialCapacity);
    for (const Object& object : population.objects)
        map.Insert(const_cast<Object*>(&object));
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.Find(hit ? population.HitID(i) : population.MissID(i)));
        ++i;
    }
}

void BM_AbslFind(benchmark::State& state, bool hit)
{
    const Population& population = PopulationOf(state.range(0));
    absl::flat_hash_map<int32_t, Object*> map;
    for (const Object& object : population.objects)
        map.emplace(object.GetInstanceID(), const_cast<Object*>(&object));
    size_t i = 0;
    for (auto _ : state)
    {
        auto it = map.find(hit ? population.HitID(i) : population.MissID(i));
        benchmark::DoNotOptimize(it == map.end() ? nullptr : it->second);
        ++i;
    }
}

// Objects are made and destroyed around a steady population.
void BM_ObjectRegistryChurn(benchmark::State& state)
{
    const Population& population = PopulationOf(state.range(0));
    ObjectRegistry map(kMemTest, ObjectRegistry::kInitialCapacity);
    for (const Object& object : population.objects)
        map.Insert(const_cast<Object*>(&object));
    Object fresh(kMemTest, kObjectCreateNormal);
    int64_t next = -12 - 2 * static_cast<int64_t>(population.objects.size());
    size_t i = 0;
    for (auto _ : state)
    {
        Object& old = const_cast<Object&>(population.objects[i % population.objects.size()]);
        const InstanceID oldID = old.GetInstanceID();
        map.Erase(oldID);
        old.SetInstanceID(static_cast<InstanceID>(next));
        next -= 2;
        map.Insert(&old);
        ++i;
    }
    benchmark::DoNotOptimize(map.GetCount());
    // The churn must reuse the map's slots rather than grow it.
    state.counters["capacity"] = map.GetCapacity();
    // Give the shared population its first IDs back for the next run.
    for (size_t k = 0; k < population.objects.size(); ++k)
        const_cast<Object&>(population.objects[k])
            .SetInstanceID(static_cast<InstanceID>(-12 - 2 * static_cast<int64_t>(k)));
}

// The same work as the registry's churn: the IDs are read from and written
// to the objects, whose lines the loop streams through.
void BM_AbslChurn(benchmark::State& state)
{
    const Population& population = PopulationOf(state.range(0));
    absl::flat_hash_map<int32_t, Object*> map;
    for (const Object& object : population.objects)
        map.emplace(object.GetInstanceID(), const_cast<Object*>(&object));
    int64_t next = -12 - 2 * static_cast<int64_t>(population.objects.size());
    size_t i = 0;
    for (auto _ : state)
    {
        Object& old = const_cast<Object&>(population.objects[i % population.objects.size()]);
        map.erase(old.GetInstanceID());
        old.SetInstanceID(static_cast<InstanceID>(next));
        next -= 2;
        map.emplace(old.GetInstanceID(), &old);
        ++i;
    }
    benchmark::DoNotOptimize(map.size());
    for (size_t k = 0; k < population.objects.size(); ++k)
        const_cast<Object&>(population.objects[k])
            .SetInstanceID(static_cast<InstanceID>(-12 - 2 * static_cast<int64_t>(k)));
}

BENCHMARK_CAPTURE(BM_ObjectRegistryFind, hit, true)->Arg(100000)->Arg(1000000);
BENCHMARK_CAPTURE(BM_AbslFind, hit, true)->Arg(100000)->Arg(1000000);
BENCHMARK_CAPTURE(BM_ObjectRegistryFind, miss, false)->Arg(100000)->Arg(1000000);
BENCHMARK_CAPTURE(BM_AbslFind, miss, false)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_ObjectRegistryChurn)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_AbslChurn)->Arg(100000)->Arg(1000000);
} // namespace

BENCHMARK_MAIN();
