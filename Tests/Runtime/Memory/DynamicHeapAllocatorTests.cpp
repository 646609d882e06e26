#include "Runtime/Memory/DynamicHeapAllocator.h"
#include "Runtime/Memory/AsanPoisoning.h"

#include "Tests/Runtime/Memory/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr uint32_t kMainPoolSize = 4 * 1024 * 1024;
constexpr size_t kSplitLimit = 1024;
constexpr size_t kMB = 1024 * 1024;

// Stands in for the C library under the heap: can refuse sizes and records
// the last big block it gave.
struct SystemMemory
{
    static inline size_t refuseFrom = ~size_t(0);
    static inline size_t refuseBelow = 0;
    static inline void* lastBlock = nullptr;
    static inline std::atomic<int> outstanding{0};

    static void Reset()
    {
        refuseFrom = ~size_t(0);
        refuseBelow = 0;
        lastBlock = nullptr;
        outstanding = 0;
    }
    static void* Allocate(size_t size)
    {
        if (size >= refuseFrom || size < refuseBelow)
            return nullptr;
        void* block = std::malloc(size);
        if (size >= kMB)
            lastBlock = block; // a pool or a large block, not a record
        ++outstanding;
        return block;
    }
    static void Free(void* block)
    {
        if (block != nullptr)
            --outstanding;
        std::free(block);
    }
};

class DynamicHeapTest : public testing::Test
{
protected:
    DynamicHeapTest() : m_Heap(kMainPoolSize, kSplitLimit, false, "ALLOC_TEST_MAIN")
    {
        SystemMemory::Reset();
        m_Heap.SetSystemMemoryFunctions(SystemMemory::Allocate, SystemMemory::Free);
    }
    void TearDown() override { EXPECT_TRUE(m_Heap.CheckIntegrity()); }

    DynamicHeapAllocator m_Heap;
};
} // namespace

TEST_F(DynamicHeapTest, SizesRoundToTheirSegregatedFitClassWidth)
{
    struct Case
    {
        size_t size;
        size_t align;
        size_t usable;
    };
    const Case cases[] = {
        {1, 16, 24}, {33, 16, 48}, {100, 16, 112}, {1000, 16, 1008}, {1024, 16, 1024}, {5000, 16, 5120}, {100, 64, 128},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        void* block = m_Heap.Allocate(c.size, c.align);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % c.align, 0u);
        EXPECT_EQ(m_Heap.GetPtrSize(block), c.usable);
        EXPECT_EQ(m_Heap.GetUsedBytes(), c.usable);
        m_Heap.Deallocate(block);
    }
}

// Every size a class serves, at alignment 16 (the rounding read from the
// tables) and below it (the rounding computed): a block that comes back from
// its class's list is as large and counts as much as a fresh one.
TEST_F(DynamicHeapTest, EverySizeComesBackFromItsListAsLargeAsAFreshBlock)
{
    for (size_t align : {size_t(16), size_t(8)})
    {
        for (size_t size = 1; size <= 4096; ++size)
        {
            SCOPED_TRACE(testing::Message() << size << " at " << align);
            void* fresh = m_Heap.Allocate(size, align);
            if (align == 16)
            {
                // 16-byte steps to 1 KB, 32-byte steps to 2 KB, 64-byte steps
                // to 4 KB, and never below the pool's smallest block.
                const size_t step = size <= 1024 ? 16 : size <= 2048 ? 32 : 64;
                EXPECT_EQ(m_Heap.GetPtrSize(fresh), std::max<size_t>((size + step - 1) / step * step, 24));
            }
            void* freed = m_Heap.Allocate(size, align);
            const size_t used = m_Heap.GetUsedBytes();
            m_Heap.Deallocate(freed);
            void* again = m_Heap.Allocate(size, align);
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(m_Heap.GetPtrSize(again), m_Heap.GetPtrSize(fresh));
            EXPECT_EQ(m_Heap.GetUsedBytes(), used);
            EXPECT_EQ(m_Heap.GetAllocationCount(), 2);
            m_Heap.Deallocate(again);
            m_Heap.Deallocate(fresh);
            ASSERT_EQ(m_Heap.GetUsedBytes(), 0u);
        }
    }
    EXPECT_EQ(m_Heap.GetReservedBytes(), 0u);
}

TEST_F(DynamicHeapTest, SplitLimitChoosesBetweenTheSmallAndTheLargePoolList)
{
    void* small = m_Heap.Allocate(1000, 16); // rounds to 1008: small-pool list
    EXPECT_EQ(m_Heap.GetReservedBytes(), kMainPoolSize);
    void* large = m_Heap.Allocate(1024, 16); // not below the limit: a pool of its own list
    EXPECT_EQ(m_Heap.GetReservedBytes(), 2 * size_t(kMainPoolSize));
    void* secondSmall = m_Heap.Allocate(1000, 16);
    void* secondLarge = m_Heap.Allocate(3000, 16);
    EXPECT_EQ(m_Heap.GetReservedBytes(), 2 * size_t(kMainPoolSize));
    EXPECT_EQ(m_Heap.GetAllocationCount(), 4);

    for (void* block : {small, large, secondSmall, secondLarge})
        EXPECT_TRUE(m_Heap.TryDeallocate(block));
    EXPECT_EQ(m_Heap.GetReservedBytes(), 0u);
    EXPECT_EQ(m_Heap.GetAllocationCount(), 0);
    EXPECT_EQ(m_Heap.GetUsedBytes(), 0u);
    EXPECT_EQ(SystemMemory::outstanding, 0);
}

TEST_F(DynamicHeapTest, AQuarterOfThePoolNeverCreatesAPool)
{
    void* block = m_Heap.Allocate(kMB, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(m_Heap.GetReservedBytes(), kMB); // a large allocation, no pool
    m_Heap.Deallocate(block);

    // With a pool in front of its list (the large-pool list) that has room, it is served there.
    void* first = m_Heap.Allocate(2000, 16);
    void* inPool = m_Heap.Allocate(kMB, 16);
    EXPECT_EQ(m_Heap.GetReservedBytes(), size_t(kMainPoolSize));
    EXPECT_EQ(m_Heap.GetPtrSize(inPool), kMB);
    m_Heap.Deallocate(inPool);
    m_Heap.Deallocate(first);
    EXPECT_EQ(m_Heap.GetReservedBytes(), 0u);
}

TEST_F(DynamicHeapTest, LargeAllocationCarriesItsHeaderAndPadding)
{
    void* first = m_Heap.Allocate(2000, 16); // opens the large-pool list
    void* fillA = m_Heap.Allocate(900 * 1024, 16);
    void* fillB = m_Heap.Allocate(900 * 1024, 16);
    ASSERT_NE(fillB, nullptr);
    ASSERT_EQ(m_Heap.GetReservedBytes(), size_t(kMainPoolSize));

    const size_t size = 3 * kMB;
    void* block = m_Heap.Allocate(size, 16);
    ASSERT_NE(block, nullptr);
    unsigned char* raw = static_cast<unsigned char*>(SystemMemory::lastBlock);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(block), raw + 16);

    // The layout is looked at on purpose: padding and header are poisoned to callers.
    UnpoisonMemory(raw, 16);
    uint64_t header;
    std::memcpy(&header, static_cast<unsigned char*>(block) - 8, sizeof(header));
    EXPECT_EQ(header & DynamicHeapAllocator::kLargeHeaderPaddingFlag, 1u);
    EXPECT_EQ(header >> 1, size);
    uint32_t paddingLength;
    std::memcpy(&paddingLength, static_cast<unsigned char*>(block) - 12, sizeof(paddingLength));
    EXPECT_EQ(paddingLength, 8u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(raw[i], DynamicHeapAllocator::kLargePaddingFill);

    EXPECT_TRUE(m_Heap.Contains(block));
    EXPECT_EQ(m_Heap.GetPtrSize(block), size);
    EXPECT_EQ(m_Heap.GetReservedBytes(), size_t(kMainPoolSize) + size);
    EXPECT_EQ(m_Heap.GetBookkeepingBytes(), 16u + 7u);

    m_Heap.Deallocate(block);
    EXPECT_EQ(m_Heap.GetReservedBytes(), size_t(kMainPoolSize));
    EXPECT_EQ(m_Heap.GetBookkeepingBytes(), 0u);
    for (void* b : {first, fillA, fillB})
        m_Heap.Deallocate(b);
    EXPECT_EQ(SystemMemory::outstanding, 0);
}

TEST_F(DynamicHeapTest, FreeingThePoolsOnlyBlockReturnsThePool)
{
    void* block = m_Heap.Allocate(100, 16);
    EXPECT_EQ(m_Heap.GetReservedBytes(), size_t(kMainPoolSize));
    EXPECT_TRUE(m_Heap.Contains(block));
    m_Heap.Deallocate(block);
    EXPECT_EQ(m_Heap.GetReservedBytes(), 0u);
    EXPECT_EQ(SystemMemory::outstanding, 0);
}

TEST_F(DynamicHeapTest, RefusedPoolMemoryIsRetriedAtHalfTheSize)
{
    struct Case
    {
        size_t refuseFrom;
        size_t reserved; // what a 100-byte request ends up reserving
    };
    const Case cases[] = {
        {size_t(kMainPoolSize), 2 * kMB},
        {kMB, kMB / 2},
        {8192, 100}, // no pool can be had: a large allocation of the request
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.refuseFrom);
        SystemMemory::refuseFrom = c.refuseFrom;
        void* block = m_Heap.Allocate(100, 16);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(m_Heap.GetReservedBytes(), c.reserved);
        m_Heap.Deallocate(block);
        EXPECT_EQ(m_Heap.GetReservedBytes(), 0u);
    }
}

TEST_F(DynamicHeapTest, RefusedLargeAllocationProbesThenGivesUp)
{
    SystemMemory::refuseFrom = kMB;
    testing::internal::CaptureStdout();
    void* block = m_Heap.Allocate(2 * kMB, 16);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(block, nullptr);
    std::string expected;
    for (int probe = 1; probe <= 4; ++probe)
    {
        expected += "DynamicHeapAllocator allocation probe " + std::to_string(probe) +
                    " failed - Could not get memory for large allocation 2097152.\n";
    }
    expected += "DynamicHeapAllocator out of memory - Could not get memory for large allocation 2097152!\n";
    EXPECT_EQ(printed, expected);
    EXPECT_EQ(m_Heap.GetAllocationCount(), 0);
    EXPECT_EQ(m_Heap.GetReservedBytes(), 0u);
}

TEST_F(DynamicHeapTest, SizesThatCannotBeRoundedReportAnOverflow)
{
    const size_t sizes[] = {~size_t(0), ~size_t(0) - (size_t(1) << 57) + 1};
    for (size_t size : sizes)
    {
        SCOPED_TRACE(size);
        LogCapture log;
        EXPECT_EQ(m_Heap.Allocate(size, 16), nullptr);
        ASSERT_EQ(log.Count(), 1);
        EXPECT_EQ(log.Message(0), "Size overflow in allocator.");
        EXPECT_EQ(log.At(0).mode, 0x11u);
    }
    EXPECT_EQ(SystemMemory::outstanding, 0);
}

TEST_F(DynamicHeapTest, MissingRecordsFailTheRequestWithoutLeaking)
{
    // Records are small; pools and raw blocks are not.
    SystemMemory::refuseBelow = 64;
    EXPECT_EQ(m_Heap.Allocate(100, 16), nullptr);
    EXPECT_EQ(m_Heap.Allocate(2 * kMB, 16), nullptr);
    EXPECT_EQ(SystemMemory::outstanding, 0);
    EXPECT_EQ(m_Heap.GetReservedBytes(), 0u);
    EXPECT_EQ(m_Heap.GetAllocationCount(), 0);
}

TEST_F(DynamicHeapTest, ForeignPointersAreNotTheHeaps)
{
    int onStack = 0;
    void* fromLibrary = std::malloc(64);
    void* block = m_Heap.Allocate(64, 16);
    EXPECT_FALSE(m_Heap.TryDeallocate(&onStack));
    EXPECT_FALSE(m_Heap.TryDeallocate(fromLibrary));
    EXPECT_FALSE(m_Heap.Contains(fromLibrary));
    EXPECT_EQ(m_Heap.Reallocate(fromLibrary, 128, 16), nullptr);
    EXPECT_TRUE(m_Heap.TryDeallocate(nullptr));
    EXPECT_EQ(m_Heap.GetAllocationCount(), 1);
    std::free(fromLibrary);

    // A freed address inside a live pool still lies in the heap.
    void* keeper = m_Heap.Allocate(64, 16);
    m_Heap.Deallocate(block);
    EXPECT_TRUE(m_Heap.Contains(block));
    m_Heap.Deallocate(keeper);
}

TEST_F(DynamicHeapTest, ReallocationKeepsDataAndAccounting)
{
    struct Case
    {
        size_t from;
        size_t to;
    };
    const Case cases[] = {
        {100, 900},          // grows inside its pool
        {1000, 100},         // shrinks in place
        {2000, 1536 * 1024}, // becomes a large allocation
        {1536 * 1024, 64},   // large back into a pool
        {3 * kMB, 5 * kMB},  // large to large
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.from);
        unsigned char* block = static_cast<unsigned char*>(m_Heap.Allocate(c.from, 16));
        ASSERT_NE(block, nullptr);
        for (size_t i = 0; i < c.from; ++i)
            block[i] = static_cast<unsigned char>(i * 7);
        unsigned char* resized = static_cast<unsigned char*>(m_Heap.Reallocate(block, c.to, 16));
        ASSERT_NE(resized, nullptr);
        const size_t kept = c.from < c.to ? c.from : c.to;
        for (size_t i = 0; i < kept; ++i)
            ASSERT_EQ(resized[i], static_cast<unsigned char>(i * 7)) << i;
        EXPECT_EQ(m_Heap.GetAllocationCount(), 1);
        EXPECT_EQ(m_Heap.GetUsedBytes(), m_Heap.GetPtrSize(resized));
        EXPECT_GE(m_Heap.GetPtrSize(resized), c.to);
        m_Heap.Deallocate(resized);
        EXPECT_EQ(m_Heap.GetUsedBytes(), 0u);
        EXPECT_EQ(m_Heap.GetReservedBytes(), 0u);
    }
}

TEST_F(DynamicHeapTest, FailedReallocationLeavesTheOldBlockValid)
{
    unsigned char* block = static_cast<unsigned char*>(m_Heap.Allocate(2 * kMB, 16));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x3C, 2 * kMB);
    SystemMemory::refuseFrom = 3 * kMB;
    testing::internal::CaptureStdout();
    EXPECT_EQ(m_Heap.Reallocate(block, 4 * kMB, 16), nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(block[0], 0x3C);
    EXPECT_EQ(block[2 * kMB - 1], 0x3C);
    EXPECT_TRUE(m_Heap.Contains(block));
    EXPECT_EQ(m_Heap.Reallocate(block, 0, 16), nullptr); // size 0 frees
    EXPECT_EQ(m_Heap.GetAllocationCount(), 0);
}

TEST(DynamicHeapAllocator, DestructionReturnsEveryPool)
{
    SystemMemory::Reset();
    {
        DynamicHeapAllocator heap(kMB, 0, true, "ALLOC_TEST");
        heap.SetSystemMemoryFunctions(SystemMemory::Allocate, SystemMemory::Free);
        for (int i = 0; i < 100; ++i)
            ASSERT_NE(heap.Allocate(20000, 16), nullptr);
        EXPECT_GT(SystemMemory::outstanding, 2);
    }
    EXPECT_EQ(SystemMemory::outstanding, 0);
}

// The fallback heap's configuration (1 MB pools, split limit 0, locking) under
// many threads at once: every block keeps its owner's pattern, nothing is lost.
TEST(DynamicHeapAllocator, LockingHeapSurvivesManyThreads)
{
    DynamicHeapAllocator heap(kMB, 0, true, "ALLOC_FALLBACK_STRESS");
    constexpr int kThreads = 8;
    constexpr int kSteps = 4000;
    std::atomic<int> corrupted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&heap, &corrupted, t]() {
            struct Live
            {
                unsigned char* block;
                size_t size;
            };
            Live live[32] = {};
            uint32_t seed = 977u * (t + 1);
            for (int step = 0; step < kSteps; ++step)
            {
                seed = seed * 1664525u + 1013904223u;
                Live& slot = live[(seed >> 8) % 32];
                if (slot.block != nullptr)
                {
                    for (size_t i = 0; i < slot.size; i += 61)
                        corrupted += slot.block[i] != static_cast<unsigned char>(t);
                    heap.Deallocate(slot.block);
                    slot.block = nullptr;
                }
                const size_t size = 16 + (seed >> 12) % ((seed & 0x100) ? 300000 : 4096);
                void* resized = nullptr;
                slot.block = static_cast<unsigned char*>(heap.Allocate(size, 16));
                if (slot.block == nullptr)
                {
                    ++corrupted;
                    continue;
                }
                std::memset(slot.block, t, size);
                slot.size = size;
                if ((seed & 0x7) == 0 && (resized = heap.Reallocate(slot.block, size / 2 + 16, 16)) != nullptr)
                {
                    slot.block = static_cast<unsigned char*>(resized);
                    slot.size = size / 2 + 16;
                }
            }
            for (Live& slot : live)
                heap.Deallocate(slot.block);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(corrupted, 0);
    EXPECT_EQ(heap.GetAllocationCount(), 0);
    EXPECT_EQ(heap.GetUsedBytes(), 0u);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
    EXPECT_TRUE(heap.CheckIntegrity());
}

// Freed blocks wait on their class's list and come back first: counts and
// use are those of a fresh block, and a pool's last block takes its listed
// blocks along, so the pool and every record go.
TEST_F(DynamicHeapTest, AFreedBlockComesBackForItsClassAndLeavesWithItsPool)
{
    void* keep = m_Heap.Allocate(2000, 16); // the same pool list as the next one
    void* first = m_Heap.Allocate(3000, 16);
    const size_t used = m_Heap.GetUsedBytes();
    m_Heap.Deallocate(first);
    EXPECT_EQ(m_Heap.GetUsedBytes(), used - 3008u);
    EXPECT_EQ(m_Heap.GetAllocationCount(), 1);
    EXPECT_TRUE(m_Heap.Contains(first));
    EXPECT_EQ(m_Heap.Allocate(2990, 16), first); // the same class width, 3008
    EXPECT_EQ(m_Heap.GetUsedBytes(), used);
    EXPECT_EQ(m_Heap.GetPeakUsedBytes(), used);

    void* second = m_Heap.Allocate(3000, 16);
    m_Heap.Deallocate(first);
    m_Heap.Deallocate(second);
    m_Heap.Deallocate(keep);
    EXPECT_EQ(m_Heap.GetUsedBytes(), 0u);
    EXPECT_EQ(m_Heap.GetReservedBytes(), 0u);
    EXPECT_EQ(SystemMemory::outstanding, 0);
}

// A request that no pool can serve takes the listed blocks back first: merged
// with their neighbours they may hold it, and the heap does not grow.
TEST(DynamicHeapAllocator, ListedBlocksGoBackBeforeTheHeapGrows)
{
    DynamicHeapAllocator heap(kMB, 0, false, "ALLOC_TEST_MAIN");
    std::vector<void*> blocks;
    while (heap.GetReservedBytes() <= kMB)
        blocks.push_back(heap.Allocate(2000, 16));
    heap.Deallocate(blocks.back()); // the only block of the second pool: that pool goes
    blocks.pop_back();
    ASSERT_EQ(heap.GetReservedBytes(), kMB);
    ASSERT_GT(blocks.size(), 200u);
    for (size_t index = 100; index < 130; ++index)
        heap.Deallocate(blocks[index]);
    EXPECT_EQ(heap.GetAllocationCount(), static_cast<int32_t>(blocks.size() - 30));

    void* large = heap.Allocate(40000, 16);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(heap.GetReservedBytes(), kMB);
    EXPECT_TRUE(heap.CheckIntegrity());
    heap.Deallocate(large);
    for (size_t index = 0; index < blocks.size(); ++index)
    {
        if (index < 100 || index >= 130)
            heap.Deallocate(blocks[index]);
    }
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
    EXPECT_EQ(heap.GetUsedBytes(), 0u);
}

// Frees of a heap without locking try the pools of its last frees first:
// blocks of small and large pools freed in turn keep one pool of each list
// among them, and each pool's last block, found there, releases the pool
// from its own list.
TEST(DynamicHeapAllocator, FreesThroughTheRecentPoolsReleaseEachPoolFromItsOwnList)
{
    constexpr size_t kPoolSize = 256 * 1024;
    DynamicHeapAllocator heap(kPoolSize, 1024, false, "ALLOC_TEST_MAIN");
    std::vector<void*> blocks[2];
    for (int side = 0; side < 2; ++side)
    {
        // Two pools of each list.
        const size_t start = heap.GetReservedBytes();
        while (heap.GetReservedBytes() < start + 2 * kPoolSize)
            blocks[side].push_back(heap.Allocate(side == 0 ? 500 : 2000, 16));
        blocks[side].push_back(heap.Allocate(side == 0 ? 500 : 2000, 16));
    }
    ASSERT_EQ(heap.GetReservedBytes(), 4 * kPoolSize);
    const size_t longest = std::max(blocks[0].size(), blocks[1].size());
    for (size_t index = 0; index < longest; ++index)
    {
        for (std::vector<void*>& side : blocks)
        {
            if (index < side.size())
                heap.Deallocate(side[index]);
        }
        ASSERT_TRUE(heap.CheckIntegrity()) << index;
    }
    EXPECT_EQ(heap.GetUsedBytes(), 0u);
    EXPECT_EQ(heap.GetAllocationCount(), 0);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
}

// The main thread's two free steps: a block of one of the last two pools
// listed from goes to its list without a search, any other pool's block by
// the search, which makes its pool a recent one; a pool's last block is
// refused by both and takes the pool's listed blocks back with the pool.
TEST(DynamicHeapAllocator, TheRecentPoolsAndTheSearchListEveryPoolsBlocks)
{
    constexpr size_t kWidth = 2016; // 2000 rounded to its class
    // Pools of fewer blocks than a class's list holds.
    constexpr size_t kPoolSize = 256 * 1024;
    DynamicHeapAllocator heap(kPoolSize, 0, false, "ALLOC_TEST_MAIN");
    std::vector<std::vector<void*>> pools(1);
    while (true)
    {
        const size_t reserved = heap.GetReservedBytes();
        void* block = heap.Allocate(2000, 16);
        if (heap.GetReservedBytes() != reserved && reserved != 0)
        {
            if (pools.size() == 3)
            {
                heap.Deallocate(block); // a fourth pool's only block: that pool goes
                break;
            }
            pools.emplace_back();
        }
        pools.back().push_back(block);
    }
    ASSERT_EQ(heap.GetReservedBytes(), 3 * kPoolSize);

    const size_t used = heap.GetUsedBytes();
    const int32_t count = heap.GetAllocationCount();
    std::vector<std::pair<int, void*>> listed;
    auto take = [&](int pool) {
        void* block = pools[pool].back();
        pools[pool].pop_back();
        listed.emplace_back(pool, block);
        return block;
    };
    for (int pool : {0, 1, 2, 0, 2})
    {
        void* block = take(pool);
        EXPECT_TRUE(heap.FreeToRecentPool(block) || heap.FreeToOlderPool(block)) << "pool " << pool;
        // Its pool is a recent one now: the next of its blocks needs no search.
        EXPECT_TRUE(heap.FreeToRecentPool(take(pool))) << "pool " << pool;
    }
    // Pool 1 is no longer among the last two: only the search finds it.
    void* older = take(1);
    EXPECT_FALSE(heap.FreeToRecentPool(older));
    EXPECT_TRUE(heap.FreeToOlderPool(older));
    EXPECT_EQ(heap.GetUsedBytes(), used - listed.size() * kWidth);
    EXPECT_EQ(heap.GetAllocationCount(), count - static_cast<int32_t>(listed.size()));

    // Last listed, first back, each counted once more.
    for (size_t index = listed.size(); index-- > 0;)
    {
        EXPECT_EQ(heap.AllocateListedBlock(2000), listed[index].second);
        pools[listed[index].first].push_back(listed[index].second);
    }
    EXPECT_EQ(heap.GetUsedBytes(), used);
    EXPECT_EQ(heap.GetAllocationCount(), count);

    // Pool 2's blocks listed but one, which both steps refuse; its free takes
    // the listed ones and the pool back.
    for (size_t index = 1; index < pools[2].size(); ++index)
        EXPECT_TRUE(heap.FreeToRecentPool(pools[2][index]) || heap.FreeToOlderPool(pools[2][index]));
    EXPECT_FALSE(heap.FreeToRecentPool(pools[2][0]));
    EXPECT_FALSE(heap.FreeToOlderPool(pools[2][0]));
    heap.Deallocate(pools[2][0]);
    EXPECT_EQ(heap.GetReservedBytes(), 2 * kPoolSize);
    EXPECT_EQ(heap.GetUsedBytes(), used - pools[2].size() * kWidth);
    for (int pool : {0, 1})
    {
        for (void* block : pools[pool])
            heap.Deallocate(block);
    }
    EXPECT_EQ(heap.GetUsedBytes(), 0u);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
    EXPECT_TRUE(heap.CheckIntegrity());
}
// The main heap counts listed blocks as used in its published figures and
// takes the lists' own figures off on reading: a random history of listed and
// unlisted requests and frees (through the router's fast steps and the full
// way, reallocations, large blocks, pools coming and going with their listed
// blocks) keeps the used bytes, count and peak those of a plain model after
// every step, on this thread and on another one.
TEST(DynamicHeapAllocator, MainHeapStatisticsMatchAPlainModelThroughListsAndTheirReturns)
{
    struct Case
    {
        uint32_t poolSize;
        size_t splitLimit;
        uint32_t seed;
    };
    const Case cases[] = {
        {256 * 1024, 0, 1},    // small pools: last blocks out and growth take listed blocks back often
        {256 * 1024, 1024, 2}, // two pool lists
        {kMB, 512, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seed);
        DynamicHeapAllocator heap(c.poolSize, c.splitLimit, false, "ALLOC_TEST_MAIN");
        std::mt19937 random(c.seed);
        std::vector<std::pair<void*, size_t>> live;
        size_t used = 0;
        size_t peak = 0;
        int listedTakes = 0;
        int poolReleases = 0;
        auto check = [&](int step) {
            ASSERT_EQ(heap.GetUsedBytes(), used) << step;
            ASSERT_EQ(heap.GetAllocationCount(), static_cast<int32_t>(live.size())) << step;
            ASSERT_EQ(heap.GetPeakUsedBytes(), peak) << step;
        };
        auto allocated = [&](void* block) {
            const size_t size = heap.GetPtrSize(block);
            used += size;
            peak = std::max(peak, used);
            live.emplace_back(block, size);
        };
        for (int step = 0; step < 20000; ++step)
        {
            const uint32_t action = random() % 100;
            // Live sets that swell and shrink, so that pools fill, grow and empty.
            const bool grow = (step / 2000) % 2 == 0;
            if (live.empty() || action < (grow ? 55u : 35u))
            {
                const uint32_t kind = random() % 100;
                const size_t size = kind < 85 ? 1 + random() % 4096 : kind < 95 ? 4097 + random() % 20000 : 70000 + random() % 200000;
                void* block = nullptr;
                if (kind < 70)
                {
                    block = heap.AllocateListedBlock(size);
                    listedTakes += block != nullptr;
                }
                if (block == nullptr)
                    block = heap.Allocate(size, kind % 7 == 0 ? 64 : 16);
                ASSERT_NE(block, nullptr);
                allocated(block);
            }
            else if (action < 95)
            {
                const size_t index = random() % live.size();
                void* block = live[index].first;
                const size_t reserved = heap.GetReservedBytes();
                if (action % 2 == 0)
                    heap.Deallocate(block);
                else if (!heap.FreeToRecentPool(block) && !heap.FreeToOlderPool(block))
                    heap.Deallocate(block);
                poolReleases += heap.GetReservedBytes() < reserved;
                used -= live[index].second;
                live[index] = live.back();
                live.pop_back();
            }
            else
            {
                const size_t index = random() % live.size();
                const size_t size = 1 + random() % (action == 99 ? 100000 : 4096);
                void* block = heap.Reallocate(live[index].first, size, 16);
                ASSERT_NE(block, nullptr);
                // The new block is counted before the old one goes, moved or not.
                const size_t newSize = heap.GetPtrSize(block);
                peak = std::max(peak, used + newSize);
                used = used - live[index].second + newSize;
                live[index] = {block, newSize};
            }
            if (step % 1000 == 999)
                heap.FrameMaintenance(false);
            check(step);
            if (step % 2500 == 0)
            {
                size_t otherUsed = 0;
                size_t otherPeak = 0;
                int32_t otherCount = 0;
                std::thread reader([&] {
                    otherUsed = heap.GetUsedBytes();
                    otherPeak = heap.GetPeakUsedBytes();
                    otherCount = heap.GetAllocationCount();
                });
                reader.join();
                EXPECT_EQ(otherUsed, used) << step;
                EXPECT_EQ(otherPeak, peak) << step;
                EXPECT_EQ(otherCount, static_cast<int32_t>(live.size())) << step;
            }
        }
        // The history went through the lists and through pools leaving with them.
        EXPECT_GT(listedTakes, 1000);
        EXPECT_GT(poolReleases, 0);
        for (const std::pair<void*, size_t>& block : live)
            heap.Deallocate(block.first);
        used = 0;
        live.clear();
        check(-1);
        EXPECT_EQ(heap.GetReservedBytes(), 0u);
        EXPECT_TRUE(heap.CheckIntegrity());
    }
}


// On a heap with locking each thread keeps the blocks it freed: they are
// free in every count at once, come back to that thread first, and reach the
// pools again when the thread leaves or cleans up.
TEST(DynamicHeapAllocator, AThreadsFreedBlocksComeBackToItAndReachThePoolsWhenItHandsThemBack)
{
    for (bool byCleanup : {false, true})
    {
        SCOPED_TRACE(byCleanup);
        DynamicHeapAllocator heap(kMB, 0, true, "ALLOC_TEST_THREAD");
        std::thread([&] {
            void* block = heap.Allocate(500, 16);
            heap.Deallocate(block);
            EXPECT_EQ(heap.GetUsedBytes(), 0u);
            EXPECT_EQ(heap.GetAllocationCount(), 0);
            EXPECT_EQ(heap.GetReservedBytes(), kMB); // the pool waits for the thread
            EXPECT_EQ(heap.Allocate(500, 16), block);
            EXPECT_EQ(heap.GetUsedBytes(), 512u);
            EXPECT_EQ(heap.GetPeakUsedBytes(), 512u);
            heap.Deallocate(block);
            if (byCleanup)
            {
                heap.ThreadCleanup();
                EXPECT_EQ(heap.GetReservedBytes(), 0u);
            }
        }).join();
        EXPECT_EQ(heap.GetReservedBytes(), 0u);
        EXPECT_EQ(heap.GetUsedBytes(), 0u);
        EXPECT_TRUE(heap.CheckIntegrity());
    }
}

// Blocks another thread kept for a heap that is gone are dropped with it: a
// later heap at the same address never hands them out.
TEST(DynamicHeapAllocator, ALaterHeapAtTheSameAddressTakesNoBlockOfAnEarlierOnesThreads)
{
    alignas(DynamicHeapAllocator) unsigned char storage[sizeof(DynamicHeapAllocator)];
    std::atomic<int> step{0};
    DynamicHeapAllocator* first = new (storage) DynamicHeapAllocator(kMB, 0, true, "ALLOC_TEST_THREAD");
    void* kept = first->Allocate(500, 16);
    void* other = first->Allocate(500, 16);
    std::thread keeping([&] {
        first->Deallocate(kept);
        step.store(1);
        while (step.load() != 2)
            std::this_thread::yield();
        DynamicHeapAllocator* second = std::launder(reinterpret_cast<DynamicHeapAllocator*>(storage));
        // A block of its own pool (which may lie where the first heap's did).
        void* fresh = second->Allocate(500, 16);
        EXPECT_TRUE(second->Contains(fresh));
        EXPECT_EQ(second->GetReservedBytes(), kMB);
        EXPECT_EQ(second->GetAllocationCount(), 1);
        second->Deallocate(fresh);
        step.store(3);
    });
    while (step.load() != 1)
        std::this_thread::yield();
    first->~DynamicHeapAllocator();
    DynamicHeapAllocator* second = new (storage) DynamicHeapAllocator(kMB, 0, true, "ALLOC_TEST_THREAD");
    (void)other; // went with the first heap's pools
    step.store(2);
    keeping.join();
    EXPECT_EQ(second->GetUsedBytes(), 0u);
    second->~DynamicHeapAllocator();
}

// A thread that frees more blocks of one class than its list keeps hands the
// full list on whole: another thread's requests of that class get those
// blocks, every count treats them as free, and the pools are whole again once
// both threads have left.
TEST(DynamicHeapAllocator, AnOverflowingThreadListServesAnotherThreadAndGoesBackWithItsThreads)
{
    constexpr int kFreed = 40;
    DynamicHeapAllocator heap(kMB, 0, true, "ALLOC_TEST_THREAD");
    std::vector<void*> freedByFirst;
    std::thread([&] {
        for (int index = 0; index < kFreed; ++index)
            freedByFirst.push_back(heap.Allocate(500, 16));
        for (void* block : freedByFirst)
            heap.Deallocate(block);
        EXPECT_EQ(heap.GetUsedBytes(), 0u);
        EXPECT_EQ(heap.GetAllocationCount(), 0);
    }).join();
    // The first thread's exit gave back everything it held.
    EXPECT_EQ(heap.GetReservedBytes(), 0u);

    std::vector<void*> kept;
    std::thread([&] {
        std::vector<void*> blocks;
        for (int index = 0; index < kFreed; ++index)
            blocks.push_back(heap.Allocate(500, 16));
        for (void* block : blocks)
            heap.Deallocate(block);
        // Another thread now takes the overflow of this one's list.
        std::thread([&] {
            for (int index = 0; index < kFreed / 2; ++index)
                kept.push_back(heap.Allocate(500, 16));
            EXPECT_EQ(heap.GetUsedBytes(), size_t(512) * kFreed / 2);
            EXPECT_EQ(heap.GetAllocationCount(), kFreed / 2);
        }).join();
        for (void* block : kept)
            EXPECT_NE(std::find(blocks.begin(), blocks.end(), block), blocks.end());
        for (void* block : kept)
            heap.Deallocate(block);
        EXPECT_EQ(heap.GetUsedBytes(), 0u);
        EXPECT_EQ(heap.GetPeakUsedBytes(), size_t(512) * kFreed);
    }).join();
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
    EXPECT_EQ(heap.GetUsedBytes(), 0u);
    EXPECT_TRUE(heap.CheckIntegrity());
}

// A thread's first request of a class, with its list and the shared lists
// empty, also carves blocks of the class for its list. Those count as free;
// the later requests that take them count as used, and the peak sees them
// even once they are freed again before it is read.
TEST(DynamicHeapAllocator, BlocksCarvedForAnEmptyThreadListCountOnlyOnceTakenAndTheirTakingReachesThePeak)
{
    struct Case
    {
        size_t size;
        size_t align;
        size_t width;
    };
    const Case cases[] = {{32, 16, 32}, {500, 16, 512}, {1000, 8, 1008}, {2000, 16, 2016}, {4096, 16, 4096}};
    constexpr int kBlocks = 12;
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.size);
        DynamicHeapAllocator heap(kMB, kSplitLimit, true, "ALLOC_TEST_THREAD");
        std::thread([&] {
            std::vector<void*> blocks;
            for (int index = 1; index <= kBlocks; ++index)
            {
                void* block = heap.Allocate(entry.size, entry.align);
                ASSERT_NE(block, nullptr);
                EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % entry.align, 0u);
                EXPECT_EQ(heap.GetPtrSize(block), entry.width);
                EXPECT_EQ(std::find(blocks.begin(), blocks.end(), block), blocks.end());
                // Handed out upwards, as a fresh pool is carved: objects made
                // in a row are walked forward in memory.
                if (!blocks.empty())
                {
                    EXPECT_GT(block, blocks.back()) << index;
                }
                // Every byte is the caller's: a carved block overlaps no other.
                std::memset(block, index, entry.size);
                blocks.push_back(block);
                EXPECT_EQ(heap.GetUsedBytes(), entry.width * index);
                EXPECT_EQ(heap.GetAllocationCount(), index);
            }
            for (size_t index = 0; index < blocks.size(); ++index)
            {
                const unsigned char* bytes = static_cast<const unsigned char*>(blocks[index]);
                EXPECT_EQ(bytes[0], index + 1);
                EXPECT_EQ(bytes[entry.size - 1], index + 1);
            }
            for (void* block : blocks)
                heap.Deallocate(block);
            EXPECT_EQ(heap.GetUsedBytes(), 0u);
            EXPECT_EQ(heap.GetAllocationCount(), 0);
            EXPECT_EQ(heap.GetPeakUsedBytes(), entry.width * kBlocks);
        }).join();
        EXPECT_EQ(heap.GetPeakUsedBytes(), entry.width * kBlocks);
        EXPECT_EQ(heap.GetReservedBytes(), 0u);
        EXPECT_TRUE(heap.CheckIntegrity());
    }
}

// In pools that other requests left full of holes, a thread's first request
// of a class and the batch carved with it are each just the class's width:
// freed, every one of them goes to the thread's list and serves its next
// requests, none goes back to the pools.
TEST(DynamicHeapAllocator, ABatchCarvedAmongHolesIsOfExactlyItsClassWidthAndComesBackFromTheList)
{
    const size_t widths[] = {48, 64, 208, 512, 1008, 2112, 4096};
    DynamicHeapAllocator heap(4 * kMB, kSplitLimit, true, "ALLOC_TEST_THREAD");
    std::vector<void*> holders(256, nullptr);
    std::thread([&] {
        std::mt19937 random(99);
        for (int step = 0; step < 6000; ++step)
        {
            void*& slot = holders[random() % holders.size()];
            heap.Deallocate(slot);
            // Alignments past 16 skip the lists: the pools' own carving.
            const size_t align = size_t(8) << (random() % 3);
            slot = heap.Allocate(1 + random() % 4096, align);
        }
    }).join();
    // Kept outside the thread: its first request must be the heap's, so that
    // its lists are this heap's.
    std::vector<void*> first(HeapThreadLists::kMostFillBlocks + 1, nullptr);
    std::thread([&] {
        for (size_t width : widths)
        {
            const size_t count = HeapThreadLists::FillBlocks(width) + 1;
            for (size_t index = 0; index < count; ++index)
            {
                first[index] = heap.Allocate(width, 16);
                ASSERT_NE(first[index], nullptr);
                EXPECT_EQ(heap.GetPtrSize(first[index]), width) << width << " " << index;
            }
            for (size_t index = 0; index < count; ++index)
                heap.Deallocate(first[index]);
            for (size_t index = 0; index < count; ++index)
            {
                void* block = heap.Allocate(width, 16);
                EXPECT_NE(std::find(first.begin(), first.begin() + count, block), first.begin() + count)
                    << width << " " << index;
                heap.Deallocate(block);
            }
        }
    }).join();
    std::thread([&] {
        for (void* block : holders)
            heap.Deallocate(block);
    }).join();
    EXPECT_EQ(heap.GetUsedBytes(), 0u);
    EXPECT_EQ(heap.GetAllocationCount(), 0);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
    EXPECT_TRUE(heap.CheckIntegrity());
}

// Every request size a thread's list serves finds the class its pool block
// was freed to: the block it just freed comes back, at the size the pools
// gave it.
TEST(DynamicHeapAllocator, EveryRequestSizeTakesBackTheBlockOfItsSizeJustFreedOnItsThread)
{
    for (size_t align : {size_t(8), size_t(16)})
    {
        SCOPED_TRACE(align);
        DynamicHeapAllocator heap(kMB, kSplitLimit, true, "ALLOC_TEST_THREAD");
        std::thread([&] {
            for (size_t size = 1; size <= 4096; ++size)
            {
                void* first = heap.Allocate(size, align);
                ASSERT_NE(first, nullptr);
                const size_t bytes = heap.GetPtrSize(first);
                heap.Deallocate(first);
                void* second = heap.Allocate(size, align);
                ASSERT_NE(second, nullptr);
                EXPECT_EQ(heap.GetPtrSize(second), bytes) << size;
                // Only blocks of a class's exact width wait on the lists.
                if (bytes % 16 == 0)
                {
                    EXPECT_EQ(second, first) << size;
                }
                EXPECT_EQ(heap.GetUsedBytes(), bytes) << size;
                heap.Deallocate(second);
            }
        }).join();
        EXPECT_EQ(heap.GetUsedBytes(), 0u);
        EXPECT_EQ(heap.GetReservedBytes(), 0u);
        EXPECT_TRUE(heap.CheckIntegrity());
    }
}

namespace
{
// A thread that runs the steps handed to it one at a time, each finished
// before Run returns: a history across threads that is still sequential.
class StepThread
{
public:
    StepThread() : m_Thread([this] { Loop(); }) {}
    ~StepThread()
    {
        Run(nullptr);
        m_Thread.join();
    }
    void Run(std::function<void()> step)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Step = std::move(step);
        m_Stop = !m_Step;
        m_Pending = true;
        m_Changed.notify_all();
        m_Changed.wait(lock, [this] { return !m_Pending; });
    }

private:
    void Loop()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            m_Changed.wait(lock, [this] { return m_Pending; });
            if (m_Stop)
            {
                m_Pending = false;
                m_Changed.notify_all();
                return;
            }
            m_Step();
            m_Pending = false;
            m_Changed.notify_all();
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::function<void()> m_Step;
    bool m_Pending = false;
    bool m_Stop = false;
    std::thread m_Thread;
};
} // namespace

// One thread's freed blocks wait on its list while another thread's request
// comes from a pool; the first thread then takes its blocks back. The used
// bytes pass the earlier peak only on that last step, and the peak follows.
TEST(DynamicHeapAllocator, ThePeakFollowsBlocksTakenBackFromAThreadsListAfterAnotherThreadGrew)
{
    DynamicHeapAllocator heap(kMB, 0, true, "ALLOC_TEST_THREAD");
    StepThread first;
    StepThread second;
    std::vector<void*> firstBlocks;
    void* secondBlock = nullptr;
    first.Run([&] {
        for (int index = 0; index < 10; ++index)
            firstBlocks.push_back(heap.Allocate(512, 16));
    });
    EXPECT_EQ(heap.GetPeakUsedBytes(), 5120u);
    first.Run([&] {
        for (void* block : firstBlocks)
            heap.Deallocate(block);
    });
    EXPECT_EQ(heap.GetUsedBytes(), 0u);
    second.Run([&] { secondBlock = heap.Allocate(1024, 16); });
    EXPECT_EQ(heap.GetUsedBytes(), 1024u);
    // The peak is read only once the bytes have dropped again.
    first.Run([&] {
        for (void*& block : firstBlocks)
            block = heap.Allocate(512, 16);
        EXPECT_EQ(heap.GetUsedBytes(), 6144u);
        EXPECT_EQ(heap.GetAllocationCount(), 11);
        for (void* block : firstBlocks)
            heap.Deallocate(block);
    });
    EXPECT_EQ(heap.GetPeakUsedBytes(), 6144u);
    second.Run([&] { heap.Deallocate(secondBlock); });
    EXPECT_EQ(heap.GetUsedBytes(), 0u);
    EXPECT_EQ(heap.GetPeakUsedBytes(), 6144u);
}

// A random sequential history over three threads, each freeing blocks that
// the others allocated: after every step the used bytes, the block count and
// the peak are exactly those of the blocks held.
TEST(DynamicHeapAllocator, StatisticsMatchTheHeldBlocksAfterEveryStepOfASequentialHistory)
{
    DynamicHeapAllocator heap(kMB, 0, true, "ALLOC_TEST_THREAD");
    constexpr int kThreads = 3;
    StepThread threads[kThreads];
    struct Held
    {
        void* block;
        size_t size;
    };
    std::vector<Held> held;
    size_t used = 0;
    size_t peak = 0;
    uint32_t seed = 4242;
    for (int step = 0; step < 3000; ++step)
    {
        seed = seed * 1664525u + 1013904223u;
        StepThread& thread = threads[(seed >> 4) % kThreads];
        const size_t size = 16 * (1 + (seed >> 8) % 64);
        const int count = 1 + static_cast<int>((seed >> 20) % 40);
        const bool allocate = held.size() < 600 && (held.empty() || ((seed >> 16) & 3) != 0);
        thread.Run([&] {
            for (int index = 0; index < count; ++index)
            {
                if (allocate)
                {
                    void* block = heap.Allocate(size, 16);
                    ASSERT_NE(block, nullptr);
                    // A pool's block may be a little larger than its class.
                    const size_t bytes = heap.GetPtrSize(block);
                    held.push_back({block, bytes});
                    used += bytes;
                }
                else if (!held.empty())
                {
                    const size_t at = (seed + index * 7919u) % held.size();
                    heap.Deallocate(held[at].block);
                    used -= held[at].size;
                    held[at] = held.back();
                    held.pop_back();
                }
            }
        });
        peak = std::max(peak, used);
        ASSERT_EQ(heap.GetUsedBytes(), used) << "step " << step;
        ASSERT_EQ(heap.GetAllocationCount(), static_cast<int32_t>(held.size())) << "step " << step;
        // Read only now and then, so that most steps run without a reading's check.
        if (step % 97 == 0 || step > 2900)
        {
            ASSERT_EQ(heap.GetPeakUsedBytes(), peak) << "step " << step;
        }
    }
    for (const Held& entry : held)
        threads[0].Run([&] { heap.Deallocate(entry.block); });
    EXPECT_EQ(heap.GetUsedBytes(), 0u);
    EXPECT_EQ(heap.GetPeakUsedBytes(), peak);
}

// Each way a thread's listed blocks go back: the pools are whole again and
// the statistics unchanged by it.
TEST(DynamicHeapAllocator, AThreadsListedBlocksGoBackOnEachWayOfHandingThemBack)
{
    enum class Way
    {
        Exit,
        Cleanup,
        Maintenance,
        MaintenanceAtShutdown
    };
    for (Way way : {Way::Exit, Way::Cleanup, Way::Maintenance, Way::MaintenanceAtShutdown})
    {
        SCOPED_TRACE(static_cast<int>(way));
        DynamicHeapAllocator heap(kMB, 0, true, "ALLOC_TEST_THREAD");
        void* kept = nullptr;
        size_t keptBytes = 0;
        size_t allBytes = 0;
        std::thread([&] {
            std::vector<void*> blocks;
            for (int index = 0; index < 100; ++index)
            {
                blocks.push_back(heap.Allocate(16 * (1 + index % 50), 16));
                allBytes += heap.GetPtrSize(blocks.back());
            }
            kept = blocks.back();
            keptBytes = heap.GetPtrSize(kept);
            blocks.pop_back();
            for (void* block : blocks)
                heap.Deallocate(block);
            EXPECT_EQ(heap.GetUsedBytes(), keptBytes);
            EXPECT_EQ(heap.GetAllocationCount(), 1);
            EXPECT_EQ(heap.GetPeakUsedBytes(), allBytes);
            if (way == Way::Cleanup)
                heap.ThreadCleanup();
            else if (way == Way::Maintenance || way == Way::MaintenanceAtShutdown)
                heap.FrameMaintenance(way == Way::MaintenanceAtShutdown);
            if (way != Way::Exit)
            {
                EXPECT_TRUE(heap.CheckIntegrity());
            }
        }).join();
        EXPECT_EQ(heap.GetUsedBytes(), keptBytes);
        EXPECT_EQ(heap.GetAllocationCount(), 1);
        EXPECT_EQ(heap.GetPeakUsedBytes(), allBytes);
        heap.Deallocate(kept);
        heap.ThreadCleanup();
        EXPECT_EQ(heap.GetReservedBytes(), 0u);
        EXPECT_EQ(heap.GetUsedBytes(), 0u);
        EXPECT_TRUE(heap.CheckIntegrity());
    }
}

// Threads that free each other's blocks at once, through their lists and the
// shared lists: no block is ever held twice, no data is overwritten, and once
// they have stopped the statistics are those of what is still held.
TEST(DynamicHeapAllocator, RacingThreadsNeverGetOneBlockTwiceAndAgreeWithTheStatisticsAfterwards)
{
    DynamicHeapAllocator heap(kMB, 0, true, "ALLOC_TEST_THREAD");
    constexpr int kThreads = 6;
    constexpr int kRounds = 300;
    struct Mailbox
    {
        std::mutex mutex;
        std::vector<std::pair<unsigned char*, size_t>> blocks;
    };
    Mailbox boxes[kThreads];
    std::mutex heldMutex;
    std::vector<void*> heldSet;
    std::atomic<int> faults{0};
    std::atomic<size_t> peakSeen{0};
    auto worker = [&](int index) {
        uint32_t seed = 31u * (index + 1);
        for (int round = 0; round < kRounds; ++round)
        {
            std::vector<std::pair<unsigned char*, size_t>> mine;
            for (int count = 0; count < 48; ++count)
            {
                seed = seed * 1664525u + 1013904223u;
                const size_t size = 16 + (seed >> 8) % 4080;
                auto* block = static_cast<unsigned char*>(heap.Allocate(size, 16));
                if (block == nullptr)
                {
                    ++faults;
                    continue;
                }
                {
                    std::lock_guard<std::mutex> lock(heldMutex);
                    if (std::find(heldSet.begin(), heldSet.end(), block) != heldSet.end())
                        ++faults;
                    heldSet.push_back(block);
                }
                std::memset(block, static_cast<int>(size & 0xFF), size);
                mine.emplace_back(block, size);
            }
            std::vector<std::pair<unsigned char*, size_t>> taken;
            {
                Mailbox& neighbour = boxes[(index + 1) % kThreads];
                std::lock_guard<std::mutex> lock(neighbour.mutex);
                taken.swap(neighbour.blocks);
            }
            for (auto [block, size] : taken)
            {
                for (size_t at = 0; at < size; at += 97)
                    faults += block[at] != static_cast<unsigned char>(size & 0xFF);
                {
                    std::lock_guard<std::mutex> lock(heldMutex);
                    heldSet.erase(std::find(heldSet.begin(), heldSet.end(), block));
                }
                heap.Deallocate(block);
            }
            {
                Mailbox& own = boxes[index];
                std::lock_guard<std::mutex> lock(own.mutex);
                own.blocks.insert(own.blocks.end(), mine.begin(), mine.end());
            }
            if (round % 50 == 0)
                peakSeen.store(std::max(peakSeen.load(), heap.GetPeakUsedBytes()));
        }
    };
    std::vector<std::thread> threads;
    for (int index = 0; index < kThreads; ++index)
        threads.emplace_back(worker, index);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(faults, 0);
    size_t heldBytes = 0;
    int32_t heldBlocks = 0;
    for (Mailbox& box : boxes)
    {
        for (auto [block, size] : box.blocks)
        {
            heldBytes += heap.GetPtrSize(block);
            ++heldBlocks;
        }
    }
    EXPECT_EQ(heap.GetUsedBytes(), heldBytes);
    EXPECT_EQ(heap.GetAllocationCount(), heldBlocks);
    EXPECT_GE(heap.GetPeakUsedBytes(), heldBytes);
    EXPECT_GE(heap.GetPeakUsedBytes(), peakSeen.load());
    for (Mailbox& box : boxes)
    {
        for (auto [block, size] : box.blocks)
            heap.Deallocate(block);
    }
    heap.ThreadCleanup();
    EXPECT_EQ(heap.GetUsedBytes(), 0u);
    EXPECT_EQ(heap.GetAllocationCount(), 0);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
    EXPECT_TRUE(heap.CheckIntegrity());
}

// The lock-free pool lookup of a locking heap, with pools of a megabyte and
// with many small pools sharing a megabyte of address: every block of every
// recorded pool is found, nothing else is, and nothing once the pools are gone.
TEST(DynamicHeapAllocator, TheRecordedPoolLookupFindsEveryPoolsBlocksAndNothingElse)
{
    for (uint32_t poolSize : {uint32_t(kMB), uint32_t(64 * 1024)})
    {
        SCOPED_TRACE(poolSize);
        DynamicHeapAllocator heap(poolSize, 0, true, "ALLOC_TEST_THREAD");
        std::vector<void*> blocks;
        // Blocks of a fifth of a pool: a few per pool, over about 40 pools.
        const size_t size = poolSize / 5;
        while (heap.GetReservedBytes() < size_t(40) * poolSize)
            blocks.push_back(heap.Allocate(size, 16));
        int outside = 0;
        EXPECT_FALSE(heap.IsInRecordedPool(&outside));
        std::vector<unsigned char> foreign(poolSize);
        EXPECT_FALSE(heap.IsInRecordedPool(foreign.data()));
        for (void* block : blocks)
        {
            EXPECT_TRUE(heap.IsInRecordedPool(block));
            EXPECT_TRUE(heap.IsInRecordedPool(static_cast<char*>(block) + size - 1));
        }
        for (void* block : blocks)
            heap.Deallocate(block);
        heap.ThreadCleanup();
        EXPECT_EQ(heap.GetReservedBytes(), 0u);
        for (void* block : blocks)
            EXPECT_FALSE(heap.IsInRecordedPool(block));
    }
}
