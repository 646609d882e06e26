#pragma once
// Small transfer visitors for the math tests and fuzz harnesses: one that
// records the field layout, and a plain stream writer and reader. They follow
// the calling convention of the engine's visitors: Transfer(field, name) for
// every field, compound fields recursing into their own Transfer, arrays as
// an int32 count and their elements, optional SetVersion and Align.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Core/DynamicArray.h"

namespace transfer_test
{
template<class T> struct IsDynamicArray : std::false_type
{
};
template<class T> struct IsDynamicArray<dynamic_array<T>> : std::true_type
{
    using Element = T;
};

template<class T> const char* LeafTypeName()
{
    if constexpr (std::is_same_v<T, float>)
        return "float";
    else if constexpr (std::is_same_v<T, int32_t>)
        return "int";
    else if constexpr (std::is_same_v<T, uint32_t>)
        return "unsigned int";
    else if constexpr (std::is_same_v<T, uint16_t>)
        return "UInt16";
    else if constexpr (std::is_same_v<T, uint8_t>)
        return "UInt8";
    else
        static_assert(sizeof(T) == 0, "no leaf type name");
}

// One line per node: depth, name, type; versions and alignment as their own lines.
class RecordingTransfer
{
public:
    std::vector<std::string> lines;

    template<class T> void Transfer(T& value, const char* name)
    {
        if constexpr (IsDynamicArray<T>::value)
        {
            Add(std::string(name) + " : Array");
            ++m_Depth;
            typename IsDynamicArray<T>::Element element{};
            Transfer(element, "data");
            --m_Depth;
        }
        else if constexpr (requires { value.Transfer(*this); })
        {
            Add(std::string(name) + " : " + T::GetTypeString());
            ++m_Depth;
            value.Transfer(*this);
            --m_Depth;
        }
        else
        {
            Add(std::string(name) + " : " + LeafTypeName<T>());
        }
    }

    void SetVersion(int version) { Add("version " + std::to_string(version)); }
    void Align() { Add("align"); }

private:
    void Add(const std::string& text) { lines.push_back(std::string(size_t(m_Depth) * 2, ' ') + text); }
    int m_Depth = 0;
};

class StreamWriteTransfer
{
public:
    std::vector<uint8_t> bytes;

    template<class T> void Transfer(T& value, const char* /*name*/)
    {
        if constexpr (IsDynamicArray<T>::value)
        {
            int32_t count = int32_t(value.size());
            Write(&count, sizeof count);
            for (size_t i = 0; i < value.size(); ++i)
                Transfer(value[i], "data");
        }
        else if constexpr (requires { value.Transfer(*this); })
        {
            value.Transfer(*this);
        }
        else
        {
            Write(&value, sizeof value);
        }
    }

    void Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }

private:
    void Write(const void* data, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
};

// Reads what StreamWriteTransfer wrote. Truncated data reads as zeros and marks
// the reader failed; an array count that is negative or larger than the bytes
// left could ever hold is refused before the array is resized.
class StreamReadTransfer
{
public:
    StreamReadTransfer(const uint8_t* data, size_t size, int storedVersion = 0)
        : m_Data(data), m_Size(size), m_StoredVersion(storedVersion)
    {
    }

    bool failed = false;
    bool refusedArrayCount = false;

    template<class T> void Transfer(T& value, const char* /*name*/)
    {
        if constexpr (IsDynamicArray<T>::value)
        {
            int32_t count = 0;
            Read(&count, sizeof count);
            // Every element takes at least one byte of the stream.
            if (count < 0 || size_t(count) > BytesLeft())
            {
                failed = true;
                refusedArrayCount = true;
                value.clear();
                return;
            }
            if (!value.resize_uninitialized(size_t(count), true))
            {
                failed = true;
                value.clear();
                return;
            }
            for (size_t i = 0; i < value.size(); ++i)
                Transfer(value[i], "data");
        }
        else if constexpr (requires { value.Transfer(*this); })
        {
            value.Transfer(*this);
        }
        else
        {
            Read(&value, sizeof value);
        }
    }

    void Align() { m_Position = (m_Position + 3) & ~size_t(3); }

    // Only meaningful when a stored version was given (the reader with conversion).
    bool StoredVersionAtMost(int version) const { return m_StoredVersion != 0 && m_StoredVersion <= version; }

    size_t BytesLeft() const { return m_Position < m_Size ? m_Size - m_Position : 0; }

private:
    void Read(void* out, size_t size)
    {
        if (m_Position > m_Size || m_Size - m_Position < size)
        {
            failed = true;
            std::memset(out, 0, size);
            m_Position = m_Size;
            return;
        }
        std::memcpy(out, m_Data + m_Position, size);
        m_Position += size;
    }

    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
    int m_StoredVersion;
};
} // namespace transfer_test
