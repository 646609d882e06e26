#include "Runtime/Core/SharedConstString.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "Runtime/Core/CommonStrings.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr size_t kHeaderSize = 8;

struct CountedHeader
{
    std::atomic<int32_t> count;
    MemoryLabel label;
};
static_assert(sizeof(CountedHeader) == kHeaderSize, "the counted block header is 8 bytes");

CountedHeader* HeaderOf(const char* text)
{
    return reinterpret_cast<CountedHeader*>(const_cast<char*>(text) - kHeaderSize);
}

bool IsCounted(const char* text)
{
    return text != nullptr && !IsInBuiltinNameTable(text);
}
} // namespace

SharedConstString::SharedConstString() : m_Text(GetEmptyBuiltinName()) {}

SharedConstString::SharedConstString(const SharedConstString& other) : m_Text(GetEmptyBuiltinName())
{
    Assign(other);
}

void SharedConstString::Release()
{
    if (IsCounted(m_Text))
    {
        CountedHeader* header = HeaderOf(m_Text);
        // acq_rel: the last releaser must see every other owner's use of the text done.
        if (header->count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            const MemoryLabel label = header->label;
            header->~CountedHeader();
            FreeMemory(header, label);
        }
    }
    m_Text = nullptr;
}

void SharedConstString::SetEmpty()
{
    Release();
    m_Text = GetEmptyBuiltinName();
}

void SharedConstString::Assign(const SharedConstString& other)
{
    // Releasing first would drop the only reference of a self-assignment.
    if (this == &other)
        return;
    Release();
    m_Text = other.m_Text;
    if (IsCounted(m_Text))
        HeaderOf(m_Text)->count.fetch_add(1, std::memory_order_relaxed);
}

void SharedConstString::SetText(const char* text)
{
    SetTextWithLabel(text, kMemString);
}

void SharedConstString::SetTextWithLabel(const char* text, MemoryLabel label)
{
    // The text may be this string's own: the old block goes only once the new
    // text stands.
    const char* builtin = FindCommonString(GetCommonStringIndex(), text);
    if (builtin != nullptr)
    {
        Release();
        m_Text = builtin;
        return;
    }
    const size_t length = std::strlen(text);
    void* block = AllocateMemory(length + 9, 16, label, 0, "");
    if (block == nullptr)
    {
        // Out of memory was reported; the string stays usable as the empty name.
        Release();
        m_Text = GetEmptyBuiltinName();
        return;
    }
    CountedHeader* header = new (block) CountedHeader;
    header->count.store(1, std::memory_order_relaxed);
    header->label = label;
    char* characters = static_cast<char*>(block) + kHeaderSize;
    std::memcpy(characters, text, length + 1);
    Release();
    m_Text = characters;
}

bool SharedConstString::IsBuiltin() const
{
    return m_Text != nullptr && IsInBuiltinNameTable(m_Text);
}

int SharedConstString::GetReferenceCount() const
{
    return IsCounted(m_Text) ? HeaderOf(m_Text)->count.load(std::memory_order_relaxed) : 0;
}
