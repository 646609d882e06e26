#include "Runtime/Threading/LockFreeMessageRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
class LockFreeMessageRingTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Ring.Initialize(4096)); }
    void TearDown() override { m_Ring.Free(); }

    // Reserves and commits one record of `length` bytes, each byte `fill`.
    bool Write(int length, unsigned char fill)
    {
        void* record = m_Ring.Reserve(length);
        if (record == nullptr)
            return false;
        std::vector<unsigned char> data(static_cast<std::size_t>(length), fill);
        m_Ring.Commit(record, data.data(), 0, length);
        return true;
    }

    std::vector<unsigned char> ReadRecord()
    {
        const std::uint32_t length = m_Ring.PeekLength();
        std::vector<unsigned char> data((length + 3) & ~3u, 0);
        if (!m_Ring.Read(data.data()))
            return {};
        data.resize(length);
        return data;
    }

    LockFreeMessageRing m_Ring;
};

TEST_F(LockFreeMessageRingTest, EmptyRingHasNothingToRead)
{
    unsigned char destination[4];
    EXPECT_EQ(m_Ring.PeekLength(), 0u);
    EXPECT_FALSE(m_Ring.Read(destination));
}

TEST_F(LockFreeMessageRingTest, RecordsComeBackInOrderWithTheirLengths)
{
    const int kLengths[] = {1, 4, 5, 0, 37};
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(Write(kLengths[i], static_cast<unsigned char>(0x10 + i)));
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_Ring.PeekLength(), static_cast<std::uint32_t>(kLengths[i]));
        EXPECT_EQ(ReadRecord(), std::vector<unsigned char>(static_cast<std::size_t>(kLengths[i]),
                                                           static_cast<unsigned char>(0x10 + i)));
    }
    EXPECT_EQ(m_Ring.PeekLength(), 0u);
}

TEST_F(LockFreeMessageRingTest, ReservedButUncommittedRecordIsNotReadable)
{
    void* record = m_Ring.Reserve(8);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(m_Ring.PeekLength(), 0u);
    const unsigned char data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(m_Ring.Commit(record, data, 0, 8), 0u);
    EXPECT_EQ(ReadRecord(), std::vector<unsigned char>(data, data + 8));
}

TEST_F(LockFreeMessageRingTest, CommitCopiesAtTheGivenPayloadOffset)
{
    void* record = m_Ring.Reserve(6);
    ASSERT_NE(record, nullptr);
    // The writer may fill parts of the payload itself before committing the rest.
    std::memcpy(static_cast<unsigned char*>(record) + 4, "abc", 3);
    EXPECT_EQ(m_Ring.Commit(record, "def", 3, 3), 0u);
    std::vector<unsigned char> payload = ReadRecord();
    EXPECT_EQ(std::string(payload.begin(), payload.end()), "abcdef");
}

// 4096-byte ring. After 4000 bytes went through, the offsets stand at 4004; an
// 88-byte record then ends exactly at the buffer end, so reserve is at 0 with
// the unread record at 4004. Nothing may end at or beyond 4004 now.
TEST_F(LockFreeMessageRingTest, RefusesAReservationThatWouldReachTheReadOffset)
{
    ASSERT_TRUE(Write(4000, 0x01));
    ASSERT_EQ(ReadRecord().size(), 4000u);
    ASSERT_TRUE(Write(88, 0x02));

    EXPECT_EQ(m_Ring.Reserve(3997), nullptr) << "0 + 4 + 4000 reaches 4004";
    void* fits = m_Ring.Reserve(3996); // ends at 4000
    ASSERT_NE(fits, nullptr);
    m_Ring.Commit(fits, nullptr, 0, 0);
    EXPECT_EQ(m_Ring.Reserve(0), nullptr) << "4000 + 4 reaches 4004";

    // Once the reader has consumed the 88-byte record the same reservation succeeds.
    EXPECT_EQ(ReadRecord(), std::vector<unsigned char>(88, 0x02));
    void* after = m_Ring.Reserve(0);
    ASSERT_NE(after, nullptr);
    m_Ring.Commit(after, nullptr, 0, 0);
    EXPECT_EQ(ReadRecord().size(), 3996u);
    EXPECT_EQ(m_Ring.PeekLength(), 0u) << "the empty record is next";
    unsigned char nothing[4];
    EXPECT_TRUE(m_Ring.Read(nothing));
    EXPECT_FALSE(m_Ring.Read(nothing));
}

TEST_F(LockFreeMessageRingTest, SameReservationSucceedsAfterARead)
{
    ASSERT_TRUE(Write(4000, 0x01));
    ASSERT_EQ(ReadRecord().size(), 4000u);
    ASSERT_TRUE(Write(88, 0x02));
    EXPECT_EQ(m_Ring.Reserve(3997), nullptr);
    ASSERT_EQ(ReadRecord().size(), 88u);
    void* record = m_Ring.Reserve(3997);
    ASSERT_NE(record, nullptr);
    m_Ring.Commit(record, nullptr, 0, 0);
    EXPECT_EQ(m_Ring.PeekLength(), 3997u);
}

TEST_F(LockFreeMessageRingTest, FullRingKeepsItsUnreadRecords)
{
    int written = 0;
    while (Write(100, static_cast<unsigned char>(written)))
        ++written;
    EXPECT_EQ(written, 4092 / 104);
    EXPECT_EQ(m_Ring.Reserve(100), nullptr);
    for (int i = 0; i < written; ++i)
        EXPECT_EQ(ReadRecord(), std::vector<unsigned char>(100, static_cast<unsigned char>(i))) << i;
    EXPECT_EQ(m_Ring.PeekLength(), 0u);
}

TEST_F(LockFreeMessageRingTest, RecordStraddlingTheBufferEndIsReadIntact)
{
    ASSERT_TRUE(Write(4064, 0xEE)); // offsets at 4068
    ASSERT_EQ(ReadRecord().size(), 4064u);

    std::vector<unsigned char> data(60);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7 + 1);
    void* record = m_Ring.Reserve(60); // payload 4072..4131: 24 bytes before the end, 36 after
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(m_Ring.Commit(record, data.data(), 0, 60), 4068u);
    EXPECT_EQ(ReadRecord(), data);
    // And the ring goes on from the wrapped offset.
    ASSERT_TRUE(Write(3, 0x33));
    EXPECT_EQ(ReadRecord(), std::vector<unsigned char>(3, 0x33));
}

struct ImpossibleReservation
{
    const char* name;
    int length;
};

const ImpossibleReservation kImpossibleReservations[] = {
    {"negative length", -1},  {"longer than the ring", 5000},
    {"the whole ring", 4096}, {"ring minus the length word", 4092},
    {"huge", 0x7FFFFFFF},
};

TEST_F(LockFreeMessageRingTest, ImpossibleLengthsGiveNullAndKeepTheRingUsable)
{
    ASSERT_TRUE(Write(10, 0x5A));
    for (const ImpossibleReservation& reservation : kImpossibleReservations)
        EXPECT_EQ(m_Ring.Reserve(reservation.length), nullptr) << reservation.name;
    EXPECT_EQ(ReadRecord(), std::vector<unsigned char>(10, 0x5A));
}

TEST_F(LockFreeMessageRingTest, CopyOutsideTheRecordIsSkippedButTheRecordIsPublished)
{
    void* record = m_Ring.Reserve(4);
    ASSERT_NE(record, nullptr);
    const unsigned char data[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    m_Ring.Commit(record, data, 2, 8);
    EXPECT_EQ(m_Ring.PeekLength(), 4u);
    ASSERT_TRUE(Write(4, 0x44)) << "a later writer is not held up";
    EXPECT_EQ(ReadRecord().size(), 4u);
    EXPECT_EQ(ReadRecord(), std::vector<unsigned char>(4, 0x44));
}

TEST(LockFreeMessageRingSetupTest, RefusesCapacitiesThatAreNotPowersOfTwo)
{
    for (std::uint32_t capacity : {0u, 4u, 3000u, 4095u})
    {
        LockFreeMessageRing ring;
        EXPECT_FALSE(ring.Initialize(capacity)) << capacity;
        EXPECT_EQ(ring.Reserve(0), nullptr);
    }
}

// A reserves before B, B finishes first: B's commit must wait for A's, so the
// reader never sees B's record ahead of A's.
TEST_F(LockFreeMessageRingTest, LaterReservationWaitsForTheEarlierCommit)
{
    void* recordA = m_Ring.Reserve(4);
    void* recordB = m_Ring.Reserve(4);
    ASSERT_NE(recordA, nullptr);
    ASSERT_NE(recordB, nullptr);

    std::atomic<bool> committedB{false};
    std::thread writerB([&] {
        m_Ring.Commit(recordB, "BBBB", 0, 4);
        committedB.store(true);
    });

    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(committedB.load()) << "B published before A";
    EXPECT_EQ(m_Ring.PeekLength(), 0u);

    m_Ring.Commit(recordA, "AAAA", 0, 4);
    writerB.join();
    EXPECT_TRUE(committedB.load());
    std::vector<unsigned char> first = ReadRecord();
    std::vector<unsigned char> second = ReadRecord();
    EXPECT_EQ(std::string(first.begin(), first.end()), "AAAA");
    EXPECT_EQ(std::string(second.begin(), second.end()), "BBBB");
}

// Writers race for space while the single reader drains; every record must
// arrive once, intact, and each writer's records in its own order.
TEST(LockFreeMessageRingStressTest, ManyWritersOneReaderLoseNothing)
{
    const int kWriters = 4;
    const int kPerWriter = 20000;
    LockFreeMessageRing ring;
    ASSERT_TRUE(ring.Initialize(4096));

    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
    {
        writers.emplace_back([&ring, w] {
            for (int sequence = 0; sequence < kPerWriter; ++sequence)
            {
                const int length = 8 + sequence % 23;
                unsigned char data[40];
                std::memcpy(data, &w, 4);
                std::memcpy(data + 4, &sequence, 4);
                for (int i = 8; i < length; ++i)
                    data[i] = static_cast<unsigned char>(sequence + i);
                void* record;
                while ((record = ring.Reserve(length)) == nullptr)
                    std::this_thread::yield();
                ring.Commit(record, data, 0, length);
            }
        });
    }

    std::vector<int> next(kWriters, 0);
    int received = 0;
    int corrupt = 0;
    while (received < kWriters * kPerWriter)
    {
        const std::uint32_t length = ring.PeekLength();
        if (length == 0)
        {
            std::this_thread::yield();
            continue;
        }
        unsigned char data[40] = {};
        ASSERT_LE(length, 32u);
        ASSERT_TRUE(ring.Read(data));
        int writer = 0;
        int sequence = 0;
        std::memcpy(&writer, data, 4);
        std::memcpy(&sequence, data + 4, 4);
        bool intact = writer >= 0 && writer < kWriters && sequence == next[writer] &&
                      length == static_cast<std::uint32_t>(8 + sequence % 23);
        for (std::uint32_t i = 8; intact && i < length; ++i)
            intact = data[i] == static_cast<unsigned char>(sequence + static_cast<int>(i));
        ++received;
        if (!intact)
        {
            // Keep draining so the writers can finish; the count fails the test.
            ++corrupt;
            if (writer >= 0 && writer < kWriters)
                next[writer] = sequence + 1;
            continue;
        }
        ++next[writer];
    }
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(corrupt, 0);
    EXPECT_EQ(received, kWriters * kPerWriter);
    ring.Free();
}
} // namespace
