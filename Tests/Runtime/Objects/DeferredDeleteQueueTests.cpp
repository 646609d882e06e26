#include "Runtime/Objects/DeferredDeleteQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Records the frame-end pass that deleted it; deletes nothing itself so the
// test can inspect it afterwards.
struct Victim : DeferredDeletable
{
    void DestroyDeferred() override
    {
        deletedAtPass.store(*passCounter, std::memory_order_relaxed);
        deleteCount.fetch_add(1, std::memory_order_relaxed);
    }
    const int* passCounter = nullptr;
    std::atomic<int> deletedAtPass{-1};
    std::atomic<int> deleteCount{0};
};

class DeferredDeleteQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Start from a fresh queue whatever the runtime initialisation did.
        DestroyDeferredDeleteQueue();
        CreateDeferredDeleteQueue();
    }
    void TearDown() override { DestroyDeferredDeleteQueue(); }
    void EndFrame()
    {
        ProcessDeferredDeletes();
        ++pass;
    }
    int pass = 0;
};

TEST_F(DeferredDeleteQueueTest, ObjectsDieAtTheFrameEndTheyWereQueuedFor)
{
    const struct
    {
        bool nextFrame;
        int expectedPass;
    } cases[] = {{false, 0}, {true, 1}};
    for (const auto& c : cases)
    {
        Victim victim;
        victim.passCounter = &pass;
        const int queuedAt = pass;
        QueueDeferredDelete(&victim, c.nextFrame);
        EndFrame();
        if (c.nextFrame)
        {
            EXPECT_EQ(victim.deleteCount.load(), 0) << "survives the first frame end";
            EndFrame();
        }
        EXPECT_EQ(victim.deleteCount.load(), 1) << c.nextFrame;
        EXPECT_EQ(victim.deletedAtPass.load() - queuedAt, c.expectedPass) << c.nextFrame;
        EndFrame();
        EXPECT_EQ(victim.deleteCount.load(), 1) << "deleted once";
    }
}

TEST_F(DeferredDeleteQueueTest, CleanUpDrainsBothQueues)
{
    Victim now, later;
    now.passCounter = &pass;
    later.passCounter = &pass;
    QueueDeferredDelete(&now, false);
    QueueDeferredDelete(&later, true);
    DestroyDeferredDeleteQueue();
    EXPECT_FALSE(DeferredDeleteQueueExists());
    EXPECT_EQ(now.deleteCount.load(), 1);
    EXPECT_EQ(later.deleteCount.load(), 1);
}

TEST_F(DeferredDeleteQueueTest, CreationKeepsAnExistingQueue)
{
    Victim pending;
    pending.passCounter = &pass;
    QueueDeferredDelete(&pending, true);
    CreateDeferredDeleteQueue();
    EndFrame();
    EXPECT_EQ(pending.deleteCount.load(), 0);
    EndFrame();
    EXPECT_EQ(pending.deleteCount.load(), 1);
}

TEST_F(DeferredDeleteQueueTest, PushesFromEightThreadsWhileFlippingDieOnceAndNeverEarly)
{
    constexpr int kThreads = 8;
    constexpr int kPerThread = 400;
    std::vector<Victim> victims(kThreads * kPerThread);
    std::vector<int> queuedAtPass(victims.size(), -1);
    std::atomic<int> publishedPass{0}; // passes completed, stored after each flip
    std::atomic<int> passForVictims{0};
    // The victims read the pass through a plain int owned by the main thread.
    int mainPass = 0;
    for (Victim& victim : victims)
        victim.passCounter = &mainPass;
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
            {
                const size_t index = static_cast<size_t>(t * kPerThread + i);
                queuedAtPass[index] = publishedPass.load(std::memory_order_acquire);
                QueueDeferredDelete(&victims[index], (i & 1) != 0);
            }
            finished.fetch_add(1, std::memory_order_release);
        });
    }
    while (finished.load(std::memory_order_acquire) < kThreads)
    {
        ProcessDeferredDeletes();
        ++mainPass;
        publishedPass.store(mainPass, std::memory_order_release);
    }
    for (std::thread& thread : threads)
        thread.join();
    ProcessDeferredDeletes();
    ++mainPass;
    ProcessDeferredDeletes();
    ++mainPass;
    (void)passForVictims;
    for (size_t index = 0; index < victims.size(); ++index)
    {
        const bool nextFrame = (index % kPerThread) % 2 != 0;
        ASSERT_EQ(victims[index].deleteCount.load(), 1) << index;
        // Pass k runs during main pass value k (before its increment).
        const int deletedAt = victims[index].deletedAtPass.load();
        ASSERT_GE(deletedAt, queuedAtPass[index] + (nextFrame ? 1 : 0)) << index;
    }
}

TEST(DeferredDeleteQueueAbsent, DeletesAtOnceWithoutAQueue)
{
    DestroyDeferredDeleteQueue();
    int pass = 7;
    Victim victim;
    victim.passCounter = &pass;
    QueueDeferredDelete(&victim, true);
    EXPECT_EQ(victim.deleteCount.load(), 1);
    CreateDeferredDeleteQueue();
}
} // namespace
