#include "Runtime/Assets/PreloadManagerRingBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace
{
std::vector<uint32_t> Blocks(const dynamic_ringbuffer& buffer)
{
    uint32_t capacities[16] = {};
    const uint32_t count = buffer.GetBlockCapacities(capacities, 16);
    return std::vector<uint32_t>(capacities, capacities + (count < 16 ? count : 16));
}

int32_t PopInt(dynamic_ringbuffer& buffer)
{
    const void* item = buffer.Peek(4);
    int32_t value = -1;
    if (item != nullptr)
    {
        std::memcpy(&value, item, 4);
        buffer.Pop(4);
    }
    return value;
}

TEST(DynamicRingBufferTest, FirstBlockIsThePowerOfTwoNotBelowTheBlockSize)
{
    const uint32_t cases[][2] = {{4096, 4096}, {24576, 32768}, {1, 1}, {4097, 8192}};
    for (const auto& c : cases)
    {
        dynamic_ringbuffer buffer(c[0], kMemTest);
        EXPECT_EQ(Blocks(buffer), std::vector<uint32_t>{c[1]}) << c[0];
        EXPECT_EQ(buffer.GetTotalCapacity(), c[1]);
        EXPECT_EQ(buffer.GetSize(), 0u);
    }
}

TEST(DynamicRingBufferTest, PeekOnEmptyGivesNull)
{
    dynamic_ringbuffer buffer(4096, kMemTest);
    EXPECT_EQ(buffer.Peek(4), nullptr);
    EXPECT_EQ(buffer.Peek(24), nullptr);
    buffer.ReleaseBlocks();
    EXPECT_EQ(buffer.Peek(4), nullptr) << "no blocks at all";
    const int32_t value = 1;
    EXPECT_FALSE(buffer.Push(&value, 4)) << "a released buffer takes nothing";
}

TEST(DynamicRingBufferTest, TheLastFourBytesOfABlockHoldAnItemAndTheChainGrowsWhileTheReaderWaits)
{
    dynamic_ringbuffer buffer(4096, kMemTest);
    for (int32_t i = 0; i < 1023; ++i)
        ASSERT_TRUE(buffer.Push(&i, 4));
    EXPECT_EQ(Blocks(buffer), std::vector<uint32_t>{4096}) << "offset 4092 is still free";
    const int32_t last = 1023;
    ASSERT_TRUE(buffer.Push(&last, 4));
    EXPECT_EQ(buffer.GetSize(), 4096u) << "no filler: the item fits at offset 4092";
    EXPECT_EQ(Blocks(buffer), (std::vector<uint32_t>{4096, 4096})) << "a full block links the next";
    for (int32_t i = 1024; i < 2048; ++i)
        ASSERT_TRUE(buffer.Push(&i, 4));
    EXPECT_EQ(Blocks(buffer), (std::vector<uint32_t>{4096, 4096, 8192})) << "the total doubles";
    EXPECT_EQ(buffer.GetTotalCapacity(), 16384u);

    for (int32_t i = 0; i < 1024; ++i)
        ASSERT_EQ(PopInt(buffer), i);
    EXPECT_EQ(Blocks(buffer), (std::vector<uint32_t>{4096, 8192})) << "the drained head is freed";
    EXPECT_EQ(buffer.GetTotalCapacity(), 12288u);
    for (int32_t i = 1024; i < 2048; ++i)
        ASSERT_EQ(PopInt(buffer), i);
    EXPECT_EQ(Blocks(buffer), std::vector<uint32_t>{8192}) << "the last block stays";
    EXPECT_EQ(buffer.GetSize(), 0u);
    EXPECT_EQ(buffer.Peek(4), nullptr);
}

TEST(DynamicRingBufferTest, ARecordThatWouldCrossTheEndLeavesFillerAndLandsAtTheStart)
{
    dynamic_ringbuffer buffer(24576, kMemTest);
    uint8_t record[24] = {};
    const uint32_t fitting = 32768 / 24; // 1365 records, 8 bytes left at the end
    for (uint32_t i = 0; i < fitting; ++i)
    {
        std::memcpy(record, &i, 4);
        ASSERT_TRUE(buffer.Push(record, 24));
    }
    const uint8_t* base = static_cast<const uint8_t*>(buffer.Peek(24));
    ASSERT_NE(base, nullptr);
    buffer.Pop(24);
    buffer.Pop(24);
    const uint32_t marker = 0xabcdef;
    std::memcpy(record, &marker, 4);
    ASSERT_TRUE(buffer.Push(record, 24));
    EXPECT_EQ(buffer.GetSize(), (fitting - 2) * 24 + 8 + 24) << "8 filler bytes are counted";
    EXPECT_EQ(Blocks(buffer), std::vector<uint32_t>{32768}) << "room at the start: no new block";
    for (uint32_t i = 2; i < fitting; ++i)
    {
        const void* item = buffer.Peek(24);
        ASSERT_NE(item, nullptr);
        uint32_t value = 0;
        std::memcpy(&value, item, 4);
        ASSERT_EQ(value, i);
        buffer.Pop(24);
    }
    const void* wrapped = buffer.Peek(24);
    EXPECT_EQ(wrapped, base) << "the reader skips the filler to offset 0";
    uint32_t value = 0;
    std::memcpy(&value, wrapped, 4);
    EXPECT_EQ(value, marker);
    buffer.Pop(24);
    EXPECT_EQ(buffer.GetSize(), 0u);
}

TEST(DynamicRingBufferTest, ASizeLimitRefusesWhatDoesNotFit)
{
    dynamic_ringbuffer buffer(16, kMemTest, 8);
    const int32_t value = 7;
    EXPECT_TRUE(buffer.Push(&value, 4));
    EXPECT_TRUE(buffer.Push(&value, 4));
    EXPECT_FALSE(buffer.Push(&value, 4));
    EXPECT_EQ(buffer.GetSize(), 8u);
}

// One producer and one consumer at once, through many block changes; runs
// under the thread sanitizer too.
TEST(DynamicRingBufferTest, ProducerAndConsumerOnTwoThreadsKeepEveryItemInOrder)
{
    for (uint32_t itemSize : {4u, 24u})
    {
        dynamic_ringbuffer buffer(64, kMemTest);
        constexpr uint32_t kCount = 20000;
        std::thread producer([&] {
            uint8_t item[24] = {};
            for (uint32_t i = 0; i < kCount; ++i)
            {
                std::memcpy(item, &i, 4);
                while (!buffer.Push(item, itemSize))
                    std::this_thread::yield();
            }
        });
        uint32_t expected = 0;
        while (expected < kCount)
        {
            const void* item = buffer.Peek(itemSize);
            if (item == nullptr)
            {
                std::this_thread::yield();
                continue;
            }
            uint32_t value = 0;
            std::memcpy(&value, item, 4);
            ASSERT_EQ(value, expected) << itemSize;
            buffer.Pop(itemSize);
            ++expected;
        }
        producer.join();
        EXPECT_EQ(buffer.Peek(itemSize), nullptr);
        EXPECT_EQ(buffer.GetSize(), 0u);
    }
}
} // namespace
