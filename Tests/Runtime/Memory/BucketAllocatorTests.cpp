#include "Runtime/Memory/BucketAllocator.h"

#include "Runtime/Memory/MemoryManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace
{
constexpr int32_t kLargeBlock = 4 * 1024 * 1024;

class BucketAllocatorTest : public testing::Test
{
protected:
    BucketAllocatorTest() : m_Bucket("ALLOC_BUCKET", 16, 8, kLargeBlock, 1, &m_Manager) {}

    // Appends every 128-byte block the allocator still has to hand out.
    void TakeEveryLargestBlock(std::vector<void*>& blocks)
    {
        while (void* block = m_Bucket.Allocate(128, 16))
            blocks.push_back(block);
    }

    MemoryManager m_Manager;
    BucketAllocator m_Bucket;
};
} // namespace

TEST_F(BucketAllocatorTest, SizesChooseTheirClass)
{
    struct Case
    {
        size_t size;
        size_t classSize;
    };
    const Case cases[] = {{0, 16}, {1, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 48}, {100, 112}, {128, 128}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        void* block = m_Bucket.Allocate(c.size, 16);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        EXPECT_TRUE(m_Bucket.Contains(block));
        EXPECT_EQ(m_Bucket.GetPtrSize(block), c.classSize);
        EXPECT_EQ(m_Bucket.GetUsedBytes(), c.classSize);
        m_Bucket.Deallocate(block);
        EXPECT_EQ(m_Bucket.GetUsedBytes(), 0u);
    }
}

TEST_F(BucketAllocatorTest, OversizedOrOveralignedRequestsGiveNull)
{
    struct Case
    {
        size_t size;
        size_t align;
    };
    const Case cases[] = {{129, 16}, {1000, 16}, {16, 32}, {128, 64}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(m_Bucket.Allocate(c.size, c.align), nullptr);
    }
}

TEST_F(BucketAllocatorTest, ReallocationStaysInItsClassOrMovesWithTheClassBytes)
{
    unsigned char* block = static_cast<unsigned char*>(m_Bucket.Allocate(20, 16));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(m_Bucket.Reallocate(block, 30, 16), block);
    // Only the bytes asked for are written: the rest of the class is not the caller's.
    for (int index = 0; index < 30; ++index)
        block[index] = static_cast<unsigned char>(index + 1);

    unsigned char* moved = static_cast<unsigned char*>(m_Bucket.Reallocate(block, 40, 16));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, block);
    EXPECT_EQ(m_Bucket.GetPtrSize(moved), 48u);
    for (int index = 0; index < 30; ++index)
        EXPECT_EQ(moved[index], index + 1);
    EXPECT_EQ(m_Bucket.GetUsedBytes(), 48u); // the old 32-byte block went back
    m_Bucket.Deallocate(moved);
}

TEST_F(BucketAllocatorTest, AnExhaustedClassGivesNullUntilOneOfItsBlocksIsFreed)
{
    std::vector<void*> blocks;
    for (;;)
    {
        void* block = m_Bucket.Allocate(128, 16);
        if (block == nullptr)
            break;
        blocks.push_back(block);
    }
    // 254 pages of (16384 - 16) / 128 blocks each: the first and last 16 KB
    // of the aligned block are never cut.
    EXPECT_EQ(blocks.size(), 254u * 127u);
    EXPECT_EQ(m_Bucket.GetReservedBytes(), static_cast<size_t>(kLargeBlock));
    EXPECT_EQ(m_Bucket.Allocate(128, 16), nullptr);
    // Another class with an empty stack has no page left either.
    EXPECT_EQ(m_Bucket.Allocate(16, 16), nullptr);

    void* freed = blocks.back();
    blocks.pop_back();
    m_Bucket.Deallocate(freed);
    EXPECT_EQ(m_Bucket.Allocate(128, 16), freed);
    EXPECT_EQ(m_Bucket.Allocate(128, 16), nullptr);
    EXPECT_EQ(m_Bucket.Allocate(16, 16), nullptr);
    blocks.push_back(freed);
    for (void* block : blocks)
        m_Bucket.Deallocate(block);
    EXPECT_EQ(m_Bucket.GetUsedBytes(), 0u);
    EXPECT_EQ(m_Bucket.GetPeakUsedBytes(), 254u * 127u * 128u);
}

TEST_F(BucketAllocatorTest, ForeignAddressesAreNotContainedNorFreed)
{
    int local = 0;
    void* heapBlock = m_Manager.Allocate(64, 16, kMemDefault, 0, "", __LINE__);
    for (void* foreign : {static_cast<void*>(&local), heapBlock})
    {
        EXPECT_FALSE(m_Bucket.Contains(foreign));
        EXPECT_FALSE(m_Bucket.TryDeallocate(foreign));
        EXPECT_EQ(m_Bucket.GetPtrSize(foreign), 0u);
    }
    m_Manager.Deallocate(heapBlock, kMemDefault);
}

TEST_F(BucketAllocatorTest, ThreadsShareClassesWithoutHandingOutABlockTwice)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    std::vector<std::thread> threads;
    std::atomic<int> clashes{0};
    for (int thread = 0; thread < kThreads; ++thread)
    {
        threads.emplace_back([&, thread] {
            std::vector<unsigned char*> held;
            for (int round = 0; round < kRounds; ++round)
            {
                unsigned char* block = static_cast<unsigned char*>(m_Bucket.Allocate(16 + (round % 7) * 16, 16));
                if (block == nullptr)
                    continue;
                std::memset(block, thread, 16);
                held.push_back(block);
                if (held.size() > 20)
                {
                    for (unsigned char* mine : held)
                    {
                        if (mine[1] != thread)
                            ++clashes;
                        m_Bucket.Deallocate(mine);
                    }
                    held.clear();
                }
            }
            for (unsigned char* mine : held)
                m_Bucket.Deallocate(mine);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(clashes.load(), 0);
    EXPECT_EQ(m_Bucket.GetUsedBytes(), 0u);
}

// Blocks freed on one thread may wait in that thread's own list: they reach
// the other threads when it leaves, cleans up or runs the frame maintenance.
TEST_F(BucketAllocatorTest, BlocksAThreadKeptReachOtherThreadsWhenItHandsThemBack)
{
    enum class HandBack
    {
        kThreadExit,
        kThreadCleanup,
        kFrameMaintenance
    };
    constexpr size_t kHanded = 10;
    for (HandBack handBack : {HandBack::kThreadExit, HandBack::kThreadCleanup, HandBack::kFrameMaintenance})
    {
        SCOPED_TRACE(static_cast<int>(handBack));
        std::vector<void*> blocks;
        TakeEveryLargestBlock(blocks);
        ASSERT_GE(blocks.size(), kHanded);
        std::vector<void*> handed(blocks.end() - kHanded, blocks.end());
        blocks.resize(blocks.size() - kHanded);

        std::thread freeing([&] {
            for (void* block : handed)
                m_Bucket.Deallocate(block);
            if (handBack == HandBack::kThreadCleanup)
                m_Bucket.ThreadCleanup();
            else if (handBack == HandBack::kFrameMaintenance)
                m_Bucket.FrameMaintenance(false);
        });
        freeing.join();
        EXPECT_EQ(m_Bucket.GetUsedBytes(), blocks.size() * 128u);

        for (size_t index = 0; index < kHanded; ++index)
        {
            void* block = m_Bucket.Allocate(128, 16);
            EXPECT_NE(block, nullptr);
            if (block != nullptr)
                blocks.push_back(block);
        }
        EXPECT_EQ(m_Bucket.Allocate(128, 16), nullptr);
        for (void* block : blocks)
            m_Bucket.Deallocate(block);
        m_Bucket.FrameMaintenance(false);
        EXPECT_EQ(m_Bucket.GetUsedBytes(), 0u);
    }
}

// A thread that outlives an allocator it cached blocks for must not hand
// them to it, nor to a later allocator built at the same address.
TEST(BucketAllocatorLifetimeTest, AThreadLeavingAfterItsAllocatorIsGoneDropsItsBlocks)
{
    MemoryManager manager;
    alignas(BucketAllocator) unsigned char storage[sizeof(BucketAllocator)];
    std::atomic<int> step{0};
    BucketAllocator* first = new (storage) BucketAllocator("ALLOC_BUCKET", 16, 8, kLargeBlock, 1, &manager);
    void* block = first->Allocate(64, 16);
    ASSERT_NE(block, nullptr);
    std::thread freeing([&] {
        first->Deallocate(block);
        step.store(1);
        while (step.load() != 2)
            std::this_thread::yield();
    });
    while (step.load() != 1)
        std::this_thread::yield();
    first->~BucketAllocator();
    BucketAllocator* second = new (storage) BucketAllocator("ALLOC_BUCKET", 16, 8, kLargeBlock, 1, &manager);
    step.store(2);
    freeing.join();
    EXPECT_EQ(second->GetUsedBytes(), 0u);
    std::vector<void*> blocks;
    while (void* next = second->Allocate(64, 16))
        blocks.push_back(next);
    // Every block it hands out is one of its own pages' and comes out once.
    EXPECT_EQ(blocks.size(), 254u * ((16384u - 16u) / 64u));
    for (void* next : blocks)
        EXPECT_TRUE(second->Contains(next));
    for (void* next : blocks)
        second->Deallocate(next);
    second->~BucketAllocator();
}

// Each thread counts its own requests and publishes them in batches; the
// totals add up the counts no thread has published yet.
TEST_F(BucketAllocatorTest, UseAddsUpCountsThatThreadsHaveNotPublished)
{
    constexpr size_t kHeld = 50;
    std::atomic<int> step{0};
    std::thread holding([&] {
        std::vector<void*> blocks;
        for (size_t index = 0; index < kHeld; ++index)
            blocks.push_back(m_Bucket.Allocate(32, 16));
        step.store(1);
        while (step.load() != 2)
            std::this_thread::yield();
        for (void* block : blocks)
            m_Bucket.Deallocate(block);
    });
    while (step.load() != 1)
        std::this_thread::yield();
    EXPECT_EQ(m_Bucket.GetUsedBytes(), kHeld * 32u);
    step.store(2);
    holding.join();
    EXPECT_EQ(m_Bucket.GetUsedBytes(), 0u);
    EXPECT_EQ(m_Bucket.GetPeakUsedBytes(), kHeld * 32u);
}

// The peak is exact once the threads that used the allocator handed their
// counts back: growth, falls and rises on one thread and on threads after it.
TEST_F(BucketAllocatorTest, ThePeakFollowsTheLargestUseOnThisThreadAndOnLaterThreads)
{
    auto allocateAndFree = [this](size_t count, size_t size) {
        std::vector<void*> blocks;
        for (size_t index = 0; index < count; ++index)
            blocks.push_back(m_Bucket.Allocate(size, 16));
        const size_t used = m_Bucket.GetUsedBytes();
        for (void* block : blocks)
            m_Bucket.Deallocate(block);
        return used;
    };
    EXPECT_EQ(allocateAndFree(300, 64), 300u * 64u);
    EXPECT_EQ(m_Bucket.GetPeakUsedBytes(), 300u * 64u);
    // Well below the peak and then past it, in steps that cross every batch bound.
    EXPECT_EQ(allocateAndFree(200, 64), 200u * 64u);
    EXPECT_EQ(m_Bucket.GetPeakUsedBytes(), 300u * 64u);
    EXPECT_EQ(allocateAndFree(301, 64), 301u * 64u);
    EXPECT_EQ(m_Bucket.GetPeakUsedBytes(), 301u * 64u);
    EXPECT_EQ(m_Bucket.GetUsedBytes(), 0u);

    m_Bucket.ThreadCleanup();
    size_t workerUse = 0;
    std::thread([&] { workerUse = allocateAndFree(450, 64); }).join();
    EXPECT_EQ(workerUse, 450u * 64u);
    EXPECT_EQ(m_Bucket.GetPeakUsedBytes(), 450u * 64u);
    std::thread([&] { workerUse = allocateAndFree(100, 64); }).join();
    EXPECT_EQ(m_Bucket.GetPeakUsedBytes(), 450u * 64u);
    EXPECT_EQ(m_Bucket.GetUsedBytes(), 0u);
}

// Blocks freed on one thread and allocated on another: the shared totals
// still end at zero, and the peak covers what was held at once.
TEST_F(BucketAllocatorTest, CrossThreadFreesLeaveExactTotals)
{
    constexpr size_t kBlocks = 1000;
    std::vector<void*> blocks;
    for (size_t index = 0; index < kBlocks; ++index)
        blocks.push_back(m_Bucket.Allocate(16 + (index % 8) * 16, 16));
    const size_t held = m_Bucket.GetUsedBytes();
    std::thread([&] {
        for (void* block : blocks)
            m_Bucket.Deallocate(block);
    }).join();
    EXPECT_EQ(m_Bucket.GetUsedBytes(), 0u);
    EXPECT_EQ(m_Bucket.GetPeakUsedBytes(), held);
    // This thread's own count is now below zero, the published one above: together zero.
    void* again = m_Bucket.Allocate(16, 16);
    EXPECT_EQ(m_Bucket.GetUsedBytes(), 16u);
    m_Bucket.Deallocate(again);
    m_Bucket.FrameMaintenance(false);
    EXPECT_EQ(m_Bucket.GetUsedBytes(), 0u);
}

// One thread's history of growth, falls and rises across every refill and
// give-back bound of its arrays: after each step the use is exact and the
// peak is the largest use so far.
TEST_F(BucketAllocatorTest, ThePeakOfOneThreadsHistoryIsTheLargestUseAtEveryStep)
{
    // Positive: allocate that many blocks; negative: free that many, newest first.
    const int steps[] = {1, 63, 1, 64, 200, -300, 150, -100, 400, -450, 700, -1, 2, -700, 130, -160};
    std::vector<void*> held;
    size_t peak = 0;
    for (int step : steps)
    {
        SCOPED_TRACE(step);
        for (int count = 0; count < step; ++count)
        {
            void* block = m_Bucket.Allocate(48, 16);
            ASSERT_NE(block, nullptr);
            held.push_back(block);
        }
        for (int count = 0; count < -step; ++count)
        {
            m_Bucket.Deallocate(held.back());
            held.pop_back();
        }
        peak = std::max(peak, held.size() * 48u);
        EXPECT_EQ(m_Bucket.GetUsedBytes(), held.size() * 48u);
        EXPECT_EQ(m_Bucket.GetPeakUsedBytes(), peak);
    }
}

// Eight threads pass their blocks to a neighbour to free, as the engine's
// jobs do; at each pause every thread is alive with blocks in its arrays.
// No block is handed out twice, the use is exact at each pause and the peak
// never below it; once the threads are gone the use is zero and every block
// can be had again.
TEST_F(BucketAllocatorTest, CrossThreadChurnKeepsBlocksUniqueAndTotalsExactAtEveryPause)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 6;
    constexpr int kBatch = 300;
    struct Mailbox
    {
        std::mutex mutex;
        std::vector<unsigned char*> blocks;
    };
    std::vector<Mailbox> mailboxes(kThreads);
    std::atomic<int> clashes{0};
    std::atomic<size_t> heldBytes{0};
    std::barrier pause(kThreads + 1);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread)
    {
        threads.emplace_back([&, thread] {
            std::vector<unsigned char*> own;
            for (int round = 0; round < kRounds; ++round)
            {
                for (int index = 0; index < kBatch; ++index)
                {
                    const size_t size = 16 + static_cast<size_t>((index * 7 + thread) % 8) * 16;
                    unsigned char* block = static_cast<unsigned char*>(m_Bucket.Allocate(size, 16));
                    if (block == nullptr)
                        continue;
                    std::memset(block, thread, 16);
                    own.push_back(block);
                    heldBytes += size;
                }
                std::vector<unsigned char*> taken;
                {
                    Mailbox& neighbour = mailboxes[(thread + 1) % kThreads];
                    std::lock_guard<std::mutex> lock(neighbour.mutex);
                    taken.swap(neighbour.blocks);
                }
                for (unsigned char* block : taken)
                {
                    const int owner = block[0];
                    for (int byte = 1; byte < 16; ++byte)
                    {
                        if (block[byte] != owner)
                            ++clashes;
                    }
                    heldBytes -= m_Bucket.GetPtrSize(block);
                    m_Bucket.Deallocate(block);
                }
                {
                    Mailbox& mine = mailboxes[thread];
                    std::lock_guard<std::mutex> lock(mine.mutex);
                    mine.blocks.insert(mine.blocks.end(), own.begin(), own.end());
                }
                own.clear();
                pause.arrive_and_wait(); // the main thread reads the totals
                pause.arrive_and_wait();
            }
        });
    }
    for (int round = 0; round < kRounds; ++round)
    {
        pause.arrive_and_wait();
        EXPECT_EQ(m_Bucket.GetUsedBytes(), heldBytes.load());
        EXPECT_GE(m_Bucket.GetPeakUsedBytes(), m_Bucket.GetUsedBytes());
        pause.arrive_and_wait();
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(clashes.load(), 0);
    for (Mailbox& mailbox : mailboxes)
    {
        for (unsigned char* block : mailbox.blocks)
            m_Bucket.Deallocate(block);
    }
    m_Bucket.ThreadCleanup();
    EXPECT_EQ(m_Bucket.GetUsedBytes(), 0u);

    // The whole 128-byte class, handed out at once: each block once, and
    // counted once.
    std::vector<void*> all;
    TakeEveryLargestBlock(all);
    EXPECT_EQ(m_Bucket.GetUsedBytes(), all.size() * 128u);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    for (void* block : all)
        m_Bucket.Deallocate(block);
}

// A thread that frees more than its array holds gives the surplus back at
// once, while it still runs: the blocks reach a thread that caches for
// another allocator (the shared way) and a thread whose array is empty, each
// block once; the rest comes back when the freeing thread leaves.
TEST_F(BucketAllocatorTest, BlocksAFullArrayGaveBackServeOtherThreadsWhileItRuns)
{
    constexpr size_t kHanded = 300;
    std::vector<void*> blocks;
    TakeEveryLargestBlock(blocks);
    ASSERT_GE(blocks.size(), kHanded);
    std::vector<void*> handed(blocks.end() - kHanded, blocks.end());
    blocks.resize(blocks.size() - kHanded);

    std::atomic<int> step{0};
    std::thread freeing([&] {
        for (void* block : handed)
            m_Bucket.Deallocate(block);
        step.store(1);
        while (step.load() != 2)
            std::this_thread::yield();
    });
    while (step.load() != 1)
        std::this_thread::yield();
    EXPECT_EQ(m_Bucket.GetUsedBytes(), blocks.size() * 128u);

    std::vector<void*> regained;
    BucketAllocator other("ALLOC_BUCKET_OTHER", 16, 8, kLargeBlock, 1, &m_Manager);
    std::thread([&] {
        // Caching for the other allocator first: this thread's requests of
        // the first take the shared stacks.
        other.Deallocate(other.Allocate(16, 16));
        for (int count = 0; count < 50; ++count)
        {
            void* block = m_Bucket.Allocate(128, 16);
            EXPECT_NE(block, nullptr);
            if (block != nullptr)
                regained.push_back(block);
        }
    }).join();
    TakeEveryLargestBlock(regained);
    // The freeing thread keeps at most one full array.
    EXPECT_GE(regained.size(), kHanded - BucketThreadCache::kCacheLimit);
    EXPECT_LT(regained.size(), kHanded);
    EXPECT_EQ(m_Bucket.GetUsedBytes(), (blocks.size() + regained.size()) * 128u);

    step.store(2);
    freeing.join();
    TakeEveryLargestBlock(regained);
    EXPECT_EQ(regained.size(), kHanded);
    std::sort(regained.begin(), regained.end());
    std::sort(handed.begin(), handed.end());
    EXPECT_EQ(regained, handed);
    for (void* block : blocks)
        m_Bucket.Deallocate(block);
    for (void* block : regained)
        m_Bucket.Deallocate(block);
    m_Bucket.FrameMaintenance(false);
    EXPECT_EQ(m_Bucket.GetUsedBytes(), 0u);
}

// The routing's own calls: a free finds its class's thread array from the
// page alone, the arrays' bounds count in the totals like the counts they
// replace, and a block goes back out only for a request of its own class.
TEST_F(BucketAllocatorTest, TheFastWaysGiveEachBlockBackToItsOwnClassAndCountIt)
{
    constexpr size_t kSizes[] = {1, 32, 33, 64, 65, 96, 100, 128};
    constexpr size_t kClassSizes[] = {16, 32, 48, 64, 80, 96, 112, 128};
    constexpr size_t kTotal = 16 + 32 + 48 + 64 + 80 + 96 + 112 + 128;
    std::thread([&] {
        // A thread of its own: its array serves this allocator alone.
        void* blocks[8];
        for (size_t index = 0; index < 8; ++index)
            blocks[index] = m_Bucket.Allocate(kSizes[index], 16);
        EXPECT_EQ(m_Bucket.GetUsedBytes(), kTotal);
        for (size_t index = 0; index < 8; ++index)
            EXPECT_TRUE(m_Bucket.FreeToThreadCache(blocks[index])) << index;
        EXPECT_EQ(m_Bucket.GetUsedBytes(), 0u);
        // Last in, first out within a class, and never another class's block.
        for (size_t index = 8; index-- > 0;)
        {
            void* again = m_Bucket.AllocateFromThreadCache(kSizes[index]);
            EXPECT_EQ(again, blocks[index]) << index;
            EXPECT_EQ(m_Bucket.GetPtrSize(again), kClassSizes[index]) << index;
        }
        EXPECT_EQ(m_Bucket.GetUsedBytes(), kTotal);
        EXPECT_EQ(m_Bucket.GetPeakUsedBytes(), kTotal);
        for (void* block : blocks)
            m_Bucket.DeallocateSmall(block);
        m_Bucket.ThreadCleanup();
    }).join();
    EXPECT_EQ(m_Bucket.GetUsedBytes(), 0u);
    EXPECT_EQ(m_Bucket.GetPeakUsedBytes(), kTotal);
}

// The thread arrays' fast ways are closed where their fixed 16-byte classes
// are not the allocator's, and a class past the arrays is never taken into
// one: those requests take the full way and stay exact.
TEST(BucketAllocatorFastWayTest, ClassesTheArraysDoNotHoldTakeTheFullWay)
{
    struct Case
    {
        int32_t granularity;
        int32_t classCount;
        size_t cachedSize;  // a size the allocator caches on the full way
        size_t passingSize; // a size the fast way must refuse
    };
    // Granularity 8: its class 1 is 16 bytes, which the fast way would hand
    // out for a 32-byte request. Four classes: none past 64 bytes. Twelve:
    // 160 bytes lies past the arrays.
    const Case cases[] = {{8, 8, 16, 32}, {16, 4, 64, 100}, {16, 12, 16, 160}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.granularity * 100 + c.classCount);
        MemoryManager manager;
        BucketAllocator bucket("ALLOC_BUCKET", c.granularity, c.classCount, kLargeBlock, 1, &manager);
        std::thread([&] {
            void* cached = bucket.Allocate(c.cachedSize, 16);
            ASSERT_NE(cached, nullptr);
            bucket.Deallocate(cached);
            EXPECT_EQ(bucket.AllocateFromThreadCache(c.passingSize), nullptr);
            if (void* passing = bucket.Allocate(c.passingSize, 16))
            {
                EXPECT_GE(bucket.GetPtrSize(passing), c.passingSize);
                EXPECT_FALSE(bucket.FreeToThreadCache(passing));
                EXPECT_EQ(bucket.GetUsedBytes(), bucket.GetPtrSize(passing));
                bucket.Deallocate(passing);
            }
            // The cached block itself comes out of the array only where the
            // fast way is open.
            const bool fastWayOpen = c.granularity == 16 && c.classCount >= BucketThreadCache::kClasses;
            void* again = bucket.AllocateFromThreadCache(c.cachedSize);
            EXPECT_EQ(again, fastWayOpen ? cached : nullptr);
            if (again != nullptr)
                bucket.Deallocate(again);
            EXPECT_EQ(bucket.GetUsedBytes(), 0u);
            bucket.ThreadCleanup();
        }).join();
        EXPECT_EQ(bucket.GetUsedBytes(), 0u);
    }
}
