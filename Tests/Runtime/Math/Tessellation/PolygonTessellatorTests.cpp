#include "Runtime/Math/Tessellation/PolygonTessellator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace
{
struct Point
{
    float x, y;
};

typedef std::vector<Point> Contour;

const Contour kSquareCCW = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const Contour kSquareCW = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
const Contour kSquareA = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
const Contour kSquareB = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};

// Runs one tessellation and keeps copies of its outputs.
struct TessResult
{
    int result = 0;
    int vertexCount = 0;
    int elementCount = 0;
    std::vector<float> vertices;
    std::vector<int32_t> indices;
    std::vector<int32_t> elements;
};

TessResult Tessellate2D(const std::vector<Contour>& contours, int rule, int kind, int polygonSize,
                        const float* normal = nullptr)
{
    TessResult out;
    PolygonTessellator* tess = PolygonTessellator::Create(nullptr);
    for (const Contour& c : contours)
        tess->AddContour(2, c.data(), sizeof(Point), static_cast<int>(c.size()));
    out.result = tess->Tessellate(rule, kind, polygonSize, 2, normal);
    out.vertexCount = tess->GetVertexCount();
    out.elementCount = tess->GetElementCount();
    if (tess->GetVertices() != nullptr)
        out.vertices.assign(tess->GetVertices(), tess->GetVertices() + out.vertexCount * 2);
    if (tess->GetVertexIndices() != nullptr)
        out.indices.assign(tess->GetVertexIndices(), tess->GetVertexIndices() + out.vertexCount);
    int perElement =
        kind == kTessBoundaryContours ? 2 : (kind == kTessConnectedPolygons ? 2 * polygonSize : polygonSize);
    if (tess->GetElements() != nullptr)
        out.elements.assign(tess->GetElements(), tess->GetElements() + out.elementCount * perElement);
    PolygonTessellator::Destroy(tess);
    return out;
}

float SignedTriangleArea(const TessResult& r, int tri)
{
    const int32_t* e = &r.elements[tri * 3];
    const float* a = &r.vertices[e[0] * 2];
    const float* b = &r.vertices[e[1] * 2];
    const float* c = &r.vertices[e[2] * 2];
    return 0.5f * ((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]));
}

float TotalArea(const TessResult& r)
{
    float area = 0;
    for (int i = 0; i < r.elementCount; ++i)
        area += std::fabs(SignedTriangleArea(r, i));
    return area;
}

bool PointInTriangles(const TessResult& r, float x, float y)
{
    for (int i = 0; i < r.elementCount; ++i)
    {
        const int32_t* e = &r.elements[i * 3];
        float w[3];
        for (int k = 0; k < 3; ++k)
        {
            const float* p = &r.vertices[e[k] * 2];
            const float* q = &r.vertices[e[(k + 1) % 3] * 2];
            w[k] = (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0]);
        }
        if ((w[0] > 0 && w[1] > 0 && w[2] > 0) || (w[0] < 0 && w[1] < 0 && w[2] < 0))
            return true;
    }
    return false;
}
} // namespace

TEST(PolygonTessellator, CounterClockwiseSquareGivesTwoTrianglesOverItsFourVertices)
{
    TessResult r = Tessellate2D({kSquareCCW}, kTessWindingNonZero, kTessPolygons, 3);
    ASSERT_EQ(1, r.result);
    EXPECT_EQ(2, r.elementCount);
    EXPECT_EQ(4, r.vertexCount);
    std::vector<int32_t> sorted = r.indices;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3}), sorted);
    // Size 3 never pads with -1; the triangles keep the contour's orientation.
    for (int32_t e : r.elements)
        EXPECT_GE(e, 0);
    for (int i = 0; i < r.elementCount; ++i)
        EXPECT_GT(SignedTriangleArea(r, i), 0);
    EXPECT_FLOAT_EQ(1.0f, TotalArea(r));
    // Each output vertex carries the coordinates of the input vertex it names.
    for (int v = 0; v < r.vertexCount; ++v)
    {
        EXPECT_EQ(kSquareCCW[r.indices[v]].x, r.vertices[v * 2]);
        EXPECT_EQ(kSquareCCW[r.indices[v]].y, r.vertices[v * 2 + 1]);
    }
}

TEST(PolygonTessellator, PolygonSizeFourOrMoreMergesTheSquareIntoOneQuad)
{
    const int sizes[] = {4, 8};
    for (int size : sizes)
    {
        SCOPED_TRACE(size);
        TessResult r = Tessellate2D({kSquareCCW}, kTessWindingNonZero, kTessPolygons, size);
        ASSERT_EQ(1, r.result);
        ASSERT_EQ(1, r.elementCount);
        for (int i = 0; i < 4; ++i)
            EXPECT_GE(r.elements[i], 0);
        for (int i = 4; i < size; ++i)
            EXPECT_EQ(-1, r.elements[i]);
    }
}

TEST(PolygonTessellator, OverlapOfTwoSquaresFollowsTheWindingRule)
{
    struct Case
    {
        int rule;
        float area;
        bool overlapInside;
    };
    const Case cases[] = {
        {kTessWindingOdd, 6.0f, false},      {kTessWindingNonZero, 7.0f, true},   {kTessWindingPositive, 7.0f, true},
        {kTessWindingNegative, 0.0f, false}, {kTessWindingAbsGeqTwo, 1.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rule);
        TessResult r = Tessellate2D({kSquareA, kSquareB}, c.rule, kTessPolygons, 3);
        ASSERT_EQ(1, r.result);
        EXPECT_NEAR(c.area, TotalArea(r), 1e-4f);
        EXPECT_EQ(c.overlapInside, PointInTriangles(r, 1.3f, 1.6f));
        // Vertices made where the squares cross carry input index -1.
        for (int v = 0; v < r.vertexCount; ++v)
        {
            float x = r.vertices[v * 2], y = r.vertices[v * 2 + 1];
            bool crossing = (x == 2 && y == 1) || (x == 1 && y == 2);
            if (crossing)
                EXPECT_EQ(-1, r.indices[v]);
            else
                EXPECT_GE(r.indices[v], 0);
        }
    }
}

TEST(PolygonTessellator, ClockwiseContourWithAutomaticNormalFills)
{
    const int rules[] = {kTessWindingNonZero, kTessWindingPositive, kTessWindingOdd};
    for (int rule : rules)
    {
        SCOPED_TRACE(rule);
        TessResult r = Tessellate2D({kSquareCW}, rule, kTessPolygons, 3);
        ASSERT_EQ(1, r.result);
        EXPECT_EQ(2, r.elementCount);
        EXPECT_FLOAT_EQ(1.0f, TotalArea(r));
    }
    // With a given normal the orientation is not fixed: clockwise is negative.
    const float up[3] = {0, 0, 1};
    EXPECT_EQ(0, Tessellate2D({kSquareCW}, kTessWindingPositive, kTessPolygons, 3, up).elementCount);
    EXPECT_EQ(2, Tessellate2D({kSquareCW}, kTessWindingNegative, kTessPolygons, 3, up).elementCount);
}

TEST(PolygonTessellator, BoundaryOfTwoTouchingSquaresIsOneContour)
{
    const Contour left = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Contour right = {{1, 0}, {2, 0}, {2, 1}, {1, 1}};
    TessResult r = Tessellate2D({left, right}, kTessWindingNonZero, kTessBoundaryContours, 3);
    ASSERT_EQ(1, r.result);
    ASSERT_EQ(1, r.elementCount);
    EXPECT_EQ(0, r.elements[0]);
    EXPECT_EQ(r.vertexCount, r.elements[1]);
    float area = 0;
    for (int i = 0; i < r.vertexCount; ++i)
    {
        int j = (i + 1) % r.vertexCount;
        area += r.vertices[i * 2] * r.vertices[j * 2 + 1] - r.vertices[j * 2] * r.vertices[i * 2 + 1];
    }
    EXPECT_FLOAT_EQ(2.0f, std::fabs(area * 0.5f));
}

TEST(PolygonTessellator, FigureEightGetsOneCrossingVertexWithWeightedCoordinates)
{
    // Edges (0,0)-(4,4) and (4,0)-(0,2) cross at (4/3, 4/3). z differs per
    // input vertex, so the weights show: each edge gives half, split by the
    // L1 distance of its ends: 1/3, 1/6 and 1/6, 1/3.
    const float contour[4][3] = {{0, 0, 0}, {4, 4, 6}, {4, 0, 12}, {0, 2, 0}};
    const float normal[3] = {0, 0, 1};
    PolygonTessellator* tess = PolygonTessellator::Create(nullptr);
    tess->AddContour(3, contour, sizeof(contour[0]), 4);
    ASSERT_EQ(1, tess->Tessellate(kTessWindingNonZero, kTessPolygons, 3, 3, normal));
    int crossings = 0;
    for (int v = 0; v < tess->GetVertexCount(); ++v)
    {
        if (tess->GetVertexIndices()[v] != -1)
            continue;
        ++crossings;
        const float* p = &tess->GetVertices()[v * 3];
        EXPECT_NEAR(4.0f / 3.0f, p[0], 1e-5f);
        EXPECT_NEAR(4.0f / 3.0f, p[1], 1e-5f);
        EXPECT_NEAR(6.0f / 6.0f + 12.0f / 6.0f, p[2], 1e-4f);
    }
    EXPECT_EQ(1, crossings);
    EXPECT_EQ(5, tess->GetVertexCount());
    EXPECT_EQ(2, tess->GetElementCount());
    PolygonTessellator::Destroy(tess);
}

TEST(PolygonTessellator, VertexSizeThreeWritesZeroForFlatInput)
{
    PolygonTessellator* tess = PolygonTessellator::Create(nullptr);
    tess->AddContour(2, kSquareCCW.data(), sizeof(Point), 4);
    ASSERT_EQ(1, tess->Tessellate(kTessWindingNonZero, kTessPolygons, 3, 3, nullptr));
    for (int v = 0; v < tess->GetVertexCount(); ++v)
        EXPECT_EQ(0.0f, tess->GetVertices()[v * 3 + 2]);
    PolygonTessellator::Destroy(tess);
}

TEST(PolygonTessellator, WindingRuleOutsideTheFiveFillsNothing)
{
    const int rules[] = {-1, 5, 100};
    for (int rule : rules)
    {
        SCOPED_TRACE(rule);
        TessResult r = Tessellate2D({kSquareCCW}, rule, kTessPolygons, 3);
        EXPECT_EQ(1, r.result);
        EXPECT_EQ(0, r.elementCount);
        EXPECT_EQ(0, r.vertexCount);
    }
}

TEST(PolygonTessellator, ConnectedPolygonsNameTheirNeighbours)
{
    TessResult r = Tessellate2D({kSquareCCW}, kTessWindingNonZero, kTessConnectedPolygons, 3);
    ASSERT_EQ(2, r.elementCount);
    // Each triangle has exactly one inside neighbour: the other triangle.
    for (int t = 0; t < 2; ++t)
    {
        int neighbours = 0;
        for (int k = 0; k < 3; ++k)
        {
            int32_t n = r.elements[t * 6 + 3 + k];
            if (n != -1)
            {
                EXPECT_EQ(1 - t, n);
                ++neighbours;
            }
        }
        EXPECT_EQ(1, neighbours);
    }
}

TEST(PolygonTessellator, WithoutContoursOrAfterAConsumingCallNothingIsProduced)
{
    PolygonTessellator* tess = PolygonTessellator::Create(nullptr);
    EXPECT_EQ(0, tess->Tessellate(kTessWindingNonZero, kTessPolygons, 3, 2, nullptr));
    EXPECT_EQ(0, tess->GetVertexCount());
    EXPECT_EQ(0, tess->GetElementCount());

    // An empty contour makes the mesh, but yields nothing.
    tess->AddContour(2, kSquareCCW.data(), sizeof(Point), 0);
    EXPECT_EQ(1, tess->Tessellate(kTessWindingNonZero, kTessPolygons, 3, 2, nullptr));
    EXPECT_EQ(0, tess->GetVertexCount());
    EXPECT_EQ(0, tess->GetElementCount());

    tess->AddContour(2, kSquareCCW.data(), sizeof(Point), 4);
    EXPECT_EQ(1, tess->Tessellate(kTessWindingNonZero, kTessPolygons, 3, 2, nullptr));
    EXPECT_EQ(2, tess->GetElementCount());
    // The successful call consumed the mesh.
    EXPECT_EQ(0, tess->Tessellate(kTessWindingNonZero, kTessPolygons, 3, 2, nullptr));
    EXPECT_EQ(0, tess->GetVertexCount());
    EXPECT_EQ(0, tess->GetElementCount());
    PolygonTessellator::Destroy(tess);
}

TEST(PolygonTessellator, DegenerateContoursVanish)
{
    const std::vector<Contour> cases[] = {
        {{{0, 0}}},
        {{{0, 0}, {1, 1}}},
        {{{0, 0}, {0, 0}, {0, 0}}},
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {kSquareCCW, kSquareCCW},
    };
    const int expected[] = {0, 0, 0, 0, 0};
    for (size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i)
    {
        SCOPED_TRACE(i);
        TessResult r = Tessellate2D(cases[i], kTessWindingOdd, kTessPolygons, 3);
        EXPECT_EQ(1, r.result);
        EXPECT_EQ(expected[i], r.elementCount);
    }
    // Two identical contours under non-zero fill like one.
    EXPECT_FLOAT_EQ(1.0f, TotalArea(Tessellate2D({kSquareCCW, kSquareCCW}, kTessWindingNonZero, kTessPolygons, 3)));
}

TEST(PolygonTessellator, NonFiniteOrOverflowingCoordinatesFailBeforeTheSweep)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Contour cases[] = {
        {{0, 0}, {nan, 0}, {1, 1}},
        {{0, 0}, {1, 0}, {1, inf}},
        {{-inf, 0}, {1, 0}, {1, 1}},
        // Finite, but the sweep's arithmetic would overflow.
        {{-3e38f, 0}, {3e38f, 0}, {0, 3e38f}},
    };
    for (const Contour& c : cases)
    {
        TessResult r = Tessellate2D({kSquareCCW, c}, kTessWindingNonZero, kTessPolygons, 3);
        EXPECT_EQ(0, r.result);
        EXPECT_EQ(0, r.vertexCount);
        EXPECT_EQ(0, r.elementCount);
    }
}

namespace
{
// Fails its Nth call (counting allocate and reallocate) and counts live blocks.
struct FailingHeap
{
    int callsLeft;
    int live;
};

void* FailingAllocate(void* user, size_t size)
{
    FailingHeap* heap = static_cast<FailingHeap*>(user);
    if (heap->callsLeft-- == 0)
        return nullptr;
    void* p = std::malloc(size == 0 ? 1 : size);
    ++heap->live;
    return p;
}

void* FailingReallocate(void* user, void* pointer, size_t size)
{
    FailingHeap* heap = static_cast<FailingHeap*>(user);
    if (heap->callsLeft-- == 0)
        return nullptr;
    return std::realloc(pointer, size);
}

void FailingFree(void* user, void* pointer)
{
    FailingHeap* heap = static_cast<FailingHeap*>(user);
    --heap->live;
    std::free(pointer);
}
} // namespace

TEST(PolygonTessellator, AllocatorFailingAtEveryCallNeverLeaksOrEscapes)
{
    const Contour eight = {{0, 0}, {4, 4}, {4, 0}, {0, 2}};
    const int kinds[] = {kTessPolygons, kTessConnectedPolygons, kTessBoundaryContours};
    for (int kind : kinds)
    {
        bool succeeded = false;
        for (int n = 0; n < 10000 && !succeeded; ++n)
        {
            SCOPED_TRACE(n);
            FailingHeap heap = {n, 0};
            // Tiny blocks make the pools ask for more along the way.
            TessAllocator allocator = {FailingAllocate, FailingReallocate, FailingFree, &heap, 16, 16, 16, 16, 16, 0};
            PolygonTessellator* tess = PolygonTessellator::Create(&allocator);
            if (tess == nullptr)
            {
                EXPECT_EQ(0, heap.live);
                continue;
            }
            tess->AddContour(2, kSquareA.data(), sizeof(Point), 4);
            tess->AddContour(2, kSquareB.data(), sizeof(Point), 4);
            tess->AddContour(2, eight.data(), sizeof(Point), 4);
            int result = tess->Tessellate(kTessWindingNonZero, kind, 6, 2, nullptr);
            if (result == 0)
            {
                // A failed call leaves nothing a caller could misread.
                EXPECT_EQ(0, tess->GetElementCount());
                EXPECT_EQ(0, tess->GetVertexCount());
            }
            else
            {
                succeeded = heap.callsLeft >= 0;
                EXPECT_GT(tess->GetElementCount(), 0);
            }
            PolygonTessellator::Destroy(tess);
            EXPECT_EQ(0, heap.live);
        }
        EXPECT_TRUE(succeeded);
    }
}

TEST(PolygonTessellator, ContoursAtTheEdgeOfFloatPrecisionEndWithoutCrashing)
{
    // Denormal coordinates make every product of the sweep's predicates
    // underflow; the broken order is detected and the call fails cleanly.
    const float tiny[5][2] = {{0.0f, 9.394770696e-38f},
                              {5.605193857e-45f, 1.919778896e-43f},
                              {0.0f, 3.587324068e-43f},
                              {2.242077542e-44f, 0.0f},
                              {5.184804318e-44f, 8.265194654e-40f}};
    PolygonTessellator* tess = PolygonTessellator::Create(nullptr);
    tess->AddContour(2, tiny, sizeof(tiny[0]), 5);
    int result = tess->Tessellate(kTessWindingAbsGeqTwo, kTessPolygons, 3, 2, nullptr);
    if (result == 0)
    {
        EXPECT_EQ(0, tess->GetElementCount());
        EXPECT_EQ(0, tess->GetVertexCount());
    }
    PolygonTessellator::Destroy(tess);
}
