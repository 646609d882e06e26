#pragma once
// The hashes and slot marks shared by the object model's open-addressing
// maps: a stored hash has its two low bits cleared, so the two marks below
// never collide with a live entry.
#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kRegistrySlotEmpty = 0xFFFFFFFFu;
inline constexpr uint32_t kRegistrySlotDeleted = 0xFFFFFFFEu;
inline constexpr uint32_t kRegistryHashMask = ~3u;

// Jenkins' 32-bit integer hash.
inline uint32_t HashInstanceID(uint32_t a)
{
    a = (a + 0x7ED55D16u) + (a << 12);
    a = (a ^ 0xC761C23Cu) ^ (a >> 19);
    a = (a + 0x165667B1u) + (a << 5);
    a = (a + 0xD3A2646Cu) ^ (a << 9);
    a = (a + 0xFD7046C5u) + (a << 3);
    a = (a ^ 0xB55A4F09u) ^ (a >> 16);
    return a;
}

// 32-bit FNV-1a over the bytes of a NUL-terminated name.
inline uint32_t HashTypeName(const char* name)
{
    uint32_t hash = 0x811C9DC5u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p)
        hash = (hash ^ *p) * 16777619u;
    return hash;
}

// Insertions a map of that capacity takes before it grows.
inline uint32_t RegistryInsertionBudget(uint32_t capacity, uint32_t count)
{
    return static_cast<uint32_t>((2ull * capacity) / 3ull) - count;
}
