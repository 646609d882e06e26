#pragma once
// Stored streams laid out by hand as the binary visitors write them, in
// native order or, with swap set, with every value of 2 or more bytes
// reversed as the other byte order stores it. Tests derive their own stream
// from it (Self) to add the layouts of the types they read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvix::test
{
template<typename Self> struct StoredBytesBuilder
{
    bool swap = false;
    std::vector<uint8_t> bytes;

    Self& Int(int32_t value) { return Value(&value, 4); }
    Self& Long(int64_t value) { return Value(&value, 8); }
    Self& Float(float value) { return Value(&value, 4); }
    Self& Short(uint16_t value) { return Value(&value, 2); }
    Self& Byte(uint8_t value) { return Raw(&value, 1); }
    Self& Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return AsSelf();
    }
    Self& Raw(const void* data, size_t size)
    {
        const auto* start = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), start, start + size);
        return AsSelf();
    }
    Self& Raw(const StoredBytesBuilder& other) { return Raw(other.bytes.data(), other.bytes.size()); }
    Self& Value(const void* data, size_t size)
    {
        const size_t at = bytes.size();
        Raw(data, size);
        if (swap)
            std::reverse(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
        return AsSelf();
    }

private:
    Self& AsSelf() { return static_cast<Self&>(*this); }
};
} // namespace orvix::test
