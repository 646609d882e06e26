#include "Runtime/Math/ColorSpaceConversion.h"

#include "Runtime/Math/ColorRGBA.h"

#include <algorithm>
#include <cmath>

float GammaToLinearSpace(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    if (value == 1.0f)
        return 1.0f;
    // Above 1 and NaN alike.
    return std::pow(value, 2.2f);
}

float LinearToGammaSpace(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return value * 12.92f;
    if (value < 1.0f)
        return 1.055f * std::pow(value, 0.4166667f) - 0.055f;
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 0.45454547f);
}

uint32_t ScalePackedChannel(uint32_t pixel, uint32_t factor, uint32_t channelMask, uint32_t channelShift)
{
    uint32_t channel = (pixel & channelMask) >> channelShift;
    uint32_t scaled = (channel * factor) / 510u;
    return std::min(scaled, 255u) << channelShift;
}

ColorRGBA ColorRGBA8ToPremultiplied(const ColorRGBA8& color, int scale)
{
    float s = float(int(color.a) * scale) / 65025.0f;
    return ColorRGBA(float(color.r) * s, float(color.g) * s, float(color.b) * s, 1.0f);
}

ColorRGBA8 EncodeRGBM(const ColorRGBA& color, int range)
{
    float r = color.r / float(range);
    float g = color.g / float(range);
    float b = color.b / float(range);
    float m = std::max(std::max(r, g), std::max(b, 0.02f));
    m = std::ceil(m * 255.0f) / 255.0f;
    return ColorRGBA8(FloatToByteColorChannel(r / m), FloatToByteColorChannel(g / m), FloatToByteColorChannel(b / m),
                      FloatToByteColorChannel(m));
}
