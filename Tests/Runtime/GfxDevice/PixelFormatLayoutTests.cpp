#include "Runtime/GfxDevice/PixelFormatLayout.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
enum Kind
{
    kInteger,
    kFloat,
    kHalf
};

// Channel cells: bit count and shift for integer kinds, component index
// (count 1) for float and half kinds; {0, 0} is an absent channel.
struct Cell
{
    uint32_t first;
    uint32_t second;
};
constexpr Cell kNo = {0, 0};
constexpr Cell C(uint32_t index)
{
    return {1, index};
}

struct LayoutCase
{
    int32_t code;
    Kind kind;
    int32_t bytes;
    Cell a, r, g, b;
};

const LayoutCase kLayouts[] = {
    {1, kInteger, 1, {8, 0}, kNo, kNo, kNo},
    {2, kInteger, 2, {4, 12}, {4, 8}, {4, 4}, {4, 0}},
    {3, kInteger, 3, kNo, {8, 0}, {8, 8}, {8, 16}},
    {4, kInteger, 4, {8, 24}, {8, 0}, {8, 8}, {8, 16}},
    {5, kInteger, 4, {8, 0}, {8, 8}, {8, 16}, {8, 24}},
    {6, kFloat, 16, C(0), C(1), C(2), C(3)},
    {7, kInteger, 2, kNo, {5, 11}, {6, 5}, {5, 0}},
    {8, kInteger, 3, kNo, {8, 16}, {8, 8}, {8, 0}},
    {13, kInteger, 2, {4, 0}, {4, 12}, {4, 8}, {4, 4}},
    {14, kInteger, 4, {8, 24}, {8, 16}, {8, 8}, {8, 0}},
    {15, kHalf, 2, kNo, C(0), kNo, kNo},
    {16, kHalf, 4, kNo, C(0), C(1), kNo},
    {17, kHalf, 8, C(3), C(0), C(1), C(2)},
    {18, kFloat, 4, kNo, C(0), kNo, kNo},
    {19, kFloat, 8, kNo, C(0), C(1), kNo},
    {20, kFloat, 16, C(3), C(0), C(1), C(2)},
    {21, kInteger, 2, kNo, {8, 8}, {8, 0}, kNo},
    {62, kInteger, 2, kNo, {8, 8}, {8, 0}, kNo},
    {23, kFloat, 12, kNo, C(0), C(1), C(2)},
    {63, kInteger, 1, kNo, {8, 0}, kNo, kNo},
    {1000, kInteger, 4, {8, 0}, {8, 24}, {8, 16}, {8, 8}},
    {1002, kInteger, 2, {1, 15}, {5, 10}, {5, 5}, {5, 0}},
};

uint32_t ExpectedMask(Kind kind, Cell cell)
{
    if (cell.first == 0)
        return 0;
    if (kind != kInteger)
        return 1u << cell.second;
    return ((1u << cell.first) - 1u) << cell.second;
}

void ExpectChannel(const char* channel, Kind kind, Cell expected, const PixelChannelLayout& actual)
{
    SCOPED_TRACE(channel);
    EXPECT_EQ(actual.bitsOrPresent, expected.first);
    EXPECT_EQ(actual.shiftOrComponent, expected.second);
    EXPECT_EQ(actual.mask, ExpectedMask(kind, expected));
}

TEST(PixelFormatLayoutTest, EveryFormatWithALayoutHasItsSizeKindAndChannels)
{
    for (const LayoutCase& c : kLayouts)
    {
        SCOPED_TRACE(c.code);
        const PixelFormatLayout& layout = GetPixelFormatLayout(c.code);
        EXPECT_EQ(layout.isInteger, c.kind == kInteger);
        EXPECT_EQ(layout.isFloat, c.kind == kFloat);
        EXPECT_EQ(layout.isHalf, c.kind == kHalf);
        EXPECT_EQ(layout.bytesPerPixel, c.bytes);
        EXPECT_EQ(layout.reserved[0] | layout.reserved[1] | layout.reserved[2], 0);
        ExpectChannel("alpha", c.kind, c.a, layout.alpha);
        ExpectChannel("red", c.kind, c.r, layout.red);
        ExpectChannel("green", c.kind, c.g, layout.green);
        ExpectChannel("blue", c.kind, c.b, layout.blue);
    }
}

TEST(PixelFormatLayoutTest, CodesWithoutALayoutOfTheirOwnShareTheLayoutOfCodeFour)
{
    const PixelFormatLayout* rgba32 = &GetPixelFormatLayout(4);
    for (int32_t code : {-1000, -1, 0, 9, 10, 12, 22, 24, 36, 41, 59, 61, 64, 65, 999, 1001, 1003, 1 << 30})
    {
        SCOPED_TRACE(code);
        EXPECT_EQ(&GetPixelFormatLayout(code), rgba32);
    }
    EXPECT_EQ(&GetPixelFormatLayout(21), &GetPixelFormatLayout(62));
}

TEST(PixelFormatLayoutTest, EveryCodeGetsARecordWithExactlyOneKind)
{
    for (int32_t code = -2; code <= 1004; ++code)
    {
        const PixelFormatLayout& layout = GetPixelFormatLayout(code);
        EXPECT_EQ(int(layout.isInteger) + int(layout.isFloat) + int(layout.isHalf), 1) << code;
        EXPECT_GT(layout.bytesPerPixel, 0) << code;
    }
}

// Reads a channel the way the kernels do: little-endian word, mask, shift.
uint32_t ReadChannel(const PixelFormatLayout& layout, const PixelChannelLayout& channel, const uint8_t* pixel)
{
    uint32_t word = 0;
    for (int32_t i = 0; i < layout.bytesPerPixel; ++i)
        word |= uint32_t(pixel[i]) << (8 * i);
    return (word & channel.mask) >> channel.shiftOrComponent;
}

TEST(PixelFormatLayoutTest, ChannelsReadFromPixelBytesGiveTheirValues)
{
    // 1002 as 0xFC1F: alpha 1, red 31, green 0, blue 31.
    const uint8_t argb1555[] = {0x1F, 0xFC};
    const PixelFormatLayout& a1555 = GetPixelFormatLayout(1002);
    EXPECT_EQ(ReadChannel(a1555, a1555.alpha, argb1555), 1u);
    EXPECT_EQ(ReadChannel(a1555, a1555.red, argb1555), 31u);
    EXPECT_EQ(ReadChannel(a1555, a1555.green, argb1555), 0u);
    EXPECT_EQ(ReadChannel(a1555, a1555.blue, argb1555), 31u);

    // Bytes r, g, b, a of code 4 and a, r, g, b of code 5.
    const uint8_t bytes[] = {0x11, 0x22, 0x33, 0x44};
    const PixelFormatLayout& rgba = GetPixelFormatLayout(4);
    EXPECT_EQ(ReadChannel(rgba, rgba.red, bytes), 0x11u);
    EXPECT_EQ(ReadChannel(rgba, rgba.alpha, bytes), 0x44u);
    const PixelFormatLayout& argb = GetPixelFormatLayout(5);
    EXPECT_EQ(ReadChannel(argb, argb.alpha, bytes), 0x11u);
    EXPECT_EQ(ReadChannel(argb, argb.blue, bytes), 0x44u);

    // 565 white minus green's top bit.
    const uint8_t rgb565[] = {0xFF, 0xFB};
    const PixelFormatLayout& r565 = GetPixelFormatLayout(7);
    EXPECT_EQ(ReadChannel(r565, r565.red, rgb565), 31u);
    EXPECT_EQ(ReadChannel(r565, r565.green, rgb565), 31u);
    EXPECT_EQ(ReadChannel(r565, r565.blue, rgb565), 31u);
}
} // namespace
