#include "Runtime/Math/Strips/TriangleStripifier.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Math/Strips/StripToTriangles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace
{
std::vector<int32_t> Stripify(const std::vector<int32_t>& indices, bool* ok = nullptr)
{
    dynamic_array<int32_t> strip(kMemTempAlloc);
    bool result = StripifyTriangleList(indices.data(), static_cast<int32_t>(indices.size()), strip);
    if (ok != nullptr)
        *ok = result;
    return std::vector<int32_t>(strip.begin(), strip.end());
}

// A triangle in a canonical rotation, so that windings compare equal.
std::array<uint32_t, 3> Canonical(uint32_t a, uint32_t b, uint32_t c)
{
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

std::vector<std::array<uint32_t, 3>> SortedTriangles(const std::vector<uint32_t>& list)
{
    std::vector<std::array<uint32_t, 3>> triangles;
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        triangles.push_back(Canonical(list[i], list[i + 1], list[i + 2]));
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}
} // namespace

TEST(StripifyTriangleList, BuildsTheExpectedJoinedStrips)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> triangles;
        std::vector<int32_t> strip;
    };
    const Case cases[] = {
        {"one triangle", {0, 1, 2}, {2, 0, 1}},
        {"consistent pair", {0, 1, 2, 2, 1, 3}, {3, 2, 1, 0}},
        {"pair wound alike", {0, 1, 2, 1, 2, 3}, {2, 0, 1, 1, 3, 3, 3, 1, 2}},
        {"trailing indices ignored", {0, 1, 2, 7, 8}, {2, 0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool ok = false;
        EXPECT_EQ(c.strip, Stripify(c.triangles, &ok));
        EXPECT_TRUE(ok);
    }
}

TEST(StripifyTriangleList, RefusesEmptyAndNonManifoldInput)
{
    const std::vector<int32_t> cases[] = {
        {},
        {0, 1, 2, 1, 0, 3, 0, 1, 4},
    };
    for (const std::vector<int32_t>& indices : cases)
    {
        bool ok = true;
        dynamic_array<int32_t> strip(kMemTempAlloc);
        strip.push_back(42);
        ok = StripifyTriangleList(indices.data(), static_cast<int32_t>(indices.size()), strip);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(strip.empty());
    }
}

TEST(StripifyTriangleList, UnrollingTheStripGivesBackEveryTriangleOnceWithItsWinding)
{
    // A 6 x 5 quad grid with both diagonals' directions, plus a flipped quad.
    std::vector<int32_t> list;
    const int w = 6, h = 5;
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            int32_t a = y * (w + 1) + x, b = a + 1, c = a + w + 1, d = c + 1;
            if ((x + y) % 3 == 0)
            {
                list.insert(list.end(), {a, b, d, a, d, c});
            }
            else if (x == 4 && y == 2)
            {
                // Wound the other way from its neighbours.
                list.insert(list.end(), {a, d, b, a, c, d});
            }
            else
            {
                list.insert(list.end(), {a, b, c, c, b, d});
            }
        }
    }
    bool ok = false;
    std::vector<int32_t> strip = Stripify(list, &ok);
    ASSERT_TRUE(ok);
    std::vector<uint32_t> strip32(strip.begin(), strip.end());
    dynamic_array<uint32_t> unrolled(kMemTempAlloc);
    ASSERT_TRUE(AppendStripTriangles(strip32.data(), strip32.size(), unrolled));
    std::vector<uint32_t> input(list.begin(), list.end());
    EXPECT_EQ(SortedTriangles(input), SortedTriangles(std::vector<uint32_t>(unrolled.begin(), unrolled.end())));
}

TEST(TriangleLinks, EdgeQueries)
{
    TriangleLinks t = {{10, 20, 30}, {kNoTriangleLink, kNoTriangleLink, kNoTriangleLink}};
    struct Case
    {
        uint32_t a, b;
        uint8_t shared;
        uint8_t directed;
        uint8_t directedReversed;
        uint32_t third;
    };
    const Case cases[] = {
        {10, 20, 0, 0, 255, 30},
        {20, 10, 0, 255, 0, 30},
        {30, 10, 1, 1, 255, 20},
        {10, 30, 1, 255, 1, 20},
        {20, 30, 2, 2, 255, 10},
        {30, 20, 2, 255, 2, 10},
        {10, 40, 255, 255, 255, 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a << "," << c.b);
        EXPECT_EQ(c.shared, t.SharedEdgeIndex(c.a, c.b));
        EXPECT_EQ(c.directed, t.DirectedEdgeIndex(c.a, c.b, false));
        EXPECT_EQ(c.directedReversed, t.DirectedEdgeIndex(c.a, c.b, true));
        EXPECT_EQ(c.third, t.ThirdVertex(c.a, c.b));
    }
}

TEST(IndexRadixSort, SignedKeysSortNegativesFirstAndStably)
{
    const int32_t keys[] = {5, -1, 3, -1, 0, -200, 5, 70000};
    IndexRadixSort sorter;
    const uint32_t* ranks = sorter.Sort(reinterpret_cast<const uint32_t*>(keys), 8, true);
    const uint32_t expected[] = {5, 1, 3, 4, 2, 0, 6, 7};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(expected[i], ranks[i]) << i;

    // Unsigned: the negatives are the largest values.
    IndexRadixSort unsignedSorter;
    ranks = unsignedSorter.Sort(reinterpret_cast<const uint32_t*>(keys), 8, false);
    const uint32_t expectedUnsigned[] = {4, 2, 0, 6, 7, 5, 1, 3};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(expectedUnsigned[i], ranks[i]) << i;
}

TEST(IndexRadixSort, SuccessiveSortsAreAMultiKeySort)
{
    const uint32_t minor[] = {2, 1, 2, 1};
    const uint32_t major[] = {1, 1, 0, 0};
    IndexRadixSort sorter;
    sorter.Sort(minor, 4, false);
    const uint32_t* ranks = sorter.Sort(major, 4, false);
    const uint32_t expected[] = {3, 2, 1, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], ranks[i]) << i;
}

TEST(ChunkedBuffer, CollapsesChunksInOrder)
{
    ChunkedBuffer buffer(8);
    for (uint32_t i = 0; i < 100; ++i)
        ASSERT_TRUE(buffer.Store(i));
    EXPECT_EQ(400u, buffer.TotalSize());
    const uint32_t* values = reinterpret_cast<const uint32_t*>(buffer.Collapse());
    ASSERT_NE(nullptr, values);
    for (uint32_t i = 0; i < 100; ++i)
        EXPECT_EQ(i, values[i]);
    ChunkedBuffer empty(8);
    EXPECT_EQ(nullptr, empty.Collapse());
}

namespace
{
// Meshes whose strips are fixed: grids, grids with flipped triangles and
// holes, shuffled triangle order. Any inner means of finding neighbours
// must give exactly these strips.
std::vector<int32_t> GridTriangles(int side, uint32_t seed, int flipEvery, int holeEvery, bool shuffle)
{
    std::vector<int32_t> indices;
    int count = 0;
    for (int y = 0; y < side; ++y)
    {
        for (int x = 0; x < side; ++x)
        {
            const int32_t v = y * (side + 1) + x;
            const int32_t quad[2][3] = {{v, v + side + 1, v + 1}, {v + 1, v + side + 1, v + side + 2}};
            for (const auto& t : quad)
            {
                ++count;
                if (holeEvery != 0 && count % holeEvery == 0)
                    continue;
                if (flipEvery != 0 && count % flipEvery == 0)
                    indices.insert(indices.end(), {t[0], t[2], t[1]});
                else
                    indices.insert(indices.end(), {t[0], t[1], t[2]});
            }
        }
    }
    if (shuffle)
    {
        const size_t triangles = indices.size() / 3;
        for (size_t i = triangles - 1; i > 0; --i)
        {
            seed = seed * 1664525u + 1013904223u;
            const size_t j = (seed >> 8) % (i + 1);
            for (int k = 0; k < 3; ++k)
                std::swap(indices[i * 3 + k], indices[j * 3 + k]);
        }
    }
    return indices;
}

uint64_t Fnv1a(const std::vector<int32_t>& values)
{
    uint64_t hash = 14695981039346656037ull;
    for (int32_t value : values)
        hash = (hash ^ static_cast<uint32_t>(value)) * 1099511628211ull;
    return hash;
}

TEST(StripifyTriangleList, StripsOfLargerMeshesKeepTheirExactIndices)
{
    struct Case
    {
        int side;
        uint32_t seed;
        int flipEvery;
        int holeEvery;
        bool shuffle;
        size_t length;
        uint64_t hash;
    };
    const Case cases[] = {
        {64, 0, 0, 0, false, 8446, 0x48f1435d129b2b4cull}, {64, 3, 0, 0, true, 8447, 0x424dbcf6db630ab7ull},
        {40, 0, 7, 0, false, 7933, 0x2a490c2cc02cfa8aull}, {40, 9, 5, 0, true, 9635, 0xdc486ce1e7dea074ull},
        {32, 0, 0, 11, false, 3167, 0xff20ec13c779a945ull}, {32, 4, 13, 17, true, 4143, 0x8b25760c7b1cfc9aull},
    };
    for (const Case& c : cases)
    {
        bool ok = false;
        const std::vector<int32_t> strip =
            Stripify(GridTriangles(c.side, c.seed, c.flipEvery, c.holeEvery, c.shuffle), &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(strip.size(), c.length) << c.side << " " << c.seed;
        EXPECT_EQ(Fnv1a(strip), c.hash) << c.side << " " << c.seed;
    }
}
} // namespace
