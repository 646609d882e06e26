// The stream visitors through memory caches against cereal's binary archives
// over a string stream: 10^5 records of ten scalars, and one array of 10^6
// Vector3f, written and read. Throughput is bytes of engine stream per second.
#include <benchmark/benchmark.h>

#include <cereal/archives/binary.hpp>
#include <cereal/types/vector.hpp>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"

namespace
{
constexpr int kRecordCount = 100000;
constexpr int kPointCount = 1000000;

struct Record
{
    int32_t a = 1;
    int32_t b = 2;
    uint32_t c = 3;
    float d = 4;
    float e = 5;
    float f = 6;
    int64_t g = 7;
    uint64_t h = 8;
    double i = 9;
    int32_t j = 10;

    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
        transfer.Transfer(c, "c");
        transfer.Transfer(d, "d");
        transfer.Transfer(e, "e");
        transfer.Transfer(f, "f");
        transfer.Transfer(g, "g");
        transfer.Transfer(h, "h");
        transfer.Transfer(i, "i");
        transfer.Transfer(j, "j");
    }
    template<class Archive> void serialize(Archive& archive) { archive(a, b, c, d, e, f, g, h, i, j); }
};

struct Point
{
    float x = 0;
    float y = 0;
    float z = 0;
    template<class Archive> void serialize(Archive& archive) { archive(x, y, z); }
};

std::vector<Record> MakeRecords()
{
    std::vector<Record> records(kRecordCount);
    for (int n = 0; n < kRecordCount; ++n)
        records[static_cast<size_t>(n)].a = n;
    return records;
}

struct Points
{
    dynamic_array<Vector3f> points{kMemTempAlloc};
    template<class T> void Transfer(T& transfer) { transfer.Transfer(points, "points"); }
};

void FillPoints(Points& engine, std::vector<Point>& peer)
{
    engine.points.resize_uninitialized(kPointCount);
    peer.resize(kPointCount);
    for (int n = 0; n < kPointCount; ++n)
    {
        const float v = static_cast<float>(n);
        engine.points[static_cast<size_t>(n)] = Vector3f(v, v + 1, v + 2);
        peer[static_cast<size_t>(n)] = Point{v, v + 1, v + 2};
    }
}

template<class T> uint64_t WriteEngine(T& value, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheWriter cache(bytes);
    BinaryWriteTransfer writer(0);
    writer.GetCachedWriter().InitWrite(cache);
    value.Transfer(writer);
    writer.GetCachedWriter().CompleteWriting();
    return bytes.size();
}

void BM_RecordsWrite_Engine(benchmark::State& state)
{
    std::vector<Record> records = MakeRecords();
    uint64_t size = 0;
    for (auto _ : state)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter cache(bytes);
        BinaryWriteTransfer writer(0);
        writer.GetCachedWriter().InitWrite(cache);
        for (Record& record : records)
            record.Transfer(writer);
        writer.GetCachedWriter().CompleteWriting();
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_RecordsWrite_Engine)->Unit(benchmark::kMillisecond);

void BM_RecordsWrite_Cereal(benchmark::State& state)
{
    std::vector<Record> records = MakeRecords();
    uint64_t size = 0;
    for (auto _ : state)
    {
        std::ostringstream stream;
        {
            cereal::BinaryOutputArchive archive(stream);
            for (Record& record : records)
                archive(record);
        }
        size = stream.str().size();
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_RecordsWrite_Cereal)->Unit(benchmark::kMillisecond);

void BM_RecordsRead_Engine(benchmark::State& state)
{
    std::vector<Record> records = MakeRecords();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter cache(bytes);
        BinaryWriteTransfer writer(0);
        writer.GetCachedWriter().InitWrite(cache);
        for (Record& record : records)
            record.Transfer(writer);
        writer.GetCachedWriter().CompleteWriting();
    }
    std::vector<Record> read(kRecordCount);
    for (auto _ : state)
    {
        MemoryCacheReader cache(bytes);
        BinaryReadTransfer reader(0);
        reader.GetCachedReader().InitRead(cache, 0, bytes.size());
        for (Record& record : read)
            record.Transfer(reader);
        reader.GetCachedReader().End();
        benchmark::DoNotOptimize(read.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_RecordsRead_Engine)->Unit(benchmark::kMillisecond);

void BM_RecordsRead_Cereal(benchmark::State& state)
{
    std::vector<Record> records = MakeRecords();
    std::ostringstream out;
    {
        cereal::BinaryOutputArchive archive(out);
        for (Record& record : records)
            archive(record);
    }
    const std::string bytes = out.str();
    std::vector<Record> read(kRecordCount);
    for (auto _ : state)
    {
        std::istringstream stream(bytes);
        cereal::BinaryInputArchive archive(stream);
        for (Record& record : read)
            archive(record);
        benchmark::DoNotOptimize(read.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_RecordsRead_Cereal)->Unit(benchmark::kMillisecond);

void BM_PointsWrite_Engine(benchmark::State& state)
{
    Points engine;
    std::vector<Point> peer;
    FillPoints(engine, peer);
    uint64_t size = 0;
    for (auto _ : state)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        size = WriteEngine(engine, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_PointsWrite_Engine)->Unit(benchmark::kMillisecond);

void BM_PointsWrite_Cereal(benchmark::State& state)
{
    Points engine;
    std::vector<Point> peer;
    FillPoints(engine, peer);
    uint64_t size = 0;
    for (auto _ : state)
    {
        std::ostringstream stream;
        {
            cereal::BinaryOutputArchive archive(stream);
            archive(peer);
        }
        size = stream.str().size();
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_PointsWrite_Cereal)->Unit(benchmark::kMillisecond);

void BM_PointsRead_Engine(benchmark::State& state)
{
    Points engine;
    std::vector<Point> peer;
    FillPoints(engine, peer);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteEngine(engine, bytes);
    for (auto _ : state)
    {
        Points read;
        MemoryCacheReader cache(bytes);
        BinaryReadTransfer reader(0);
        reader.GetCachedReader().InitRead(cache, 0, bytes.size());
        read.Transfer(reader);
        reader.GetCachedReader().End();
        benchmark::DoNotOptimize(read.points.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_PointsRead_Engine)->Unit(benchmark::kMillisecond);

void BM_PointsRead_Cereal(benchmark::State& state)
{
    Points engine;
    std::vector<Point> peer;
    FillPoints(engine, peer);
    std::ostringstream out;
    {
        cereal::BinaryOutputArchive archive(out);
        archive(peer);
    }
    const std::string bytes = out.str();
    for (auto _ : state)
    {
        std::vector<Point> read;
        std::istringstream stream(bytes);
        cereal::BinaryInputArchive archive(stream);
        archive(read);
        benchmark::DoNotOptimize(read.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_PointsRead_Cereal)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
