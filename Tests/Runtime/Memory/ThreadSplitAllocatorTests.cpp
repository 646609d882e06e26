#include "Runtime/Memory/ThreadSplitAllocator.h"

#include "Runtime/Memory/BucketAllocator.h"
#include "Runtime/Memory/DynamicHeapAllocator.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Player/MainThreadID.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
constexpr uint32_t kPool = 1024 * 1024;

class ThreadSplitAllocatorTest : public testing::Test
{
protected:
    ThreadSplitAllocatorTest()
        : m_Bucket("ALLOC_BUCKET", 16, 8, 4 * 1024 * 1024, 1, &m_Manager),
          m_Main(kPool, 0, false, "ALLOC_DEFAULT_MAIN"), m_Thread(kPool, 0, true, "ALLOC_DEFAULT_THREAD"),
          m_Split("ALLOC_DEFAULT", &m_Bucket, &m_Main, &m_Thread, &m_Manager)
    {
        SetMainThreadID(pthread_self());
    }
    ~ThreadSplitAllocatorTest() override
    {
        m_Split.FrameMaintenance(true);
        SetMainThreadID(0);
    }

    template<typename Function> void OnWorker(Function function)
    {
        std::thread worker(function);
        worker.join();
    }

    MemoryManager m_Manager;
    BucketAllocator m_Bucket;
    DynamicHeapAllocator m_Main;
    DynamicHeapAllocator m_Thread;
    ThreadSplitAllocator m_Split;
};
} // namespace

TEST_F(ThreadSplitAllocatorTest, EachSideAllocatesFromItsHeapAndSmallBlocksFromTheBucket)
{
    void* small = m_Split.Allocate(64, 16);
    void* aligned = m_Split.Allocate(16, 32); // bypasses the bucket
    void* mainBlock = m_Split.Allocate(1000, 16);
    EXPECT_TRUE(m_Bucket.Contains(small));
    EXPECT_TRUE(m_Main.Contains(aligned));
    EXPECT_TRUE(m_Main.Contains(mainBlock));
    void* threadBlock = nullptr;
    OnWorker([&] { threadBlock = m_Split.Allocate(1000, 16); });
    EXPECT_TRUE(m_Thread.Contains(threadBlock));
    EXPECT_EQ(m_Split.GetUsedBytes(), m_Main.GetUsedBytes() + m_Thread.GetUsedBytes());

    // A worker's block freed on the main thread goes at once.
    EXPECT_TRUE(m_Split.TryDeallocate(threadBlock));
    EXPECT_EQ(m_Thread.GetAllocationCount(), 0);
    for (void* block : {small, aligned, mainBlock})
        m_Split.Deallocate(block);
}

TEST_F(ThreadSplitAllocatorTest, AMainBlockFreedOnAWorkerWaitsForTheMainThread)
{
    struct Case
    {
        const char* name;
        bool releaseByAllocation; // else by frame maintenance
    };
    const Case cases[] = {{"main allocation", true}, {"frame end", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        void* block = m_Split.Allocate(1000, 16);
        OnWorker([&] { EXPECT_TRUE(m_Split.TryDeallocate(block)); });
        EXPECT_EQ(m_Main.GetAllocationCount(), 1);
        EXPECT_EQ(m_Split.GetDeferredCount(), 1u);
        void* other = nullptr;
        OnWorker([&] { other = m_Split.Allocate(1000, 16); }); // a worker's allocation flushes nothing
        EXPECT_EQ(m_Main.GetAllocationCount(), 1);
        if (c.releaseByAllocation)
        {
            void* fresh = m_Split.Allocate(1000, 16);
            EXPECT_EQ(m_Main.GetAllocationCount(), 1);
            m_Split.Deallocate(fresh);
        }
        else
        {
            m_Split.FrameMaintenance(false);
        }
        EXPECT_EQ(m_Main.GetAllocationCount(), 0);
        EXPECT_EQ(m_Split.GetDeferredCount(), 0u);
        m_Split.Deallocate(other);
    }
}

TEST_F(ThreadSplitAllocatorTest, TheDeferredListGrowsFrom128To256)
{
    std::vector<void*> blocks;
    for (int index = 0; index < 129; ++index)
        blocks.push_back(m_Split.Allocate(200, 16));
    OnWorker([&] {
        for (int index = 0; index < 128; ++index)
            m_Split.Deallocate(blocks[index]);
        EXPECT_EQ(m_Split.GetDeferredCapacity(), 128u);
        m_Split.Deallocate(blocks[128]);
        EXPECT_EQ(m_Split.GetDeferredCapacity(), 256u);
        EXPECT_EQ(m_Split.GetDeferredCount(), 129u);
    });
    EXPECT_EQ(m_Main.GetAllocationCount(), 129);
    m_Split.FrameMaintenance(false);
    EXPECT_EQ(m_Main.GetAllocationCount(), 0);
}

TEST_F(ThreadSplitAllocatorTest, AWorkerAnswersFalseForBlocksOfNeitherHeap)
{
    DynamicHeapAllocator foreign(kPool, 0, true, "ALLOC_FOREIGN");
    void* block = foreign.Allocate(1000, 16);
    OnWorker([&] { EXPECT_FALSE(m_Split.TryDeallocate(block)); });
    EXPECT_EQ(m_Split.GetDeferredCount(), 0u);
    EXPECT_FALSE(m_Split.TryDeallocate(block));
    foreign.Deallocate(block);
}

TEST_F(ThreadSplitAllocatorTest, ReallocationMovesABlockToTheCallingSide)
{
    char* block = nullptr;
    OnWorker([&] { block = static_cast<char*>(m_Split.Allocate(1000, 16)); });
    block[999] = 'z';
    char* moved = static_cast<char*>(m_Split.Reallocate(block, 2000, 16));
    EXPECT_TRUE(m_Main.Contains(moved));
    EXPECT_EQ(moved[999], 'z');
    EXPECT_EQ(m_Thread.GetAllocationCount(), 0);

    char* small = static_cast<char*>(m_Split.Allocate(20, 16));
    small[0] = 'q';
    char* grown = static_cast<char*>(m_Split.Reallocate(small, 300, 16)); // leaves the bucket
    EXPECT_TRUE(m_Main.Contains(grown));
    EXPECT_EQ(grown[0], 'q');
    EXPECT_EQ(m_Bucket.GetUsedBytes(), 0u);
    m_Split.Deallocate(grown);
    m_Split.Deallocate(moved);
}

// A worker frees the main thread's blocks while the main thread keeps
// allocating, and so flushing: every deferred block is freed exactly once,
// none before the worker handed it over, and the counts settle at what the
// main thread still holds.
TEST_F(ThreadSplitAllocatorTest, FlushesRacingAWorkersDeferredFreesFreeEachBlockOnce)
{
    constexpr int kHandedOver = 3000;
    std::vector<void*> handed;
    for (int index = 0; index < kHandedOver; ++index)
        handed.push_back(m_Split.Allocate(200 + (index % 7) * 100, 16));
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (void* block : handed)
            EXPECT_TRUE(m_Split.TryDeallocate(block));
        done.store(true, std::memory_order_release);
    });
    std::vector<void*> kept;
    while (!done.load(std::memory_order_acquire))
    {
        void* block = m_Split.Allocate(1000, 16);
        ASSERT_NE(block, nullptr);
        std::memset(block, 0x5A, 1000);
        kept.push_back(block);
        if (kept.size() > 64)
        {
            for (void* old : kept)
                m_Split.Deallocate(old);
            kept.clear();
        }
    }
    worker.join();
    m_Split.FrameMaintenance(false);
    EXPECT_EQ(m_Split.GetDeferredCount(), 0u);
    EXPECT_EQ(m_Main.GetAllocationCount(), static_cast<int32_t>(kept.size()));
    EXPECT_TRUE(m_Main.CheckIntegrity());
    for (void* block : kept)
        m_Split.Deallocate(block);
    EXPECT_EQ(m_Main.GetAllocationCount(), 0);
    EXPECT_EQ(m_Main.GetUsedBytes(), 0u);
}
