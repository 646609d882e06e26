#include "Runtime/Memory/ThreadsafeLinearAllocator.h"

#include "Runtime/Memory/MemoryManager.h"
#include "Tests/Runtime/Memory/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
constexpr int32_t kBlockSize = 1024 * 1024;

class LinearAllocatorTest : public testing::Test
{
protected:
    LinearAllocatorTest() : m_Linear(kBlockSize, 64, "ALLOC_TEMP_JOB", &m_Manager) {}

    MemoryManager m_Manager; // bootstrap: TempOverflow is its fallback heap
    ThreadsafeLinearAllocator m_Linear;
};
} // namespace

TEST_F(LinearAllocatorTest, FootprintsReachingTheBlockSizeOverflow)
{
    struct Case
    {
        size_t size;
        size_t align;
        bool overflows;
    };
    const Case cases[] = {
        {kBlockSize - 16 - 15 - 1, 16, false},
        {kBlockSize - 16 - 15, 16, true},
        {kBlockSize - 64 - 15 - 1, 64, false},
        {kBlockSize - 64 - 15, 64, true},
        {16, 16, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        void* block = m_Linear.Allocate(c.size, c.align);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % c.align, 0u);
        EXPECT_EQ(m_Linear.GetOverflowCount(), c.overflows ? 1 : 0);
        EXPECT_EQ(m_Manager.GetFallbackAllocator()->GetAllocationCount(), c.overflows ? 1 : 0);
        EXPECT_EQ(m_Linear.GetPtrSize(block), c.size);
        if (!c.overflows)
        {
            EXPECT_TRUE(m_Linear.Contains(block));
        }
        m_Linear.Deallocate(block);
        EXPECT_EQ(m_Linear.GetOverflowCount(), 0);
        EXPECT_EQ(m_Manager.GetFallbackAllocator()->GetAllocationCount(), 0);
    }
}

TEST_F(LinearAllocatorTest, ADoubleFreeIsReportedAndChangesNothing)
{
    void* kept = m_Linear.Allocate(100, 16);
    void* block = m_Linear.Allocate(100, 16);
    m_Linear.Deallocate(block);
    const int32_t live = m_Linear.GetBlockLiveCount(0);
    LogCapture log;
    m_Linear.Deallocate(block);
    ASSERT_EQ(log.Count(), 1);
    EXPECT_EQ(log.Message(0), "Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!");
    EXPECT_EQ(log.At(0).mode, 1u);
    EXPECT_EQ(m_Linear.GetBlockLiveCount(0), live);
    EXPECT_EQ(m_Linear.GetBlockLiveCount(0), 1);
    m_Linear.Deallocate(kept);
    EXPECT_EQ(m_Linear.GetBlockLiveCount(0), 0);
}

TEST_F(LinearAllocatorTest, AnAllocationLiveForFourMaintenancesWarnsOnce)
{
    void* block = m_Linear.Allocate(64, 16);
    LogCapture log;
    for (int frame = 1; frame <= 3; ++frame)
        m_Linear.FrameMaintenance(false);
    EXPECT_EQ(log.Count(), 0);
    m_Linear.FrameMaintenance(false);
    ASSERT_EQ(log.Count(), 1);
    EXPECT_EQ(log.Message(0), "Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not "
                              "allowed and likely a leak");
    EXPECT_EQ(log.At(0).mode, 0x200u);
    for (int frame = 0; frame < 4; ++frame)
        m_Linear.FrameMaintenance(false);
    EXPECT_EQ(log.Count(), 1);

    m_Linear.FrameMaintenance(true);
    ASSERT_EQ(log.Count(), 2);
    EXPECT_EQ(log.Message(1), "Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will "
                              "impact performance");
    m_Linear.Deallocate(block);
}

TEST_F(LinearAllocatorTest, WithEveryBlockFullRequestsOverflowAndAnEmptiedBlockBecomesCurrent)
{
    // One allocation fills a block: two footprints do not fit in one.
    constexpr size_t kSize = 600000;
    std::vector<void*> blocks;
    for (int index = 0; index < 64; ++index)
    {
        blocks.push_back(m_Linear.Allocate(kSize, 16));
        ASSERT_NE(blocks.back(), nullptr);
    }
    EXPECT_EQ(m_Linear.GetBlockCount(), 64);
    EXPECT_EQ(m_Linear.GetOverflowCount(), 0);

    void* overflow = m_Linear.Allocate(kSize, 16);
    ASSERT_NE(overflow, nullptr);
    EXPECT_EQ(m_Linear.GetOverflowCount(), 1);
    EXPECT_EQ(m_Linear.GetCurrentBlock(), -1);
    EXPECT_EQ(m_Linear.GetBlockCount(), 64);

    m_Linear.Deallocate(blocks[5]);
    EXPECT_EQ(m_Linear.GetCurrentBlock(), 5);
    void* reused = m_Linear.Allocate(kSize, 16);
    EXPECT_EQ(m_Linear.GetOverflowCount(), 1);
    EXPECT_EQ(m_Linear.GetBlockLiveCount(5), 1);
    blocks[5] = reused;

    for (void* block : blocks)
        m_Linear.Deallocate(block);
    m_Linear.Deallocate(overflow);
    EXPECT_EQ(m_Linear.GetOverflowCount(), 0);
    EXPECT_EQ(m_Linear.GetUsedBytes(), 0u);
    EXPECT_EQ(m_Linear.GetReservedBytes(), 64u * kBlockSize);
}

TEST_F(LinearAllocatorTest, ReallocationKeepsSmallerRequestsInPlace)
{
    char* block = static_cast<char*>(m_Linear.Allocate(100, 16));
    std::memset(block, 7, 100);
    EXPECT_EQ(m_Linear.Reallocate(block, 50, 16), block);
    char* moved = static_cast<char*>(m_Linear.Reallocate(block, 200, 16));
    ASSERT_NE(moved, block);
    EXPECT_EQ(moved[99], 7);
    EXPECT_EQ(m_Linear.GetPtrSize(moved), 200u);
    m_Linear.Deallocate(moved);
}

TEST_F(LinearAllocatorTest, ConcurrentThreadsNeverShareBytes)
{
    constexpr int kThreads = 8;
    std::vector<std::thread> threads;
    std::atomic<int> clashes{0};
    for (int thread = 0; thread < kThreads; ++thread)
    {
        threads.emplace_back([&, thread] {
            for (int round = 0; round < 3000; ++round)
            {
                const size_t size = 64 + (round % 13) * 100;
                unsigned char* block = static_cast<unsigned char*>(m_Linear.Allocate(size, 16));
                std::memset(block, thread, size);
                if (block[size - 1] != thread || block[0] != thread)
                    ++clashes;
                m_Linear.Deallocate(block);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(clashes.load(), 0);
    EXPECT_EQ(m_Linear.GetUsedBytes(), 0u);
}
