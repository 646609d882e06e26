#pragma once
// How one pixel of an uncompressed texture format is laid out, for the
// conversion kernels and blitters: its size, its kind of channels and where
// each channel lies. Read-only; any thread.
#include <cstdint>

// Integer formats: bit count, lowest bit in the little-endian pixel word and
// the channel's bits. Float and half formats: 1 when present, the channel's
// component index and 1 << index. {0, 0, 0} for a missing channel.
struct PixelChannelLayout
{
    uint32_t bitsOrPresent;
    uint32_t shiftOrComponent;
    uint32_t mask;
};

struct PixelFormatLayout
{
    bool isInteger;
    bool isFloat;
    bool isHalf;
    int32_t bytesPerPixel;
    int32_t reserved[3];
    PixelChannelLayout alpha;
    PixelChannelLayout red;
    PixelChannelLayout green;
    PixelChannelLayout blue;
};

// Codes without a layout of their own (compressed and unknown codes, those
// out of range included) answer the layout of 4, "RGBA 32 bit".
const PixelFormatLayout& GetPixelFormatLayout(int32_t format);
