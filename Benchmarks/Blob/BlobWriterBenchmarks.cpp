// 10^4 structures, each with an offset pointer to a 12- to 64-byte array,
// half of the arrays repeating earlier ones: the blob writer with reuse on
// against flatbuffers' builder with shared strings for the arrays.
#include <benchmark/benchmark.h>

#include <flatbuffers/flatbuffers.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Serialization/Blob/BlobWriter.h"

namespace
{
constexpr int kStructures = 10000;

std::vector<std::string> MakeArrays()
{
    std::vector<std::string> arrays;
    uint32_t seed = 12345;
    for (int i = 0; i < kStructures; ++i)
    {
        if (i % 2 == 1)
        {
            arrays.push_back(arrays[static_cast<size_t>((seed >> 8) % arrays.size())]);
            seed = seed * 1664525u + 1013904223u;
            continue;
        }
        seed = seed * 1664525u + 1013904223u;
        const size_t length = 12 + (seed >> 16) % 53;
        std::string bytes(length, '\0');
        for (char& c : bytes)
        {
            seed = seed * 1664525u + 1013904223u;
            c = static_cast<char>(seed >> 24);
        }
        arrays.push_back(bytes);
    }
    return arrays;
}

const std::vector<std::string>& Arrays()
{
    static const std::vector<std::string> arrays = MakeArrays();
    return arrays;
}

void BM_BlobWriterReuse(benchmark::State& state)
{
    const std::vector<std::string>& arrays = Arrays();
    size_t bytes = 0;
    for (auto _ : state)
    {
        dynamic_array<uint8_t> blob(kMemSerialization);
        BlobWriter writer(blob, 0, kRunningPlayerPlatform);
        writer.SetReuseIdenticalData(true);
        const bool reserved = writer.BeginStructure(nullptr, 8, 8);
        writer.TransferOffsetArray(arrays.data(), arrays.size(), 8, 8,
                                   [](BlobWriter& w, const std::string& array) {
                                       w.TransferOffsetArray(array.data(), array.size(), 1, 1,
                                                             [](BlobWriter& inner, const char& c) { inner.Transfer(c); });
                                   });
        writer.EndStructure(reserved);
        bytes = blob.size();
        benchmark::DoNotOptimize(blob.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BlobWriterReuse)->Unit(benchmark::kMillisecond);

void BM_FlatBufferBuilderSharedStrings(benchmark::State& state)
{
    const std::vector<std::string>& arrays = Arrays();
    size_t bytes = 0;
    for (auto _ : state)
    {
        flatbuffers::FlatBufferBuilder builder;
        std::vector<flatbuffers::Offset<flatbuffers::String>> offsets;
        offsets.reserve(arrays.size());
        for (const std::string& array : arrays)
            offsets.push_back(builder.CreateSharedString(array));
        auto vector = builder.CreateVector(offsets);
        builder.Finish(vector);
        bytes = builder.GetSize();
        benchmark::DoNotOptimize(builder.GetBufferPointer());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FlatBufferBuilderSharedStrings)->Unit(benchmark::kMillisecond);
} // namespace
BENCHMARK_MAIN();
