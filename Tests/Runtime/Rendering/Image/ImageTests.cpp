#include "Runtime/Rendering/Image/Image.h"

#include "Runtime/GfxDevice/TextureFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(Image, CalculateImageSizeRoundsBlocksUp)
{
    struct Case
    {
        int w, h, format;
        size_t size;
    };
    const Case cases[] = {
        {4, 4, kTexFormatDXT1, 8},   {5, 4, kTexFormatDXT1, 16},   {1, 1, kTexFormatDXT5, 16},
        {8, 8, kTexFormatDXT5, 64},  {3, 2, kTexFormatRGBA32, 24}, {3, 2, kTexFormatARGB4444, 12},
        {0, 4, kTexFormatRGBA32, 0}, {4, -1, kTexFormatDXT1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.size, CalculateImageSize(c.w, c.h, c.format)) << c.w << "x" << c.h << " " << c.format;
}

TEST(Image, ClipAndBlitConvertFormats)
{
    Image source(2, 2, kTexFormatRGBA32);
    const uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 0};
    std::memcpy(source.GetImageData(), pixels, sizeof(pixels));

    Image destination(4, 4, kTexFormatARGB32);
    std::memset(destination.GetImageData(), 0, 64);
    ImageReference target = destination.ClipImage(2, 2, 2, 2);
    EXPECT_EQ(2, target.GetWidth());
    EXPECT_EQ(16, target.GetRowBytes());
    ASSERT_TRUE(ImageReference::BlitImageFiltered(source, target, 0));
    // ARGB: alpha first. Pixel (3, 3) is the source's (1, 1).
    const uint8_t* p = destination.GetImageData() + 3 * 16 + 3 * 4;
    EXPECT_EQ(0, p[0]);
    EXPECT_EQ(255, p[1]);
    const uint8_t* q = destination.GetImageData() + 2 * 16 + 2 * 4;
    EXPECT_EQ(255, q[0]);
    EXPECT_EQ(255, q[1]);
    EXPECT_EQ(0, q[2]);
    // Outside the clip nothing changed.
    EXPECT_EQ(0, destination.GetImageData()[0]);
}

TEST(Image, ReformatGrowsAndKeepsSmallerBuffers)
{
    Image image(4, 4, kTexFormatRGBA32);
    uint8_t* before = image.GetImageData();
    ASSERT_TRUE(image.Reformat(2, 2, kTexFormatRGBA32));
    EXPECT_EQ(before, image.GetImageData());
    ASSERT_TRUE(image.Reformat(64, 64, kTexFormatRGBA32));
    EXPECT_EQ(64 * 4, image.GetRowBytes());
}

TEST(Image, BlockCopiesUseTheDestinationRowLength)
{
    std::vector<uint8_t> source(2 * 2 * 8);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i + 1);
    std::vector<uint8_t> destination(4 * 4 * 8, 0);
    CopyBlockRows(kTexFormatDXT1, source.data(), 8, 8, destination.data(), 16, 16, false);
    EXPECT_EQ(1, destination[0]);
    EXPECT_EQ(9, destination[8]);
    EXPECT_EQ(0, destination[16]);
    EXPECT_EQ(17, destination[4 * 8]);

    std::vector<uint8_t> expanded(4 * 4 * 16, 0);
    ExpandBlocksWithOpaqueAlpha(source.data(), 8, 8, expanded.data(), 16, 16);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(0xFF, expanded[i]);
    EXPECT_EQ(1, expanded[8]);
    EXPECT_EQ(9, expanded[24]);
    EXPECT_EQ(17, expanded[4 * 16 + 8]);
}

namespace
{
struct Pixel
{
    uint8_t r, g, b, a;
};

Pixel PixelAt(const Image& image, int x, int y)
{
    const uint8_t* p = image.GetImageData() + y * image.GetRowBytes() + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

void ExpectPixel(const Pixel& expected, const Pixel& actual)
{
    EXPECT_EQ(expected.r, actual.r);
    EXPECT_EQ(expected.g, actual.g);
    EXPECT_EQ(expected.b, actual.b);
    EXPECT_EQ(expected.a, actual.a);
}
} // namespace

TEST(Image, BlockDecodingFollowsEachFormatsPalette)
{
    struct Case
    {
        const char* name;
        int format;
        std::vector<uint8_t> block;
        std::vector<Pixel> firstPixels; // in row order
    };
    const Case cases[] = {
        // Red then blue, indices 0, 1, 2, 3: two thirds steps between them.
        {"8-byte four colours",
         kTexFormatDXT1,
         {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0},
         {{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}}},
        // colour0 <= colour1: a half step and transparent black.
        {"8-byte three colours",
         kTexFormatDXT1,
         {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0},
         {{0, 0, 255, 255}, {255, 0, 0, 255}, {127, 0, 127, 255}, {0, 0, 0, 0}}},
        // Explicit alpha 15, 0, 8; colours always four even with colour0 < colour1.
        {"explicit alpha",
         kTexFormatDXT3,
         {0x0F, 0x08, 0, 0, 0, 0, 0, 0, 0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0},
         {{0, 0, 255, 255}, {255, 0, 0, 0}, {85, 0, 170, 0x88}, {170, 0, 85, 0}}},
        // alpha0 > alpha1: indices 0, 1, 2, 7 give 200, 100, 185, 114.
        {"interpolated alpha, eight steps",
         kTexFormatDXT5,
         {200, 100, 0x88, 0x0E, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0},
         {{255, 0, 0, 200}, {255, 0, 0, 100}, {255, 0, 0, 185}, {255, 0, 0, 114}}},
        // alpha0 <= alpha1: indices 0, 1, 6, 7, 2 give 100, 200, 0, 255, 120.
        {"interpolated alpha, six steps",
         kTexFormatDXT5,
         {100, 200, 0x88, 0x2F, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0},
         {{255, 0, 0, 100}, {255, 0, 0, 200}, {255, 0, 0, 0}, {255, 0, 0, 255}, {255, 0, 0, 120}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> block = c.block;
        ImageReference source(4, 4, GetRowBytesFromWidthAndFormat(4, c.format), c.format, block.data());
        Image decoded(4, 4, kTexFormatRGBA32);
        ASSERT_TRUE(DecompressBlockImage(source, decoded));
        for (size_t i = 0; i < c.firstPixels.size(); ++i)
        {
            SCOPED_TRACE(i);
            ExpectPixel(c.firstPixels[i], PixelAt(decoded, static_cast<int>(i % 4), static_cast<int>(i / 4)));
        }
    }
}

TEST(Image, BlockImagesBlitIntoUncompressedImages)
{
    // A 6 x 2 image is two blocks wide: pixel (5, 1) comes from the second block.
    std::vector<uint8_t> blocks = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0, 0x1F, 0x00, 0x1F, 0x00, 0, 0, 0, 0};
    ImageReference source(6, 2, GetRowBytesFromWidthAndFormat(6, kTexFormatDXT1), kTexFormatDXT1, blocks.data());
    EXPECT_EQ(16, source.GetRowBytes());

    Image same(6, 2, kTexFormatARGB32);
    ASSERT_TRUE(ImageReference::BlitImageFiltered(source, same, 0));
    const uint8_t* first = same.GetImageData();
    const uint8_t* last = same.GetImageData() + same.GetRowBytes() + 5 * 4;
    EXPECT_EQ((std::vector<uint8_t>{255, 255, 0, 0}), std::vector<uint8_t>(first, first + 4));
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255}), std::vector<uint8_t>(last, last + 4));

    // Scaled: decoded whole, then filtered.
    Image scaled(3, 1, kTexFormatRGBA32);
    ASSERT_TRUE(ImageReference::BlitImageFiltered(source, scaled, 2));
    ExpectPixel({255, 0, 0, 255}, PixelAt(scaled, 0, 0));
    ExpectPixel({0, 0, 255, 255}, PixelAt(scaled, 2, 0));

    // A block destination is not written.
    std::vector<uint8_t> target(16, 0);
    ImageReference blockTarget(6, 2, 16, kTexFormatDXT1, target.data());
    EXPECT_FALSE(ImageReference::BlitImageFiltered(source, blockTarget, 0));
    EXPECT_FALSE(DecompressBlockImage(same, scaled));
}
