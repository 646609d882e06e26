#pragma once
// Exact IEEE half to float conversion. The other direction, FloatToHalf, is the
// core library's (Runtime/Core/HalfFloat.h). Inline and branch-free, so that
// loops over vertex and texture data vectorise.
#include <cstdint>
#include <cstring>

inline float HalfToFloat(uint16_t half)
{
    auto bitsToFloat = [](uint32_t bits) {
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    };
    auto floatBits = [](float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        return bits;
    };
    const uint32_t sign = uint32_t(half & 0x8000u) << 16;
    const uint32_t magnitude = half & 0x7fffu;
    const uint32_t exponent = magnitude & 0x7c00u;
    const uint32_t bits = magnitude << 13;
    // Normal halves move the exponent by 127 - 15; infinity and NaN land on 255.
    const uint32_t normal = bits + (112u << 23);
    const uint32_t infinityOrNaN = bits + (224u << 23);
    // Denormals (and zero): 2^-14 * (1 + m) less the implicit 2^-14, exactly.
    const uint32_t denormal = floatBits(bitsToFloat(bits + (113u << 23)) - bitsToFloat(113u << 23));
    // Masks rather than branches: the exponent picks one of the three.
    const uint32_t infinityMask = 0u - uint32_t(exponent == 0x7c00u);
    const uint32_t denormalMask = 0u - uint32_t(exponent == 0);
    const uint32_t result =
        (normal & ~(infinityMask | denormalMask)) | (infinityOrNaN & infinityMask) | (denormal & denormalMask);
    return bitsToFloat(result | sign);
}
