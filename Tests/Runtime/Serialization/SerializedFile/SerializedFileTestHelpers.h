#pragma once
// Opening fixture bytes as a serialized file through a memory cache, and
// building the fixture asset's file in any version.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/SerializedFile/SerializedObjectFile.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Tests/Support/SerializedFileWriter/FixtureAsset.h"
#include "Tests/Support/SerializedFileWriter/SerializedFileWriter.h"

namespace orvix::test
{
struct OpenedFixture
{
    explicit OpenedFixture(const std::vector<uint8_t>& data, int32_t readFlags = 0) : bytes(kMemTest)
    {
        for (uint8_t byte : data)
            bytes.push_back(byte);
        file = NewSerializedObjectFile();
        auto* cache = new (kMemSerialization, 16, __FILE__, __LINE__) MemoryCacheReader(bytes);
        result = file->InitializeReadWithCache(cache, readFlags, 0, -1);
    }
    ~OpenedFixture() { ReleaseSerializedObjectFile(file); }
    OpenedFixture(const OpenedFixture&) = delete;
    OpenedFixture& operator=(const OpenedFixture&) = delete;

    dynamic_array<uint8_t> bytes;
    SerializedObjectFile* file = nullptr;
    int32_t result = 0;
};

// A live asset whose data and layout the fixtures store.
class FixtureSource
{
public:
    FixtureSource()
    {
        asset = static_cast<FixtureAsset*>(
            ProduceObjectOfClass<FixtureAsset>(kMemBaseObject, kObjectCreateDeferRegistration));
        asset->SetName("stored");
        asset->m_Value = 41;
        asset->m_Scale = 2.5f;
        tree = BuildObjectTypeTree(*asset);
    }
    ~FixtureSource()
    {
        DeleteFixtureTypeTree(tree);
        asset->~FixtureAsset();
        FreeMemory(asset, kMemBaseObject);
    }
    FixtureSource(const FixtureSource&) = delete;
    FixtureSource& operator=(const FixtureSource&) = delete;

    std::vector<uint8_t> Data() { return WriteObjectData(*asset); }

    FixtureAsset* asset = nullptr;
    TypeTree* tree = nullptr;
};

// One type (the fixture asset) and the given objects of it.
inline FixtureFile MakeAssetFile(int32_t version, bool bigEndian, const TypeTree* tree,
                                 const std::vector<uint8_t>& data, const std::vector<int64_t>& localIDs)
{
    FixtureFile file;
    file.version = version;
    file.bigEndian = bigEndian;
    FixtureTypeEntry type;
    type.classID = kFixtureAssetClassID;
    type.typeHash[0] = 0x1234;
    type.tree = tree;
    file.types.push_back(type);
    for (int64_t local : localIDs)
    {
        FixtureObjectEntry object;
        object.localIdentifier = local;
        object.typeKey = version >= 16 ? 0 : kFixtureAssetClassID;
        object.classID = static_cast<int16_t>(kFixtureAssetClassID);
        object.data = data;
        file.objects.push_back(object);
    }
    return file;
}
} // namespace orvix::test

namespace orvix::test
{
// The fixture asset's stream data in big-endian order, written field by
// field: name, m_Value, m_Scale, m_Ref (file ID, path ID).
inline std::vector<uint8_t> AssetData(bool bigEndian, const char* name, int32_t value, float scale, int32_t fileID,
                                      int64_t pathID)
{
    std::vector<uint8_t> out;
    auto put = [&](uint64_t bits, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<uint8_t>(bits >> (8 * (bigEndian ? bytes - 1 - i : i))));
    };
    const uint32_t length = static_cast<uint32_t>(std::strlen(name));
    put(length, 4);
    for (uint32_t i = 0; i < length; ++i)
        out.push_back(static_cast<uint8_t>(name[i]));
    while (out.size() % 4 != 0)
        out.push_back(0);
    put(static_cast<uint32_t>(value), 4);
    uint32_t scaleBits = 0;
    std::memcpy(&scaleBits, &scale, 4);
    put(scaleBits, 4);
    put(static_cast<uint32_t>(fileID), 4);
    put(static_cast<uint64_t>(pathID), 8);
    return out;
}

inline std::vector<uint8_t> BigEndianAssetData(const char* name, int32_t value, float scale, int32_t fileID,
                                               int64_t pathID)
{
    return AssetData(true, name, value, scale, fileID, pathID);
}
// Runs work on a thread of its own and gives whether it finished within
// about ten seconds. Work stuck in the open of the FIFO at fifoPath is then
// released by writers (after onTimeout), so the test ends either way.
inline bool FinishesWithoutBlockingOnFifo(const std::string& fifoPath, const std::function<void()>& work,
                                          const std::function<void()>& onTimeout = {})
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done.store(true);
    });
    for (int waited = 0; waited < 200 && !done.load(); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const bool finished = done.load();
    if (onTimeout)
        onTimeout();
    while (!done.load())
    {
        const int writer = ::open(fifoPath.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    worker.join();
    return finished;
}
// Opens the path link again and again (openAt, count times) while another
// thread keeps pointing it at the regular file and at the FIFO in turn;
// whether every open finished without blocking on the FIFO.
inline bool OpensWithoutBlockingWhileAFifoIsSwappedIn(const std::string& regular, const std::string& fifo,
                                                      const std::string& link,
                                                      const std::function<void(const std::string&)>& openAt, int count)
{
    const std::string next = link + ".next";
    if (::symlink(regular.c_str(), link.c_str()) != 0)
        return false;
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        for (int i = 0; !stop.load(std::memory_order_relaxed); ++i)
        {
            ::unlink(next.c_str());
            if (::symlink((i % 2 == 0 ? fifo : regular).c_str(), next.c_str()) == 0)
                ::rename(next.c_str(), link.c_str());
        }
    });
    const bool finished = FinishesWithoutBlockingOnFifo(
        fifo,
        [&] {
            for (int i = 0; i < count; ++i)
                openAt(link);
        },
        [&] {
            stop.store(true);
            swapper.join();
        });
    if (swapper.joinable())
    {
        stop.store(true);
        swapper.join();
    }
    return finished;
}
} // namespace orvix::test
