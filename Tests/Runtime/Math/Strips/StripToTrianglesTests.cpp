#include "Runtime/Math/Strips/StripToTriangles.h"

#include "Runtime/Core/DynamicArray.h"

#include <gtest/gtest.h>

#include <vector>

TEST(StripToTriangles, UnrollsSkippingDegenerateTrianglesAndRestoringOddWinding)
{
    struct Case
    {
        std::vector<uint16_t> strip;
        std::vector<uint16_t> triangles;
    };
    const Case cases[] = {
        {{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {{0, 1, 2, 2, 3, 4}, {0, 1, 2, 3, 2, 4}},
        {{2, 0, 1, 1, 3, 3, 3, 1, 2}, {2, 0, 1, 3, 1, 2}},
        {{0, 1}, {}},
        {{}, {}},
        {{5, 5, 5, 5}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.strip.size());
        EXPECT_EQ(c.triangles.size() / 3, CountTrianglesInStrip(c.strip.data(), c.strip.size()));
        std::vector<uint32_t> strip32(c.strip.begin(), c.strip.end());
        EXPECT_EQ(c.triangles.size() / 3, CountTrianglesInStrip32(strip32.data(), strip32.size()));

        std::vector<uint16_t> out16(c.triangles.size() + 1, 0xEEEE);
        StripToTriangles(c.strip.data(), c.strip.size(), out16.data());
        EXPECT_EQ(c.triangles, std::vector<uint16_t>(out16.begin(), out16.end() - 1));
        EXPECT_EQ(0xEEEE, out16.back());

        std::vector<uint32_t> out32(c.triangles.size());
        StripToTriangles(c.strip.data(), c.strip.size(), out32.data());
        EXPECT_EQ(std::vector<uint32_t>(c.triangles.begin(), c.triangles.end()), out32);
        std::vector<uint32_t> out32From32(c.triangles.size());
        StripToTriangles(strip32.data(), strip32.size(), out32From32.data());
        EXPECT_EQ(out32, out32From32);
    }
}

TEST(StripToTriangles, SixteenBitIndicesWidenWithoutSignExtension)
{
    const uint16_t strip[] = {0xFFFF, 0x8000, 1};
    uint32_t out[3];
    StripToTriangles(strip, 3, out);
    EXPECT_EQ(0xFFFFu, out[0]);
    EXPECT_EQ(0x8000u, out[1]);
}

TEST(AppendStripTriangles, KeepsExistingEntriesInEveryForm)
{
    const uint16_t strip16[] = {0, 1, 2, 3};
    const uint32_t strip32[] = {0, 1, 2, 3};

    dynamic_array<uint16_t> a(kMemTempAlloc);
    a.push_back(9);
    ASSERT_TRUE(AppendStripTriangles(strip16, 4, a));
    EXPECT_EQ((std::vector<uint16_t>{9, 0, 1, 2, 2, 1, 3}), std::vector<uint16_t>(a.begin(), a.end()));

    dynamic_array<uint32_t> b(kMemTempAlloc);
    b.push_back(9);
    ASSERT_TRUE(AppendStripTriangles(strip16, 4, b));
    EXPECT_EQ((std::vector<uint32_t>{9, 0, 1, 2, 2, 1, 3}), std::vector<uint32_t>(b.begin(), b.end()));

    dynamic_array<uint32_t> c(kMemTempAlloc);
    c.push_back(9);
    ASSERT_TRUE(AppendStripTriangles(strip32, 4, c));
    EXPECT_EQ((std::vector<uint32_t>{9, 0, 1, 2, 2, 1, 3}), std::vector<uint32_t>(c.begin(), c.end()));

    // Too short a strip leaves the array as it was.
    ASSERT_TRUE(AppendStripTriangles(strip32, 2, c));
    EXPECT_EQ(7u, c.size());
}
