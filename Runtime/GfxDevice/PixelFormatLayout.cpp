#include "Runtime/GfxDevice/PixelFormatLayout.h"

namespace
{
constexpr PixelChannelLayout kAbsent = {0, 0, 0};

constexpr PixelChannelLayout ChannelBits(uint32_t count, uint32_t shift)
{
    return {count, shift, ((1u << count) - 1u) << shift};
}

constexpr PixelChannelLayout Component(uint32_t index)
{
    return {1, index, 1u << index};
}

constexpr PixelFormatLayout Integer(int32_t bytes, PixelChannelLayout a, PixelChannelLayout r, PixelChannelLayout g,
                                    PixelChannelLayout b)
{
    return {true, false, false, bytes, {0, 0, 0}, a, r, g, b};
}

constexpr PixelFormatLayout Float(int32_t bytes, PixelChannelLayout a, PixelChannelLayout r, PixelChannelLayout g,
                                  PixelChannelLayout b)
{
    return {false, true, false, bytes, {0, 0, 0}, a, r, g, b};
}

constexpr PixelFormatLayout Half(int32_t bytes, PixelChannelLayout a, PixelChannelLayout r, PixelChannelLayout g,
                                 PixelChannelLayout b)
{
    return {false, false, true, bytes, {0, 0, 0}, a, r, g, b};
}

// Constant data: complete before any code runs, so no initialiser order matters.
constexpr PixelFormatLayout kAlpha8 = Integer(1, ChannelBits(8, 0), kAbsent, kAbsent, kAbsent);
constexpr PixelFormatLayout kARGB4444 = Integer(2, ChannelBits(4, 12), ChannelBits(4, 8), ChannelBits(4, 4), ChannelBits(4, 0));
constexpr PixelFormatLayout kRGB24 = Integer(3, kAbsent, ChannelBits(8, 0), ChannelBits(8, 8), ChannelBits(8, 16));
constexpr PixelFormatLayout kRGBA32 = Integer(4, ChannelBits(8, 24), ChannelBits(8, 0), ChannelBits(8, 8), ChannelBits(8, 16));
constexpr PixelFormatLayout kARGB32 = Integer(4, ChannelBits(8, 0), ChannelBits(8, 8), ChannelBits(8, 16), ChannelBits(8, 24));
constexpr PixelFormatLayout kARGBFloat = Float(16, Component(0), Component(1), Component(2), Component(3));
constexpr PixelFormatLayout kRGB565 = Integer(2, kAbsent, ChannelBits(5, 11), ChannelBits(6, 5), ChannelBits(5, 0));
constexpr PixelFormatLayout kBGR24 = Integer(3, kAbsent, ChannelBits(8, 16), ChannelBits(8, 8), ChannelBits(8, 0));
constexpr PixelFormatLayout kRGBA4444 = Integer(2, ChannelBits(4, 0), ChannelBits(4, 12), ChannelBits(4, 8), ChannelBits(4, 4));
constexpr PixelFormatLayout kBGRA32 = Integer(4, ChannelBits(8, 24), ChannelBits(8, 16), ChannelBits(8, 8), ChannelBits(8, 0));
constexpr PixelFormatLayout kRHalf = Half(2, kAbsent, Component(0), kAbsent, kAbsent);
constexpr PixelFormatLayout kRGHalf = Half(4, kAbsent, Component(0), Component(1), kAbsent);
constexpr PixelFormatLayout kRGBAHalf = Half(8, Component(3), Component(0), Component(1), Component(2));
constexpr PixelFormatLayout kRFloat = Float(4, kAbsent, Component(0), kAbsent, kAbsent);
constexpr PixelFormatLayout kRGFloat = Float(8, kAbsent, Component(0), Component(1), kAbsent);
constexpr PixelFormatLayout kRGBAFloat = Float(16, Component(3), Component(0), Component(1), Component(2));
constexpr PixelFormatLayout kRG16 = Integer(2, kAbsent, ChannelBits(8, 8), ChannelBits(8, 0), kAbsent);
constexpr PixelFormatLayout kRGBFloat = Float(12, kAbsent, Component(0), Component(1), Component(2));
constexpr PixelFormatLayout kR8 = Integer(1, kAbsent, ChannelBits(8, 0), kAbsent, kAbsent);
constexpr PixelFormatLayout kABGR32 = Integer(4, ChannelBits(8, 0), ChannelBits(8, 24), ChannelBits(8, 16), ChannelBits(8, 8));
constexpr PixelFormatLayout kARGB1555 = Integer(2, ChannelBits(1, 15), ChannelBits(5, 10), ChannelBits(5, 5), ChannelBits(5, 0));
} // namespace

const PixelFormatLayout& GetPixelFormatLayout(int32_t format)
{
    switch (format)
    {
    case 1: return kAlpha8;
    case 2: return kARGB4444;
    case 3: return kRGB24;
    case 5: return kARGB32;
    case 6: return kARGBFloat;
    case 7: return kRGB565;
    case 8: return kBGR24;
    case 13: return kRGBA4444;
    case 14: return kBGRA32;
    case 15: return kRHalf;
    case 16: return kRGHalf;
    case 17: return kRGBAHalf;
    case 18: return kRFloat;
    case 19: return kRGFloat;
    case 20: return kRGBAFloat;
    case 21:
    case 62: return kRG16;
    case 23: return kRGBFloat;
    case 63: return kR8;
    case 1000: return kABGR32;
    case 1002: return kARGB1555;
    default: return kRGBA32;
    }
}
