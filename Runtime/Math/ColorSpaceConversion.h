#pragma once
// Gamma (sRGB) and linear colour space, and the small packed-pixel helpers of
// the texture code. Pure functions, safe on any thread.
#include <cstdint>

struct ColorRGBA;
struct ColorRGBA8;

float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);

// One channel of a packed pixel scaled by factor / 510 and put back in place;
// the other bits of the result are zero.
uint32_t ScalePackedChannel(uint32_t pixel, uint32_t factor, uint32_t channelMask, uint32_t channelShift);

ColorRGBA ColorRGBA8ToPremultiplied(const ColorRGBA8& color, int scale);

// RGBM: colour = rgb * m * range, m kept in alpha and never below 0.02.
ColorRGBA8 EncodeRGBM(const ColorRGBA& color, int range);
