#include "Runtime/Memory/TLSAllocator.h"

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/StackAllocator.h"
#include "Tests/Runtime/Memory/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>
#include <vector>

TEST(TLSAllocator, ASecondInstanceIsReportedAndStillBuilt)
{
    MemoryManager manager;
    TLSAllocator first("ALLOC_TEMP_THREAD", &manager);
    LogCapture log;
    TLSAllocator second("ALLOC_TEMP_THREAD", &manager);
    ASSERT_EQ(log.Count(), 1);
    EXPECT_EQ(log.Message(0), "Only one instance of the TLS allocator is allowed because of TLS implementation");
    EXPECT_EQ(log.At(0).mode, 1u);
}

TEST(TLSAllocator, AThreadWithoutAStackGetsNullAndFreesNothing)
{
    MemoryManager manager;
    TLSAllocator tls("ALLOC_TEMP_THREAD", &manager);
    int local = 0;
    EXPECT_FALSE(tls.IsActive());
    EXPECT_EQ(tls.Allocate(16, 16), nullptr);
    EXPECT_FALSE(tls.TryDeallocate(&local));
    tls.Deallocate(&local);
    EXPECT_EQ(local, 0);
}

TEST(TLSAllocator, EachThreadIsServedByItsOwnStackUntilItsCleanup)
{
    MemoryManager manager;
    TLSAllocator tls("ALLOC_TEMP_THREAD", &manager);
    auto giveStack = [&](size_t size) {
        void* memory = manager.Allocate(sizeof(StackAllocator), 16, kMemManager, 0, "", __LINE__);
        tls.ThreadInitialize(new (memory) StackAllocator(size, kMemTempOverflow, "ALLOC_TEMP_THREAD", &manager));
    };
    giveStack(4096);
    void* mine = tls.Allocate(100, 16);
    ASSERT_TRUE(TLSAllocator::GetThreadStack()->OwnsAddress(mine));
    EXPECT_EQ(tls.GetPtrSize(mine), 100u);

    std::thread worker([&] {
        giveStack(8192);
        void* theirs = tls.Allocate(100, 16);
        EXPECT_TRUE(TLSAllocator::GetThreadStack()->OwnsAddress(theirs));
        EXPECT_FALSE(TLSAllocator::GetThreadStack()->OwnsAddress(mine));
        EXPECT_EQ(tls.GetReservedBytes(), 4096u + 8192u);
        EXPECT_EQ(tls.GetUsedBytes(), 200u);
        tls.Deallocate(theirs);
        tls.ThreadCleanup();
        EXPECT_FALSE(tls.IsActive());
    });
    worker.join();
    EXPECT_EQ(tls.GetReservedBytes(), 4096u);
    tls.Deallocate(mine);
    tls.ThreadCleanup();
    EXPECT_EQ(manager.GetFallbackAllocator()->GetAllocationCount(), 0); // both stack objects went back
}

TEST(TLSAllocator, StatisticsReadBesideThreadsThatComeAndGo)
{
    MemoryManager manager;
    TLSAllocator tls("ALLOC_TEMP_THREAD", &manager);
    constexpr size_t kStackSize = 4096;
    constexpr int kWorkers = 4;
    std::atomic<int> running{kWorkers};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
    {
        workers.emplace_back([&] {
            for (int round = 0; round < 300; ++round)
            {
                void* memory = manager.Allocate(sizeof(StackAllocator), 16, kMemManager, 0, "", __LINE__);
                tls.ThreadInitialize(new (memory)
                                         StackAllocator(kStackSize, kMemTempOverflow, "ALLOC_TEMP_THREAD", &manager));
                void* block = tls.Allocate(64, 16);
                tls.Deallocate(block);
                tls.ThreadCleanup();
            }
            running.fetch_sub(1, std::memory_order_release);
        });
    }
    // Every sum sees whole, live stacks only.
    size_t oddSums = 0;
    while (running.load(std::memory_order_acquire) != 0)
    {
        const size_t reserved = tls.GetReservedBytes();
        if (reserved % kStackSize != 0 || reserved > kWorkers * kStackSize)
            ++oddSums;
        (void)tls.GetUsedBytes();
        (void)tls.GetBookkeepingBytes();
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(oddSums, 0u);
    EXPECT_EQ(tls.GetReservedBytes(), 0u);
}
