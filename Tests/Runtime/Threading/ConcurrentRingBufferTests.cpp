#include "Runtime/Threading/ConcurrentRingBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace
{
TEST(ConcurrentRingBufferTest, RecordsWrapAndReadBackInOrder)
{
    ConcurrentRingBuffer ring;
    ASSERT_TRUE(ring.Create(64));
    uint8_t out[64];
    for (uint32_t round = 0; round < 50; ++round)
    {
        const uint32_t length = 1 + round % 13;
        std::vector<uint8_t> payload(length, static_cast<uint8_t>(round));
        ConcurrentRingBuffer::Reservation reservation;
        ASSERT_TRUE(ring.Reserve(length, reservation));
        ring.Write(reservation, payload.data());
        uint32_t read = 0;
        ASSERT_TRUE(ring.Read(out, sizeof out, read));
        ASSERT_EQ(read, length);
        EXPECT_EQ(std::memcmp(out, payload.data(), length), 0);
    }
    uint32_t read = 0;
    EXPECT_FALSE(ring.Read(out, sizeof out, read));
}

TEST(ConcurrentRingBufferTest, AFullRingAndARecordThatNeverFitsAreRefused)
{
    ConcurrentRingBuffer ring;
    ASSERT_TRUE(ring.Create(64));
    ConcurrentRingBuffer::Reservation reservation;
    EXPECT_FALSE(ring.Reserve(60, reservation));
    EXPECT_FALSE(ring.Reserve(1000, reservation));
    // Three 20-byte records are 60 bytes; one byte must stay free.
    const uint8_t payload[16] = {};
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(ring.Reserve(16, reservation));
        ring.Write(reservation, payload);
    }
    EXPECT_FALSE(ring.Reserve(1, reservation));
    EXPECT_FALSE(ConcurrentRingBuffer().Reserve(1, reservation));
    EXPECT_FALSE(ring.Create(100));
}

TEST(ConcurrentRingBufferTest, ProducersCommitInReservationOrder)
{
    ConcurrentRingBuffer ring;
    ASSERT_TRUE(ring.Create(256));
    constexpr int kThreads = 4;
    constexpr int kEach = 2000;
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
    {
        producers.emplace_back([&ring, t] {
            for (int i = 0; i < kEach; ++i)
            {
                const int32_t value[2] = {t, i};
                ConcurrentRingBuffer::Reservation reservation;
                while (!ring.Reserve(sizeof value, reservation))
                    std::this_thread::yield();
                ring.Write(reservation, value);
            }
        });
    }
    int next[kThreads] = {};
    int received = 0;
    while (received < kThreads * kEach)
    {
        int32_t value[2];
        uint32_t length = 0;
        if (!ring.Read(value, sizeof value, length))
        {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(length, sizeof value);
        ASSERT_EQ(value[1], next[value[0]]++);
        ++received;
    }
    for (std::thread& producer : producers)
        producer.join();
}
} // namespace
