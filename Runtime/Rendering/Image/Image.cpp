#include "Runtime/Rendering/Image/Image.h"

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Memory/MemoryManager.h"

#include <cstring>

namespace
{
struct RGBA
{
    uint8_t r, g, b, a;
};

uint8_t Expand4(uint32_t v)
{
    return static_cast<uint8_t>((v << 4) | v);
}

RGBA ReadPixel(const uint8_t* p, int format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return {255, 255, 255, p[0]};
    case kTexFormatARGB4444:
    {
        uint16_t v = static_cast<uint16_t>(p[0] | (p[1] << 8));
        return {Expand4((v >> 8) & 15), Expand4((v >> 4) & 15), Expand4(v & 15), Expand4(v >> 12)};
    }
    case kTexFormatRGBA4444:
    {
        uint16_t v = static_cast<uint16_t>(p[0] | (p[1] << 8));
        return {Expand4(v >> 12), Expand4((v >> 8) & 15), Expand4((v >> 4) & 15), Expand4(v & 15)};
    }
    case kTexFormatRGB565:
    {
        uint16_t v = static_cast<uint16_t>(p[0] | (p[1] << 8));
        uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
        return {static_cast<uint8_t>((r << 3) | (r >> 2)), static_cast<uint8_t>((g << 2) | (g >> 4)),
                static_cast<uint8_t>((b << 3) | (b >> 2)), 255};
    }
    case kTexFormatRGB24:
        return {p[0], p[1], p[2], 255};
    case kTexFormatRGBA32:
        return {p[0], p[1], p[2], p[3]};
    case kTexFormatARGB32:
        return {p[1], p[2], p[3], p[0]};
    case kTexFormatBGRA32:
        return {p[2], p[1], p[0], p[3]};
    default:
        return {0, 0, 0, 0};
    }
}

void WritePixel(uint8_t* p, int format, RGBA c)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        p[0] = c.a;
        break;
    case kTexFormatARGB4444:
    {
        uint16_t v = static_cast<uint16_t>(((c.a >> 4) << 12) | ((c.r >> 4) << 8) | ((c.g >> 4) << 4) | (c.b >> 4));
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        break;
    }
    case kTexFormatRGBA4444:
    {
        uint16_t v = static_cast<uint16_t>(((c.r >> 4) << 12) | ((c.g >> 4) << 8) | ((c.b >> 4) << 4) | (c.a >> 4));
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        break;
    }
    case kTexFormatRGB565:
    {
        uint16_t v = static_cast<uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        break;
    }
    case kTexFormatRGB24:
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        break;
    case kTexFormatRGBA32:
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
        break;
    case kTexFormatARGB32:
        p[0] = c.a;
        p[1] = c.r;
        p[2] = c.g;
        p[3] = c.b;
        break;
    case kTexFormatBGRA32:
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
        p[3] = c.a;
        break;
    default:
        break;
    }
}

uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

RGBA Expand565(uint16_t v)
{
    const uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
    return {static_cast<uint8_t>((r << 3) | (r >> 2)), static_cast<uint8_t>((g << 2) | (g >> 4)),
            static_cast<uint8_t>((b << 3) | (b >> 2)), 255};
}

uint8_t Blend(uint32_t a, uint32_t b, uint32_t weightA, uint32_t weightB)
{
    return static_cast<uint8_t>((a * weightA + b * weightB) / (weightA + weightB));
}

// The colour half of a block: 16 pixels in row order. Blocks with alpha always
// use four colours; an 8-byte block with colour0 <= colour1 has three and a
// transparent black.
void DecodeColorBlock(const uint8_t* block, bool alwaysFourColors, RGBA out[16])
{
    const uint16_t c0 = ReadU16(block);
    const uint16_t c1 = ReadU16(block + 2);
    RGBA palette[4];
    palette[0] = Expand565(c0);
    palette[1] = Expand565(c1);
    if (alwaysFourColors || c0 > c1)
    {
        palette[2] = {Blend(palette[0].r, palette[1].r, 2, 1), Blend(palette[0].g, palette[1].g, 2, 1),
                      Blend(palette[0].b, palette[1].b, 2, 1), 255};
        palette[3] = {Blend(palette[0].r, palette[1].r, 1, 2), Blend(palette[0].g, palette[1].g, 1, 2),
                      Blend(palette[0].b, palette[1].b, 1, 2), 255};
    }
    else
    {
        palette[2] = {Blend(palette[0].r, palette[1].r, 1, 1), Blend(palette[0].g, palette[1].g, 1, 1),
                      Blend(palette[0].b, palette[1].b, 1, 1), 255};
        palette[3] = {0, 0, 0, 0};
    }
    const uint32_t indices = static_cast<uint32_t>(block[4]) | (static_cast<uint32_t>(block[5]) << 8) |
                             (static_cast<uint32_t>(block[6]) << 16) | (static_cast<uint32_t>(block[7]) << 24);
    for (int i = 0; i < 16; ++i)
        out[i] = palette[(indices >> (2 * i)) & 3];
}

// Explicit 4-bit alpha, pixel i in bits 4i..4i+3.
void DecodeExplicitAlpha(const uint8_t* block, RGBA pixels[16])
{
    for (int i = 0; i < 16; ++i)
        pixels[i].a = Expand4((block[i / 2] >> (4 * (i & 1))) & 15);
}

// Two end points and 3-bit indices: eight steps when alpha0 > alpha1, else six
// steps plus 0 and 255.
void DecodeInterpolatedAlpha(const uint8_t* block, RGBA pixels[16])
{
    const uint32_t a0 = block[0];
    const uint32_t a1 = block[1];
    uint8_t palette[8];
    palette[0] = static_cast<uint8_t>(a0);
    palette[1] = static_cast<uint8_t>(a1);
    if (a0 > a1)
    {
        for (uint32_t i = 1; i < 7; ++i)
            palette[i + 1] = Blend(a0, a1, 7 - i, i);
    }
    else
    {
        for (uint32_t i = 1; i < 5; ++i)
            palette[i + 1] = Blend(a0, a1, 5 - i, i);
        palette[6] = 0;
        palette[7] = 255;
    }
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        pixels[i].a = palette[(bits >> (3 * i)) & 7];
}

void DecodeBlock(const uint8_t* block, int format, RGBA pixels[16])
{
    switch (format)
    {
    case kTexFormatDXT1:
        DecodeColorBlock(block, false, pixels);
        break;
    case kTexFormatDXT3:
        DecodeColorBlock(block + 8, true, pixels);
        DecodeExplicitAlpha(block, pixels);
        break;
    default:
        DecodeColorBlock(block + 8, true, pixels);
        DecodeInterpolatedAlpha(block, pixels);
        break;
    }
}

RGBA SampleBilinear(const ImageReference& src, float fx, float fy)
{
    const int bpp = GetBytesPerPixel(src.GetFormat());
    int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    if (x0 >= src.GetWidth() - 1)
        x0 = src.GetWidth() - 1;
    if (y0 >= src.GetHeight() - 1)
        y0 = src.GetHeight() - 1;
    const int x1 = x0 + 1 < src.GetWidth() ? x0 + 1 : x0;
    const int y1 = y0 + 1 < src.GetHeight() ? y0 + 1 : y0;
    float tx = fx - x0, ty = fy - y0;
    tx = tx < 0 ? 0 : (tx > 1 ? 1 : tx);
    ty = ty < 0 ? 0 : (ty > 1 ? 1 : ty);
    const uint8_t* base = src.GetImageData();
    const RGBA c00 = ReadPixel(base + y0 * src.GetRowBytes() + x0 * bpp, src.GetFormat());
    const RGBA c10 = ReadPixel(base + y0 * src.GetRowBytes() + x1 * bpp, src.GetFormat());
    const RGBA c01 = ReadPixel(base + y1 * src.GetRowBytes() + x0 * bpp, src.GetFormat());
    const RGBA c11 = ReadPixel(base + y1 * src.GetRowBytes() + x1 * bpp, src.GetFormat());
    auto mix = [&](uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
        float top = a + (b - a) * tx;
        float bottom = c + (d - c) * tx;
        return static_cast<uint8_t>(top + (bottom - top) * ty + 0.5f);
    };
    return {mix(c00.r, c10.r, c01.r, c11.r), mix(c00.g, c10.g, c01.g, c11.g), mix(c00.b, c10.b, c01.b, c11.b),
            mix(c00.a, c10.a, c01.a, c11.a)};
}
} // namespace

int GetBytesPerPixel(int format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return 1;
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444:
    case kTexFormatRGB565:
        return 2;
    case kTexFormatRGB24:
        return 3;
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGRA32:
        return 4;
    case kTexFormatARGBFloat:
        return 16;
    default:
        return 0;
    }
}

int GetBytesPerBlock(int format)
{
    switch (format)
    {
    case kTexFormatDXT1:
        return 8;
    case kTexFormatDXT3:
    case kTexFormatDXT5:
        return 16;
    default:
        return 0;
    }
}

int GetRowBytesFromWidthAndFormat(int width, int format)
{
    if (width <= 0)
        return 0;
    if (int block = GetBytesPerBlock(format))
        return (width + 3) / 4 * block;
    return width * GetBytesPerPixel(format);
}

bool DecompressBlockImage(const ImageReference& source, ImageReference& destination)
{
    const int format = source.GetFormat();
    const int blockBytes = GetBytesPerBlock(format);
    const int dstBpp = GetBytesPerPixel(destination.GetFormat());
    if (blockBytes == 0 || dstBpp == 0 || source.GetImageData() == nullptr || destination.GetImageData() == nullptr)
        return false;
    const int width = source.GetWidth() < destination.GetWidth() ? source.GetWidth() : destination.GetWidth();
    const int height = source.GetHeight() < destination.GetHeight() ? source.GetHeight() : destination.GetHeight();
    const int sourceRowBytes =
        source.GetRowBytes() > 0 ? source.GetRowBytes() : GetRowBytesFromWidthAndFormat(source.GetWidth(), format);
    for (int by = 0; by * 4 < height; ++by)
    {
        const uint8_t* blockRow = source.GetImageData() + static_cast<size_t>(by) * sourceRowBytes;
        for (int bx = 0; bx * 4 < width; ++bx)
        {
            RGBA pixels[16];
            DecodeBlock(blockRow + static_cast<size_t>(bx) * blockBytes, format, pixels);
            for (int py = 0; py < 4 && by * 4 + py < height; ++py)
            {
                uint8_t* row =
                    destination.GetImageData() + static_cast<size_t>(by * 4 + py) * destination.GetRowBytes();
                for (int px = 0; px < 4 && bx * 4 + px < width; ++px)
                    WritePixel(row + static_cast<size_t>(bx * 4 + px) * dstBpp, destination.GetFormat(),
                               pixels[py * 4 + px]);
            }
        }
    }
    return true;
}

size_t CalculateImageSize(int width, int height, int format)
{
    if (width <= 0 || height <= 0)
        return 0;
    if (int block = GetBytesPerBlock(format))
        return static_cast<size_t>((width + 3) / 4) * static_cast<size_t>((height + 3) / 4) * block;
    return static_cast<size_t>(width) * static_cast<size_t>(height) * GetBytesPerPixel(format);
}

void ImageReference::FlipImageY()
{
    if (m_Image == nullptr || m_Height < 2 || m_RowBytes <= 0)
        return;
    const size_t rowBytes = static_cast<size_t>(m_RowBytes);
    for (int top = 0, bottom = m_Height - 1; top < bottom; ++top, --bottom)
    {
        uint8_t* a = m_Image + static_cast<size_t>(top) * rowBytes;
        uint8_t* b = m_Image + static_cast<size_t>(bottom) * rowBytes;
        for (size_t i = 0; i < rowBytes; ++i)
        {
            const uint8_t t = a[i];
            a[i] = b[i];
            b[i] = t;
        }
    }
}

ImageReference ImageReference::ClipImage(int x, int y, int width, int height) const
{
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    if (x + width > m_Width)
        width = m_Width - x;
    if (y + height > m_Height)
        height = m_Height - y;
    if (width <= 0 || height <= 0 || m_Image == nullptr)
        return ImageReference(0, 0, m_RowBytes, m_Format, nullptr);
    return ImageReference(width, height, m_RowBytes, m_Format,
                          m_Image + static_cast<size_t>(y) * m_RowBytes +
                              static_cast<size_t>(x) * GetBytesPerPixel(m_Format));
}

bool ImageReference::BlitImageFiltered(const ImageReference& source, ImageReference& destination, int filterMode)
{
    if (GetBytesPerBlock(source.GetFormat()) != 0)
    {
        if (GetBytesPerPixel(destination.GetFormat()) == 0 || source.GetWidth() <= 0 || source.GetHeight() <= 0)
            return false;
        if (source.GetWidth() == destination.GetWidth() && source.GetHeight() == destination.GetHeight())
            return DecompressBlockImage(source, destination);
        // Scaling reads neighbours, so the whole source is decoded once first.
        Image decoded(source.GetWidth(), source.GetHeight(), kTexFormatRGBA32);
        if (decoded.GetImageData() == nullptr || !DecompressBlockImage(source, decoded))
            return false;
        return BlitImageFiltered(decoded, destination, filterMode);
    }
    // Float pixels are only read back and projected, never converted here.
    if (source.GetFormat() == kTexFormatARGBFloat || destination.GetFormat() == kTexFormatARGBFloat)
        return false;
    const int srcBpp = GetBytesPerPixel(source.GetFormat());
    const int dstBpp = GetBytesPerPixel(destination.GetFormat());
    if (srcBpp == 0 || dstBpp == 0 || source.GetImageData() == nullptr || destination.GetImageData() == nullptr)
        return false;
    if (source.GetWidth() <= 0 || source.GetHeight() <= 0)
        return false;
    const bool sameSize = source.GetWidth() == destination.GetWidth() && source.GetHeight() == destination.GetHeight();
    for (int y = 0; y < destination.GetHeight(); ++y)
    {
        uint8_t* row = destination.GetImageData() + static_cast<size_t>(y) * destination.GetRowBytes();
        for (int x = 0; x < destination.GetWidth(); ++x)
        {
            RGBA c;
            if (sameSize || filterMode == 0)
            {
                int sx = sameSize
                             ? x
                             : static_cast<int>(static_cast<int64_t>(x) * source.GetWidth() / destination.GetWidth());
                int sy = sameSize
                             ? y
                             : static_cast<int>(static_cast<int64_t>(y) * source.GetHeight() / destination.GetHeight());
                c = ReadPixel(source.GetImageData() + static_cast<size_t>(sy) * source.GetRowBytes() +
                                  static_cast<size_t>(sx) * srcBpp,
                              source.GetFormat());
            }
            else
            {
                float fx = (x + 0.5f) * source.GetWidth() / destination.GetWidth() - 0.5f;
                float fy = (y + 0.5f) * source.GetHeight() / destination.GetHeight() - 0.5f;
                c = SampleBilinear(source, fx < 0 ? 0 : fx, fy < 0 ? 0 : fy);
            }
            WritePixel(row + static_cast<size_t>(x) * dstBpp, destination.GetFormat(), c);
        }
    }
    return true;
}

Image::Image(int width, int height, int format)
{
    Reformat(width, height, format);
}

Image::~Image()
{
    if (m_Image != nullptr)
        FreeMemory(m_Image, kMemTexture);
}

bool Image::Reformat(int width, int height, int format)
{
    const size_t size = CalculateImageSize(width, height, format);
    if (size > m_Capacity)
    {
        void* grown = ReallocateMemory(m_Image, size, 16, kMemTexture, kAllocateMayFail, __FILE__, __LINE__);
        if (grown == nullptr)
        {
            if (m_Image != nullptr)
                FreeMemory(m_Image, kMemTexture);
            m_Image = nullptr;
            m_Capacity = 0;
            m_Width = m_Height = m_RowBytes = 0;
            return false;
        }
        m_Image = static_cast<uint8_t*>(grown);
        m_Capacity = size;
    }
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = GetRowBytesFromWidthAndFormat(width, format);
    return true;
}

void CopyBlockRows(int format, const uint8_t* source, int width, int height, uint8_t* destination, int destinationWidth,
                   int destinationHeight, bool clearRest)
{
    const int blockBytes = GetBytesPerBlock(format);
    if (blockBytes == 0 || width <= 0 || height <= 0)
        return;
    const int srcBlocksX = (width + 3) / 4;
    const int srcBlocksY = (height + 3) / 4;
    const int dstBlocksX = (destinationWidth + 3) / 4;
    const int dstBlocksY = (destinationHeight + 3) / 4;
    const int copyX = srcBlocksX < dstBlocksX ? srcBlocksX : dstBlocksX;
    const int copyY = srcBlocksY < dstBlocksY ? srcBlocksY : dstBlocksY;
    for (int row = 0; row < copyY; ++row)
    {
        uint8_t* out = destination + static_cast<size_t>(row) * dstBlocksX * blockBytes;
        std::memcpy(out, source + static_cast<size_t>(row) * srcBlocksX * blockBytes,
                    static_cast<size_t>(copyX) * blockBytes);
        if (clearRest)
            std::memset(out + static_cast<size_t>(copyX) * blockBytes, 0,
                        static_cast<size_t>(dstBlocksX - copyX) * blockBytes);
    }
    if (clearRest)
    {
        for (int row = copyY; row < dstBlocksY; ++row)
            std::memset(destination + static_cast<size_t>(row) * dstBlocksX * blockBytes, 0,
                        static_cast<size_t>(dstBlocksX) * blockBytes);
    }
}

void ExpandBlocksWithOpaqueAlpha(const uint8_t* source, int width, int height, uint8_t* destination,
                                 int destinationWidth, int destinationHeight)
{
    if (width <= 0 || height <= 0)
        return;
    const int srcBlocksX = (width + 3) / 4;
    const int srcBlocksY = (height + 3) / 4;
    const int dstBlocksX = (destinationWidth + 3) / 4;
    const int dstBlocksY = (destinationHeight + 3) / 4;
    const int copyX = srcBlocksX < dstBlocksX ? srcBlocksX : dstBlocksX;
    const int copyY = srcBlocksY < dstBlocksY ? srcBlocksY : dstBlocksY;
    for (int row = 0; row < copyY; ++row)
    {
        const uint8_t* in = source + static_cast<size_t>(row) * srcBlocksX * 8;
        uint8_t* out = destination + static_cast<size_t>(row) * dstBlocksX * 16;
        for (int block = 0; block < copyX; ++block)
        {
            std::memset(out + block * 16, 0xFF, 8);
            std::memcpy(out + block * 16 + 8, in + block * 8, 8);
        }
    }
}
