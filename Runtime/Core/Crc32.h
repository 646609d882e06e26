#pragma once
// CRC-32 (IEEE 802.3, reflected polynomial 0xEDB88320). The running value stays
// uncomplemented between calls so data may be fed in pieces.
#include <cstddef>
#include <cstdint>

inline uint32_t Crc32Initial()
{
    return 0xFFFFFFFFu;
}
uint32_t Crc32Update(uint32_t crc, const void* data, size_t length);
inline uint32_t Crc32Final(uint32_t crc)
{
    return ~crc;
}
