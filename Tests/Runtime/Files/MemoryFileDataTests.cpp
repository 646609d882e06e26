#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <new>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Files/BlockedMemoryFileData.h"
#include "Runtime/Files/ContiguousMemoryFileData.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
template<typename T, typename... Args> T* Make(Args... args)
{
    return new (kMemFile, 16, "", __LINE__) T(args...);
}

std::vector<uint8_t> Read(MemoryFileData& data, uint64_t position, uint64_t size)
{
    std::vector<uint8_t> out(size, 0xEE);
    out.resize(data.ReadAt(position, size, out.data()));
    return out;
}

TEST(BlockedMemoryFileData, WritesLeaveUnwrittenBlocksReadingAsZeros)
{
    BlockedMemoryFileData* data = Make<BlockedMemoryFileData>(kMemFile, uint64_t(8192));
    const char text[] = "payload";
    EXPECT_EQ(data->WriteAt(20000, 7, text), 7u);
    EXPECT_EQ(data->GetSize(), 20007u);
    const std::vector<uint8_t> head = Read(*data, 0, 20000);
    ASSERT_EQ(head.size(), 20000u);
    EXPECT_EQ(head, std::vector<uint8_t>(20000, 0));
    const std::vector<uint8_t> tail = Read(*data, 19998, 100);
    EXPECT_EQ(tail, (std::vector<uint8_t>{0, 0, 'p', 'a', 'y', 'l', 'o', 'a', 'd'}));
    data->Release();
}

TEST(BlockedMemoryFileData, NewBlocksAroundAWriteReadAsZerosOverDirtiedMemory)
{
    for (int round = 0; round < 8; ++round)
    {
        // Blocks of the same size freed just before are what the allocator hands out next.
        std::vector<void*> dirty;
        for (int i = 0; i < 4; ++i)
        {
            void* block = AllocateMemory(8192, 16, kMemFile);
            ASSERT_NE(block, nullptr);
            std::memset(block, 0xAB, 8192);
            dirty.push_back(block);
        }
        for (void* block : dirty)
            FreeMemory(block, kMemFile);
        BlockedMemoryFileData* data = Make<BlockedMemoryFileData>(kMemFile, uint64_t(8192));
        const uint64_t at = 20000 + static_cast<uint64_t>(round) * 3000;
        EXPECT_EQ(data->WriteAt(at, 7, "payload"), 7u);
        const std::vector<uint8_t> head = Read(*data, 0, at);
        EXPECT_EQ(head, std::vector<uint8_t>(at, 0)) << round;
        data->Release();
    }
}

TEST(BlockedMemoryFileData, ALockWhoseCopyCannotBeMadeLeavesTheContentUnlocked)
{
    // Two blocks of 2^63 bytes: a copy of nearly 2^64 bytes is an impossible size.
    const uint64_t length = UINT64_MAX - 100;
    BlockedMemoryFileData* data = Make<BlockedMemoryFileData>(kMemFile, uint64_t(1) << 63);
    data->SetLength(length);
    void* locked = reinterpret_cast<void*>(1);
    EXPECT_FALSE(data->Lock(locked));
    EXPECT_EQ(locked, nullptr);
    // Another thread must still get in.
    auto sized = std::make_shared<std::promise<uint64_t>>();
    std::future<uint64_t> answer = sized->get_future();
    std::thread other([data, sized] { sized->set_value(data->GetSize()); });
    if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
    {
        other.detach();
        FAIL() << "the content stayed locked";
    }
    other.join();
    EXPECT_EQ(answer.get(), length);
    data->Release();
}

TEST(BlockedMemoryFileData, SizesReadsAndLengths)
{
    struct Case
    {
        const char* name;
        uint64_t writeAt;
        uint64_t writeSize;
        uint64_t setLength; // UINT64_MAX: none
        uint64_t size;
        uint64_t readAt;
        uint64_t readCount;
    };
    const Case cases[] = {
        {"0-byte write at 100", 100, 0, UINT64_MAX, 100, 0, 100},
        {"read at the size", 0, 50, UINT64_MAX, 50, 50, 0},
        {"read beyond the size", 0, 50, UINT64_MAX, 50, 51, 0},
        {"read across blocks", 8000, 400, UINT64_MAX, 8400, 8100, 300},
        {"length cut", 0, 20000, 9000, 9000, 8990, 10},
        {"length grown", 0, 10, 30000, 30000, 29990, 10},
    };
    for (const Case& c : cases)
    {
        BlockedMemoryFileData* data = Make<BlockedMemoryFileData>(kMemFile, uint64_t(8192));
        std::vector<uint8_t> bytes(c.writeSize);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + 1);
        EXPECT_EQ(data->WriteAt(c.writeAt, bytes.size(), bytes.data()), c.writeSize) << c.name;
        if (c.setLength != UINT64_MAX)
            data->SetLength(c.setLength);
        EXPECT_EQ(data->GetSize(), c.size) << c.name;
        EXPECT_EQ(Read(*data, c.readAt, 300).size(), c.readCount) << c.name;
        data->Release();
    }
}

TEST(BlockedMemoryFileData, LockCloneAndSharing)
{
    BlockedMemoryFileData* data = Make<BlockedMemoryFileData>(kMemFile, uint64_t(16));
    void* locked = reinterpret_cast<void*>(1);
    ASSERT_TRUE(data->Lock(locked));
    EXPECT_EQ(locked, nullptr);
    data->Unlock(locked);

    const std::string text = "0123456789abcdefghijklmnopqrstuvwxyz";
    data->WriteAt(0, 10, text.data());
    ASSERT_TRUE(data->Lock(locked));
    EXPECT_EQ(std::memcmp(locked, text.data(), 10), 0);
    data->Unlock(locked);

    data->WriteAt(40, 10, text.data() + 20);
    ASSERT_TRUE(data->Lock(locked));
    std::vector<uint8_t> whole(static_cast<uint8_t*>(locked), static_cast<uint8_t*>(locked) + 50);
    data->Unlock(locked);
    EXPECT_EQ(whole, Read(*data, 0, 50));
    EXPECT_EQ(whole[20], 0);

    MemoryFileData* copy = data->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetRefCount(), 1);
    data->WriteAt(0, 3, "XYZ");
    EXPECT_EQ(Read(*copy, 0, 50), whole);
    copy->Release();

    data->AddRef();
    EXPECT_EQ(data->GetRefCount(), 2);
    data->Release();
    EXPECT_EQ(data->GetRefCount(), 1);
    data->Release();
}

TEST(ContiguousMemoryFileData, ExternalBuffersNeverGrow)
{
    uint8_t buffer[16] = {};
    ContiguousMemoryFileData* data =
        Make<ContiguousMemoryFileData>(kMemFile, static_cast<void*>(buffer), uint64_t(16), false);
    EXPECT_TRUE(data->IsExternal());
    uint8_t source[32];
    for (int i = 0; i < 32; ++i)
        source[i] = static_cast<uint8_t>(100 + i);
    EXPECT_EQ(data->WriteAt(0, 32, source), 16u);
    EXPECT_EQ(data->WriteAt(16, 4, source), 0u);
    EXPECT_EQ(data->WriteAt(10, 10, source), 6u);
    EXPECT_EQ(buffer[0], 100);
    EXPECT_EQ(buffer[15], 105);
    EXPECT_EQ(data->GetSize(), 16u);
    // Growing the length copies the bytes into an array of its own.
    data->SetLength(20);
    EXPECT_FALSE(data->IsExternal());
    EXPECT_EQ(data->GetSize(), 20u);
    EXPECT_EQ(data->WriteAt(20, 4, source), 4u);
    buffer[0] = 0;
    EXPECT_EQ(Read(*data, 0, 1), std::vector<uint8_t>{100});
    data->Release();
}

TEST(ContiguousMemoryFileData, OwnedContentGrowsAndClones)
{
    struct Case
    {
        const char* name;
        bool buffer;
        uint64_t size;
        uint64_t expectedSize;
    };
    const Case cases[] = {
        {"adopted buffer", true, 8, 8},
        {"reserved room", false, 64, 0},
        {"empty", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        void* buffer = nullptr;
        if (c.buffer)
        {
            buffer = AllocateMemory(c.size, 16, kMemFile);
            std::memset(buffer, 'b', c.size);
        }
        ContiguousMemoryFileData* data = Make<ContiguousMemoryFileData>(kMemFile, buffer, c.size, true);
        EXPECT_EQ(data->GetSize(), c.expectedSize) << c.name;
        EXPECT_FALSE(data->IsExternal()) << c.name;
        // A write past the end leaves the gap uncleared but counted.
        EXPECT_EQ(data->WriteAt(100, 5, "12345"), 5u) << c.name;
        EXPECT_EQ(data->GetSize(), 105u) << c.name;
        EXPECT_EQ(Read(*data, 100, 10), (std::vector<uint8_t>{'1', '2', '3', '4', '5'})) << c.name;
        EXPECT_EQ(data->WriteAt(3, 0, "x"), 0u);
        EXPECT_EQ(Read(*data, 106, 1).size(), 0u);
        MemoryFileData* copy = data->Clone();
        ASSERT_NE(copy, nullptr);
        data->WriteAt(100, 1, "Z");
        EXPECT_EQ(Read(*copy, 100, 5), (std::vector<uint8_t>{'1', '2', '3', '4', '5'}));
        void* locked = nullptr;
        ASSERT_TRUE(copy->Lock(locked));
        EXPECT_EQ(static_cast<uint8_t*>(locked)[104], '5');
        copy->Unlock(locked);
        copy->Release();
        data->Release();
    }
}
} // namespace
