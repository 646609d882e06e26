#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Rendering/Image/Image.h"

TEST(UnpackNormalMap, AlphaAndGreenBecomeXYZ)
{
    struct Case
    {
        uint8_t red, green, blue, alpha;
        uint8_t expectedBlue;
    };
    // Red and blue on the way in are whatever the packing left there.
    const Case cases[] = {
        {7, 128, 9, 128, 254}, {0, 255, 0, 255, 0},   {1, 180, 2, 180, 207}, {3, 100, 4, 200, 202},
        {5, 128, 6, 255, 0},   {0, 0, 0, 0, 0},       {0, 128, 0, 0, 0},     {0, 0, 0, 128, 0},
        {0, 128, 0, 128, 254},
    };
    std::vector<uint8_t> pixels;
    for (const Case& c : cases)
        pixels.insert(pixels.end(), {c.red, c.green, c.blue, c.alpha});
    // Three pixels a row; the row bytes and format are not read.
    ImageReference image(3, 3, 1, 99, pixels.data());
    image.UnpackNormalMap();
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(pixels[4 * i + 0], cases[i].alpha);
        EXPECT_EQ(pixels[4 * i + 1], cases[i].green);
        EXPECT_EQ(pixels[4 * i + 2], cases[i].expectedBlue);
        EXPECT_EQ(pixels[4 * i + 3], 255);
    }
}

TEST(UnpackNormalMap, EmptyImagesAreNotTouched)
{
    for (const auto& size : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-2, -2}})
    {
        std::vector<uint8_t> pixels(64, 0x5a);
        ImageReference image(size.first, size.second, 16, 4, pixels.data());
        image.UnpackNormalMap();
        EXPECT_EQ(pixels, std::vector<uint8_t>(64, 0x5a)) << size.first << "x" << size.second;
    }
}
