#include "Runtime/Memory/AllocatorInterface.h"

#include <gtest/gtest.h>

namespace
{
// The smallest kind: owns exactly one static block.
class SingleBlockAllocator : public AllocatorInterface
{
public:
    SingleBlockAllocator() : AllocatorInterface("ALLOC_SINGLE") {}

    void* Allocate(size_t size, size_t) override
    {
        RegisterAllocation(size);
        return m_Block;
    }
    void* Reallocate(void* ptr, size_t, size_t) override { return ptr; }
    void Deallocate(void*) override
    {
        ++deallocations;
        RegisterDeallocation(64);
    }
    bool Contains(const void* ptr) override { return ptr == m_Block; }
    size_t GetPtrSize(const void*) override { return sizeof(m_Block); }

    int deallocations = 0;

private:
    alignas(16) unsigned char m_Block[64];
};
} // namespace

TEST(AllocatorInterface, IdentifiersAreDrawnInConstructionOrder)
{
    SingleBlockAllocator first;
    SingleBlockAllocator second;
    EXPECT_GE(first.GetAllocatorIdentifier(), 1);
    EXPECT_EQ(second.GetAllocatorIdentifier(), first.GetAllocatorIdentifier() + 1);
    EXPECT_STREQ(first.GetName(), "ALLOC_SINGLE");
}

TEST(AllocatorInterface, TryDeallocateReturnsOnlyOwnBlocks)
{
    SingleBlockAllocator allocator;
    void* block = allocator.Allocate(64, 16);
    int foreign = 0;
    EXPECT_FALSE(allocator.TryDeallocate(&foreign));
    EXPECT_EQ(allocator.deallocations, 0);
    EXPECT_TRUE(allocator.TryDeallocate(block));
    EXPECT_EQ(allocator.deallocations, 1);
}

TEST(AllocatorInterface, StatisticsStartAtZeroAndPeakFollowsUse)
{
    SingleBlockAllocator allocator;
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
    EXPECT_EQ(allocator.GetReservedBytes(), 0u);
    EXPECT_EQ(allocator.GetBookkeepingBytes(), 0u);
    EXPECT_EQ(allocator.GetAllocationCount(), 0);
    EXPECT_TRUE(allocator.IsActive());
    EXPECT_TRUE(allocator.CheckIntegrity());

    void* block = allocator.Allocate(64, 16);
    EXPECT_EQ(allocator.GetUsedBytes(), 64u);
    EXPECT_EQ(allocator.GetAllocationCount(), 1);
    allocator.Deallocate(block);
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
    EXPECT_EQ(allocator.GetPeakUsedBytes(), 64u);
    EXPECT_EQ(allocator.GetAllocationCount(), 0);
}
