#include "Runtime/Memory/SystemAllocator.h"

#include "Tests/Runtime/Memory/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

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

TEST(BlockAddressSet, BlocksInAndBeyondTheWindowsAreFoundUntilRemovedInAnyOrder)
{
    BlockAddressSet set;
    LogCapture log;
    // Windows 1-5 take trees; 6-9 lie beyond them. Blocks 64 bytes apart, so
    // the granules just before and after each block hold none.
    constexpr uint32_t kBlocks = 240;
    std::vector<uint64_t> blocks;
    for (uint32_t i = 0; i < kBlocks; ++i)
        blocks.push_back((1 + i % 9) * kWindow + 0x1000 + uint64_t((i * 37) % kBlocks) * 0x40);
    const auto outside = [](uint64_t address) { return address >= 6 * kWindow; };

    std::set<uint64_t> live;
    const auto check = [&]() {
        uint32_t outsideLive = 0;
        for (uint64_t address : blocks)
        {
            SCOPED_TRACE(address);
            const bool isLive = live.count(address) != 0;
            outsideLive += isLive && outside(address) ? 1 : 0;
            EXPECT_EQ(set.Contains(Address(address)), isLive);
            EXPECT_FALSE(set.Contains(Address(address - 16)));
            EXPECT_FALSE(set.Contains(Address(address - 1)));
            EXPECT_FALSE(set.Contains(Address(address + 16)));
            EXPECT_FALSE(set.Contains(Address(address + 0x20)));
        }
        EXPECT_EQ(set.GetOutsideCount(), outsideLive);
    };

    // Each window's first block claims it before any address beyond them comes.
    for (uint32_t i = 0; i < 5; ++i)
    {
        set.Insert(Address(blocks[i]));
        live.insert(blocks[i]);
    }
    EXPECT_EQ(log.Count(), 0);
    // Inserts and removals interleaved: every third step frees an earlier block.
    std::vector<uint64_t> order;
    for (uint32_t i = 0; i < kBlocks - 5; ++i)
        order.push_back(blocks[5 + (i * 101) % (kBlocks - 5)]);
    for (size_t step = 0; step < order.size(); ++step)
    {
        set.Insert(Address(order[step]));
        live.insert(order[step]);
        if (step % 3 == 2)
        {
            const uint64_t freed = order[(step * 7) % (step + 1)];
            if (live.erase(freed) != 0)
                set.Remove(Address(freed));
        }
        if (step % 16 == 0)
            check();
    }
    check();
    ASSERT_GE(log.Count(), 1);
    EXPECT_EQ(log.Message(0), "Using memoryadresses from more that 16GB of memory");

    for (uint32_t i = 0; i < kBlocks; ++i)
    {
        const uint64_t address = blocks[(i * 53) % kBlocks];
        if (live.erase(address) != 0)
            set.Remove(Address(address));
        if (i % 16 == 0)
            check();
    }
    check();
    EXPECT_EQ(set.GetOutsideCount(), 0u);
    EXPECT_EQ(set.GetNodeCount(), 0);
}

TEST(SystemAllocator, ManyBlocksFreedInMixedOrderAreOwnedExactlyWhileLive)
{
    SystemAllocator allocator("ALLOC_DEFAULT");
    constexpr uint32_t kBlocks = 300;
    std::vector<char*> blocks(kBlocks, nullptr);
    size_t usedBytes = 0;
    const auto sizeOf = [](uint32_t i) { return size_t(1) + (i * 97) % 2000; };
    const auto check = [&]() {
        for (uint32_t i = 0; i < kBlocks; ++i)
        {
            if (blocks[i] == nullptr)
                continue;
            SCOPED_TRACE(i);
            EXPECT_TRUE(allocator.Contains(blocks[i]));
            EXPECT_EQ(allocator.GetPtrSize(blocks[i]), sizeOf(i));
            // The header granule before and the granule past the block's end.
            EXPECT_FALSE(allocator.Contains(blocks[i] - 16));
            EXPECT_FALSE(allocator.Contains(blocks[i] + ((sizeOf(i) + 15) & ~size_t(15))));
        }
        EXPECT_EQ(allocator.GetUsedBytes(), usedBytes);
    };
    for (uint32_t i = 0; i < kBlocks; ++i)
    {
        blocks[i] = static_cast<char*>(allocator.Allocate(sizeOf(i), 16));
        ASSERT_NE(blocks[i], nullptr);
        usedBytes += sizeOf(i);
        if (i % 4 == 3)
        {
            const uint32_t freed = (i * 13) % (i + 1);
            if (blocks[freed] != nullptr)
            {
                allocator.Deallocate(blocks[freed]);
                blocks[freed] = nullptr;
                usedBytes -= sizeOf(freed);
            }
        }
    }
    check();
    for (uint32_t i = 0; i < kBlocks; ++i)
    {
        const uint32_t index = (i * 71) % kBlocks;
        if (blocks[index] == nullptr)
            continue;
        char* freed = blocks[index];
        allocator.Deallocate(freed);
        blocks[index] = nullptr;
        usedBytes -= sizeOf(index);
        if (i % 32 == 0)
            check();
    }
    check();
    EXPECT_EQ(allocator.GetAllocationCount(), 0);
    EXPECT_EQ(allocator.GetBookkeepingBytes(), 0u);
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
