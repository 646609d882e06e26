// Managed field serialization against its peers, over the real runtime with
// the serialization test scripts loaded by a scripting manager: the stream
// read and write of ten thousand script objects of about thirty mixed fields
// against cereal's binary archive of an equal C++ struct, and the read of a
// million-element float[] and Vector3[] against a memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cereal/archives/binary.hpp>
#include <cereal/types/string.hpp>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedHandle.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/MonoBehaviour/MonoScriptCache.h"
#include "Tests/Runtime/Mono/Serialization/Process/SerializationProcessWorld.h"

namespace
{
constexpr int kObjects = 10000;
constexpr int kElements = 1000000;

struct Vector3Peer
{
    float x, y, z;
    template<class A> void serialize(A& archive) { archive(x, y, z); }
};
struct Vector4Peer
{
    float x, y, z, w;
    template<class A> void serialize(A& archive) { archive(x, y, z, w); }
};

// The C++ twin of the script class "BenchmarkFields".
struct FieldsPeer
{
    int32_t i[8] = {};
    float f[8] = {};
    bool b[4] = {};
    int64_t l[2] = {};
    double d[2] = {};
    Vector3Peer v[3] = {};
    Vector4Peer q = {};
    Vector4Peer c = {};
    std::string s = "benchmark text";

    template<class A> void serialize(A& archive)
    {
        for (int32_t& value : i)
            archive(value);
        for (float& value : f)
            archive(value);
        for (bool& value : b)
            archive(value);
        for (int64_t& value : l)
            archive(value);
        for (double& value : d)
            archive(value);
        for (Vector3Peer& value : v)
            archive(value);
        archive(q, c, s);
    }
};

struct Scripts
{
    MonoClass* fields = nullptr;
    MonoScriptCache* record = nullptr;
    std::vector<ManagedObjectRef> objects;
    // Strong handles keep the objects from the collector.
    std::vector<ManagedHandle> handles;
    ManagedObjectRef arrays = nullptr;
    ManagedHandle arraysHandle;
};

Scripts& GetScripts()
{
    static Scripts scripts = [] {
        Scripts made;
        static orvix::test::SerializationWorld* world = new orvix::test::SerializationWorld();
        if (!world->Start())
            return made;
        made.fields = FindClassInLoadedImages("Serial", "BenchmarkFields");
        made.record = CreateMonoScriptCache(made.fields, nullptr, 0);
        made.handles.resize(kObjects);
        for (int i = 0; i < kObjects; ++i)
        {
            ManagedObjectRef object = NewManagedObjectWithConstructor(made.fields);
            made.objects.push_back(object);
            NewStrongManagedHandle(made.handles[static_cast<size_t>(i)], object);
        }
        made.arrays = NewManagedObjectWithConstructor(FindClassInLoadedImages("Serial", "BigArrays"));
        NewStrongManagedHandle(made.arraysHandle, made.arrays);
        return made;
    }();
    return scripts;
}

void WriteObjects(dynamic_array<uint8_t>& bytes, Scripts& scripts)
{
    bytes.clear();
    MemoryCacheWriter memory(bytes);
    BinaryWriteTransfer writer(0);
    writer.GetCachedWriter().InitWrite(memory);
    for (ManagedObjectRef object : scripts.objects)
        TransferManagedFields(writer, object, scripts.fields, scripts.record);
    writer.GetCachedWriter().CompleteWriting();
}

void BM_TransferManagedFieldsBinaryWrite(benchmark::State& state)
{
    Scripts& scripts = GetScripts();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    for (auto _ : state)
    {
        WriteObjects(bytes, scripts);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_TransferManagedFieldsBinaryWrite)->Unit(benchmark::kMillisecond);

void BM_CerealBinaryWrite(benchmark::State& state)
{
    std::vector<FieldsPeer> peers(kObjects);
    for (auto _ : state)
    {
        std::ostringstream out;
        {
            cereal::BinaryOutputArchive archive(out);
            for (FieldsPeer& peer : peers)
                archive(peer);
        }
        benchmark::DoNotOptimize(out.tellp());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_CerealBinaryWrite)->Unit(benchmark::kMillisecond);

void BM_TransferManagedFieldsBinaryRead(benchmark::State& state)
{
    Scripts& scripts = GetScripts();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjects(bytes, scripts);
    for (auto _ : state)
    {
        MemoryCacheReader memory(bytes);
        BinaryReadTransfer reader(0);
        reader.GetCachedReader().InitRead(memory, 0, bytes.size());
        for (ManagedObjectRef object : scripts.objects)
            TransferManagedFields(reader, object, scripts.fields, scripts.record);
        reader.GetCachedReader().End();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_TransferManagedFieldsBinaryRead)->Unit(benchmark::kMillisecond);

void BM_CerealBinaryRead(benchmark::State& state)
{
    std::vector<FieldsPeer> peers(kObjects);
    std::ostringstream out;
    {
        cereal::BinaryOutputArchive archive(out);
        for (FieldsPeer& peer : peers)
            archive(peer);
    }
    const std::string stored = out.str();
    for (auto _ : state)
    {
        std::istringstream in(stored);
        cereal::BinaryInputArchive archive(in);
        for (FieldsPeer& peer : peers)
            archive(peer);
        benchmark::DoNotOptimize(peers.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_CerealBinaryRead)->Unit(benchmark::kMillisecond);

// A stream holding the one array field of "BigArrays" (the other empty).
dynamic_array<uint8_t> ArrayStream(int32_t elementSize, bool first)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    const int32_t count = kElements;
    const int32_t none = 0;
    auto append = [&](const void* data, size_t size) {
        const size_t at = bytes.size();
        bytes.resize_uninitialized(at + size);
        std::memcpy(bytes.data() + at, data, size);
    };
    if (!first)
        append(&none, 4);
    append(&count, 4);
    const size_t at = bytes.size();
    bytes.resize_uninitialized(at + static_cast<size_t>(count) * static_cast<size_t>(elementSize));
    for (size_t i = at; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    if (first)
        append(&none, 4);
    return bytes;
}

void ReadArrays(benchmark::State& state, int32_t elementSize, bool first)
{
    Scripts& scripts = GetScripts();
    MonoClass* klass = GetManagedObjectMonoClass(scripts.arrays);
    dynamic_array<uint8_t> bytes = ArrayStream(elementSize, first);
    for (auto _ : state)
    {
        MemoryCacheReader memory(bytes);
        BinaryReadTransfer reader(0);
        reader.GetCachedReader().InitRead(memory, 0, bytes.size());
        TransferManagedFields(reader, scripts.arrays, klass, nullptr);
        reader.GetCachedReader().End();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kElements) * elementSize);
}

void BM_TransferManagedFieldsFloatArrayRead(benchmark::State& state)
{
    ReadArrays(state, 4, true);
}
BENCHMARK(BM_TransferManagedFieldsFloatArrayRead)->Unit(benchmark::kMillisecond);

void BM_TransferManagedFieldsVector3ArrayRead(benchmark::State& state)
{
    ReadArrays(state, 12, false);
}
BENCHMARK(BM_TransferManagedFieldsVector3ArrayRead)->Unit(benchmark::kMillisecond);

void CopyArrays(benchmark::State& state, int32_t elementSize)
{
    std::vector<uint8_t> source(static_cast<size_t>(kElements) * static_cast<size_t>(elementSize), 1);
    std::vector<uint8_t> target(source.size());
    for (auto _ : state)
    {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}

void BM_MemcpyFloatArray(benchmark::State& state)
{
    CopyArrays(state, 4);
}
BENCHMARK(BM_MemcpyFloatArray)->Unit(benchmark::kMillisecond);

void BM_MemcpyVector3Array(benchmark::State& state)
{
    CopyArrays(state, 12);
}
BENCHMARK(BM_MemcpyVector3Array)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().InitializeMainThread();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
