// Managed field serialization against its peers, over the real runtime with
// the serialization test scripts loaded by a scripting manager: the stream
// read and write of ten thousand script objects of about thirty mixed fields
// against cereal's binary archive of an equal C++ struct, and the read of a
// million-element float[] and Vector3[] against a memcpy of the same bytes,
// and the read of a hundred thousand nested structs and of as many
// references to loaded objects against cereal reading a std::vector of the
// equal C++ struct and of (int32, int64) pairs.
#include <benchmark/benchmark.h>

#include <cereal/archives/binary.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/utility.hpp>
#include <cereal/types/vector.hpp>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedHandle.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/MonoBehaviour/MonoScriptCache.h"
#include "Runtime/Mono/Scripts/TextAsset.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Tests/Runtime/Mono/Serialization/Process/SerializationProcessWorld.h"

namespace
{
constexpr int kObjects = 10000;
constexpr int kElements = 1000000;
constexpr int kCollectionElements = 100000;
constexpr int kLoadedObjects = 100;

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
    ManagedObjectRef collections = nullptr;
    ManagedHandle collectionsHandle;
    std::vector<int32_t> loadedIDs;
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
        made.collections = NewManagedObjectWithConstructor(FindClassInLoadedImages("Serial", "BigCollections"));
        NewStrongManagedHandle(made.collectionsHandle, made.collections);
        for (int i = 0; i < kLoadedObjects; ++i)
        {
            Object* asset = ProduceObject(TextAsset::GetClassType(), TextAsset::GetClassType(), 0, kMemBaseObject,
                                          kObjectCreateNormal);
            if (asset != nullptr)
                made.loadedIDs.push_back(asset->GetInstanceID());
        }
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
struct ParticlePeer
{
    Vector3Peer position;
    float size;
    int32_t id;
    template<class A> void serialize(A& archive) { archive(position, size, id); }
};

void AppendBytes(dynamic_array<uint8_t>& bytes, const void* data, size_t size)
{
    const size_t at = bytes.size();
    bytes.resize_uninitialized(at + size);
    std::memcpy(bytes.data() + at, data, size);
}

// BigCollections' stream: the particle array, then the asset array.
dynamic_array<uint8_t> CollectionStream(bool particles, const std::vector<int32_t>& loadedIDs)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    const int32_t count = kCollectionElements;
    const int32_t none = 0;
    AppendBytes(bytes, particles ? &count : &none, 4);
    for (int32_t i = 0; particles && i < count; ++i)
    {
        const ParticlePeer particle = {{float(i), 1.0f, 2.0f}, 0.5f, i};
        AppendBytes(bytes, &particle.position, 12);
        AppendBytes(bytes, &particle.size, 4);
        AppendBytes(bytes, &particle.id, 4);
    }
    AppendBytes(bytes, particles ? &none : &count, 4);
    for (int32_t i = 0; !particles && i < count; ++i)
    {
        // Memory mode: the instance ID, then a path id of 0.
        const int32_t id = loadedIDs.empty() ? 0 : loadedIDs[static_cast<size_t>(i) % loadedIDs.size()];
        const int64_t path = 0;
        AppendBytes(bytes, &id, 4);
        AppendBytes(bytes, &path, 8);
    }
    return bytes;
}

void ReadCollections(benchmark::State& state, bool particles)
{
    Scripts& scripts = GetScripts();
    MonoClass* klass = GetManagedObjectMonoClass(scripts.collections);
    dynamic_array<uint8_t> bytes = CollectionStream(particles, scripts.loadedIDs);
    for (auto _ : state)
    {
        MemoryCacheReader memory(bytes);
        BinaryReadTransfer reader(0);
        reader.GetCachedReader().InitRead(memory, 0, bytes.size());
        TransferManagedFields(reader, scripts.collections, klass, nullptr);
        reader.GetCachedReader().End();
    }
    state.SetItemsProcessed(state.iterations() * kCollectionElements);
}

void BM_TransferManagedFieldsNestedStructArrayRead(benchmark::State& state)
{
    ReadCollections(state, true);
}
BENCHMARK(BM_TransferManagedFieldsNestedStructArrayRead)->Unit(benchmark::kMillisecond);

void BM_TransferManagedFieldsReferenceArrayRead(benchmark::State& state)
{
    ReadCollections(state, false);
}
BENCHMARK(BM_TransferManagedFieldsReferenceArrayRead)->Unit(benchmark::kMillisecond);

template<class T> void CerealReadVector(benchmark::State& state, const std::vector<T>& source)
{
    std::ostringstream out;
    {
        cereal::BinaryOutputArchive archive(out);
        archive(source);
    }
    const std::string stored = out.str();
    std::vector<T> target;
    for (auto _ : state)
    {
        std::istringstream in(stored);
        cereal::BinaryInputArchive archive(in);
        archive(target);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}

void BM_CerealNestedStructVectorRead(benchmark::State& state)
{
    std::vector<ParticlePeer> source;
    for (int32_t i = 0; i < kCollectionElements; ++i)
        source.push_back({{float(i), 1.0f, 2.0f}, 0.5f, i});
    CerealReadVector(state, source);
}
BENCHMARK(BM_CerealNestedStructVectorRead)->Unit(benchmark::kMillisecond);

void BM_CerealReferencePairVectorRead(benchmark::State& state)
{
    std::vector<std::pair<int32_t, int64_t>> source;
    for (int32_t i = 0; i < kCollectionElements; ++i)
        source.emplace_back(i % kLoadedObjects + 1, 0);
    CerealReadVector(state, source);
}
BENCHMARK(BM_CerealReferencePairVectorRead)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().InitializeMainThread();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
