// Lookups over a million file-object keys in both directions, and the
// insert / find / erase cycle of the pending-object table, each beside the
// peer container filled with the same pairs. The peers' times are the ones
// to compare against (goal: ours at least as fast).
#include <benchmark/benchmark.h>

#include <absl/container/btree_map.h>
#include <absl/container/flat_hash_map.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "Runtime/Serialization/PersistentStore/InstanceIDRemapper.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "Runtime/Serialization/PersistentStore/StoreHashMap.h"

namespace
{
constexpr size_t kKeyCount = 1000000;
constexpr int32_t kFileCount = 16;

const std::vector<FileObjectKey>& Keys()
{
    static const std::vector<FileObjectKey> keys = [] {
        std::vector<FileObjectKey> out;
        out.reserve(kKeyCount);
        std::mt19937_64 random(7);
        for (size_t i = 0; i < kKeyCount; ++i)
        {
            FileObjectKey key;
            key.serializedFileIndex = static_cast<int32_t>(random() % kFileCount);
            // Local identifiers of real files: 64-bit hashes or small counters.
            key.localIdentifier = (i % 2 == 0) ? static_cast<int64_t>(random() >> 1) : static_cast<int64_t>(i);
            out.push_back(key);
        }
        return out;
    }();
    return keys;
}

// The order in which lookups ask: shuffled, so neither side profits from order.
const std::vector<size_t>& LookupOrder()
{
    static const std::vector<size_t> order = [] {
        std::vector<size_t> out(kKeyCount);
        for (size_t i = 0; i < kKeyCount; ++i)
            out[i] = i;
        std::shuffle(out.begin(), out.end(), std::mt19937_64(11));
        return out;
    }();
    return order;
}

struct RemapperFixture
{
    RemapperFixture()
    {
        for (const FileObjectKey& key : Keys())
            ids.push_back(remapper.FileObjectKeyToInstanceID(key));
    }
    InstanceIDRemapper remapper;
    std::vector<int32_t> ids;
};

struct PeerFixture
{
    PeerFixture()
    {
        int32_t next = 0;
        for (const FileObjectKey& key : Keys())
        {
            auto inserted = byKey.emplace(key, next + 2);
            if (inserted.second)
            {
                next += 2;
                byID.emplace(next, key);
            }
            ids.push_back(inserted.first->second);
        }
    }
    absl::btree_map<FileObjectKey, int32_t> byKey;
    absl::btree_map<int32_t, FileObjectKey> byID;
    std::vector<int32_t> ids;
};

RemapperFixture& Remapper()
{
    static RemapperFixture fixture;
    return fixture;
}

PeerFixture& Peer()
{
    static PeerFixture fixture;
    return fixture;
}

void BM_RemapperKeyToID(benchmark::State& state)
{
    RemapperFixture& fixture = Remapper();
    const std::vector<FileObjectKey>& keys = Keys();
    for (auto _ : state)
    {
        int64_t sum = 0;
        for (size_t index : LookupOrder())
            sum += fixture.remapper.FileObjectKeyToInstanceID(keys[index]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kKeyCount));
}

void BM_BtreeKeyToID(benchmark::State& state)
{
    PeerFixture& fixture = Peer();
    const std::vector<FileObjectKey>& keys = Keys();
    for (auto _ : state)
    {
        int64_t sum = 0;
        for (size_t index : LookupOrder())
            sum += fixture.byKey.find(keys[index])->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kKeyCount));
}

void BM_RemapperIDToKey(benchmark::State& state)
{
    RemapperFixture& fixture = Remapper();
    for (auto _ : state)
    {
        int64_t sum = 0;
        FileObjectKey key;
        for (size_t index : LookupOrder())
        {
            fixture.remapper.InstanceIDToFileObjectKey(fixture.ids[index], key);
            sum += key.localIdentifier;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kKeyCount));
}

void BM_BtreeIDToKey(benchmark::State& state)
{
    PeerFixture& fixture = Peer();
    for (auto _ : state)
    {
        int64_t sum = 0;
        for (size_t index : LookupOrder())
            sum += fixture.byID.find(fixture.ids[index])->second.localIdentifier;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kKeyCount));
}

// A load's life in the pending table: every ID inserted, found twice (the
// read and the integration), then erased.
constexpr int32_t kPendingCount = 20000;

void BM_PendingTableCycle(benchmark::State& state)
{
    StoreHashMap<int32_t, PendingEntry, StoreIntKeyTraits> table(kMemTempAlloc);
    for (auto _ : state)
    {
        for (int32_t i = 1; i <= kPendingCount; ++i)
            table.Insert(i * 2, PendingEntry{nullptr, false, true});
        int64_t found = 0;
        for (int pass = 0; pass < 2; ++pass)
            for (int32_t i = 1; i <= kPendingCount; ++i)
                found += table.Find(i * 2) != nullptr;
        for (int32_t i = 1; i <= kPendingCount; ++i)
            table.Erase(i * 2);
        table.Clear();
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPendingCount);
}

void BM_FlatHashMapCycle(benchmark::State& state)
{
    absl::flat_hash_map<int32_t, PendingEntry> table;
    for (auto _ : state)
    {
        for (int32_t i = 1; i <= kPendingCount; ++i)
            table.emplace(i * 2, PendingEntry{nullptr, false, true});
        int64_t found = 0;
        for (int pass = 0; pass < 2; ++pass)
            for (int32_t i = 1; i <= kPendingCount; ++i)
                found += table.find(i * 2) != table.end();
        for (int32_t i = 1; i <= kPendingCount; ++i)
            table.erase(i * 2);
        absl::flat_hash_map<int32_t, PendingEntry>().swap(table);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPendingCount);
}
} // namespace

BENCHMARK(BM_RemapperKeyToID)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BtreeKeyToID)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemapperIDToKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BtreeIDToKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PendingTableCycle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlatHashMapCycle)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
