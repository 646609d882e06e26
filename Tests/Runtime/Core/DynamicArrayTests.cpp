#include "Runtime/Core/DynamicArray.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "Runtime/Core/EngineString.h"
#include "Tests/Runtime/Core/AllocationFailure.h"

namespace
{
TEST(DynamicArrayTests, PushBackGrowsOneTwoFourEight)
{
    dynamic_array<uint32_t> values;
    EXPECT_EQ(values.data(), nullptr);
    EXPECT_EQ(values.GetMemoryLabel(), kMemDynamicArray);
    const size_t expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (uint32_t i = 0; i < 9; ++i)
    {
        ASSERT_TRUE(values.push_back(i * 3));
        EXPECT_EQ(values.capacity(), expected[i]) << "after " << i + 1 << " elements";
    }
    for (uint32_t i = 0; i < 9; ++i)
        EXPECT_EQ(values[i], i * 3);
}

TEST(DynamicArrayTests, GrowthAsksForElementCountTimesSizeUnderTheArrayLabel)
{
    ScopedAllocationRecord record;
    dynamic_array<uint16_t> values(kMemTempAlloc);
    for (uint16_t i = 0; i < 5; ++i)
        values.push_back(i);
    const size_t expected[] = {2, 4, 8, 16};
    ASSERT_EQ(record.GetRequests().size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(record.GetRequests()[i].size, expected[i]);
        EXPECT_EQ(record.GetRequests()[i].align, 2u);
        EXPECT_EQ(record.GetRequests()[i].label, kMemTempAlloc);
    }
}

TEST(DynamicArrayTests, WrappedStorageIsCopiedOutOnTheFirstGrowthAndNeverFreed)
{
    int32_t external[5] = {10, 11, 12, 13, 14};
    {
        dynamic_array<int32_t> values(kMemTempAlloc);
        values.AssignExternal(external, 5);
        EXPECT_FALSE(values.IsOwned());
        EXPECT_EQ(values.capacity(), 5u);
        values[1] = 21; // wrapped storage is read and written in place
        EXPECT_EQ(external[1], 21);

        ASSERT_TRUE(values.push_back(15));
        EXPECT_TRUE(values.IsOwned());
        EXPECT_EQ(values.capacity(), 10u);
        EXPECT_NE(values.data(), external);
        values[0] = 99;
        const int32_t expected[] = {99, 21, 12, 13, 14, 15};
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(values[i], expected[i]);
    }
    const int32_t untouched[] = {10, 21, 12, 13, 14};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(external[i], untouched[i]);
}

TEST(DynamicArrayTests, FreeStorageLeavesWrappedStorageAlone)
{
    uint16_t external[3] = {1, 2, 3};
    dynamic_array<uint16_t> values;
    values.AssignExternal(external, 3);
    values.FreeStorage();
    EXPECT_EQ(values.data(), external);
    EXPECT_EQ(values.size(), 3u);
}

struct ResizeInitializedCase
{
    size_t target;
    bool exact;
    size_t expectedCapacity;
};

TEST(DynamicArrayTests, ResizeInitializedDoublesOrTakesTheSizeAndZeroes)
{
    const ResizeInitializedCase cases[] = {
        {5, false, 8}, // twice the capacity
        {9, false, 9}, // more than twice: the size
        {8, false, 8}, // exactly twice
        {5, true, 5},  // exact growth
        {4, false, 4}, // fits: no change
    };
    for (const ResizeInitializedCase& c : cases)
    {
        dynamic_array<int32_t> values;
        for (int32_t v : {7, 8, 9})
            values.push_back(v);
        values.push_back(-1);
        values.pop_back();
        ASSERT_EQ(values.size(), 3u);
        ASSERT_EQ(values.capacity(), 4u);
        // The stale element beyond the size must be zeroed too.
        ASSERT_TRUE(values.ResizeInitialized(c.target, c.exact));
        EXPECT_EQ(values.capacity(), c.expectedCapacity) << c.target << (c.exact ? " exact" : "");
        ASSERT_EQ(values.size(), c.target);
        EXPECT_EQ(values[0], 7);
        EXPECT_EQ(values[2], 9);
        for (size_t i = 3; i < c.target; ++i)
            EXPECT_EQ(values[i], 0) << i;
    }
}

TEST(DynamicArrayTests, ResizeUninitializedExactOrDoubling)
{
    dynamic_array<uint8_t> doubling;
    doubling.push_back(1);
    doubling.push_back(2);
    ASSERT_TRUE(doubling.resize_uninitialized(3));
    EXPECT_EQ(doubling.capacity(), 4u);
    ASSERT_TRUE(doubling.resize_uninitialized(20));
    EXPECT_EQ(doubling.capacity(), 20u);

    dynamic_array<uint8_t> exact;
    exact.push_back(1);
    exact.push_back(2);
    ASSERT_TRUE(exact.resize_uninitialized(3, true));
    EXPECT_EQ(exact.capacity(), 3u);
}

TEST(DynamicArrayTests, GrowthOfWrappedStorageFromResizeCopiesToo)
{
    uint32_t external[4] = {1, 2, 3, 4};
    dynamic_array<uint32_t> values;
    values.AssignExternal(external, 4);
    ASSERT_TRUE(values.ResizeInitialized(6));
    EXPECT_TRUE(values.IsOwned());
    EXPECT_EQ(values.capacity(), 8u);
    EXPECT_EQ(values[3], 4u);
    EXPECT_EQ(values[5], 0u);
}

TEST(DynamicArrayTests, StringElementsTakeTheArrayLabelAndShareReferencedText)
{
    static const char kReferenced[] = "referenced element text";
    dynamic_array<EngineString> strings(kMemTempAlloc);
    ASSERT_TRUE(strings.push_back(EngineString("an owned string longer than fifteen")));
    ASSERT_TRUE(strings.push_back(EngineString::Reference(kReferenced)));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(strings.push_back(EngineString("short"))); // several byte-copy growths
    EXPECT_EQ(strings[0].GetMemoryLabel(), kMemTempAlloc);
    EXPECT_STREQ(strings[0].c_str(), "an owned string longer than fifteen");
    EXPECT_EQ(strings[1].c_str(), kReferenced);
    EXPECT_STREQ(strings[11].c_str(), "short");
    EXPECT_EQ(strings.size(), 12u);
}
TEST(DynamicArrayTests, PushingOwnElementSurvivesGrowth)
{
    dynamic_array<EngineString> strings;
    strings.push_back(EngineString("the first string, long enough for a block"));
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(strings.push_back(strings[0])); // growth at 1, 2 and 4 moves the storage
    for (const EngineString& text : strings)
        EXPECT_STREQ(text.c_str(), "the first string, long enough for a block");
}

TEST(DynamicArrayTests, FailedGrowthLeavesTheArrayAsItWas)
{
    dynamic_array<uint32_t> values;
    values.push_back(1);
    values.push_back(2);
    int32_t external[2] = {5, 6};
    dynamic_array<int32_t> wrapped;
    wrapped.AssignExternal(external, 2);

    ScopedAllocationFailure exhausted;
    EXPECT_FALSE(values.push_back(3));
    EXPECT_FALSE(values.ResizeInitialized(10));
    EXPECT_FALSE(wrapped.push_back(7));
    EXPECT_EQ(values.size(), 2u);
    EXPECT_EQ(values.capacity(), 2u);
    EXPECT_EQ(values[1], 2u);
    EXPECT_EQ(wrapped.data(), external);
    EXPECT_FALSE(wrapped.IsOwned());
}
} // namespace
