#include "Runtime/Core/EngineString.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr size_t kBlockAlignment = 16;

bool IsAsciiCapital(char c)
{
    return c >= 'A' && c <= 'Z';
}
} // namespace

void EngineString::CopyOwnedText(const EngineString& other)
{
    BecomeEmptyInline();
    StoreText(other.c_str(), other.m_Length);
}

EngineString EngineString::Reference(const char* text, MemoryLabel label)
{
    EngineString result(label);
    if (text == nullptr)
        return result;
    result.m_Data = const_cast<char*>(text); // never written: capacity 0 marks it as not ours
    result.m_Length = std::strlen(text);
    return result;
}

EngineString& EngineString::operator=(const EngineString& other)
{
    if (this == &other)
        return *this;
    if (other.IsReferenced())
    {
        FreeOwnedBlock();
        m_Data = other.m_Data;
        m_Storage.heapCapacity = 0;
        m_Length = other.m_Length;
        return *this;
    }
    Assign(other.c_str(), other.m_Length);
    return *this;
}

EngineString& EngineString::operator=(EngineString&& other) noexcept
{
    if (this == &other)
        return *this;
    // A block can only change hands between strings of one label: it must be
    // freed under the label it was taken with.
    if (other.IsOwned() && other.m_Label != m_Label)
        return *this = static_cast<const EngineString&>(other);
    FreeOwnedBlock();
    m_Data = other.m_Data;
    m_Storage = other.m_Storage;
    m_Length = other.m_Length;
    other.BecomeEmptyInline();
    return *this;
}

EngineString& EngineString::operator=(const char* text)
{
    Assign(text, text != nullptr ? std::strlen(text) : 0);
    return *this;
}

bool EngineString::ContainsPointer(const char* p) const
{
    const char* text = c_str();
    return p >= text && p < text + m_Length;
}

char* EngineString::AllocateBlock(size_t capacity) const
{
    if (capacity >= SIZE_MAX)
        return nullptr; // capacity + 1 would wrap to a 0-byte request
    return static_cast<char*>(AllocateMemory(capacity + 1, kBlockAlignment, m_Label, 0, "", __LINE__));
}

void EngineString::FreeOwnedBlock()
{
    if (IsOwned())
        FreeMemory(m_Data, m_Label);
}

bool EngineString::StoreText(const char* text, size_t length)
{
    char* target;
    if (IsOwned() && m_Storage.heapCapacity >= length)
    {
        target = m_Data;
    }
    else if (length > kInlineCapacity)
    {
        // Take the new block before giving up the old one, so a failed
        // allocation leaves the previous text in place.
        char* block = AllocateBlock(length);
        if (block == nullptr)
            return false;
        FreeOwnedBlock();
        m_Data = block;
        m_Storage.heapCapacity = length;
        target = block;
    }
    else
    {
        // Owned blocks hold at least 16 characters, so only inline or
        // referenced strings arrive here; referenced text is never freed.
        m_Data = nullptr;
        target = m_Storage.inlineText;
    }
    if (length != 0)
        std::memcpy(target, text, length);
    target[length] = '\0';
    m_Length = length;
    return true;
}

bool EngineString::Assign(const char* text, size_t length)
{
    if (text != nullptr && length != 0 && ContainsPointer(text) && !IsReferenced())
    {
        // A piece of our own text: slide it to the front. Referenced text is
        // never written, so that case takes the copying path below instead.
        char* own = m_Data != nullptr ? m_Data : m_Storage.inlineText;
        const size_t available = static_cast<size_t>(own + m_Length - text);
        const size_t kept = length < available ? length : available;
        std::memmove(own, text, kept);
        own[kept] = '\0';
        m_Length = kept;
        return true;
    }
    return StoreText(text, length);
}

bool EngineString::AppendGrowing(const char* text, size_t length)
{
    if (length == 0)
        return true;
    if (length > SIZE_MAX - 1 - m_Length)
        return false;

    const bool fromOwnText = ContainsPointer(text);
    const size_t offset = fromOwnText ? static_cast<size_t>(text - c_str()) : 0;
    const size_t needed = m_Length + length;
    size_t current = IsInline() ? kInlineCapacity : (IsOwned() ? m_Storage.heapCapacity : m_Length);

    if (needed > current)
    {
        const size_t doubled = current > SIZE_MAX / 2 ? SIZE_MAX - 1 : current * 2;
        const size_t grown = doubled > needed ? doubled : needed;
        if (IsOwned())
        {
            void* block = ReallocateMemory(m_Data, grown + 1, kBlockAlignment, m_Label, 0, "", __LINE__);
            if (block == nullptr)
                return false; // the old block is still ours and unchanged
            m_Data = static_cast<char*>(block);
            m_Storage.heapCapacity = grown;
        }
        else if (grown > kInlineCapacity)
        {
            char* block = AllocateBlock(grown);
            if (block == nullptr)
                return false;
            std::memcpy(block, c_str(), m_Length + 1);
            m_Data = block;
            m_Storage.heapCapacity = grown;
        }
        else
        {
            // Only a short referenced text gets here: it moves inline.
            std::memcpy(m_Storage.inlineText, m_Data, m_Length + 1);
            m_Data = nullptr;
        }
    }

    char* own = m_Data != nullptr ? m_Data : m_Storage.inlineText;
    const char* source = fromOwnText ? own + offset : text;
    std::memmove(own + m_Length, source, length);
    own[needed] = '\0';
    m_Length = needed;
    return true;
}

bool EngineString::reserve(size_t requested)
{
    // Never below the length: callers do not ask for it, and cutting would lose text.
    const size_t wanted = requested > m_Length ? requested : m_Length;
    if (IsInline())
    {
        if (wanted <= kInlineCapacity)
            return true;
        char* block = AllocateBlock(wanted);
        if (block == nullptr)
            return false;
        std::memcpy(block, m_Storage.inlineText, m_Length + 1);
        m_Data = block;
        m_Storage.heapCapacity = wanted;
        return true;
    }
    if (IsOwned())
    {
        if (wanted > kInlineCapacity)
        {
            if (wanted >= SIZE_MAX)
                return false;
            void* block = ReallocateMemory(m_Data, wanted + 1, kBlockAlignment, m_Label, 0, "", __LINE__);
            if (block == nullptr)
                return false;
            m_Data = static_cast<char*>(block);
            m_Storage.heapCapacity = wanted;
            return true;
        }
        char* block = m_Data;
        m_Data = nullptr;
        std::memcpy(m_Storage.inlineText, block, m_Length + 1);
        FreeMemory(block, m_Label);
        return true;
    }
    // Referenced text is copied, never freed.
    if (wanted > kInlineCapacity)
    {
        char* block = AllocateBlock(wanted);
        if (block == nullptr)
            return false;
        std::memcpy(block, m_Data, m_Length + 1);
        m_Data = block;
        m_Storage.heapCapacity = wanted;
        return true;
    }
    std::memcpy(m_Storage.inlineText, m_Data, m_Length + 1);
    m_Data = nullptr;
    return true;
}

bool EngineString::resize(size_t length)
{
    if (!EnsureOwned())
        return false;
    const size_t current = IsInline() ? kInlineCapacity : m_Storage.heapCapacity;
    if (length > current && !reserve(length))
        return false;
    char* own = m_Data != nullptr ? m_Data : m_Storage.inlineText;
    own[length] = '\0';
    m_Length = length;
    return true;
}

bool EngineString::EnsureOwned()
{
    if (!IsReferenced())
        return true;
    if (m_Length > kInlineCapacity)
    {
        char* block = AllocateBlock(m_Length);
        if (block == nullptr)
            return false;
        std::memcpy(block, m_Data, m_Length + 1);
        m_Data = block;
        m_Storage.heapCapacity = m_Length;
        return true;
    }
    std::memcpy(m_Storage.inlineText, m_Data, m_Length + 1);
    m_Data = nullptr;
    return true;
}

void EngineString::clear()
{
    if (IsReferenced())
    {
        BecomeEmptyInline();
        return;
    }
    char* own = m_Data != nullptr ? m_Data : m_Storage.inlineText;
    own[0] = '\0';
    m_Length = 0;
}

char* EngineString::GetMutableData()
{
    if (!EnsureOwned())
        return nullptr;
    return m_Data != nullptr ? m_Data : m_Storage.inlineText;
}

size_t EngineString::capacity() const
{
    return IsInline() ? kInlineCapacity : m_Storage.heapCapacity;
}

bool EngineString::operator<(const EngineString& other) const
{
    const size_t common = m_Length < other.m_Length ? m_Length : other.m_Length;
    const unsigned char* a = reinterpret_cast<const unsigned char*>(c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(other.c_str());
    for (size_t i = 0; i < common; ++i)
    {
        if (a[i] != b[i])
            return a[i] < b[i];
    }
    return static_cast<int32_t>(static_cast<uint32_t>(m_Length - other.m_Length)) < 0;
}

bool EngineString::operator==(const EngineString& other) const
{
    return m_Length == other.m_Length && std::memcmp(c_str(), other.c_str(), m_Length) == 0;
}

bool EngineString::operator==(const char* text) const
{
    if (text == nullptr)
        return m_Length == 0;
    return std::strlen(text) == m_Length && std::memcmp(c_str(), text, m_Length) == 0;
}

EngineString ToLower(const EngineString& text)
{
    EngineString result(text);
    char* own = result.GetMutableData();
    if (own == nullptr)
        return result; // no block for the copy: the text stays as it was
    for (size_t i = 0; i < result.size(); ++i)
    {
        if (IsAsciiCapital(own[i]))
            own[i] = static_cast<char>(own[i] + 32);
    }
    return result;
}

void ConvertBackslashesToSlashes(EngineString& path)
{
    char* own = path.GetMutableData();
    if (own == nullptr)
        return;
    for (size_t i = 0; i < path.size(); ++i)
    {
        if (own[i] == '\\')
            own[i] = '/';
    }
}

EngineString ConcatWithSeparator(const EngineString& first, const EngineString& separator, const EngineString& second)
{
    EngineString result(first);
    if (!first.empty() && !second.empty())
        result.append(separator);
    result.append(second);
    return result;
}
