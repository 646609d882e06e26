#include "Runtime/Memory/PageAllocator.h"

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

#include <cstdio>

namespace
{
constexpr int64_t kMaximumMemory = int64_t(PageAllocator::kMaxPages) * PageAllocator::kDefaultPageSize;

// The engine's byte-size text (one decimal and the largest fitting unit);
// the text library sits above this one.
void FormatByteSize(int64_t bytes, char* text, size_t capacity)
{
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB"};
    if (bytes < 1024)
    {
        std::snprintf(text, capacity, "%lld B", static_cast<long long>(bytes));
        return;
    }
    double value = static_cast<double>(bytes) / 1024.0;
    int unit = 0;
    while (value >= 1024.0 && unit < 3)
    {
        value /= 1024.0;
        ++unit;
    }
    std::snprintf(text, capacity, "%.1f %s", value, kUnits[unit]);
}
} // namespace

PageAllocator::PageAllocator(const char* name, MemoryLabel label)
    : m_Label(label), m_Name(name), m_Pages(), m_PageCount(0)
{
}

void* PageAllocator::AllocatePage(size_t size)
{
    const int32_t slot = m_PageCount.fetch_add(1, std::memory_order_relaxed);
    if (slot < kMaxPages)
    {
        void* page = AllocateMemory(size, 64, m_Label, kAllocateOptionNone, "", __LINE__);
        m_Pages[slot] = page;
        return page;
    }
    char sizeText[32];
    FormatByteSize(kMaximumMemory, sizeText, sizeof(sizeText));
    char message[256];
    std::snprintf(message, sizeof(message), "%s Page Allocator out of memory. Maximum allowed memory: %s",
                  m_Name != nullptr ? m_Name : "", sizeText);
    LogMessage(message, 0, "", __LINE__, kLogModeError | kLogModeSevere, 0, 0, 0);
    return nullptr;
}

int32_t PageAllocator::ReleasePages()
{
    int32_t count = m_PageCount.load(std::memory_order_relaxed);
    if (count > kMaxPages)
        count = kMaxPages;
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
