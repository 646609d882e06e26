// The mark phase over 10^6 live objects: from one root, every reference is
// looked up by InstanceID, marked once and queued for scanning. Ours runs
// the engine's marking call over the LiveObjectTable mapping; the peer runs
// the same walk with absl::flat_hash_map from InstanceID to position. The
// references are a tree through every object plus one random reference per
// object, a tenth of those to IDs that are not candidates.
#include <benchmark/benchmark.h>

#include <absl/container/flat_hash_map.h>

#include <cstdint>
#include <new>
#include <random>
#include <vector>

#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/UnusedAssets/LiveObjectTable.h"
#include "Runtime/Objects/UnusedAssets/MarkingState.h"
#include "Runtime/Objects/UnusedAssets/NotScannedForUnloadAttribute.h"
#include "Runtime/Objects/UnusedAssets/UnusedAssetMarking.h"

namespace
{
constexpr int32_t kObjectCount = 1000000;
constexpr uint32_t kAssetTypeIndex = 5;

struct World
{
    std::vector<Object*> objects;
    // The references of entry i: references[offsets[i]] up to offsets[i + 1].
    std::vector<uint32_t> offsets;
    std::vector<InstanceID> references;
    LiveObjectTable table{kMemTempAlloc};
    absl::flat_hash_map<InstanceID, int32_t> peer;

    World()
    {
        std::mt19937 random(19);
        objects.reserve(kObjectCount);
        dynamic_array<LiveObjectEntry>& entries = table.GetEntries();
        entries.reserve(kObjectCount);
        // Loaded objects carry positive IDs in load order, with gaps.
        for (int32_t i = 0; i < kObjectCount; ++i)
        {
            Object* object = new Object(kMemBaseObject, kObjectCreateNormal);
            object->SetInstanceID(2 * i + 2);
            objects.push_back(object);
            entries.push_back(LiveObjectEntry{object, kAssetTypeIndex | LiveObjectEntry::kPersistentBit});
        }
        for (int32_t i = 0; i < kObjectCount; ++i)
        {
            offsets.push_back(static_cast<uint32_t>(references.size()));
            for (int32_t child : {2 * i + 1, 2 * i + 2})
            {
                if (child < kObjectCount)
                    references.push_back(objects[static_cast<size_t>(child)]->GetInstanceID());
            }
            const uint32_t pick = random();
            references.push_back(pick % 10 == 0 ? -static_cast<InstanceID>(pick % 1000 + 1)
                                                : objects[pick % kObjectCount]->GetInstanceID());
        }
        offsets.push_back(static_cast<uint32_t>(references.size()));
        table.BuildMapping();
        peer.reserve(kObjectCount);
        for (int32_t i = 0; i < kObjectCount; ++i)
            peer.emplace(objects[static_cast<size_t>(i)]->GetInstanceID(), i);
    }

    ~World()
    {
        for (Object* object : objects)
            delete object;
    }

    void ClearMarks()
    {
        for (LiveObjectEntry& entry : table.GetEntries())
            entry.bits &= ~LiveObjectEntry::kMarkedBit;
    }

    size_t CountMarked() const
    {
        size_t marked = 0;
        for (const LiveObjectEntry& entry : table.GetEntries())
            marked += entry.IsMarked() ? 1 : 0;
        return marked;
    }
};

World& GetWorld()
{
    static World* world = new World();
    return *world;
}

void BM_MarkLiveObjectTable(benchmark::State& state)
{
    World& world = GetWorld();
    for (auto _ : state)
    {
        state.PauseTiming();
        world.ClearMarks();
        MarkingState marker(world.table);
        marker.pending.reserve(kObjectCount);
        state.ResumeTiming();

        MarkInstanceIDReachable(world.objects[0]->GetInstanceID(), marker);
        while (!marker.pending.empty())
        {
            const int32_t position = marker.pending.back();
            marker.pending.pop_back();
            for (uint32_t r = world.offsets[position]; r < world.offsets[position + 1]; ++r)
                MarkInstanceIDReachable(world.references[r], marker);
        }
        benchmark::DoNotOptimize(marker.pending.data());
    }
    state.counters["marked"] = static_cast<double>(world.CountMarked());
}

void BM_MarkFlatHashMap(benchmark::State& state)
{
    World& world = GetWorld();
    dynamic_array<LiveObjectEntry>& entries = world.table.GetEntries();
    for (auto _ : state)
    {
        state.PauseTiming();
        world.ClearMarks();
        dynamic_array<int32_t> pending(kMemDynamicArray);
        pending.reserve(kObjectCount);
        state.ResumeTiming();

        auto mark = [&](InstanceID id) {
            if (id == 0)
                return;
            const auto found = world.peer.find(id);
            if (found == world.peer.end())
                return;
            LiveObjectEntry& entry = entries[static_cast<size_t>(found->second)];
            if (entry.IsMarked())
                return;
            entry.SetMarked();
            if (!IsNotScannedForUnload(entry.GetTypeIndex()))
                pending.push_back(found->second);
        };
        mark(world.objects[0]->GetInstanceID());
        while (!pending.empty())
        {
            const int32_t position = pending.back();
            pending.pop_back();
            for (uint32_t r = world.offsets[position]; r < world.offsets[position + 1]; ++r)
                mark(world.references[r]);
        }
        benchmark::DoNotOptimize(pending.data());
    }
    state.counters["marked"] = static_cast<double>(world.CountMarked());
}
} // namespace

BENCHMARK(BM_MarkLiveObjectTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkFlatHashMap)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
