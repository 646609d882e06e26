// Opening a file whose metadata holds 160,000 types and as many objects, in
// format version 15 (objects name their type by raw class id, which maps to
// the type entry) and in version 16 (objects name the entry's index). The
// version-16 time is the one to compare against: both should be alike.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <new>
#include <vector>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileTypes.h"
#include "Runtime/Serialization/SerializedFile/SerializedObjectFile.h"
#include "Tests/Support/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
constexpr int32_t kTypeCount = 160000;

dynamic_array<uint8_t>& FileBytes(int32_t version)
{
    static dynamic_array<uint8_t> files[2] = {dynamic_array<uint8_t>(kMemTempAlloc),
                                              dynamic_array<uint8_t>(kMemTempAlloc)};
    dynamic_array<uint8_t>& bytes = files[version == 15 ? 0 : 1];
    if (!bytes.empty())
        return bytes;
    FixtureFile file;
    file.version = version;
    file.typeTreesEnabled = false;
    file.engineVersion = GetPlayerEngineVersionString();
    file.types.resize(kTypeCount);
    file.objects.resize(kTypeCount);
    for (int32_t i = 0; i < kTypeCount; ++i)
    {
        // Raw ids far apart from the entry indices, in no particular order.
        const int32_t raw = 1000000 + static_cast<int32_t>((static_cast<uint32_t>(i) * 2654435761u) % 50000000u);
        file.types[static_cast<size_t>(i)].classID = raw;
        FixtureObjectEntry& object = file.objects[static_cast<size_t>(i)];
        object.localIdentifier = i + 1;
        object.typeKey = version <= 15 ? raw : i;
        object.data.assign(4, 0);
    }
    for (uint8_t byte : WriteSerializedFixture(file))
        bytes.push_back(byte);
    return bytes;
}

void OpenMetadata(benchmark::State& state, int32_t version)
{
    if (GetTypeRegistry() == nullptr)
        TypeRegistry::CreateGlobal();
    dynamic_array<uint8_t>& bytes = FileBytes(version);
    for (auto _ : state)
    {
        SerializedObjectFile* file = NewSerializedObjectFile();
        auto* cache = new (kMemSerialization, 16, __FILE__, __LINE__) MemoryCacheReader(bytes);
        const int32_t result = file->InitializeReadWithCache(cache, 0, 0, -1);
        if (result != 0 || file->GetObjects().size() != static_cast<size_t>(kTypeCount))
            state.SkipWithError("the file did not open");
        ReleaseSerializedObjectFile(file);
    }
    state.SetItemsProcessed(state.iterations() * kTypeCount);
}

void BM_OpenVersion15Metadata(benchmark::State& state)
{
    OpenMetadata(state, 15);
}
void BM_OpenVersion16Metadata(benchmark::State& state)
{
    OpenMetadata(state, 16);
}
BENCHMARK(BM_OpenVersion15Metadata)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenVersion16Metadata)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
