#include "Runtime/Math/HalfToFloat.h"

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
