#pragma once

#include <cstdint>

// Codes of the texture format enumeration (serialized; never renumber).
enum TextureFormat : int32_t
{
    kTexFormatNone = 0,
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    // Four 32-bit floats, alpha first: read-backs of floating-point targets.
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatCount = 75,
};

// Block-compressed formats: codes 10 to 12, 24 to 36, 41 to 59, 64 and 65.
inline bool IsCompressedTextureFormat(int32_t format)
{
    return (format >= 10 && format <= 12) || (format >= 24 && format <= 36) || (format >= 41 && format <= 59) ||
           format == 64 || format == 65;
}
