#pragma once
// Growable array of plain elements under a memory label. It can wrap storage
// that it does not own (bit 63 of the capacity) and copies out of it on the
// first growth. Elements are moved as bytes, never by their own copy
// operations, so types like EngineString that hold no pointer into
// themselves may be elements.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Memory/MemoryManager.h"

template<typename T> class dynamic_array
{
public:
    static constexpr uint64_t kNotOwnedBit = uint64_t(1) << 63;

    dynamic_array() : dynamic_array(kMemDynamicArray) {}
    explicit dynamic_array(MemoryLabel label) : m_Data(nullptr), m_Label(label), m_Size(0), m_Capacity(0) {}
    dynamic_array(const dynamic_array&) = delete;
    dynamic_array& operator=(const dynamic_array&) = delete;
    dynamic_array(dynamic_array&& other) noexcept
        : m_Data(other.m_Data), m_Label(other.m_Label), m_Size(other.m_Size), m_Capacity(other.m_Capacity)
    {
        other.m_Data = nullptr;
        other.m_Size = 0;
        other.m_Capacity = 0;
    }
    ~dynamic_array() { FreeStorage(); }

    // Wraps caller storage of count elements: read and written, never resized
    // or freed. Only for elements that need no destruction.
    void AssignExternal(T* storage, size_t count) requires std::is_trivially_destructible_v<T>
    {
        FreeStorage();
        m_Data = storage;
        m_Size = count;
        m_Capacity = static_cast<uint64_t>(count) | kNotOwnedBit;
    }

    // Destroys the elements and returns owned storage; wrapped storage is left alone.
    void FreeStorage()
    {
        if (m_Data == nullptr || !IsOwned())
            return;
        DestroyElements(0, m_Size);
        FreeMemory(m_Data, m_Label);
        m_Data = nullptr;
        m_Size = 0;
        m_Capacity = 0;
    }

    // Stores a copy at the end; false when the allocator gave no room, the
    // array then stays as it was. A labelled element takes the array's label.
    bool push_back(const T& value)
    {
        const T* source = &value;
        if (m_Size == capacity())
        {
            // The value may be one of our own elements, which growth moves.
            const bool own = m_Data != nullptr && source >= m_Data && source < m_Data + m_Size;
            const size_t index = own ? static_cast<size_t>(source - m_Data) : 0;
            if (!Grow())
                return false;
            if (own)
                source = m_Data + index;
        }
        T* slot = m_Data + m_Size;
        // Aggregates are left out: C++20 would build one from a label by
        // initialising its first member with it.
        if constexpr (std::is_class_v<T> && !std::is_aggregate_v<T> && std::is_constructible_v<T, MemoryLabel>)
        {
            ::new (static_cast<void*>(slot)) T(m_Label);
            *slot = *source;
        }
        else
        {
            ::new (static_cast<void*>(slot)) T(*source);
        }
        ++m_Size;
        return true;
    }

    // Appends an element built in place (from the array's label when it takes
    // one); null when the allocator gave no room. For elements that cannot be
    // copied, such as records holding arrays of their own.
    T* emplace_back()
    {
        if (m_Size == capacity() && !Grow())
            return nullptr;
        T* slot = m_Data + m_Size;
        if constexpr (std::is_class_v<T> && !std::is_aggregate_v<T> && std::is_constructible_v<T, MemoryLabel>)
            ::new (static_cast<void*>(slot)) T(m_Label);
        else
            ::new (static_cast<void*>(slot)) T();
        ++m_Size;
        return slot;
    }

    void pop_back()
    {
        if (m_Size == 0)
            return;
        DestroyElements(m_Size - 1, m_Size);
        --m_Size;
    }

    // New elements are left as the storage had them (plain types only).
    bool resize_uninitialized(size_t count, bool exactGrowth = false) requires std::is_trivially_copyable_v<T>
    {
        if (count > capacity())
        {
            const size_t doubled = capacity() * 2;
            const size_t wanted = exactGrowth || count > doubled ? count : doubled;
            if (!ChangeStorage(wanted))
                return false;
        }
        m_Size = count;
        return true;
    }

    // Grows to count and zeroes every element from the old size on.
    bool ResizeInitialized(size_t count, bool exactGrowth = false) requires std::is_arithmetic_v<T>
    {
        if (count > capacity())
        {
            const size_t doubled = capacity() * 2;
            const size_t wanted = exactGrowth || count >= doubled ? count : doubled;
            if (!ChangeStorage(wanted))
                return false;
        }
        if (count > m_Size)
            std::memset(static_cast<void*>(m_Data + m_Size), 0, (count - m_Size) * sizeof(T));
        m_Size = count;
        return true;
    }

    bool reserve(size_t count)
    {
        if (count <= capacity())
            return true;
        return ChangeStorage(count);
    }

    void clear()
    {
        DestroyElements(0, m_Size);
        m_Size = 0;
    }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    size_t capacity() const { return static_cast<size_t>(m_Capacity & ~kNotOwnedBit); }
    bool IsOwned() const { return (m_Capacity & kNotOwnedBit) == 0; }
    MemoryLabel GetMemoryLabel() const { return m_Label; }

    T& operator[](size_t index) { return m_Data[index]; }
    const T& operator[](size_t index) const { return m_Data[index]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }
    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Size; }
    const T* begin() const { return m_Data; }
    const T* end() const { return m_Data + m_Size; }

private:
    // Push-back growth: twice the capacity word, 1 for none. Doubling the whole
    // word drops the not-owned bit, which is what wrapped storage needs.
    bool Grow()
    {
        const uint64_t doubled = m_Capacity * 2;
        return ChangeStorage(static_cast<size_t>(doubled == 0 ? 1 : doubled));
    }

    bool ChangeStorage(size_t newCapacity)
    {
        if (newCapacity > SIZE_MAX / sizeof(T))
            return false;
        const size_t bytes = newCapacity * sizeof(T);
        void* block;
        if (!IsOwned())
        {
            block = AllocateMemory(bytes, alignof(T), m_Label, 0, "", __LINE__);
            if (block == nullptr)
                return false;
            if (m_Size != 0)
                std::memcpy(block, static_cast<const void*>(m_Data), m_Size * sizeof(T));
        }
        else
        {
            block = ReallocateMemory(m_Data, bytes, alignof(T), m_Label, 0, "", __LINE__);
            if (block == nullptr)
                return false; // the old storage is still valid and ours
        }
        m_Data = static_cast<T*>(block);
        m_Capacity = newCapacity;
        return true;
    }

    void DestroyElements(size_t from, size_t to)
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
        {
            for (size_t i = from; i < to; ++i)
                m_Data[i].~T();
        }
    }

    T* m_Data;
    MemoryLabel m_Label;
    uint64_t m_Size;
    uint64_t m_Capacity;
};
