#include "Runtime/Core/IndexFreeList.h"

#include <gtest/gtest.h>

namespace
{
TEST(IndexFreeList, HandsOutIndexesFromOneAndTheFirstHandleIsVersionOne)
{
    IndexFreeList list(kMemDefault);
    EXPECT_EQ(list.AllocateHandle(), 16777217u);
    EXPECT_EQ(list.Allocate(), 2u);
    EXPECT_EQ(list.Allocate(), 3u);
    EXPECT_FALSE(list.IsValidHandle(0));
}

TEST(IndexFreeList, ReusedSlotGetsANewVersionAndTheOldHandleDies)
{
    IndexFreeList list(kMemDefault);
    const uint32_t first = list.AllocateHandle();
    list.ReleaseHandle(first);
    EXPECT_FALSE(list.IsValidHandle(first));
    const uint32_t second = list.AllocateHandle();
    EXPECT_EQ(second & IndexFreeList::kIndexMask, 1u);
    EXPECT_EQ(second >> 24, 2u);
    EXPECT_TRUE(list.IsValidHandle(second));
    EXPECT_FALSE(list.IsValidHandle(first));
}

TEST(IndexFreeList, LastReleasedIsFirstReused)
{
    IndexFreeList list(kMemDefault);
    for (int i = 0; i < 3; ++i)
        list.Allocate();
    list.Release(3);
    list.Release(2);
    EXPECT_EQ(list.Allocate(), 2u);
    EXPECT_EQ(list.Allocate(), 3u);
}

TEST(IndexFreeList, ReleaseAllRecyclesInDescendingOrderWithRaisedVersions)
{
    IndexFreeList list(kMemDefault);
    for (int i = 0; i < 3; ++i)
        list.AllocateHandle();
    list.ReleaseAll();
    EXPECT_EQ(list.AllocateHandle(), (2u << 24) | 3u);
    EXPECT_EQ(list.AllocateHandle(), (2u << 24) | 2u);
    EXPECT_EQ(list.AllocateHandle(), (2u << 24) | 1u);
}

TEST(IndexFreeList, VersionWrapsAfter256HandOuts)
{
    IndexFreeList list(kMemDefault);
    uint32_t handle = 0;
    for (int i = 0; i < 256; ++i)
    {
        handle = list.AllocateHandle();
        if (i != 255)
            list.ReleaseHandle(handle);
    }
    EXPECT_EQ(handle, 1u);
    EXPECT_TRUE(list.IsValidHandle(handle));
}

TEST(IndexFreeList, GrowingFromStorageItDoesNotOwnCopiesEverything)
{
    IndexFreeList list(kMemDefault);
    // Slot 0 reserved, slot 1 in use with version 3, slot 2 free, chain ends at 3.
    uint32_t external[3] = {IndexFreeList::kIndexMask, (3u << 24) | 1u, (5u << 24) | 3u};
    list.AssignExternal(external, 3, 3, 2);
    EXPECT_FALSE(list.IsOwned());
    EXPECT_EQ(list.Allocate(), 2u);
    EXPECT_EQ(list.GetEntry(2), (6u << 24) | 2u);
    EXPECT_EQ(list.Allocate(), 3u); // grows: copies, then owns
    EXPECT_TRUE(list.IsOwned());
    EXPECT_EQ(list.capacity(), 6u);
    EXPECT_TRUE(list.IsValidHandle((3u << 24) | 1u));
    EXPECT_TRUE(list.IsValidHandle((6u << 24) | 2u));
    EXPECT_EQ(external[2], (6u << 24) | 2u);
}

TEST(IndexFreeList, GrowthDoublesTheCapacity)
{
    IndexFreeList list(kMemDefault);
    EXPECT_EQ(list.capacity(), 1u);
    for (int i = 0; i < 100; ++i)
        list.Allocate();
    EXPECT_EQ(list.size(), 101u);
    EXPECT_EQ(list.capacity(), 128u);
}
} // namespace
