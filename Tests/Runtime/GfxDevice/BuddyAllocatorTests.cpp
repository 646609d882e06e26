#include "Runtime/GfxDevice/BuddyAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "Tests/Support/LogCapture.h"

namespace
{
uint32_t LevelOf(uint32_t handle)
{
    return (handle >> 26) - 1;
}

uint32_t OffsetOf(uint32_t handle)
{
    return handle & ((1u << 26) - 1);
}

// Every entry is back in its whole block: one free entry per block on the
// top level and none anywhere below.
void ExpectEveryBlockWhole(const BuddyAllocator& allocator)
{
    for (uint32_t level = 0; level < allocator.GetTopLevel(); ++level)
        EXPECT_EQ(allocator.GetFreeCount(level), 0) << "level " << level;
    EXPECT_EQ(allocator.GetFreeCount(allocator.GetTopLevel()), int64_t(allocator.GetBlockCount()));
}

class OneBlockTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(allocator.Init(kMemGfxDevice, 256, 65536, 1)); }
    BuddyAllocator allocator;
};

TEST_F(OneBlockTest, RequestSizesPickTheirLevel)
{
    const struct
    {
        uint32_t size;
        bool granted;
        uint32_t level;
    } cases[] = {{0, true, 0},   {1, true, 0},     {256, true, 0},    {257, true, 1},  {512, true, 1},
                 {513, true, 2}, {32768, true, 7}, {65536, true, 8},  {65537, false, 0},
                 {0x80000001u, false, 0}, {0xFFFFFFFFu, false, 0}};
    for (const auto& c : cases)
    {
        BuddyAllocator fresh;
        ASSERT_TRUE(fresh.Init(kMemGfxDevice, 256, 65536, 1));
        const uint32_t handle = fresh.Allocate(c.size);
        if (!c.granted)
        {
            EXPECT_EQ(handle, 0u) << c.size;
            ExpectEveryBlockWhole(fresh);
            continue;
        }
        ASSERT_NE(handle, 0u) << c.size;
        EXPECT_EQ(LevelOf(handle), c.level) << c.size;
        EXPECT_EQ(OffsetOf(handle), 0u) << c.size;
        EXPECT_EQ(fresh.SizeOf(handle), 256u << c.level) << c.size;
        EXPECT_GE(fresh.SizeOf(handle), c.size) << c.size;
    }
}

TEST_F(OneBlockTest, SizeOfALevelTwoHandleIsItsRange)
{
    EXPECT_EQ(allocator.SizeOf(3u << 26), 1024u);
    EXPECT_EQ(allocator.SizeOf(0), 0u);
    EXPECT_EQ(allocator.SizeOf(12345), 0u) << "no level bits";
    EXPECT_EQ(allocator.SizeOf(10u << 26), 0u) << "level 9 is above the top";
}

TEST_F(OneBlockTest, EveryMinimumRangeOnceThenAllMergeBack)
{
    std::set<uint32_t> offsets;
    std::vector<uint32_t> handles;
    for (int i = 0; i < 256; ++i)
    {
        const uint32_t handle = allocator.Allocate(1);
        ASSERT_NE(handle, 0u) << "range " << i;
        ASSERT_EQ(LevelOf(handle), 0u);
        offsets.insert(OffsetOf(handle));
        handles.push_back(handle);
    }
    EXPECT_EQ(allocator.Allocate(1), 0u) << "the block is used up";
    ASSERT_EQ(offsets.size(), 256u);
    EXPECT_EQ(*offsets.begin(), 0u);
    EXPECT_EQ(*offsets.rbegin(), 65280u);

    // Return them in a scrambled order so merges happen at every level.
    std::mt19937 random(7);
    std::shuffle(handles.begin(), handles.end(), random);
    for (uint32_t handle : handles)
        allocator.Free(handle);
    ExpectEveryBlockWhole(allocator);
    const uint32_t whole = allocator.Allocate(65536);
    EXPECT_EQ(LevelOf(whole), 8u);
    EXPECT_EQ(OffsetOf(whole), 0u);
}

TEST_F(OneBlockTest, TwoHalvesGetBothOffsets)
{
    const uint32_t first = allocator.Allocate(32768);
    const uint32_t second = allocator.Allocate(32768);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_EQ(OffsetOf(first), 0u);
    EXPECT_EQ(OffsetOf(second), 32768u);
    EXPECT_EQ(allocator.Allocate(32768), 0u);
    EXPECT_EQ(allocator.Allocate(1), 0u);
    allocator.Free(second);
    EXPECT_EQ(OffsetOf(allocator.Allocate(300)), 32768u) << "the freed half is split again";
}

TEST_F(OneBlockTest, MixedSizesNeverOverlap)
{
    const uint32_t sizes[] = {256, 1024, 300, 8192, 256, 2048, 512, 4096, 256, 16384};
    std::vector<uint32_t> handles;
    for (uint32_t size : sizes)
    {
        const uint32_t handle = allocator.Allocate(size);
        ASSERT_NE(handle, 0u) << size;
        handles.push_back(handle);
    }
    for (size_t a = 0; a < handles.size(); ++a)
    {
        const uint32_t startA = OffsetOf(handles[a]);
        EXPECT_EQ(startA % allocator.SizeOf(handles[a]), 0u) << "ranges lie on their own boundary";
        for (size_t b = a + 1; b < handles.size(); ++b)
        {
            const uint32_t startB = OffsetOf(handles[b]);
            const bool apart = startA + allocator.SizeOf(handles[a]) <= startB ||
                               startB + allocator.SizeOf(handles[b]) <= startA;
            EXPECT_TRUE(apart) << a << " and " << b;
        }
    }
    for (uint32_t handle : handles)
        allocator.Free(handle);
    ExpectEveryBlockWhole(allocator);
}

TEST_F(OneBlockTest, HandlesThatNameNoRangeAreIgnored)
{
    const uint32_t kept = allocator.Allocate(256);
    const uint32_t other = allocator.Allocate(256);
    ASSERT_EQ(OffsetOf(other), 256u);
    const int64_t before[] = {allocator.GetFreeCount(0), allocator.GetFreeCount(1), allocator.GetFreeCount(8)};
    const uint32_t bad[] = {
        0,                   // failure value
        255,                 // no level bits
        10u << 26,           // level 9, above the top
        63u << 26,           // the highest level field
        1u << 26 | 65536,    // the offset lies past the only block
        1u << 26 | 0x3FFFF00, // far past it
        2u << 26 | 256,      // a level-1 range cannot start at 256
        1u << 26 | 17,       // not on a 256-byte boundary
    };
    for (uint32_t handle : bad)
        allocator.Free(handle);
    EXPECT_EQ(allocator.GetFreeCount(0), before[0]);
    EXPECT_EQ(allocator.GetFreeCount(1), before[1]);
    EXPECT_EQ(allocator.GetFreeCount(8), before[2]);

    // A second free of one range must not hand it out twice.
    allocator.Free(other);
    allocator.Free(other);
    const uint32_t again = allocator.Allocate(256);
    EXPECT_EQ(OffsetOf(again), 256u);
    EXPECT_NE(OffsetOf(allocator.Allocate(256)), 256u);
    (void)kept;
}

TEST(BuddyAllocator, SizesAreRaisedToPowersOfTwo)
{
    const struct
    {
        uint32_t minSize, maxSize, blockCount;
        uint32_t wantMin, wantMax, wantBlocks, wantTop;
    } cases[] = {
        {256, 65536, 1, 256, 65536, 1, 8}, {0, 0, 0, 1, 1, 1, 0},        {300, 5000, 2, 512, 8192, 2, 4},
        {4096, 100, 3, 4096, 4096, 3, 0},  {1, 1u << 26, 1, 1, 1u << 26, 1, 26},
    };
    for (const auto& c : cases)
    {
        BuddyAllocator allocator;
        ASSERT_TRUE(allocator.Init(kMemGfxDevice, c.minSize, c.maxSize, c.blockCount)) << c.minSize;
        EXPECT_EQ(allocator.GetMinSize(), c.wantMin);
        EXPECT_EQ(allocator.GetMaxSize(), c.wantMax);
        EXPECT_EQ(allocator.GetBlockCount(), c.wantBlocks);
        EXPECT_EQ(allocator.GetTopLevel(), c.wantTop);
        ExpectEveryBlockWhole(allocator);
    }
}

TEST(BuddyAllocator, BlocksBeyondWhatAHandleAddressesAreRefused)
{
    const struct
    {
        uint32_t maxSize, blockCount;
        bool accepted;
    } cases[] = {
        {65536, 1024, true}, {65536, 1025, false}, {1u << 26, 1, true}, {1u << 26, 2, false},
        {0x80000001u, 1, false}, {0xFFFFFFFFu, 0xFFFFFFFFu, false},
    };
    for (const auto& c : cases)
    {
        orvix::test::LogCapture log;
        BuddyAllocator allocator;
        EXPECT_EQ(allocator.Init(kMemGfxDevice, 256, c.maxSize, c.blockCount), c.accepted)
            << c.maxSize << " x " << c.blockCount;
        EXPECT_EQ(log.Contains("exceed"), !c.accepted);
        if (!c.accepted)
        {
            EXPECT_EQ(allocator.Allocate(256), 0u);
            allocator.Free(1u << 26);
        }
    }
}

TEST(BuddyAllocator, TheLastOfManyBlocksIsAddressable)
{
    BuddyAllocator allocator;
    ASSERT_TRUE(allocator.Init(kMemGfxDevice, 256, 65536, 1024));
    uint32_t last = 0;
    std::set<uint32_t> blocks;
    for (int i = 0; i < 1024; ++i)
    {
        const uint32_t handle = allocator.Allocate(65536);
        ASSERT_NE(handle, 0u) << "block " << i;
        blocks.insert(OffsetOf(handle) >> 16);
        if (OffsetOf(handle) >> 16 == 1023)
            last = handle;
    }
    EXPECT_EQ(allocator.Allocate(1), 0u);
    EXPECT_EQ(blocks.size(), 1024u);
    ASSERT_NE(last, 0u) << "the block at the end of the space was handed out";
    EXPECT_EQ(OffsetOf(last) & 65535u, 0u) << "offset inside the block";
    allocator.Free(last);
    const uint32_t small = allocator.Allocate(256);
    EXPECT_EQ(OffsetOf(small), 1023u << 16);
}

TEST(BuddyAllocator, ABlockCountOffAPowerOfTwoNeverHandsOutMissingBlocks)
{
    BuddyAllocator allocator;
    ASSERT_TRUE(allocator.Init(kMemGfxDevice, 256, 1024, 3));
    std::set<uint32_t> blocks;
    for (int i = 0; i < 3; ++i)
    {
        const uint32_t handle = allocator.Allocate(1024);
        ASSERT_NE(handle, 0u);
        blocks.insert(OffsetOf(handle) >> 10);
    }
    EXPECT_EQ(blocks, (std::set<uint32_t>{0, 1, 2}));
    EXPECT_EQ(allocator.Allocate(256), 0u) << "the fourth block of the rounded space does not exist";
}

TEST(BuddyAllocator, DestroyedOrNeverInitialisedGivesNothing)
{
    BuddyAllocator allocator;
    EXPECT_EQ(allocator.Allocate(1), 0u);
    allocator.Free(1u << 26);
    ASSERT_TRUE(allocator.Init(kMemGfxDevice, 256, 65536, 1));
    ASSERT_NE(allocator.Allocate(1), 0u);
    allocator.Destroy();
    EXPECT_EQ(allocator.Allocate(1), 0u);
    allocator.Destroy();
}

// Eight threads share out the 256 minimum ranges of one block, then return
// them at once: every range goes to exactly one thread, and the merges that
// race each other still end in the one whole block.
TEST(BuddyAllocatorThreads, EightThreadsTakeEveryMinimumRangeOnceAndMergeItBack)
{
    const int kThreads = 8;
    const int kRounds = 12;
    const int kRanges = 256;
    BuddyAllocator allocator;
    ASSERT_TRUE(allocator.Init(kMemGfxDevice, 256, 65536, 1));
    // Each phase starts its threads together, so they contend.
    auto runTogether = [&](auto&& body) {
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int id = 0; id < kThreads; ++id)
        {
            threads.emplace_back([&, id] {
                ready.fetch_add(1);
                while (ready.load() < kThreads)
                    std::this_thread::yield();
                body(id);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    };
    for (int round = 0; round < kRounds; ++round)
    {
        std::atomic<int> granted{0};
        std::vector<std::vector<uint32_t>> taken(kThreads);
        runTogether([&](int id) {
            // A thread that finds a level empty while another is splitting
            // the level above may miss a range: it asks again until all are
            // out, a bounded number of times so that a lost range fails the
            // test instead of hanging it.
            int misses = 0;
            while (granted.load() < kRanges && misses < 100000)
            {
                const uint32_t handle = allocator.Allocate(1);
                if (handle == 0)
                {
                    ++misses;
                    continue;
                }
                granted.fetch_add(1);
                taken[size_t(id)].push_back(handle);
            }
        });
        std::set<uint32_t> offsets;
        size_t handles = 0;
        for (const std::vector<uint32_t>& list : taken)
        {
            handles += list.size();
            for (uint32_t handle : list)
            {
                EXPECT_EQ(LevelOf(handle), 0u);
                offsets.insert(OffsetOf(handle));
            }
        }
        ASSERT_EQ(handles, size_t(kRanges)) << "round " << round;
        ASSERT_EQ(offsets.size(), size_t(kRanges)) << "a range went to two threads in round " << round;
        ASSERT_EQ(allocator.Allocate(1), 0u) << "round " << round;

        runTogether([&](int id) {
            for (uint32_t handle : taken[size_t(id)])
                allocator.Free(handle);
        });
        EXPECT_EQ(allocator.GetFreeCount(allocator.GetTopLevel()), 1) << "round " << round;
        ExpectEveryBlockWhole(allocator);
    }
}

// Threads allocate and free at once; each minimum unit records its owner, so
// two threads ever holding overlapping ranges shows as a failed claim.
TEST(BuddyAllocatorThreads, ConcurrentThreadsNeverShareARangeAndAllMergesComplete)
{
    const int kThreads = 8;
    const int kRounds = 4000;
    const uint32_t kBlocks = 4;
    BuddyAllocator allocator;
    ASSERT_TRUE(allocator.Init(kMemGfxDevice, 256, 65536, kBlocks));
    const uint32_t units = kBlocks * 256;
    std::unique_ptr<std::atomic<int>[]> owners(new std::atomic<int>[units]);
    for (uint32_t i = 0; i < units; ++i)
        owners[i].store(0);
    std::atomic<int> overlaps{0};
    std::atomic<int> granted{0};

    auto worker = [&](int id) {
        std::mt19937 random(uint32_t(id) * 977u + 1u);
        std::vector<uint32_t> held;
        for (int round = 0; round < kRounds; ++round)
        {
            const bool allocate = held.size() < 4 || (held.size() < 24 && random() % 3 != 0);
            if (allocate)
            {
                const uint32_t size = 1u + random() % (random() % 4 == 0 ? 16384u : 2048u);
                const uint32_t handle = allocator.Allocate(size);
                if (handle == 0)
                    continue;
                granted.fetch_add(1, std::memory_order_relaxed);
                const uint32_t first = OffsetOf(handle) / 256;
                const uint32_t count = allocator.SizeOf(handle) / 256;
                for (uint32_t u = first; u < first + count; ++u)
                {
                    int expected = 0;
                    if (!owners[u].compare_exchange_strong(expected, id + 1))
                        overlaps.fetch_add(1);
                }
                held.push_back(handle);
            }
            else
            {
                const size_t pick = random() % held.size();
                const uint32_t handle = held[pick];
                held[pick] = held.back();
                held.pop_back();
                const uint32_t first = OffsetOf(handle) / 256;
                const uint32_t count = allocator.SizeOf(handle) / 256;
                for (uint32_t u = first; u < first + count; ++u)
                    owners[u].store(0);
                allocator.Free(handle);
            }
        }
        for (uint32_t handle : held)
        {
            const uint32_t first = OffsetOf(handle) / 256;
            for (uint32_t u = first; u < first + allocator.SizeOf(handle) / 256; ++u)
                owners[u].store(0);
            allocator.Free(handle);
        }
    };

    std::vector<std::thread> threads;
    for (int id = 0; id < kThreads; ++id)
        threads.emplace_back(worker, id);
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_GT(granted.load(), kThreads * kRounds / 4) << "the threads did contend for ranges";
    ExpectEveryBlockWhole(allocator);
    for (uint32_t block = 0; block < kBlocks; ++block)
        EXPECT_NE(allocator.Allocate(65536), 0u) << "block " << block;
}
} // namespace
