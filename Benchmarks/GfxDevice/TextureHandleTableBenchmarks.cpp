// TextureHandleTable lookups (the lock-free reader path of the devices)
// against absl::flat_hash_map<int32_t, void*>::find, over the same 1,000 live
// texture identifiers.

#include "Runtime/GfxDevice/TextureHandleTable.h"

#include <absl/container/flat_hash_map.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
const int kLiveTextures = 1000;
// Identifiers as the device hands them out: 11 upwards.
const int32_t kFirstTextureID = 11;

void* NativeOf(int32_t id)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(id) * 64);
}

// The lookup order: a fixed stride through the live identifiers, so both
// tables see the same keys in the same order.
std::vector<int32_t> LookupOrder()
{
    std::vector<int32_t> keys;
    keys.reserve(kLiveTextures);
    for (int i = 0; i < kLiveTextures; ++i)
        keys.push_back(kFirstTextureID + (i * 617) % kLiveTextures);
    return keys;
}

void BM_TextureHandleTableFind(benchmark::State& state)
{
    CreateTextureHandleTable();
    TextureHandleTable& table = *GetTextureHandleTable();
    for (int i = 0; i < kLiveTextures; ++i)
        table.Register(kFirstTextureID + i, NativeOf(kFirstTextureID + i));
    const std::vector<int32_t> keys = LookupOrder();
    for (auto _ : state)
    {
        for (int32_t key : keys)
            benchmark::DoNotOptimize(table.Find(key));
    }
    state.SetItemsProcessed(state.iterations() * kLiveTextures);
    DestroyTextureHandleTable();
}
BENCHMARK(BM_TextureHandleTableFind);

void BM_AbslFlatHashMapFind(benchmark::State& state)
{
    absl::flat_hash_map<int32_t, void*> map;
    for (int i = 0; i < kLiveTextures; ++i)
        map.emplace(kFirstTextureID + i, NativeOf(kFirstTextureID + i));
    const std::vector<int32_t> keys = LookupOrder();
    for (auto _ : state)
    {
        for (int32_t key : keys)
        {
            const auto found = map.find(key);
            benchmark::DoNotOptimize(found != map.end() ? found->second : nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * kLiveTextures);
}
BENCHMARK(BM_AbslFlatHashMapFind);
} // namespace

BENCHMARK_MAIN();
