#include "Modules/ImageConversion/PNGReader.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <vector>

#include "Runtime/Rendering/Image/Image.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// A PNG of the given colour type written by libpng's own writer into a
// stream in memory.
struct WrittenPNG
{
    std::vector<uint8_t> bytes;
};

void AppendToBuffer(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

std::vector<uint8_t> WritePNG(uint32_t width, uint32_t height, int colorType, int channels,
                              const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, &AppendToBuffer, &NoFlush);
    png_set_IHDR(png, info, width, height, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t row = 0; row < height; ++row)
        png_write_row(png, pixels.data() + row * width * channels);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

FILE* OpenBytes(std::vector<uint8_t>& bytes)
{
    return fmemopen(bytes.data(), bytes.size(), "rb");
}

TEST(PNGReaderTest, EveryColourTypeDecodesToRGBA32AtThePitch)
{
    const struct
    {
        const char* what;
        int colorType;
        int channels;
        std::vector<uint8_t> pixels;
        std::vector<uint8_t> rgba;
    } cases[] = {
        {"rgba", PNG_COLOR_TYPE_RGBA, 4, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"rgb", PNG_COLOR_TYPE_RGB, 3, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 255, 4, 5, 6, 255}},
        {"gray", PNG_COLOR_TYPE_GRAY, 1, {9, 200}, {9, 9, 9, 255, 200, 200, 200, 255}},
        {"gray alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 2, {9, 10, 20, 30}, {9, 9, 9, 10, 20, 20, 20, 30}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = WritePNG(2, 1, c.colorType, c.channels, c.pixels);
        ASSERT_FALSE(file.empty());
        FILE* stream = OpenBytes(file);
        ASSERT_NE(stream, nullptr);
        PNGReader reader;
        ASSERT_TRUE(reader.ReadHeader(stream));
        EXPECT_EQ(reader.GetWidth(), 2u);
        EXPECT_EQ(reader.GetHeight(), 1u);
        // A pitch wider than the row leaves the rest of the row alone.
        std::vector<uint8_t> rows(12, 0xee);
        ASSERT_TRUE(reader.DecodeRGBA32(rows.data(), 12));
        EXPECT_FALSE(reader.HasError());
        EXPECT_EQ(std::vector<uint8_t>(rows.begin(), rows.begin() + 8), c.rgba);
        EXPECT_EQ(rows[8], 0xee);
        std::fclose(stream);
    }
}

TEST(PNGReaderTest, DamagedFilesSetTheErrorFlagAndTheLogSaysWhy)
{
    std::vector<uint8_t> pixels(4 * 4 * 4, 7);
    const std::vector<uint8_t> good = WritePNG(4, 4, PNG_COLOR_TYPE_RGBA, 4, pixels);
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool headerReads;
    } cases[] = {
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}, false},
        {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8), false},
        {"cut in the pixels", std::vector<uint8_t>(good.begin(), good.end() - 20), true},
    };
    for (auto c : cases)
    {
        SCOPED_TRACE(c.what);
        orvix::test::LogCapture log;
        FILE* stream = OpenBytes(c.bytes);
        ASSERT_NE(stream, nullptr);
        PNGReader reader;
        EXPECT_EQ(reader.ReadHeader(stream), c.headerReads);
        if (c.headerReads)
        {
            std::vector<uint8_t> rows(4 * 4 * 4);
            EXPECT_FALSE(reader.DecodeRGBA32(rows.data(), 16));
        }
        EXPECT_TRUE(reader.HasError());
        EXPECT_FALSE(log.Text().empty());
        std::fclose(stream);
    }
    PNGReader reader;
    EXPECT_FALSE(reader.ReadHeader(nullptr));
    std::vector<uint8_t> rows(16);
    EXPECT_FALSE(reader.DecodeRGBA32(rows.data(), 16)) << "no header read";
}

TEST(PNGReaderTest, ATooNarrowPitchIsRefused)
{
    std::vector<uint8_t> pixels(2 * 2 * 4, 1);
    std::vector<uint8_t> file = WritePNG(2, 2, PNG_COLOR_TYPE_RGBA, 4, pixels);
    FILE* stream = OpenBytes(file);
    PNGReader reader;
    ASSERT_TRUE(reader.ReadHeader(stream));
    std::vector<uint8_t> rows(32);
    EXPECT_FALSE(reader.DecodeRGBA32(rows.data(), 7));
    EXPECT_TRUE(reader.HasError());
    std::fclose(stream);
}

TEST(ImageReferenceTest, FlipImageYSwapsTheRows)
{
    uint8_t pixels[3][4] = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}};
    ImageReference image(1, 3, 4, 4, &pixels[0][0]);
    image.FlipImageY();
    EXPECT_EQ(pixels[0][0], 3);
    EXPECT_EQ(pixels[1][0], 2);
    EXPECT_EQ(pixels[2][3], 1);
    ImageReference empty(1, 3, 4, 4, nullptr);
    empty.FlipImageY();
}
} // namespace
