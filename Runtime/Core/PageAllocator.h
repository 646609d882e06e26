#pragma once

// Pages for data that is written sequentially during a frame and thrown away
// as a whole. Every page is remembered so that all are released at once;
// several cursors on several threads may draw pages at the same time.

#include "Runtime/Memory/MemoryLabel.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class PageAllocator
{
public:
    static constexpr int32_t kMaxPages = 8192;
    static constexpr int32_t kDefaultPageSize = 32 * 1024;

    // The name is not owned; the out-of-pages message prints it.
    PageAllocator(const char* name, MemoryLabel label);

    // A 64-byte aligned page, or null.
    void* AllocatePage(size_t size);
    // Returns every page handed out; answers how many.
    int32_t ReleasePages();
    void ReleaseAllPages() { ReleasePages(); }

    MemoryLabel GetLabel() const { return m_Label; }
    // Pages handed out since the last release; never above kMaxPages.
    int32_t GetPageCount() const { return m_PageCount.load(std::memory_order_relaxed); }

private:
    MemoryLabel m_Label;
    const char* m_Name;
    void* m_Pages[kMaxPages];
    // A compare-exchange reserves a slot below the limit; each slot is written
    // by one caller. Relaxed: ReleasePages never runs beside AllocatePage.
    std::atomic<int32_t> m_PageCount;
};

// A writer's position in its current page. The owner writes at page + used
// and advances used itself.
class PageCursor
{
public:
    PageCursor() { Clear(); }

    void Clear();
    void InitWithPageAllocator(PageAllocator* allocator);
    void AttachAndAcquirePage(PageAllocator* allocator) { InitWithPageAllocator(allocator); }
    void AcquirePage(size_t size);

    char* page = nullptr;
    int32_t used = 0;
    int32_t pageSize = 0;
    PageAllocator* allocator = nullptr;
};
