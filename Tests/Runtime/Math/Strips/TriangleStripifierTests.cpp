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
        {64, 0, 0, 0, false, 8446, 0x48f1435d129b2b4cull},  {64, 3, 0, 0, true, 8447, 0x424dbcf6db630ab7ull},
        {40, 0, 7, 0, false, 7933, 0x2a490c2cc02cfa8aull},  {40, 9, 5, 0, true, 9635, 0xdc486ce1e7dea074ull},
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

namespace
{
uint32_t NextRandom(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// Vertex numbers spread far apart (and some negative as int32), so that no
// inner means of linking can lean on a small, dense numbering.
std::vector<int32_t> Renumbered(std::vector<int32_t> indices, uint32_t multiplier, uint32_t offset)
{
    for (int32_t& index : indices)
        index = static_cast<int32_t>(static_cast<uint32_t>(index) * multiplier + offset);
    return indices;
}

// Triangles over a small vertex pool: edges shared by one, two or more
// triangles, with either winding, and repeated corners.
std::vector<int32_t> RandomSoup(uint32_t seed, int triangles, int vertices, int degenerateEvery)
{
    std::vector<int32_t> indices;
    for (int t = 0; t < triangles; ++t)
    {
        int32_t a = static_cast<int32_t>(NextRandom(seed) % vertices);
        int32_t b = static_cast<int32_t>(NextRandom(seed) % vertices);
        int32_t c = static_cast<int32_t>(NextRandom(seed) % vertices);
        if (degenerateEvery != 0 && t % degenerateEvery == 0)
            b = (t / degenerateEvery) % 2 == 0 ? a : c;
        indices.insert(indices.end(), {a, b, c});
    }
    return indices;
}

// A grid with triangles of repeated corners on fresh vertices attached to
// its boundary, and a fan of many triangles around one corner.
std::vector<int32_t> GridWithDegenerates(int side, uint32_t seed)
{
    std::vector<int32_t> indices = GridTriangles(side, seed, 0, 0, false);
    const int32_t fresh = (side + 1) * (side + 1);
    for (int i = 0; i < side; ++i)
    {
        const int32_t v = i; // bottom row: boundary edges (i, i + 1)
        switch (NextRandom(seed) % 4)
        {
        case 0:
            indices.insert(indices.end(), {v + 1, v, fresh + i});
            break;
        case 1:
            indices.insert(indices.end(), {v, fresh + i, fresh + i});
            break;
        case 2:
            indices.insert(indices.end(), {fresh + i, fresh + i, v});
            break;
        default:
            indices.insert(indices.end(), {fresh + i, v + 1, fresh + i});
            break;
        }
    }
    const int32_t hub = fresh + side + 1;
    const int spokes = 40 + static_cast<int>(NextRandom(seed) % 40);
    for (int s = 0; s < spokes; ++s)
        indices.insert(indices.end(), {hub, hub + 1 + s, hub + 2 + s});
    return indices;
}

// A closed surface: every edge has two triangles.
std::vector<int32_t> ClosedTube(int around, int along)
{
    std::vector<int32_t> indices;
    for (int y = 0; y < along; ++y)
    {
        for (int x = 0; x < around; ++x)
        {
            const int32_t a = y * around + x;
            const int32_t b = y * around + (x + 1) % around;
            const int32_t c = ((y + 1) % along) * around + x;
            const int32_t d = ((y + 1) % along) * around + (x + 1) % around;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    }
    return indices;
}

// The strips these meshes give are fixed, failures included: any faster way
// of linking, ordering or collecting must give every index as before.
// Triangles around corner 0, each sharing an edge with the next; with
// closed, the last shares one with the first.
std::vector<int32_t> Fan(int32_t spokes, bool closed)
{
    std::vector<int32_t> indices;
    for (int32_t s = 1; s <= spokes; ++s)
        indices.insert(indices.end(), {0, s, s == spokes && closed ? 1 : s + 1});
    return indices;
}

TEST(StripifyTriangleList, StripsOfAssortedMeshesKeepTheirExactIndices)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> indices;
        bool ok;
        size_t length;
        uint64_t hash;
    };
    std::vector<int32_t> trailing = GridTriangles(9, 0, 0, 0, false);
    trailing.insert(trailing.end(), {3, 4});
    std::vector<int32_t> crowdedEdge = Fan(10, false);
    crowdedEdge.insert(crowdedEdge.end(), {0, 9, 20});
    const Case cases[] = {
        {"fan", Fan(12, false), true, 29, 0x2af045a966146fafull},
        {"closed fan", Fan(30, true), true, 77, 0x60913c91c20a4e89ull},
        {"third triangle on a late spoke", crowdedEdge, false, 0, 0xcbf29ce484222325ull},
        {"grid 64", GridTriangles(64, 0, 0, 0, false), true, 8446, 0x48f1435d129b2b4cull},
        {"grid 64 spread", Renumbered(GridTriangles(64, 0, 0, 0, false), 2654435761u, 7u), true, 8446,
         0xc9189a3b6ac07c00ull},
        {"grid 64 high", Renumbered(GridTriangles(64, 0, 0, 0, false), 1u, 0x7FFF0000u), true, 8446,
         0xd5c1257df7912b4cull},
        {"grid 64 negative", Renumbered(GridTriangles(64, 0, 0, 0, false), 1u, 0xFFFF0000u), true, 8446,
         0x323f5f9df7912b4cull},
        {"grid 20 every eighth number", Renumbered(GridTriangles(20, 0, 9, 0, false), 8u, 0u), true, 1833,
         0x56ae9aac1314914full},
        {"soup medium spread", Renumbered(RandomSoup(3, 200, 300, 0), 3u, 1u), true, 1191, 0x4aeae818f25da675ull},
        {"grid 17 sparse", Renumbered(GridTriangles(17, 0, 0, 0, false), 1000u, 3u), true, 644, 0xbe79c998e99001b9ull},
        {"grid 50 flips holes", GridTriangles(50, 5, 3, 29, true), true, 12642, 0xcfbf2295648671d9ull},
        {"grid 50 flips holes spread", Renumbered(GridTriangles(50, 5, 3, 29, true), 40503u, 11u), true, 12642,
         0x517c5c1587d8fc93ull},
        {"grid 1", GridTriangles(1, 0, 0, 0, false), true, 4, 0xf5d06987f8f19583ull},
        {"grid 9 trailing", trailing, true, 196, 0x327a10304d3a01afull},
        {"tube", ClosedTube(12, 30), true, 742, 0xa01e2658c9c68001ull},
        {"tube spread", Renumbered(ClosedTube(7, 5), 3000017u, 1u), true, 72, 0xf9e98dad06807102ull},
        {"degenerates 20", GridWithDegenerates(20, 1), true, 1166, 0x14ee2d965908d2bfull},
        {"degenerates 33", GridWithDegenerates(33, 2), true, 2651, 0x5bc1547ae11bc2e6ull},
        {"degenerates 33 spread", Renumbered(GridWithDegenerates(33, 2), 97u, 5u), true, 2651, 0xae81790b40fab78dull},
        {"soup sparse", RandomSoup(1, 300, 2000, 0), true, 1797, 0xeb1beb20eff36b05ull},
        {"soup sparse degenerate", RandomSoup(2, 300, 2000, 7), true, 1795, 0x038f6d1985ed6b93ull},
        {"soup medium", RandomSoup(3, 200, 300, 0), true, 1191, 0xf860c83ba74ae62cull},
        {"soup medium degenerate", RandomSoup(4, 200, 400, 5), false, 0, 0xcbf29ce484222325ull},
        {"soup dense", RandomSoup(5, 200, 40, 0), false, 0, 0xcbf29ce484222325ull},
        {"degenerates 4", GridWithDegenerates(4, 0), true, 251, 0x7e17cd183e7e60d5ull},
        {"repeated corner on a shared edge", {0, 1, 2, 2, 1, 3, 1, 2, 2}, false, 0, 0xcbf29ce484222325ull},
        {"repeated corner on a boundary edge", {0, 1, 2, 2, 1, 3, 0, 2, 2}, false, 0, 0xcbf29ce484222325ull},
        {"repeated corner off the mesh", {0, 1, 2, 2, 1, 3, 4, 2, 2, 3, 5, 5}, true, 15, 0xfa6a391e2e5da7aeull},
        {"too few indices", {0, 1}, false, 0, 0xcbf29ce484222325ull},
        {"soup point", {7, 7, 7}, false, 0, 0xcbf29ce484222325ull},
        {"soup point twice", {7, 7, 7, 7, 7, 7}, false, 0, 0xcbf29ce484222325ull},
        {"soup edge twice", {1, 2, 1, 2, 1, 1}, false, 0, 0xcbf29ce484222325ull},
        {"same triangle twice", {0, 1, 2, 0, 1, 2}, true, 9, 0x8ec329039abe52ceull},
        {"same triangle reversed", {0, 1, 2, 2, 1, 0}, true, 4, 0x3bcf1a7f93fb3376ull},
    };
    for (const Case& c : cases)
    {
        bool ok = false;
        const std::vector<int32_t> strip = Stripify(c.indices, &ok);
        EXPECT_EQ(ok, c.ok) << c.name;
        EXPECT_EQ(strip.size(), c.length) << c.name;
        EXPECT_EQ(Fnv1a(strip), c.hash) << c.name;
    }
}
} // namespace
