#include "Runtime/Memory/MappedPageAllocator.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

namespace
{
// Whether the kernel can read the byte: a write from it into a pipe fails
// with EFAULT for memory that is unmapped or protected.
bool IsReadable(const void* address)
{
    int ends[2];
    if (pipe(ends) != 0)
        return false;
    const bool readable = write(ends[1], address, 1) == 1;
    close(ends[0]);
    close(ends[1]);
    return readable;
}
} // namespace

TEST(MappedPageAllocator, ABlockEndsJustBeforeItsGuardPage)
{
    MappedPageAllocator allocator("ALLOC_DEBUG");
    if (allocator.GetPageSize() != 4096)
        GTEST_SKIP() << "the layout figures are for 4 KB pages";
    char* block = static_cast<char*>(allocator.Allocate(100, 16));
    ASSERT_NE(block, nullptr);
    char* mapping = static_cast<char*>(MappedPageAllocator::MappingStart(block));
    EXPECT_EQ(MappedPageAllocator::MappingSize(block), 8192u);
    EXPECT_EQ(block - mapping, 3984);
    EXPECT_EQ(mapping + 4096 - (block + 100), 12);
    std::memset(block, 1, 100);
    EXPECT_TRUE(IsReadable(block + 99));
    EXPECT_FALSE(IsReadable(mapping + 4096)); // mode 2: the guard page is gone
    EXPECT_TRUE(allocator.Contains(block));
    EXPECT_EQ(allocator.GetPtrSize(block), 100u);
    EXPECT_EQ(allocator.GetReservedBytes(), 8192u);
    EXPECT_EQ(allocator.GetBookkeepingBytes(), 8092u);

    allocator.Deallocate(block);
    EXPECT_FALSE(IsReadable(block)); // freed ranges are never mapped again
    EXPECT_EQ(allocator.GetAllocationCount(), 0);
    EXPECT_EQ(allocator.GetReservedBytes(), 0u);
}

TEST(MappedPageAllocator, GuardModesDecideWhatTheGuardPageAllows)
{
    struct Case
    {
        int32_t mode;
        bool guardReadable;
    };
    const Case cases[] = {{MappedPageAllocator::kGuardNone, true},
                          {MappedPageAllocator::kGuardReadOnly, true},
                          {MappedPageAllocator::kGuardInaccessible, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        MappedPageAllocator allocator("ALLOC_DEBUG");
        allocator.SetGuardMode(c.mode);
        char* block = static_cast<char*>(allocator.Allocate(100, 16));
        char* guard = static_cast<char*>(MappedPageAllocator::MappingStart(block)) +
                      MappedPageAllocator::MappingSize(block) - allocator.GetPageSize();
        EXPECT_EQ(IsReadable(guard), c.guardReadable);
        allocator.Deallocate(block);
    }
}

TEST(MappedPageAllocator, MappingsGoToIncreasingAddressesAndAlignmentsHold)
{
    MappedPageAllocator allocator("ALLOC_DEBUG");
    char* previous = nullptr;
    for (size_t align : {16u, 64u, 256u, 4096u})
    {
        SCOPED_TRACE(align);
        char* block = static_cast<char*>(allocator.Allocate(1000, align));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % align, 0u);
        EXPECT_GT(block, previous);
        previous = block;
        allocator.Deallocate(block);
    }
}

TEST(MappedPageAllocator, ReallocationCopiesAndForeignTagsAreNotContained)
{
    MappedPageAllocator allocator("ALLOC_DEBUG");
    char* block = static_cast<char*>(allocator.Allocate(10, 16));
    std::memcpy(block, "abcdefghij", 10);
    char* grown = static_cast<char*>(allocator.Reallocate(block, 5000, 16));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(std::memcmp(grown, "abcdefghij", 10), 0);
    EXPECT_FALSE(IsReadable(block));
    alignas(16) unsigned char notMapped[64] = {};
    EXPECT_FALSE(allocator.Contains(notMapped + 32));
    EXPECT_FALSE(allocator.Contains(nullptr));
    allocator.Deallocate(grown);
}
