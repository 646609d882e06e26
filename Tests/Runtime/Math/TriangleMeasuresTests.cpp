#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Math/Ray.h"
#include "Runtime/Math/TriangleMeasures.h"
#include "Tests/Runtime/Math/MathTestHelpers.h"

TEST(TriangleArea, SignedTwoDAndUnsignedThreeD)
{
    struct Case
    {
        Vector2f a, b, c;
        float expected;
    } cases[] = {
        {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), -0.5f},
        {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 0), 0.5f},
        {Vector2f(1, 1), Vector2f(3, 1), Vector2f(3, 4), -3.0f},
        {Vector2f(0, 0), Vector2f(1, 1), Vector2f(2, 2), 0.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_FLOAT_EQ(TriangleArea2D(c.a, c.b, c.c), c.expected);
        const Vector3f points[3] = {Vector3f(c.a.x, c.a.y, 9), Vector3f(c.b.x, c.b.y, -9), Vector3f(c.c.x, c.c.y, 1)};
        EXPECT_FLOAT_EQ(TriangleArea2DOfPoints3(points), c.expected);
    }
    EXPECT_FLOAT_EQ(TriangleArea3D(Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 0, 3)), 3.0f);
    EXPECT_EQ(TriangleArea3D(Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(2, 2, 2)), 0.0f);
}

TEST(ProjectedAreas, BoxFacesAndProjections)
{
    Vector3f unitCube[8];
    AABB(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0.5f, 0.5f, 0.5f)).ComputeCorners(unitCube);
    EXPECT_FLOAT_EQ(ProjectedBoxFacesArea(unitCube), 2.0f);

    // Linear projection with factor c / (a |p| + b) = 1 leaves the area alone.
    EXPECT_FLOAT_EQ(ProjectedBoxAreaLinear(unitCube, 0.0f, 1.0f, 1.0f), 2.0f);
    EXPECT_FLOAT_EQ(ProjectedBoxAreaLinear(unitCube, 0.0f, 1.0f, 2.0f), 8.0f);
    const Vector3f triangle[3] = {Vector3f(0, 0, 5), Vector3f(2, 0, 5), Vector3f(0, 2, 5)};
    EXPECT_FLOAT_EQ(ProjectedTriangleAreaLinear(triangle, 0.0f, 1.0f, 3.0f), 18.0f);

    // Perspective: the factor shrinks with distance, so a farther box covers less.
    Vector3f nearBox[8], farBox[8];
    AABB(Vector3f(0, 0, -5), Vector3f(1, 1, 1)).ComputeCorners(nearBox);
    AABB(Vector3f(0, 0, -50), Vector3f(1, 1, 1)).ComputeCorners(farBox);
    const float nearArea = ProjectedBoxAreaPerspective(nearBox, 60, 0.3f, 1000, 1080);
    const float farArea = ProjectedBoxAreaPerspective(farBox, 60, 0.3f, 1000, 1080);
    EXPECT_GT(nearArea, 0.0f);
    EXPECT_NEAR(nearArea / farArea, 100.0f, 15.0f);
    const Vector3f farTriangle[3] = {Vector3f(0, 0, -10), Vector3f(1, 0, -10), Vector3f(0, 1, -10)};
    // Each point scaled by k s / 2 / w, with w from its distance (not its depth).
    const double k = 1.0 / std::tan(30.0 * 3.14159265358979 / 180.0);
    double projected[3][2];
    for (int i = 0; i < 3; ++i)
    {
        const double w = (1000.3 / 999.7) * Magnitude(farTriangle[i]) + 2.0 * 0.3 * 1000.0 / 999.7;
        const double factor = k * 1080 * 0.5 / w;
        projected[i][0] = farTriangle[i].x * factor;
        projected[i][1] = farTriangle[i].y * factor;
    }
    const double expected = 0.5 * std::fabs((projected[1][0] - projected[0][0]) * (projected[2][1] - projected[0][1]) -
                                            (projected[2][0] - projected[0][0]) * (projected[1][1] - projected[0][1]));
    EXPECT_NEAR(ProjectedTriangleAreaPerspective(farTriangle, 60, 0.3f, 1000, 1080), expected, expected * 1e-4);
}

TEST(TriangleViewWeight, FacingViewerWeighsMostAndEdgeOnNothing)
{
    const Vector3f triangle[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    const float facing = TriangleViewWeight(triangle, Vector3f(1.0f / 3, 1.0f / 3, 10), 60, 1, 1);
    const float sinHalf = std::sin(30.0f * 3.1415927f / 180.0f);
    EXPECT_NEAR(facing, 0.5f * sinHalf * sinHalf / 10.0f, 1e-6f);
    EXPECT_NEAR(TriangleViewWeight(triangle, Vector3f(10, 1.0f / 3, 0), 60, 1, 1), 0.0f, 1e-6f);
    EXPECT_NEAR(TriangleViewWeight(triangle, Vector3f(1.0f / 3, 1.0f / 3, -10), 60, 2, 3), facing * 6, 1e-6f);
}

TEST(ClipPolygonToPlaneFront, CasesTable)
{
    const Plane plane(0, 0, 1, 0); // z >= 0 in front
    signed char scratch[8];
    Vector3f out[16];
    const Vector3f flat[3] = {Vector3f(0, 0, 0.0005f), Vector3f(1, 0, -0.0009f), Vector3f(0, 1, 0)};
    EXPECT_EQ(ClipPolygonToPlaneFront(3, flat, plane, scratch, out), 3);
    EXPECT_EQ(out[1], flat[1]);

    const Vector3f square[4] = {Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 0, -1), Vector3f(0, 0, -1)};
    EXPECT_EQ(ClipPolygonToPlaneFront(4, square, plane, scratch, out), 4);
    int onPlane = 0;
    for (int i = 0; i < 4; ++i)
        onPlane += std::fabs(out[i].z) < 1e-6f ? 1 : 0;
    EXPECT_EQ(onPlane, 2);

    const Vector3f behind[3] = {Vector3f(0, 0, -1), Vector3f(1, 0, -1), Vector3f(0, 1, -1)};
    EXPECT_EQ(ClipPolygonToPlaneFront(3, behind, plane, scratch, out), 0);
    EXPECT_EQ(ClipPolygonToPlaneFront(0, behind, plane, scratch, out), 0);
    EXPECT_EQ(ClipPolygonToPlaneFront(-2, behind, plane, scratch, out), -2);

    // A vertex on the plane never makes a crossing.
    const Vector3f touching[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 1), Vector3f(0, 1, -1)};
    EXPECT_EQ(ClipPolygonToPlaneFront(3, touching, plane, scratch, out), 3);
    EXPECT_EQ(out[0], touching[0]);
    EXPECT_EQ(out[1], touching[1]);
    EXPECT_NEAR(out[2].z, 0.0f, 1e-6f);
}

TEST(SqrDistancePointToLine, InfiniteInBothDirections)
{
    const Ray line(Vector3f(1, 0, 0), Vector3f(2, 0, 0));
    EXPECT_EQ(SqrDistancePointToLine(line, Vector3f(5, 0, 0)), 0.0f);
    EXPECT_EQ(SqrDistancePointToLine(line, Vector3f(-7, 0, 0)), 0.0f);
    EXPECT_FLOAT_EQ(SqrDistancePointToLine(line, Vector3f(-7, 3, 4)), 25.0f);
}
