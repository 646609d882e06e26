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
