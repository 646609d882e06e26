#include "Runtime/Core/PageAllocator.h"

#include "Runtime/Memory/AllocatorInterface.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Tests/Runtime/Memory/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

TEST(PageAllocator, The8193rdPageIsRefusedAndReleaseFreesExactlyTheHandedOutPages)
{
    std::unique_ptr<PageAllocator> pages(new PageAllocator("RenderNodes", kMemTest));
    const int32_t liveBefore = GetMemoryManager().GetAllocator(kMemTest)->GetAllocationCount();
    for (int index = 0; index < PageAllocator::kMaxPages; ++index)
    {
        void* page = pages->AllocatePage(64);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(page) % 64, 0u);
    }
    LogCapture log;
    EXPECT_EQ(pages->AllocatePage(64), nullptr);
    EXPECT_EQ(pages->AllocatePage(64), nullptr);
    ASSERT_EQ(log.Count(), 2);
    EXPECT_EQ(log.Message(0), "RenderNodes Page Allocator out of memory. Maximum allowed memory: 256.0 MB");
    EXPECT_EQ(log.At(0).mode, 0x11u);
    // Refused calls leave the count at the limit, so it can never wrap round.
    EXPECT_EQ(pages->GetPageCount(), PageAllocator::kMaxPages);
    EXPECT_EQ(pages->ReleasePages(), 8192);
    EXPECT_EQ(GetMemoryManager().GetAllocator(kMemTest)->GetAllocationCount(), liveBefore);
    EXPECT_EQ(pages->ReleasePages(), 0);
    EXPECT_NE(pages->AllocatePage(64), nullptr); // the slots are free again
    pages->ReleaseAllPages();
}

TEST(PageCursor, ARecordLargerThanAPageGetsAPageOfItsSize)
{
    PageAllocator pages("Commands", kMemTest);
    PageCursor cursor;
    cursor.InitWithPageAllocator(&pages);
    ASSERT_NE(cursor.page, nullptr);
    EXPECT_EQ(cursor.pageSize, 32 * 1024);
    EXPECT_EQ(cursor.used, 0);

    struct Case
    {
        size_t record;
        int32_t pageSize;
    };
    const Case cases[] = {{100, 32 * 1024}, {40000, 40000}, {32 * 1024, 32 * 1024}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.record);
        const size_t wanted = c.record > 32 * 1024 ? c.record : 32 * 1024;
        cursor.AcquirePage(wanted);
        ASSERT_NE(cursor.page, nullptr);
        EXPECT_EQ(cursor.pageSize, c.pageSize);
        EXPECT_EQ(cursor.used, 0);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(cursor.page) % 64, 0u);
        cursor.page[c.record - 1] = 1;
    }
    EXPECT_EQ(pages.ReleasePages(), 4);
    cursor.Clear();
    EXPECT_EQ(cursor.allocator, nullptr);
}
