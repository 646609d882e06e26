#include "Runtime/Threading/ReadWriteLock.h"

#include "SemaphoreCallRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
// Waits until `condition` holds, for at most a few seconds.
template<typename Condition> bool Eventually(Condition condition)
{
    for (int i = 0; i < 5000; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

constexpr std::uint64_t kWriter = ReadWriteLock::kWriterOne;
constexpr std::uint64_t kWaitingReader = ReadWriteLock::kWaitingReaderOne;

TEST(ReadWriteLockTest, UncontendedReadsNeverTouchTheSemaphores)
{
    SemaphoreCallRecorder recorder;
    ReadWriteLock lock;
    lock.ReadLock();
    lock.ReadLock();
    EXPECT_EQ(lock.GetState(), 2u);
    lock.ReadUnlock();
    lock.ReadUnlock();
    EXPECT_EQ(lock.GetState(), 0u);
    EXPECT_EQ(recorder.Waits(), 0);
    EXPECT_EQ(recorder.Posts(), 0);
}

TEST(ReadWriteLockTest, WriterWaitsForBothReadersAndQueuesALaterReader)
{
    SemaphoreCallRecorder recorder;
    ReadWriteLock lock;
    lock.ReadLock();
    lock.ReadLock();

    std::atomic<bool> writerHolds{false};
    std::atomic<bool> writerMayLeave{false};
    std::atomic<pthread_t> writerThread{};
    std::thread writer([&] {
        writerThread = pthread_self();
        lock.WriteLock();
        writerHolds = true;
        while (!writerMayLeave)
            std::this_thread::yield();
        lock.WriteUnlock();
    });
    ASSERT_TRUE(Eventually([&] { return lock.GetState() == 2 + kWriter; }));
    ASSERT_TRUE(Eventually([&] { return recorder.WaitsStartedBy(writerThread) == 1; }));

    // A reader arriving now queues behind the writer.
    std::atomic<bool> readerHolds{false};
    std::atomic<pthread_t> readerThread{};
    std::thread reader([&] {
        readerThread = pthread_self();
        lock.ReadLock();
        readerHolds = true;
        lock.ReadUnlock();
    });
    ASSERT_TRUE(Eventually([&] { return lock.GetState() == 2 + kWriter + kWaitingReader; }));

    lock.ReadUnlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(writerHolds) << "the writer must wait for the second reader";
    EXPECT_EQ(recorder.Posts(), 0);

    lock.ReadUnlock();
    ASSERT_TRUE(Eventually([&] { return writerHolds.load(); }));
    EXPECT_EQ(recorder.Posts(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(readerHolds) << "the queued reader must wait for the writer's unlock";

    writerMayLeave = true;
    writer.join();
    reader.join();
    EXPECT_TRUE(readerHolds);
    // One post for the writer, exactly one for the queued reader.
    EXPECT_EQ(recorder.Posts(), 2);
    EXPECT_EQ(recorder.WaitsBy(readerThread), 1);
    EXPECT_EQ(lock.GetState(), 0u);
}

TEST(ReadWriteLockTest, TwoWritersTakeTurns)
{
    SemaphoreCallRecorder recorder;
    ReadWriteLock lock;
    lock.WriteLock();
    std::atomic<bool> secondHolds{false};
    std::thread second([&] {
        lock.WriteLock();
        secondHolds = true;
        lock.WriteUnlock();
    });
    ASSERT_TRUE(Eventually([&] { return lock.GetState() == 2 * kWriter; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(secondHolds);
    EXPECT_EQ(recorder.Posts(), 0);
    lock.WriteUnlock();
    second.join();
    EXPECT_TRUE(secondHolds);
    EXPECT_EQ(recorder.Posts(), 1);
    EXPECT_EQ(lock.GetState(), 0u);
}

struct BalancedSequenceCase
{
    const char* name;
    const char* operations; // R read lock, r read unlock, W write lock, w write unlock
};

const BalancedSequenceCase kBalancedSequences[] = {
    {"one read", "Rr"},
    {"nested reads", "RRRrrr"},
    {"one write", "Ww"},
    {"reads then write", "RrRrWw"},
    {"write then reads", "WwRRrr"},
    {"alternating", "RrWwRrWwRRrrWw"},
};

TEST(ReadWriteLockTest, EveryBalancedSequenceEndsAtZero)
{
    for (const BalancedSequenceCase& sequence : kBalancedSequences)
    {
        ReadWriteLock lock;
        for (const char* op = sequence.operations; *op != '\0'; ++op)
        {
            switch (*op)
            {
            case 'R':
                lock.ReadLock();
                break;
            case 'r':
                lock.ReadUnlock();
                break;
            case 'W':
                lock.WriteLock();
                break;
            case 'w':
                lock.WriteUnlock();
                break;
            }
        }
        EXPECT_EQ(lock.GetState(), 0u) << sequence.name;
    }
}

TEST(ReadWriteLockTest, ManyThreadsKeepTheDataConsistentAndEndAtZero)
{
    ReadWriteLock lock;
    long long shared[2] = {0, 0}; // a writer keeps both equal
    std::atomic<bool> torn{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i)
            {
                if ((i + t) % 4 == 0)
                {
                    lock.WriteLock();
                    ++shared[0];
                    ++shared[1];
                    lock.WriteUnlock();
                }
                else
                {
                    lock.ReadLock();
                    if (shared[0] != shared[1])
                        torn = true;
                    lock.ReadUnlock();
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(torn);
    EXPECT_EQ(shared[0], 8 * 500);
    EXPECT_EQ(lock.GetState(), 0u);
}
} // namespace
