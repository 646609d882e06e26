#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Profiling/ProfilerBlockPool.h"
#include "Runtime/Profiling/ProfilerRuntime.h"

namespace
{
struct ThresholdCalls
{
    std::vector<bool> calls;
};

void RecordThreshold(bool over, void* userData)
{
    static_cast<ThresholdCalls*>(userData)->calls.push_back(over);
}

// The pool exactly as the runtime sets it up.
class RuntimePoolTest : public ::testing::Test
{
protected:
    RuntimePoolTest() : pool(kMemProfiler, ProfilerRuntime::kBlockSize, ProfilerRuntime::kInitialBlocks)
    {
        pool.SetPoolLimit(ProfilerRuntime::kPoolLimit);
        pool.SetThreshold(ProfilerRuntime::kPoolThreshold);
    }
    ~RuntimePoolTest() override
    {
        for (ProfilerBlock* block : lent)
            pool.ReleaseBlock(block);
    }
    ProfilerBlock* Take(uint32_t size)
    {
        ProfilerBlock* block = pool.AcquireBlock(size);
        if (block != nullptr)
            lent.push_back(block);
        return block;
    }

    ProfilerBlockPool pool;
    std::vector<ProfilerBlock*> lent;
};
} // namespace

TEST_F(RuntimePoolTest, StartsWith32PooledBlocksOf16K)
{
    EXPECT_EQ(pool.GetPooledBytes(), 524288u);
    EXPECT_EQ(pool.GetAllocatedBytes(), 524288u);
    EXPECT_EQ(pool.GetPoolLimit(), 1048576u);
    EXPECT_EQ(pool.GetThreshold(), 16777216u);
    ProfilerBlock* block = Take(100);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetCapacity(), 16384u);
    EXPECT_EQ(block->GetReferences(), 1u);
    EXPECT_EQ(pool.GetPooledBytes(), 524288u - 16384u);
    EXPECT_EQ(pool.GetAllocatedBytes(), 524288u) << "a pooled block is not new memory";
}

TEST_F(RuntimePoolTest, RequestSizesDecideTheBlock)
{
    struct Case
    {
        uint32_t size;
        bool granted;
        uint32_t capacity;
        uint32_t allocatedGrowth;
    };
    const Case cases[] = {
        {16384, true, 16384, 0}, {20000, true, 20000, 20000}, {8388608, true, 8388608, 8388608},
        {8388609, false, 0, 0},  {0xFFFFFFFF, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        const uint32_t before = pool.GetAllocatedBytes();
        ProfilerBlock* block = Take(c.size);
        EXPECT_EQ(block != nullptr, c.granted);
        if (block != nullptr)
        {
            EXPECT_EQ(block->GetCapacity(), c.capacity);
        }
        EXPECT_EQ(pool.GetAllocatedBytes() - before, c.allocatedGrowth);
    }
}

TEST_F(RuntimePoolTest, ReleaseAboveTheLimitFreesInsteadOfPooling)
{
    // Fill the free stack to exactly the 1 MB limit with big blocks.
    ProfilerBlock* big = pool.AcquireBlock(1048576 - 524288);
    ASSERT_NE(big, nullptr);
    pool.ReleaseBlock(big);
    EXPECT_EQ(pool.GetPooledBytes(), 1048576u);
    const uint32_t allocated = pool.GetAllocatedBytes();
    ProfilerBlock* extra = pool.AllocateBlock(16384);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(pool.GetAllocatedBytes(), allocated + 16384);
    pool.ReleaseBlock(extra);
    EXPECT_EQ(pool.GetPooledBytes(), 1048576u);
    EXPECT_EQ(pool.GetAllocatedBytes(), allocated);
}

TEST_F(RuntimePoolTest, ThresholdCallbackFiresOnceEachWay)
{
    ThresholdCalls calls;
    pool.SetThresholdCallback(&RecordThreshold, &calls);
    // Never pooled: the free stack is kept at the limit.
    ProfilerBlock* filler = pool.AcquireBlock(1048576 - 524288);
    pool.ReleaseBlock(filler);
    while (pool.GetAllocatedBytes() <= 16777216u)
        ASSERT_NE(Take(1024 * 1024), nullptr);
    ASSERT_EQ(calls.calls.size(), 1u);
    EXPECT_TRUE(calls.calls[0]);
    Take(1024 * 1024);
    EXPECT_EQ(calls.calls.size(), 1u) << "crossing happens once";

    // Giving back until the allocated bytes fall below (threshold + limit) / 2.
    const uint32_t middle = (16777216u + 1048576u) / 2;
    while (pool.GetAllocatedBytes() > middle - 1048576u && !lent.empty())
    {
        pool.ReleaseBlock(lent.back());
        lent.pop_back();
    }
    ASSERT_EQ(calls.calls.size(), 2u);
    EXPECT_FALSE(calls.calls[1]);
}
