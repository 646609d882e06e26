#pragma once
// The engine's 8-bit (UTF-8) text type. Short texts live inside the object,
// longer ones in a block under the string's own memory label, and constant
// text can be referred to without a copy until the first write.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Memory/MemoryLabel.h"

class EngineString
{
public:
    static constexpr size_t kInlineCapacity = 15;

    EngineString() : EngineString(kMemString) {}
    explicit EngineString(MemoryLabel label) : m_Data(nullptr), m_Storage{}, m_Length(0), m_Label(label) {}
    // Implicit on purpose: texts are passed as literals everywhere.
    EngineString(const char* text) : EngineString(kMemString)
    {
        if (text != nullptr)
            StoreText(text, std::strlen(text));
    }
    EngineString(const char* text, size_t length, MemoryLabel label = kMemString) : EngineString(label)
    {
        StoreText(text, length);
    }
    EngineString(const EngineString& other)
        : m_Data(other.m_Data), m_Storage(other.m_Storage), m_Length(other.m_Length), m_Label(other.m_Label)
    {
        // Inline text comes along with the storage, referenced text is shared;
        // only an owned block needs a copy of its own.
        if (other.IsOwned())
            CopyOwnedText(other);
    }
    EngineString(EngineString&& other) noexcept
        : m_Data(other.m_Data), m_Storage(other.m_Storage), m_Length(other.m_Length), m_Label(other.m_Label)
    {
        other.BecomeEmptyInline();
    }
    ~EngineString()
    {
        if (IsOwned())
            FreeOwnedBlock();
    }

    // Refers to constant text that outlives every string made from it: no
    // allocation and no copy until the first write.
    static EngineString Reference(const char* text, MemoryLabel label = kMemString);

    EngineString& operator=(const EngineString& other);
    EngineString& operator=(EngineString&& other) noexcept;
    EngineString& operator=(const char* text);

    // The mutating operations answer false when the allocator gave no block;
    // the string then keeps the text it had.
    bool Assign(const char* text, size_t length);
    bool append(const char* text, size_t length)
    {
        if (m_Data == nullptr && length <= kInlineCapacity - m_Length)
        {
            // Stays inline: no storage change, so a source inside our own
            // text is still where it was.
            std::memmove(m_Storage.inlineText + m_Length, text, length);
            m_Length += length;
            m_Storage.inlineText[m_Length] = '\0';
            return true;
        }
        return AppendGrowing(text, length);
    }
    bool append(const char* text) { return append(text, std::strlen(text)); }
    bool append(const EngineString& other) { return append(other.c_str(), other.size()); }
    bool push_back(char c) { return append(&c, 1); }
    bool reserve(size_t capacity);
    bool resize(size_t length);
    bool EnsureOwned();
    void clear();

    EngineString& operator+=(const EngineString& other)
    {
        append(other);
        return *this;
    }
    EngineString& operator+=(const char* text)
    {
        append(text);
        return *this;
    }
    EngineString& operator+=(char c)
    {
        push_back(c);
        return *this;
    }

    const char* c_str() const { return m_Data != nullptr ? m_Data : m_Storage.inlineText; }
    const char* data() const { return c_str(); }
    // Takes referenced text into ownership first, so the caller may write.
    // Null when that needed a block the allocator could not give.
    char* GetMutableData();
    size_t size() const { return m_Length; }
    size_t length() const { return m_Length; }
    bool empty() const { return m_Length == 0; }
    // Characters the storage holds without growing (the NUL not counted).
    size_t capacity() const;
    MemoryLabel GetMemoryLabel() const { return m_Label; }

    bool IsInline() const { return m_Data == nullptr; }
    bool IsReferenced() const { return m_Data != nullptr && m_Storage.heapCapacity == 0; }
    bool IsOwned() const { return m_Data != nullptr && m_Storage.heapCapacity != 0; }

    char operator[](size_t index) const { return c_str()[index]; }
    const char* begin() const { return c_str(); }
    const char* end() const { return c_str() + m_Length; }

    bool operator<(const EngineString& other) const;
    bool operator==(const EngineString& other) const;
    bool operator==(const char* text) const;
    bool operator!=(const EngineString& other) const { return !(*this == other); }
    bool operator!=(const char* text) const { return !(*this == text); }

private:
    union Storage
    {
        char inlineText[kInlineCapacity + 1];
        uint64_t heapCapacity;
    };

    bool ContainsPointer(const char* p) const;
    void CopyOwnedText(const EngineString& other);
    bool AppendGrowing(const char* text, size_t length);
    char* AllocateBlock(size_t capacity) const;
    void FreeOwnedBlock();
    bool StoreText(const char* text, size_t length);
    void BecomeEmptyInline()
    {
        m_Data = nullptr;
        m_Storage = Storage{};
        m_Length = 0;
    }

    char* m_Data;
    Storage m_Storage;
    uint64_t m_Length;
    MemoryLabel m_Label;
};

// Copy whose 26 ASCII capitals are lowered; other bytes unchanged.
EngineString ToLower(const EngineString& text);
// In place: every backslash becomes "/".
void ConvertBackslashesToSlashes(EngineString& path);
// first, then separator and second only when both texts are non-empty.
EngineString ConcatWithSeparator(const EngineString& first, const EngineString& separator, const EngineString& second);
