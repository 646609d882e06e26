#include "Runtime/Core/VersionedIndexPool.h"

#include <gtest/gtest.h>

namespace
{
TEST(VersionedIndexPoolTest, ReleasedSlotsComeBackWithANewVersion)
{
    VersionedIndexPool pool(kMemTest);
    const uint32_t first = pool.Allocate();
    const uint32_t second = pool.Allocate();
    EXPECT_EQ(first & VersionedIndexPool::kIndexMask, 1u);
    EXPECT_EQ(second & VersionedIndexPool::kIndexMask, 2u);
    EXPECT_TRUE(pool.IsCurrent(first));
    EXPECT_TRUE(pool.ReleaseHandle(first));
    EXPECT_FALSE(pool.IsCurrent(first));
    EXPECT_FALSE(pool.ReleaseHandle(first));
    const uint32_t again = pool.Allocate();
    EXPECT_EQ(again & VersionedIndexPool::kIndexMask, 1u);
    EXPECT_NE(again, first);
    EXPECT_FALSE(pool.IsCurrent(first));
    EXPECT_TRUE(pool.IsCurrent(again));
    EXPECT_EQ(pool.GetUsedCount(), 2u);
}

TEST(VersionedIndexPoolTest, ReleaseAllFreesEverySlotInUseAndSlotZeroIsNeverAHandle)
{
    VersionedIndexPool pool(kMemTest);
    uint32_t handles[5];
    for (uint32_t& handle : handles)
        handle = pool.Allocate();
    pool.ReleaseHandle(handles[2]);
    pool.ReleaseAll();
    EXPECT_EQ(pool.GetUsedCount(), 0u);
    for (uint32_t handle : handles)
        EXPECT_FALSE(pool.IsCurrent(handle));
    EXPECT_FALSE(pool.IsCurrent(0));
    EXPECT_FALSE(pool.ReleaseHandle(0));
    // Every slot is free again, so five more come from the same indices.
    for (int i = 0; i < 5; ++i)
        EXPECT_LE(pool.Allocate() & VersionedIndexPool::kIndexMask, 5u);
    pool.Reset();
    EXPECT_EQ(pool.Allocate() & VersionedIndexPool::kIndexMask, 1u);
}
} // namespace
