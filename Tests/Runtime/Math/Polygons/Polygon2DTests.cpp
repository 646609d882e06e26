#include "Runtime/Math/Polygons/Polygon2D.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
Polygon2DPath MakePath(const std::vector<Vector2f>& points)
{
    Polygon2DPath path(kMemTempAlloc);
    for (const Vector2f& p : points)
        path.push_back(p);
    return path;
}

std::vector<Vector2f> Points(const Polygon2DPath& path)
{
    return std::vector<Vector2f>(path.begin(), path.end());
}
} // namespace

TEST(Polygon2D, SetPathBoundsCheck)
{
    const Polygon2DPath triangle = MakePath({{0, 0}, {1, 0}, {0, 1}});
    {
        Polygon2D polygon;
        polygon.SetPath(0, triangle);
        ASSERT_EQ(1u, polygon.GetPathCount());
        EXPECT_EQ(Points(triangle), Points(polygon.GetPath(0)));
        // The copy takes the polygon's label, not the source's.
        EXPECT_EQ(kMemDefault, polygon.GetPath(0).GetMemoryLabel());
    }
    const int badIndexes[] = {1, -1};
    for (int index : badIndexes)
    {
        SCOPED_TRACE(index);
        Polygon2D polygon;
        orvix::test::LogMessageRecorder recorder;
        polygon.SetPath(index, triangle);
        EXPECT_EQ(1u, recorder.CountContaining("Failed setting path. Index is out of bounds."));
        EXPECT_EQ(0u, polygon.GetPathCount());
    }
}

TEST(Polygon2D, SetPathCountKeepsExistingPaths)
{
    Polygon2D polygon;
    polygon.SetPath(0, MakePath({{1, 2}, {3, 4}}));
    polygon.SetPathCount(3);
    ASSERT_EQ(3u, polygon.GetPathCount());
    EXPECT_EQ(2u, polygon.GetPath(0).size());
    EXPECT_TRUE(polygon.GetPath(1).empty());
    EXPECT_EQ(3u, polygon.GetPaths().capacity());
    polygon.SetPathCount(0);
    EXPECT_EQ(0u, polygon.GetPathCount());
}

TEST(Polygon2D, SetPointsAndCopies)
{
    const Vector2f points[] = {{1, 1}, {2, 2}, {3, 3}};
    Polygon2D polygon;
    polygon.SetPathCount(4);
    polygon.SetPoints(points, 3);
    ASSERT_EQ(1u, polygon.GetPathCount());
    EXPECT_EQ((std::vector<Vector2f>{{1, 1}, {2, 2}, {3, 3}}), Points(polygon.GetPath(0)));

    Polygon2D copy;
    copy.CopyFrom(polygon);
    EXPECT_EQ(Points(polygon.GetPath(0)), Points(copy.GetPath(0)));
    copy.CopyFrom(copy);
    EXPECT_EQ(1u, copy.GetPathCount());

    // Copying an empty polygon leaves no storage behind.
    Polygon2D empty;
    copy.CopyFrom(empty);
    EXPECT_EQ(0u, copy.GetPathCount());
    EXPECT_EQ(0u, copy.GetPaths().capacity());
}

TEST(Polygon2D, EllipseAndDefaultSquare)
{
    Polygon2D polygon;
    polygon.GenerateEllipse(4, Vector2f(1, 1), Vector2f(0, 0));
    ASSERT_EQ(1u, polygon.GetPathCount());
    const Vector2f expected[] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
    ASSERT_EQ(4u, polygon.GetPath(0).size());
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(expected[i].x, polygon.GetPath(0)[i].x, 1e-6f);
        EXPECT_NEAR(expected[i].y, polygon.GetPath(0)[i].y, 1e-6f);
    }
    polygon.GenerateEllipse(0, Vector2f(1, 1), Vector2f(0, 0));
    ASSERT_EQ(1u, polygon.GetPathCount());
    EXPECT_TRUE(polygon.GetPath(0).empty());

    polygon.SetDefaultSquare();
    EXPECT_EQ((std::vector<Vector2f>{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}), Points(polygon.GetPath(0)));
}

TEST(Polygon2D, ReplaceNonFinitePoints)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Polygon2D polygon;
    polygon.SetPath(0, MakePath({{nan, 3}, {1e38f, 3}, {2, -inf}, {4, 5}}));
    polygon.ReplaceNonFinitePoints();
    EXPECT_EQ((std::vector<Vector2f>{{0, 0}, {1e38f, 3}, {0, 0}, {4, 5}}), Points(polygon.GetPath(0)));
}

TEST(Polygon2D, NearestPointAndEdge)
{
    Polygon2D polygon;
    polygon.SetPath(0, MakePath({{0, 0}, {10, 0}, {0, 10}}));
    polygon.SetPathCount(2);
    polygon.SetPath(1, MakePath({{20, 20}, {20, 20}}));

    int path = -1, index = -1, start = -1, end = -1;
    float distance = -1;
    ASSERT_TRUE(polygon.FindNearestPoint(Vector2f(9, 1), path, index, distance));
    EXPECT_EQ(0, path);
    EXPECT_EQ(1, index);
    EXPECT_FLOAT_EQ(std::sqrt(2.0f), distance);

    // Near the closing edge (0,10)-(0,0): only the closed walk visits it.
    ASSERT_TRUE(polygon.FindNearestEdge(Vector2f(-1, 5), path, start, end, distance, true));
    EXPECT_EQ(0, path);
    EXPECT_EQ(2, start);
    EXPECT_EQ(0, end);
    EXPECT_FLOAT_EQ(1, distance);
    ASSERT_TRUE(polygon.FindNearestEdge(Vector2f(-1, 5), path, start, end, distance, false));
    EXPECT_EQ(1, start);
    EXPECT_EQ(2, end);

    // A zero-length edge reports its start point's distance.
    ASSERT_TRUE(polygon.FindNearestEdge(Vector2f(23, 24), path, start, end, distance, false));
    EXPECT_EQ(1, path);
    EXPECT_FLOAT_EQ(5, distance);

    Polygon2D empty;
    path = 42;
    EXPECT_FALSE(empty.FindNearestPoint(Vector2f(0, 0), path, index, distance));
    EXPECT_FALSE(empty.FindNearestEdge(Vector2f(0, 0), path, start, end, distance, true));
    EXPECT_EQ(42, path);
}

namespace
{
Polygon2DPathList* gFakeShape = nullptr;
int gOutlineRequests = 0;

const Polygon2DPathList* FakePhysicsShape(const Sprite&)
{
    return gFakeShape;
}

void FakeOutline(const Sprite&, uint8_t alpha, uint8_t holes, Polygon2DPathList& paths, int extrusion, float detail)
{
    ++gOutlineRequests;
    EXPECT_EQ(200, alpha);
    EXPECT_EQ(1, holes);
    EXPECT_EQ(0, extrusion);
    EXPECT_FLOAT_EQ(0.25f, detail);
    paths.Resize(2);
    paths[0].push_back(Vector2f(1, 1));
    paths[1].push_back(Vector2f(2, 2));
}

const Polygon2DSpriteSource kFakeSource = {FakePhysicsShape, FakeOutline};
} // namespace

TEST(Polygon2D, GenerateFromSpriteTakesThePhysicsShapeOrTheOutline)
{
    SetPolygon2DSpriteSource(&kFakeSource);
    const Sprite& sprite = *reinterpret_cast<const Sprite*>(&kFakeSource);

    Polygon2D polygon;
    gOutlineRequests = 0;
    polygon.GenerateFromSprite(sprite, Vector2f(0, 0), 200, 1, 0.25f);
    EXPECT_EQ(1, gOutlineRequests);
    ASSERT_EQ(2u, polygon.GetPathCount());
    EXPECT_EQ(Vector2f(2, 2), polygon.GetPath(1)[0]);

    Polygon2DPathList shape(kMemTempAlloc);
    shape.Resize(1);
    shape[0].push_back(Vector2f(5, 6));
    gFakeShape = &shape;
    polygon.GenerateFromSprite(sprite, Vector2f(1, -1), 200, 1, 0.25f);
    EXPECT_EQ(1, gOutlineRequests);
    ASSERT_EQ(1u, polygon.GetPathCount());
    EXPECT_EQ(Vector2f(6, 5), polygon.GetPath(0)[0]);
    gFakeShape = nullptr;
    SetPolygon2DSpriteSource(nullptr);
}
