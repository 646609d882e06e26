#include "Runtime/Memory/SystemAllocator.h"

#include "Tests/Runtime/Memory/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
const void* Address(uint64_t value)
{
    return reinterpret_cast<const void*>(value);
}

constexpr uint64_t kWindow = uint64_t(1) << 32;
} // namespace

TEST(BlockAddressSet, TwoBlocksInOneEightKilobyteRegionShareALeaf)
{
    BlockAddressSet set;
    const uint64_t base = 7 * kWindow + 0x12340000;
    EXPECT_EQ(set.Insert(Address(base + 0x10)), 1032 + 1032 + 264 + 136);
    EXPECT_EQ(set.GetNodeCount(), 4);
    EXPECT_EQ(set.Insert(Address(base + 0x1FF0)), 0);
    EXPECT_EQ(set.GetNodeCount(), 4);
    EXPECT_TRUE(set.Contains(Address(base + 0x10)));
    EXPECT_TRUE(set.Contains(Address(base + 0x1FF0)));
    EXPECT_FALSE(set.Contains(Address(base + 0x20)));

    EXPECT_EQ(set.Remove(Address(base + 0x10)), 0);
    EXPECT_EQ(set.GetNodeCount(), 4);
    EXPECT_EQ(set.Remove(Address(base + 0x1FF0)), -(1032 + 1032 + 264 + 136));
    EXPECT_EQ(set.GetNodeCount(), 0);
    EXPECT_FALSE(set.WindowHasTree(0));
}

TEST(BlockAddressSet, FreeingOneLeafKeepsTheUpperNodesOthersUse)
{
    BlockAddressSet set;
    const uint64_t base = 3 * kWindow;
    set.Insert(Address(base + 0x10));
    EXPECT_EQ(set.Insert(Address(base + 0x4000)), 136); // another leaf under the same third level
    EXPECT_EQ(set.Remove(Address(base + 0x10)), -136);
    EXPECT_EQ(set.GetNodeCount(), 4);
    EXPECT_TRUE(set.Contains(Address(base + 0x4000)));
    set.Remove(Address(base + 0x4000));
    EXPECT_EQ(set.GetNodeCount(), 0);
}

TEST(BlockAddressSet, ASixthWindowIsReportedAndStillFound)
{
    BlockAddressSet set;
    for (uint64_t window = 1; window <= 5; ++window)
        set.Insert(Address(window * kWindow + 0x100));
    const void* sixth = Address(6 * kWindow + 0x100);
    LogCapture log;
    EXPECT_EQ(set.Insert(sixth), 0);
    ASSERT_EQ(log.Count(), 1);
    EXPECT_EQ(log.Message(0), "Using memoryadresses from more that 16GB of memory");
    EXPECT_EQ(log.At(0).mode, 1u);
    EXPECT_TRUE(set.Contains(sixth));
    EXPECT_EQ(set.GetOutsideCount(), 1u);
    set.Remove(sixth);
    EXPECT_EQ(log.Count(), 2);
    EXPECT_FALSE(set.Contains(sixth));
    EXPECT_EQ(set.GetOutsideCount(), 0u);
    for (uint64_t window = 1; window <= 5; ++window)
        set.Remove(Address(window * kWindow + 0x100));
    EXPECT_EQ(set.GetNodeCount(), 0);
}

TEST(BlockAddressSet, AddressesBelowFourGigabytesUseTheFirstWindow)
{
    BlockAddressSet set;
    set.Insert(Address(0x10000));
    EXPECT_TRUE(set.WindowHasTree(0));
    EXPECT_FALSE(set.WindowHasTree(1));
    EXPECT_TRUE(set.Contains(Address(0x10000)));
    set.Remove(Address(0x10000));
}

TEST(SystemAllocator, BlocksAreRecordedUntilFreedAndResizesKeepTheirBytes)
{
    SystemAllocator allocator("ALLOC_DEFAULT");
    struct Case
    {
        size_t size;
        size_t align;
    };
    const Case cases[] = {{1, 16}, {100, 16}, {5000, 64}, {70000, 256}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        unsigned char* block = static_cast<unsigned char*>(allocator.Allocate(c.size, c.align));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % c.align, 0u);
        EXPECT_TRUE(allocator.Contains(block));
        EXPECT_FALSE(allocator.Contains(block + 16));
        EXPECT_EQ(allocator.GetPtrSize(block), c.size);
        EXPECT_EQ(allocator.GetUsedBytes(), c.size);
        EXPECT_EQ(allocator.GetReservedBytes(), c.size + 23);
        std::memset(block, 0x5A, c.size);
        unsigned char* grown = static_cast<unsigned char*>(allocator.Reallocate(block, c.size * 3, c.align));
        ASSERT_NE(grown, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(grown) % c.align, 0u);
        EXPECT_EQ(grown[0], 0x5A);
        EXPECT_EQ(grown[c.size - 1], 0x5A);
        EXPECT_TRUE(allocator.Contains(grown));
        allocator.Deallocate(grown);
        EXPECT_FALSE(allocator.Contains(grown));
        EXPECT_EQ(allocator.GetUsedBytes(), 0u);
        EXPECT_EQ(allocator.GetBookkeepingBytes(), 0u);
        EXPECT_EQ(allocator.GetAllocationCount(), 0);
    }
}
