#include "Runtime/Threading/Mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
bool TryLockFromAnotherThread(Mutex& mutex)
{
    bool acquired = false;
    std::thread other([&] {
        acquired = mutex.TryLock();
        if (acquired)
            mutex.Unlock();
    });
    other.join();
    return acquired;
}

TEST(MutexTest, OwnerMayLockAgainAndMustUnlockAsOften)
{
    Mutex mutex;
    mutex.Lock();
    EXPECT_TRUE(mutex.TryLock()) << "recursive for the owner";
    EXPECT_FALSE(TryLockFromAnotherThread(mutex));
    mutex.Unlock();
    EXPECT_FALSE(TryLockFromAnotherThread(mutex)) << "still held once";
    mutex.Unlock();
    EXPECT_TRUE(TryLockFromAnotherThread(mutex));
}

TEST(MutexTest, AutoLockHoldsForItsScope)
{
    Mutex mutex;
    {
        Mutex::AutoLock lock(mutex);
        EXPECT_FALSE(TryLockFromAnotherThread(mutex));
    }
    EXPECT_TRUE(TryLockFromAnotherThread(mutex));
}

TEST(MutexTest, BlockUntilUnlockedWaitsForTheHolder)
{
    Mutex mutex;
    std::atomic<bool> holding{false};
    std::atomic<bool> released{false};
    std::atomic<bool> releasedSeenAfterWait{false};
    mutex.Lock();
    std::thread waiter([&] {
        holding.store(true);
        mutex.BlockUntilUnlocked();
        releasedSeenAfterWait.store(released.load());
    });
    while (!holding.load())
        std::this_thread::yield();
    // Give the waiter time to block on the held mutex.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    released.store(true);
    mutex.Unlock();
    waiter.join();
    EXPECT_TRUE(releasedSeenAfterWait.load());
    EXPECT_TRUE(TryLockFromAnotherThread(mutex)) << "the waiter left it unlocked";
}

// Threads increment a plain counter under the lock, some of them recursively.
TEST(MutexStressTest, SerialisesPlainCounterUpdates)
{
    Mutex mutex;
    long counter = 0;
    const int kThreads = 8;
    const int kIncrements = 20000;
    std::thread threads[kThreads];
    for (int t = 0; t < kThreads; ++t)
    {
        threads[t] = std::thread([&, t] {
            for (int i = 0; i < kIncrements; ++i)
            {
                Mutex::AutoLock outer(mutex);
                if ((i + t) % 3 == 0)
                {
                    Mutex::AutoLock inner(mutex);
                    ++counter;
                }
                else
                {
                    ++counter;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, static_cast<long>(kThreads) * kIncrements);
}
} // namespace
