// FindInstanceID over every entry of the engine's table, one binary search
// each, against an absl::flat_hash_map keyed by (name, persistent type ID)
// holding the same entries. Names arrive as engine strings, as the callers
// pass them; no store is created, so every ID is 0 and only the lookup is timed.
#include <benchmark/benchmark.h>

#include <absl/container/flat_hash_map.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Objects/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
struct Request
{
    const TypeRecord* type;
    EngineString name;
};

struct World
{
    World()
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        TypeRegistry::CreateGlobal();
        ObjectRegistry::Create();
        CreateBuiltinResourceManager();
        InitializeBuiltinResources();
        for (const BuiltinResourceEntry& entry : GetBuiltinResourceManager()->GetEntries())
        {
            requests.push_back(Request{entry.type, EngineString(entry.name)});
            peer.emplace(std::make_pair(std::string(entry.name), entry.type->persistentTypeID), entry.instanceID);
        }
    }

    std::vector<Request> requests;
    absl::flat_hash_map<std::pair<std::string, int32_t>, int32_t> peer;
};

World& GetWorld()
{
    static World world;
    return world;
}

void BM_BuiltinTableLookup(benchmark::State& state)
{
    World& world = GetWorld();
    const BuiltinResourceManager& manager = *GetBuiltinResourceManager();
    for (auto _ : state)
    {
        for (const Request& request : world.requests)
            benchmark::DoNotOptimize(manager.FindInstanceID(request.type, request.name));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(world.requests.size()));
}
BENCHMARK(BM_BuiltinTableLookup);

void BM_PeerFlatHashMapLookup(benchmark::State& state)
{
    World& world = GetWorld();
    for (auto _ : state)
    {
        for (const Request& request : world.requests)
        {
            // The peer needs an owned key; the table compares the text in place.
            const auto found = world.peer.find(
                std::make_pair(std::string(request.name.c_str(), request.name.size()), request.type->persistentTypeID));
            benchmark::DoNotOptimize(found == world.peer.end() ? 0 : found->second);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(world.requests.size()));
}
BENCHMARK(BM_PeerFlatHashMapLookup);
} // namespace

BENCHMARK_MAIN();
