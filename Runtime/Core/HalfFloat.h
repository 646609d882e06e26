#pragma once
// 32-bit float to 16-bit half float through a table indexed by the float's
// biased exponent; the table is filled once by the runtime initialisation pass
// and only read afterwards, so conversion needs no lock and no range branch.
#include <cstdint>
#include <cstring>

struct HalfConversionEntry
{
    // Sign-less half pattern of 2^e with one extra low bit that rounding uses.
    uint16_t base;
    // Right shift of the float's 23-bit mantissa before it joins the base.
    uint8_t shift;
};

extern HalfConversionEntry g_HalfConversionTable[256];

void InitializeHalfConversionTable();

inline uint16_t FloatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const uint32_t exponent = (bits >> 23) & 0xFFu;
    const uint32_t mantissa = bits & 0x7FFFFFu;
    const HalfConversionEntry entry = g_HalfConversionTable[exponent];
    const uint32_t v = (entry.base | (mantissa >> entry.shift)) & 0xFFFFu;
    // The forced bit keeps a NaN's mantissa non-zero even when its payload sits
    // only in the dropped bits.
    if (exponent == 255 && mantissa != 0)
        return static_cast<uint16_t>(sign | ((v | 0x200u) >> 1));
    return static_cast<uint16_t>(sign | ((v + 1) >> 1));
}
