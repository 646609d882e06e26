#include "Runtime/Core/PageAllocator.h"

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

#include <cstdio>

namespace
{
constexpr int64_t kMaximumMemory = int64_t(PageAllocator::kMaxPages) * PageAllocator::kDefaultPageSize;
} // namespace

PageAllocator::PageAllocator(const char* name, MemoryLabel label)
    : m_Label(label), m_Name(name), m_Pages(), m_PageCount(0)
{
}

void* PageAllocator::AllocatePage(size_t size)
{
    // The count never passes the table: refused calls must not add to it, or
    // enough of them would wrap it back into the table's range.
    int32_t slot = m_PageCount.load(std::memory_order_relaxed);
    while (slot < kMaxPages &&
           !m_PageCount.compare_exchange_weak(slot, slot + 1, std::memory_order_relaxed, std::memory_order_relaxed))
    {
    }
    if (slot < kMaxPages)
    {
        void* page = AllocateMemory(size, 64, m_Label, kAllocateOptionNone, "", __LINE__);
        m_Pages[slot] = page;
        return page;
    }
    const EngineString sizeText = FormatBytes(kMaximumMemory);
    char message[256];
    std::snprintf(message, sizeof(message), "%s Page Allocator out of memory. Maximum allowed memory: %s",
                  m_Name != nullptr ? m_Name : "", sizeText.c_str());
    LogMessage(message, 0, "", __LINE__, kLogModeError | kLogModeSevere, 0, 0, 0);
    return nullptr;
}

int32_t PageAllocator::ReleasePages()
{
    const int32_t count = m_PageCount.load(std::memory_order_relaxed);
    for (int32_t slot = 0; slot < count; ++slot)
    {
        FreeMemory(m_Pages[slot], m_Label);
        m_Pages[slot] = nullptr;
    }
    m_PageCount.store(0, std::memory_order_relaxed);
    return count;
}

void PageCursor::Clear()
{
    page = nullptr;
    used = 0;
    pageSize = 0;
    allocator = nullptr;
}

void PageCursor::InitWithPageAllocator(PageAllocator* pageAllocator)
{
    allocator = pageAllocator;
    page =
        allocator != nullptr ? static_cast<char*>(allocator->AllocatePage(PageAllocator::kDefaultPageSize)) : nullptr;
    used = 0;
    pageSize = PageAllocator::kDefaultPageSize;
}

void PageCursor::AcquirePage(size_t size)
{
    page = allocator != nullptr ? static_cast<char*>(allocator->AllocatePage(size)) : nullptr;
    used = 0;
    pageSize = static_cast<int32_t>(size);
}
