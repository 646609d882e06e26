#pragma once
// The one rounding of sizes and addresses for the memory library. The manager
// accepts every multiple of 16 as an alignment, 48 among them, so a
// power-of-two mask is only a shortcut, never the rule.
#include <cstddef>
#include <cstdint>

inline constexpr size_t RoundUpToMultiple(size_t value, size_t align)
{
    if ((align & (align - 1)) == 0)
        return (value + align - 1) & ~(align - 1);
    return (value + align - 1) / align * align;
}

inline constexpr size_t RoundDownToMultiple(size_t value, size_t align)
{
    if ((align & (align - 1)) == 0)
        return value & ~(align - 1);
    return value / align * align;
}

template <typename T> inline T* AlignPointerUp(T* address, size_t align)
{
    return reinterpret_cast<T*>(RoundUpToMultiple(reinterpret_cast<uintptr_t>(address), align));
}

template <typename T> inline T* AlignPointerDown(T* address, size_t align)
{
    return reinterpret_cast<T*>(RoundDownToMultiple(reinterpret_cast<uintptr_t>(address), align));
}
