#pragma once
// Power-of-two helpers of the scripting Mathf class, in unsigned arithmetic.
#include <cstdint>

inline uint32_t NextPowerOfTwo(uint32_t v)
{
    uint32_t x = v - 1u;
    x |= x >> 16;
    x |= x >> 8;
    x |= x >> 4;
    x |= x >> 2;
    x |= x >> 1;
    return x + 1u;
}

// Ties give the larger power: 3 -> 4, 6 -> 8.
inline uint32_t ClosestPowerOfTwo(uint32_t v)
{
    uint32_t next = NextPowerOfTwo(v);
    uint32_t previous = next >> 1;
    return (v - previous) < (next - v) ? previous : next;
}

// 0 counts as a power of two.
inline bool IsPowerOfTwo(uint32_t v)
{
    return (v & (v - 1u)) == 0;
}
