#include "Runtime/Math/Polygons/SpriteOutline.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Tessellation/PolygonTessellator.h"
#include "Runtime/Math/Vector2f.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// RGBA pixels from rows of text: '#' opaque, anything else transparent.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

Picture MakePicture(const std::vector<const char*>& rows)
{
    Picture p;
    p.height = static_cast<int>(rows.size());
    p.width = static_cast<int>(std::strlen(rows[0]));
    p.pixels.assign(static_cast<size_t>(p.width) * p.height * 4, 0);
    for (int y = 0; y < p.height; ++y)
    {
        for (int x = 0; x < p.width; ++x)
            p.pixels[(static_cast<size_t>(y) * p.width + x) * 4 + 3] = rows[y][x] == '#' ? 255 : 0;
    }
    return p;
}

Picture Filled(int w, int h, uint8_t alpha)
{
    Picture p;
    p.width = w;
    p.height = h;
    p.pixels.assign(static_cast<size_t>(w) * h * 4, 0);
    for (size_t i = 0; i < p.pixels.size(); i += 4)
        p.pixels[i + 3] = alpha;
    return p;
}

struct Trace
{
    int kind;
    float area;
    float signedArea;
    size_t points;
};

std::vector<Trace> TraceAll(const Picture& p, unsigned dilation)
{
    SpriteOutlineBuilder builder;
    EXPECT_TRUE(builder.BuildMasks(p.pixels.data(), p.width, p.height, 0, dilation));
    std::vector<Trace> traces;
    std::vector<OutlinePoint> points;
    int kind;
    float area;
    while (builder.TraceNextContour(points, kind, area))
    {
        float twice = 0;
        for (size_t i = 0; i < points.size(); ++i)
        {
            const OutlinePoint& a = points[i];
            const OutlinePoint& b = points[(i + 1) % points.size()];
            twice += a.x * b.y - b.x * a.y;
        }
        traces.push_back({kind, area, twice * 0.5f, points.size()});
    }
    return traces;
}

SpriteOutline MakeOutline(const std::vector<Vector2f>& pts, int kind = kOutlineSolid, int w = 100, int h = 100)
{
    SpriteOutline o;
    for (const Vector2f& v : pts)
    {
        OutlinePoint p = {};
        p.x = v.x;
        p.y = v.y;
        o.points.push_back(p);
    }
    o.kind = kind;
    o.SetSize(w, h);
    o.sourcePoints = o.points;
    return o;
}

// The traced boundary of a w x h block of corners, counter-clockwise.
std::vector<Vector2f> CornerRing(float x0, float y0, int w, int h)
{
    std::vector<Vector2f> pts;
    for (int i = 0; i < w; ++i)
        pts.push_back(Vector2f(x0 + i, y0));
    for (int i = 0; i < h; ++i)
        pts.push_back(Vector2f(x0 + w, y0 + i));
    for (int i = 0; i < w; ++i)
        pts.push_back(Vector2f(x0 + w - i, y0 + h));
    for (int i = 0; i < h; ++i)
        pts.push_back(Vector2f(x0, y0 + h - i));
    return pts;
}
} // namespace

TEST(SpriteOutlineTracing, ContoursOfSimpleImages)
{
    struct Case
    {
        const char* name;
        Picture picture;
        unsigned dilation;
        std::vector<int> kinds;
        std::vector<float> areas;
    };
    const Case cases[] = {
        {"transparent", Filled(8, 8, 0), 0, {}, {}},
        {"opaque", Filled(6, 4, 255), 0, {kOutlineSolid}, {24}},
        {"single pixel dropped", MakePicture({"...", ".#.", "..."}), 0, {}, {}},
        {"single pixel dilated to an octagon", MakePicture({"...", ".#.", "..."}), 1, {kOutlineSolid}, {7}},
        // A one-pixel hole leaves every corner set: no hole contour.
        {"pinhole", MakePicture({"#####", "#####", "##.##", "#####", "#####"}), 0, {kOutlineSolid}, {25}},
        // Its 5 x 5 transparent pixels leave 4 x 4 clear corners: area 9.
        {"ring",
         MakePicture({"#########", "##.....##", "##.....##", "##.....##", "##.....##", "##.....##", "#########",
                      "#########", "#########"}),
         0,
         {kOutlineSolid, kOutlineHole},
         {81, 9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Trace> traces = TraceAll(c.picture, c.dilation);
        ASSERT_EQ(c.kinds.size(), traces.size());
        for (size_t i = 0; i < traces.size(); ++i)
        {
            EXPECT_EQ(c.kinds[i], traces[i].kind);
            EXPECT_FLOAT_EQ(c.areas[i], traces[i].area);
            // Solids run with positive area, holes with negative.
            if (c.kinds[i] == kOutlineSolid)
                EXPECT_FLOAT_EQ(c.areas[i], traces[i].signedArea);
            else
                EXPECT_FLOAT_EQ(-c.areas[i], traces[i].signedArea);
        }
    }
}

TEST(SpriteOutlineTracing, MaskHoldsCornersOfPixelsAboveTheThreshold)
{
    Picture p = MakePicture({"#..", "...", "..."});
    p.pixels[(1 * 3 + 1) * 4 + 3] = 100;
    OutlineMask mask;
    ASSERT_TRUE(BuildOutlineMask(mask, p.pixels.data(), 3, 3, 100, 0));
    EXPECT_EQ(4, mask.GetWidth());
    EXPECT_TRUE(mask.Get(0, 0));
    EXPECT_TRUE(mask.Get(1, 1));
    // Alpha equal to the threshold is not above it.
    EXPECT_FALSE(mask.Get(2, 2));
    EXPECT_FALSE(BuildOutlineMask(mask, p.pixels.data(), 0, 3, 0, 0));
}

// The corner grid by its definition: a pixel counts when some pixel above
// the threshold lies within city-block distance d (with none, when d
// reaches width + height); a corner when one of its four pixels counts.
static std::vector<bool> CornersByDefinition(const Picture& p, uint8_t threshold, unsigned d)
{
    auto above = [&](int x, int y) { return p.pixels[(static_cast<size_t>(y) * p.width + x) * 4 + 3] > threshold; };
    bool any = false;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            any = any || above(x, y);
    std::vector<bool> counts(static_cast<size_t>(p.width) * p.height, false);
    for (int y = 0; y < p.height; ++y)
    {
        for (int x = 0; x < p.width; ++x)
        {
            bool reached = !any && d != 0 && d >= static_cast<unsigned>(p.width + p.height);
            for (int qy = 0; qy < p.height && !reached; ++qy)
                for (int qx = 0; qx < p.width && !reached; ++qx)
                    reached = above(qx, qy) && static_cast<unsigned>(std::abs(qx - x) + std::abs(qy - y)) <= d;
            counts[static_cast<size_t>(y) * p.width + x] = reached;
        }
    }
    std::vector<bool> corners;
    for (int y = 0; y <= p.height; ++y)
    {
        for (int x = 0; x <= p.width; ++x)
        {
            bool set = false;
            for (int py = y - 1; py <= y; ++py)
                for (int px = x - 1; px <= x; ++px)
                    set = set || (px >= 0 && py >= 0 && px < p.width && py < p.height &&
                                  counts[static_cast<size_t>(py) * p.width + px]);
            corners.push_back(set);
        }
    }
    return corners;
}

TEST(SpriteOutlineTracing, MaskCornersFollowTheCityBlockDilationAtEverySize)
{
    struct Case
    {
        int width;
        int height;
        unsigned dilation;
        int density; // in 256ths of the pixels; 0 leaves the picture clear
    } cases[] = {
        {1, 1, 0, 256}, {1, 1, 1, 256}, {5, 5, 0, 40},    {63, 4, 2, 10},  {64, 5, 1, 12},  {65, 3, 3, 8},
        {130, 7, 4, 6}, {70, 9, 66, 2}, {40, 6, 200, 3},  {3, 2, 5, 0},    {3, 2, 4, 0},    {17, 70, 3, 5},
        {128, 2, 1, 128}, {9, 9, 12, 1},
    };
    uint32_t random = 12345;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " d" << c.dilation);
        Picture p = Filled(c.width, c.height, 0);
        for (size_t i = 0; i < static_cast<size_t>(c.width) * c.height; ++i)
        {
            random = random * 1664525u + 1013904223u;
            p.pixels[i * 4 + 3] = static_cast<int>(random >> 24) < c.density ? 200 : 9;
        }
        OutlineMask mask;
        ASSERT_TRUE(BuildOutlineMask(mask, p.pixels.data(), c.width, c.height, 9, c.dilation));
        ASSERT_EQ(c.width + 1, mask.GetWidth());
        ASSERT_EQ(c.height + 1, mask.GetHeight());
        const std::vector<bool> expected = CornersByDefinition(p, 9, c.dilation);
        for (int y = 0; y <= c.height; ++y)
            for (int x = 0; x <= c.width; ++x)
                ASSERT_EQ(expected[static_cast<size_t>(y) * (c.width + 1) + x], mask.Get(x, y)) << x << "," << y;
    }
}

TEST(SpriteOutline, UpdateBoundsClampsToTheRectangle)
{
    SpriteOutline o = MakeOutline({{-1.5f, 2}, {120, 3}, {5, 150}});
    EXPECT_EQ(0, o.bounds.minX);
    EXPECT_EQ(2, o.bounds.minY);
    EXPECT_EQ(100, o.bounds.maxX);
    EXPECT_EQ(100, o.bounds.maxY);
    SpriteOutline empty = MakeOutline({}, kOutlineSolid, 10, 20);
    EXPECT_EQ(10, empty.bounds.minX);
    EXPECT_EQ(20, empty.bounds.minY);
    EXPECT_EQ(1.17549435e-38f, empty.bounds.maxX);
}

TEST(SpriteOutlineSimplification, SquareKeepsItsCornersPushedAlongTheDiagonal)
{
    SpriteOutline o = MakeOutline(CornerRing(10, 10, 6, 6));
    ASSERT_TRUE(o.SimplifyRuns(1.0f));
    ASSERT_EQ(4u, o.points.size());
    const float d = 1.0f / std::sqrt(2.0f);
    const Vector2f expected[] = {{10 - d, 10 - d}, {16 + d, 10 - d}, {16 + d, 16 + d}, {10 - d, 16 + d}};
    for (const Vector2f& e : expected)
    {
        bool found = false;
        for (const OutlinePoint& p : o.points)
            found = found || (std::fabs(p.x - e.x) < 1e-5f && std::fabs(p.y - e.y) < 1e-5f);
        EXPECT_TRUE(found) << e.x << "," << e.y;
    }
    SpriteOutline two = MakeOutline({{0, 0}, {1, 1}});
    EXPECT_FALSE(two.SimplifyRuns(1.0f));
}

TEST(SpriteOutlineSimplification, SmallOutlinesAreNotReduced)
{
    struct Case
    {
        int mode;
        int kind;
        bool clipped;
    };
    const Case cases[] = {{1, kOutlineSolid, true}, {0, kOutlineSolid, false}, {1, kOutlineHole, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode * 100 + c.kind);
        // A triangle poking out of its bounds, which clipping would cut.
        SpriteOutline o = MakeOutline({{10, 10}, {50, 10}, {30, 40}}, c.kind);
        o.bounds = {0, 0, 100, 30};
        o.Simplify(c.mode, 1.0f);
        if (c.clipped)
        {
            EXPECT_EQ(4u, o.points.size());
            for (const OutlinePoint& p : o.points)
                EXPECT_LE(p.y, 30.0f);
        }
        else
        {
            EXPECT_EQ(3u, o.points.size());
        }
    }
}

TEST(SpriteOutlineSimplification, DetailOneEndsAtFourPointsInBothModes)
{
    // A round hole of 24 points, clockwise: every corner is a notch of the
    // solid around it, and cutting a notch never crosses the outline, so
    // every removal succeeds.
    std::vector<Vector2f> circle;
    for (int i = 0; i < 24; ++i)
    {
        float a = -i * 6.2831855f / 24;
        circle.push_back(Vector2f(50 + 20 * std::cos(a), 50 + 20 * std::sin(a)));
    }
    const int modes[] = {0, 1};
    for (int mode : modes)
    {
        SCOPED_TRACE(mode);
        SpriteOutline o = MakeOutline(circle, kOutlineHole);
        o.Simplify(mode, 1.0f);
        EXPECT_EQ(4u, o.points.size());
        // Detail 0 keeps every point.
        o.Simplify(mode, 0.0f);
        EXPECT_EQ(mode == 1 ? 23u : 24u, o.points.size());
    }
}

TEST(SpriteOutlineSimplification, ClippingInsideTheBoundsRotatesTheStart)
{
    std::vector<Vector2f> pts = {{10, 10}, {20, 10}, {30, 12}, {30, 20}, {25, 25}, {10, 20}};
    SpriteOutline o = MakeOutline(pts);
    o.points[2].cost = 7;
    o.ClipToBounds();
    ASSERT_EQ(pts.size(), o.points.size());
    for (size_t i = 0; i < pts.size(); ++i)
    {
        EXPECT_EQ(pts[(i + 4) % pts.size()].x, o.points[i].x);
        EXPECT_EQ(pts[(i + 4) % pts.size()].y, o.points[i].y);
    }
}

TEST(SpriteOutlineSimplification, ClipCrossingsAndEdgeTests)
{
    const OutlineBounds b = {0, 0, 10, 10};
    struct Case
    {
        Vector2f base, other;
        int code;
        bool inside;
        Vector2f crossing;
    };
    const Case cases[] = {
        {{-2, 0}, {2, 4}, 1, false, {0, 2}},
        {{8, 0}, {12, 4}, 2, true, {10, 2}},
        {{0, 8}, {4, 12}, 4, true, {2, 10}},
        {{5, 5}, {5, -5}, 8, true, {5, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.inside, OutlineBoundsEdgeContains(b, c.base, c.code));
        Vector2f crossing;
        ASSERT_TRUE(OutlineBoundsEdgeIntersect(b, c.base, c.other, c.code, crossing));
        EXPECT_NEAR(c.crossing.x, crossing.x, 1e-5f);
        EXPECT_NEAR(c.crossing.y, crossing.y, 1e-5f);
    }
    Vector2f crossing(9, 9);
    EXPECT_FALSE(OutlineBoundsEdgeIntersect(b, {0, 0}, {1, 1}, 3, crossing));
    EXPECT_EQ(Vector2f(0, 0), crossing);
    EXPECT_FALSE(OutlineBoundsEdgeContains(b, {1, 1}, 16));
}

TEST(SpriteOutlineSimplification, CollinearPointsGo)
{
    std::vector<OutlinePoint> three(3, OutlinePoint{});
    three[1].x = 1;
    three[2].x = 2;
    RemoveCollinearOutlinePoints(three);
    EXPECT_EQ(2u, three.size());

    SpriteOutline square = MakeOutline({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}});
    RemoveCollinearOutlinePoints(square.points);
    EXPECT_EQ(4u, square.points.size());
}

TEST(SpriteOutlineSimplification, CostsAndCrossings)
{
    SpriteOutline o = MakeOutline({{0, 0}, {10, 0}, {10, 10}, {5, 12}, {0, 10}});
    // A segment ending exactly on a vertex does not cross the edges there.
    EXPECT_FALSE(o.SegmentCrossesOutline(Vector2f(10, 0), Vector2f(20, 5)));
    EXPECT_TRUE(o.SegmentCrossesOutline(Vector2f(5, -5), Vector2f(5, 5)));
    // Parallel neighbour normals make the push cost -1.
    SpriteOutline straight = MakeOutline({{0, 0}, {10, 0}, {20, 0}, {20, 10}, {0, 10}});
    for (int i = 0; i < 5; ++i)
        straight.ComputeNormal(i);
    straight.points[0].normalX = straight.points[2].normalX = 0;
    straight.points[0].normalY = straight.points[2].normalY = -1;
    EXPECT_TRUE(straight.ComputePushCost(1));
    EXPECT_EQ(-1, straight.points[1].cost);
    EXPECT_FALSE(MakeOutline({{0, 0}, {1, 0}, {1, 1}, {0, 1}}).ComputePushCost(0));
}

TEST(SpriteOutlineTriangulation, MeshesOfOutlines)
{
    struct Case
    {
        const char* name;
        std::vector<SpriteOutline> outlines;
        size_t vertices;
        size_t indices;
    };
    std::vector<Vector2f> holeClockwise = {{3, 3}, {3, 7}, {7, 7}, {7, 3}};
    const Case cases[] = {
        {"square", {MakeOutline({{0, 0}, {10, 0}, {10, 10}, {0, 10}})}, 4, 6},
        {"square with a hole",
         {MakeOutline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), MakeOutline(holeClockwise, kOutlineHole)},
         8,
         24},
        {"shared corner within 1e-5",
         {MakeOutline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
          MakeOutline({{10.000004f, 10}, {20, 10}, {20, 20}, {10, 20}})},
         7,
         12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SpriteOutlineBuilder builder;
        builder.outlines = c.outlines;
        dynamic_array<Vector2f> vertices(kMemTempAlloc);
        dynamic_array<uint16_t> indices(kMemTempAlloc);
        builder.Triangulate(vertices, indices, false);
        EXPECT_EQ(c.vertices, vertices.size());
        EXPECT_EQ(c.indices, indices.size());
        for (size_t t = 0; t + 2 < indices.size(); t += 3)
        {
            // No triangle covers the hole's centre.
            const Vector2f& a = vertices[indices[t]];
            const Vector2f& b = vertices[indices[t + 1]];
            const Vector2f& d = vertices[indices[t + 2]];
            Vector2f centre = (a + b + d) / 3.0f;
            EXPECT_FALSE(c.outlines.size() == 2 && c.outlines[1].kind == kOutlineHole && centre.x > 3 && centre.x < 7 &&
                         centre.y > 3 && centre.y < 7);
        }
    }
}

// The tessellator's triangles for the outlines, with its default pools.
static std::vector<float> DefaultTessellatorCorners(const std::vector<SpriteOutline>& outlines)
{
    PolygonTessellator* tess = PolygonTessellator::Create(nullptr);
    for (const SpriteOutline& outline : outlines)
    {
        std::vector<OutlinePoint> contour = outline.points;
        RemoveCollinearOutlinePoints(contour);
        tess->AddContour(2, contour.data(), sizeof(OutlinePoint), static_cast<int>(contour.size()));
    }
    tess->Tessellate(kTessWindingNonZero, kTessPolygons, 3, 2, nullptr);
    std::vector<float> corners;
    for (int i = 0; i < tess->GetElementCount() * 3; ++i)
    {
        corners.push_back(tess->GetVertices()[tess->GetElements()[i] * 2]);
        corners.push_back(tess->GetVertices()[tess->GetElements()[i] * 2 + 1]);
    }
    PolygonTessellator::Destroy(tess);
    return corners;
}

TEST(SpriteOutlineTriangulation, SmallAndLargeSpritesGetTheTrianglesOfTheDefaultPools)
{
    // The pools' blocks follow the point count: a few points fill several
    // small blocks, hundreds reach the default sizes.
    for (int squares : {1, 6, 40, 200})
    {
        SCOPED_TRACE(squares);
        SpriteOutlineBuilder builder;
        for (int i = 0; i < squares; ++i)
        {
            const float x = static_cast<float>((i % 20) * 3);
            const float y = static_cast<float>((i / 20) * 3);
            builder.outlines.push_back(MakeOutline({{x, y}, {x + 2, y}, {x + 2, y + 2}, {x + 1, y + 1.5f}, {x, y + 2}}));
        }
        dynamic_array<Vector2f> vertices(kMemTempAlloc);
        dynamic_array<uint16_t> indices(kMemTempAlloc);
        builder.Triangulate(vertices, indices, false);
        std::vector<float> corners;
        for (uint16_t index : indices)
        {
            corners.push_back(vertices[index].x);
            corners.push_back(vertices[index].y);
        }
        EXPECT_EQ(static_cast<size_t>(squares) * 9, indices.size());
        EXPECT_EQ(DefaultTessellatorCorners(builder.outlines), corners);
    }
}

TEST(SpriteOutlineTriangulation, EachCornerTakesTheFirstVertexWithinTheTolerance)
{
    // Squares whose corners sit a fraction of the tolerance off a shared grid,
    // so that chains of near corners decide which vertex comes first.
    uint32_t random = 99;
    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE(round);
        SpriteOutlineBuilder builder;
        auto jitter = [&random] {
            random = random * 1664525u + 1013904223u;
            return (static_cast<float>(random >> 16) / 65536.0f - 0.5f) * 1.6e-5f;
        };
        for (int i = 0; i < 30; ++i)
        {
            const float x = static_cast<float>((i % 6) * 2);
            const float y = static_cast<float>((i / 6) * 2);
            builder.outlines.push_back(MakeOutline({{x + jitter(), y + jitter()},
                                                    {x + 2 + jitter(), y + jitter()},
                                                    {x + 2 + jitter(), y + 2 + jitter()},
                                                    {x + jitter(), y + 2 + jitter()}}));
        }
        dynamic_array<Vector2f> vertices(kMemTempAlloc);
        dynamic_array<uint16_t> indices(kMemTempAlloc);
        builder.Triangulate(vertices, indices, false);

        std::vector<Vector2f> expected;
        std::vector<uint16_t> expectedIndices;
        const std::vector<float> corners = DefaultTessellatorCorners(builder.outlines);
        for (size_t c = 0; c + 1 < corners.size(); c += 2)
        {
            size_t found = expected.size();
            for (size_t i = 0; i < expected.size() && found == expected.size(); ++i)
            {
                if (std::fabs(corners[c] - expected[i].x) <= 1e-5f && std::fabs(corners[c + 1] - expected[i].y) <= 1e-5f)
                    found = i;
            }
            if (found == expected.size())
                expected.push_back(Vector2f(corners[c], corners[c + 1]));
            expectedIndices.push_back(static_cast<uint16_t>(found));
        }
        ASSERT_EQ(expected.size(), vertices.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(expected[i].x, vertices[i].x) << i;
            EXPECT_EQ(expected[i].y, vertices[i].y) << i;
        }
        EXPECT_EQ(expectedIndices, std::vector<uint16_t>(indices.begin(), indices.end()));
    }
}

TEST(SpriteOutlineTriangulation, NoOutlinesLeavesTheOutputsUntouched)
{
    SpriteOutlineBuilder builder;
    dynamic_array<Vector2f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    vertices.push_back(Vector2f(1, 2));
    indices.push_back(7);
    builder.Triangulate(vertices, indices, true);
    EXPECT_EQ(1u, vertices.size());
    EXPECT_EQ(1u, indices.size());
}

TEST(SpriteOutlineTriangulation, SnappingHappensAfterWelding)
{
    SpriteOutlineBuilder builder;
    builder.outlines.push_back(MakeOutline({{0.2f, 0.1f}, {10, 0}, {10, 10}, {0.1f, 0.3f}, {0, 10}}));
    dynamic_array<Vector2f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    builder.Triangulate(vertices, indices, true);
    for (const Vector2f& v : vertices)
    {
        EXPECT_EQ(std::floor(v.x), v.x);
        EXPECT_EQ(std::floor(v.y), v.y);
    }
}

TEST(SpriteOutlineTriangulation, MoreVerticesThanSixteenBitIndicesReachLeaveBothOutputsEmpty)
{
    // A comb of many separate squares: 4 vertices each, none shared.
    SpriteOutlineBuilder builder;
    const int squares = 16385;
    for (int i = 0; i < squares; ++i)
    {
        const float x = static_cast<float>((i % 128) * 3);
        const float y = static_cast<float>((i / 128) * 3);
        builder.outlines.push_back(MakeOutline({{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}}));
    }
    dynamic_array<Vector2f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    builder.Triangulate(vertices, indices, false);
    EXPECT_TRUE(vertices.empty());
    EXPECT_TRUE(indices.empty());
}

TEST(SpriteOutlineBuilder, GetOutlineDropsCollinearPointsFromTheCopyOnly)
{
    SpriteOutlineBuilder builder;
    builder.outlines.push_back(MakeOutline({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}));
    EXPECT_EQ(4u, builder.GetOutline(0).points.size());
    EXPECT_EQ(5u, builder.outlines[0].points.size());
    Rectf bounds;
    ASSERT_TRUE(builder.GetBounds(bounds));
    EXPECT_EQ(10, bounds.width);
    SpriteOutlineBuilder empty;
    EXPECT_FALSE(empty.GetBounds(bounds));
}

TEST(GenerateSpriteOutlines, OpaqueRectangleBecomesItsCorners)
{
    Picture p = Filled(16, 8, 255);
    SpriteOutlineBuilder builder;
    GenerateSpriteOutlines(builder, p.pixels.data(), p.width, p.height, 0, 1, 0.5f, 1.0f, 1, 1);
    ASSERT_EQ(1u, builder.outlines.size());
    const SpriteOutline& o = builder.outlines[0];
    EXPECT_EQ(kOutlineSolid, o.kind);
    EXPECT_GE(o.points.size(), 4u);
    for (const OutlinePoint& p2 : o.points)
    {
        // Snapped to integers and clipped to the rectangle.
        EXPECT_EQ(std::floor(p2.x), p2.x);
        EXPECT_GE(p2.x, 0);
        EXPECT_LE(p2.x, 16);
    }
    // Holes go unless kept.
    Picture ring =
        MakePicture({"########", "########", "##....##", "##....##", "##....##", "##....##", "########", "########"});
    SpriteOutlineBuilder noHoles;
    GenerateSpriteOutlines(noHoles, ring.pixels.data(), 8, 8, 0, 0, 0.5f, 0.0f, 0, 1);
    EXPECT_EQ(1u, noHoles.outlines.size());
    SpriteOutlineBuilder withHoles;
    GenerateSpriteOutlines(withHoles, ring.pixels.data(), 8, 8, 0, 1, 0.5f, 0.0f, 0, 1);
    EXPECT_EQ(2u, withHoles.outlines.size());
}
