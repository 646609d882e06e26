#include "Runtime/Math/HalfFloat.h"

#include <cstring>

namespace
{
inline uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

inline float BitsToFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Per float exponent field: what to add before the final halving, and how far
// to shift the mantissa. Built once from the conversion rules, so the hot path
// is two lookups and no branches except for NaN.
struct HalfTable
{
    uint16_t base[256];
    uint8_t shift[256];

    HalfTable()
    {
        for (int exponentField = 0; exponentField < 256; ++exponentField)
        {
            int e = exponentField - 127;
            if (e < -25)
            {
                base[exponentField] = 0;
                shift[exponentField] = 24;
            }
            else if (e <= -15)
            {
                // Denormal: implicit bit at position 1024 >> (-15 - e) of the doubled value.
                base[exponentField] = uint16_t(1024 >> (-15 - e));
                shift[exponentField] = uint8_t(-e - 2);
            }
            else if (e <= 15)
            {
                base[exponentField] = uint16_t((e + 15) << 11);
                shift[exponentField] = 12;
            }
            else
            {
                // Doubled infinity: the halving below gives 0x7c00 and drops the mantissa.
                base[exponentField] = uint16_t(0x7c00 << 1);
                shift[exponentField] = 24;
            }
        }
    }
};

const HalfTable kHalfTable;
} // namespace

float HalfToFloat(uint16_t half)
{
    uint32_t sign = uint32_t(half & 0x8000u) << 16;
    uint32_t magnitude = half & 0x7fffu;
    if (magnitude == 0)
        return BitsToFloat(sign);
    uint32_t bits = magnitude << 13;
    uint32_t exponent = magnitude & 0x7c00u;
    if (exponent == 0x7c00u)
        return BitsToFloat((bits + (224u << 23)) | sign);
    if (exponent == 0)
    {
        // Denormal: build 2^-14 * (1 + m) and take the implicit 2^-14 away, exactly.
        float value = BitsToFloat(bits + (113u << 23)) - BitsToFloat(113u << 23);
        return BitsToFloat(FloatBits(value) | sign);
    }
    return BitsToFloat((bits + (112u << 23)) | sign);
}

uint16_t FloatToHalf(float value)
{
    uint32_t bits = FloatBits(value);
    uint16_t sign = uint16_t((bits >> 16) & 0x8000u);
    uint32_t exponentField = (bits >> 23) & 0xffu;
    uint32_t mantissa = bits & 0x007fffffu;
    if (exponentField == 255 && mantissa != 0)
        return uint16_t(sign | 0x7c00u | (mantissa >> 13) | 0x100u);
    // Doubled result plus one, halved: rounds half away from zero in magnitude,
    // and a mantissa carry raises the exponent (up to infinity).
    uint32_t doubled = uint32_t(kHalfTable.base[exponentField]) | (mantissa >> kHalfTable.shift[exponentField]);
    return uint16_t(sign | ((doubled + 1u) >> 1));
}
