#include "Runtime/Memory/CombinedAllocation.h"

#include "Runtime/Memory/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace
{
struct alignas(8) Header
{
    uint32_t* arrays[16];
    uint64_t extra[5];
};
static_assert(sizeof(Header) == 168);
} // namespace

TEST(CombinedAllocation, AHeaderAndSixteenArraysShareOneBlock)
{
    Header* header = nullptr;
    CombinedAllocation combined;
    combined.Add(&header, 1, 8);
    combined.AlignTo64();
    for (int index = 0; index < 16; ++index)
        combined.Add(offsetof(Header, arrays) + sizeof(uint32_t*) * index, 0, sizeof(uint32_t), 10, 4);
    EXPECT_EQ(combined.GetAlignment(), 64u);
    EXPECT_EQ(combined.GetMemberOffset(1), 192u);
    void* block = combined.Commit(kMemTest);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<void*>(header), block);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    for (int index = 0; index < 16; ++index)
        EXPECT_EQ(reinterpret_cast<char*>(header->arrays[index]), static_cast<char*>(block) + 192 + 40 * index);
    FreeMemory(header, kMemTest);
}

TEST(CombinedAllocation, OffsetsFollowAlignmentAndEmptyMembersTakeNoSpace)
{
    char* bytes = nullptr;
    double* values = nullptr;
    int* none = nullptr;
    char* tail = nullptr;
    CombinedAllocation combined;
    combined.Add(&bytes, 20, 1);
    combined.Add(&values, 2, 16);
    combined.Add(&none, 0, 4);
    combined.Add(&tail, 3, 1);
    EXPECT_EQ(combined.GetMemberOffset(1), 32u);
    EXPECT_EQ(combined.GetAlignment(), 16u);
    EXPECT_EQ(combined.GetMemberOffset(2), 48u);
    EXPECT_EQ(combined.GetMemberOffset(3), 48u);
    void* block = combined.Commit(kMemTest);
    EXPECT_EQ(reinterpret_cast<char*>(none), static_cast<char*>(block) + 48);
    EXPECT_EQ(tail, static_cast<char*>(block) + 48);
    FreeMemory(block, kMemTest);
}

TEST(CombinedAllocation, AddWithCopyCarriesTheSmallerCount)
{
    struct Case
    {
        size_t count;
        size_t oldCount;
        size_t copied;
    };
    const Case cases[] = {{10, 4, 4}, {10, 12, 10}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.oldCount);
        int old[12];
        for (int index = 0; index < 12; ++index)
            old[index] = index + 1;
        int* values = old;
        CombinedAllocation combined;
        combined.AddWithCopy(&values, sizeof(int), c.count, c.oldCount, 4);
        void* block = combined.Commit(kMemTest);
        ASSERT_EQ(static_cast<void*>(values), block);
        for (size_t index = 0; index < c.copied; ++index)
            EXPECT_EQ(values[index], static_cast<int>(index + 1));
        FreeMemory(block, kMemTest);
    }
}
