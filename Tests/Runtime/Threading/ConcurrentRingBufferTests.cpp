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
// A record is readable only once written, and only after every record
// reserved before it: a later writer is held back, not made to wait.
TEST(ConcurrentRingBufferTest, ARecordReservedEarlierHoldsBackLaterOnesUntilWritten)
{
    ConcurrentRingBuffer ring;
    ASSERT_TRUE(ring.Create(64));
    const uint8_t first[4] = {1, 2, 3, 4};
    const uint8_t second[6] = {5, 6, 7, 8, 9, 10};
    ConcurrentRingBuffer::Reservation early;
    ConcurrentRingBuffer::Reservation late;
    ASSERT_TRUE(ring.Reserve(sizeof first, early));
    ASSERT_TRUE(ring.Reserve(sizeof second, late));
    ring.Write(late, second);
    uint8_t out[16];
    uint32_t length = 0;
    EXPECT_FALSE(ring.Read(out, sizeof out, length));
    uint8_t scratch[16];
    EXPECT_EQ(ring.ReadBatch(8, scratch, sizeof scratch, [](const void*, uint32_t) { FAIL(); }), 0u);
    ring.Write(early, first);
    ASSERT_TRUE(ring.Read(out, sizeof out, length));
    ASSERT_EQ(length, sizeof first);
    EXPECT_EQ(std::memcmp(out, first, sizeof first), 0);
    ASSERT_TRUE(ring.Read(out, sizeof out, length));
    ASSERT_EQ(length, sizeof second);
    EXPECT_EQ(std::memcmp(out, second, sizeof second), 0);
    EXPECT_FALSE(ring.Read(out, sizeof out, length));
}

// Records of changing sizes put each lap's length words where the last lap
// had payload bytes of all ones: a record reserved there reads as not yet
// written, by either reader, until it is.
TEST(ConcurrentRingBufferTest, BytesOfEarlierLapsNeverReadAsARecord)
{
    ConcurrentRingBuffer ring;
    ASSERT_TRUE(ring.Create(64));
    uint8_t out[64];
    uint8_t scratch[64];
    for (uint32_t round = 0; round < 40; ++round)
    {
        const std::vector<uint8_t> filler(28, 0xff);
        ConcurrentRingBuffer::Reservation reservation;
        ASSERT_TRUE(ring.Reserve(static_cast<uint32_t>(filler.size()), reservation));
        ring.Write(reservation, filler.data());
        uint32_t length = 0;
        ASSERT_TRUE(ring.Read(out, sizeof out, length));

        // 4 + round % 3 * 4 bytes: the next word moves by 8, 12 or 16 bytes.
        const uint32_t size = 4 + round % 3 * 4;
        ASSERT_TRUE(ring.Reserve(size, reservation));
        EXPECT_FALSE(ring.Read(out, sizeof out, length)) << round;
        EXPECT_EQ(ring.ReadBatch(4, scratch, sizeof scratch, [](const void*, uint32_t) {}), 0u) << round;
        const std::vector<uint8_t> payload(size, static_cast<uint8_t>(round));
        ring.Write(reservation, payload.data());
        if (round % 2 == 0)
        {
            ASSERT_TRUE(ring.Read(out, sizeof out, length));
            ASSERT_EQ(length, size);
            EXPECT_EQ(std::memcmp(out, payload.data(), size), 0) << round;
        }
        else
        {
            std::vector<uint8_t> seen;
            EXPECT_EQ(ring.ReadBatch(4, scratch, sizeof scratch,
                                     [&seen](const void* bytes, uint32_t got) {
                                         const uint8_t* begin = static_cast<const uint8_t*>(bytes);
                                         seen.assign(begin, begin + got);
                                     }),
                      1u);
            EXPECT_EQ(seen, payload) << round;
        }
    }
}

// A batch takes at most the records asked for, in order; a record whose
// payload wraps comes from the scratch copy, or, when it does not fit there,
// as a null payload with its length; the rest come from the ring; every
// record read is room for the producers again.
TEST(ConcurrentRingBufferTest, ABatchReadsInOrderAndHandsTheRoomBack)
{
    constexpr uint32_t kSize = 64;
    ConcurrentRingBuffer ring;
    ASSERT_TRUE(ring.Create(kSize));
    uint32_t offset = 0;
    int wrapped = 0;
    int refused = 0;
    for (uint32_t lap = 0; lap < 16; ++lap)
    {
        uint8_t scratch[16];
        const uint32_t scratchCapacity = lap % 2 == 0 ? 16u : 8u;
        const uint32_t sizes[3] = {16, 12, 16};
        for (uint32_t i = 0; i < 3; ++i)
        {
            const std::vector<uint8_t> payload(sizes[i], static_cast<uint8_t>(lap * 3 + i));
            ConcurrentRingBuffer::Reservation reservation;
            ASSERT_TRUE(ring.Reserve(sizes[i], reservation)) << lap << " " << i;
            ring.Write(reservation, payload.data());
        }
        uint32_t index = 0;
        auto check = [&](const void* bytes, uint32_t length) {
            ASSERT_LT(index, 3u);
            ASSERT_EQ(length, sizes[index]);
            const bool wraps = (offset + 4) % kSize + length > kSize;
            const std::vector<uint8_t> expected(length, static_cast<uint8_t>(lap * 3 + index));
            if (wraps && length > scratchCapacity)
            {
                EXPECT_EQ(bytes, nullptr);
                ++refused;
            }
            else
            {
                ASSERT_NE(bytes, nullptr);
                EXPECT_EQ(bytes == scratch, wraps);
                const uint8_t* begin = static_cast<const uint8_t*>(bytes);
                EXPECT_EQ(std::vector<uint8_t>(begin, begin + length), expected) << lap << " " << index;
                wrapped += wraps ? 1 : 0;
            }
            offset = (offset + ConcurrentRingBuffer::RecordSize(length)) % kSize;
            ++index;
        };
        ASSERT_EQ(ring.ReadBatch(2, scratch, scratchCapacity, check), 2u);
        ASSERT_EQ(ring.ReadBatch(5, scratch, scratchCapacity, check), 1u);
        ASSERT_EQ(ring.ReadBatch(5, scratch, scratchCapacity, check), 0u);
    }
    EXPECT_GT(wrapped, 0);
    EXPECT_GT(refused, 0);
    // Everything read: the whole ring but its one free byte is room again.
    ConcurrentRingBuffer::Reservation reservation;
    EXPECT_TRUE(ring.Reserve(kSize - 8, reservation));
}
} // namespace
