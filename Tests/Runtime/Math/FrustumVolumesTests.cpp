#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/FrustumVolumes.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Math/Sphere.h"
#include "Tests/Runtime/Math/MathTestHelpers.h"

using math_test::NearVector;

namespace
{
const Vector3f kUnitCube[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                               {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
}

TEST(FrustumCornersFromMatrix, IdentityGivesTheUnitCubeAndZeroWGivesTheOrigin)
{
    Vector3f corners[8];
    FrustumCornersFromMatrix(Matrix4x4f::identity, corners);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], kUnitCube[i]) << i;

    // w = 1 + x vanishes at the corners with x = -1.
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(3, 0) = 1.0f;
    FrustumCornersFromMatrix(m, corners);
    EXPECT_EQ(corners[0], Vector3f(0, 0, 0));
    EXPECT_EQ(corners[3], Vector3f(0, 0, 0));
    EXPECT_TRUE(NearVector(corners[1], Vector3f(0.5f, -0.5f, -0.5f), 1e-6f));

    // The inverse view-projection of a camera gives its frustum back.
    Matrix4x4f projection, inverse;
    projection.SetPerspective(90, 1, 1, 10);
    ASSERT_TRUE(InvertMatrix4x4Full(projection, inverse));
    FrustumCornersFromMatrix(inverse, corners);
    EXPECT_TRUE(NearVector(corners[0], Vector3f(-1, -1, -1), 1e-5f));
    EXPECT_TRUE(NearVector(corners[6], Vector3f(10, 10, -10), 1e-3f));
}

TEST(InterpolateFrustumSlice, FractionsZeroAndOneKeepTheCornersAndHalfwaySlices)
{
    Vector3f out[8];
    InterpolateFrustumSlice(kUnitCube, 0.0f, 1.0f, out);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], kUnitCube[i]);
    InterpolateFrustumSlice(kUnitCube, 0.25f, 0.5f, out);
    EXPECT_EQ(out[0].z, -0.5f);
    EXPECT_EQ(out[4].z, 0.0f);
    // In place, as callers do.
    Vector3f corners[8];
    std::copy(kUnitCube, kUnitCube + 8, corners);
    InterpolateFrustumSlice(corners, 0.5f, 1.0f, corners);
    EXPECT_EQ(corners[0].z, 0.0f);
    EXPECT_EQ(corners[4].z, 1.0f);
}

TEST(BoundingSpheres, CircumscribedAndSliceFallbacks)
{
    Vector3f center;
    float radius = 0;
    EXPECT_NEAR(CircumscribedSphere(Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), center,
                                    radius),
                1.0f, 1e-6f);
    EXPECT_TRUE(NearVector(center, Vector3f(0, 0, 0), 1e-6f));

    EXPECT_NEAR(FrustumSliceBoundingSphere(kUnitCube, center, radius), std::sqrt(3.0f), 1e-5f);
    EXPECT_TRUE(NearVector(center, Vector3f(0, 0, 0), 1e-5f));

    // A long thin far end: the far-diagonal sphere contains the near corners.
    Vector3f wide[8];
    std::copy(kUnitCube, kUnitCube + 8, wide);
    for (int i = 4; i < 8; ++i)
        wide[i] = Vector3f(kUnitCube[i].x * 10, kUnitCube[i].y * 10, 2);
    FrustumSliceBoundingSphere(wide, center, radius);
    EXPECT_TRUE(NearVector(center, (wide[5] + wide[7]) * 0.5f, 1e-6f));
    EXPECT_NEAR(radius, Magnitude(wide[5] - center), 1e-5f);
}

TEST(SpotLightVolumes, PyramidCornersAndBoundingSphere)
{
    Matrix4x4f light;
    light.SetTranslate(Vector3f(1, 2, 3));
    Vector3f points[5];
    SpotLightPyramidCorners(light, 4.0f, 2.0f, points);
    EXPECT_EQ(points[0], Vector3f(1, 2, 3));
    EXPECT_EQ(points[1], Vector3f(-1, 0, 7));
    EXPECT_EQ(points[2], Vector3f(3, 0, 7));
    EXPECT_EQ(points[3], Vector3f(3, 4, 7));
    EXPECT_EQ(points[4], Vector3f(-1, 4, 7));

    Sphere sphere;
    SpotLightBoundingSphere(Matrix4x4f::identity, 1.0f, 1.0f, sphere);
    EXPECT_FLOAT_EQ(sphere.radius, 1.0f);
    EXPECT_EQ(sphere.center, Vector3f(0, 0, 1));
    // The sphere passes through the apex and the base rim.
    SpotLightBoundingSphere(light, 4.0f, 2.0f, sphere);
    EXPECT_NEAR(Magnitude(points[0] - sphere.center), sphere.radius, 1e-5f);
    EXPECT_NEAR(Magnitude(Vector3f(1, 2 + 2, 7) - sphere.center), sphere.radius, 1e-5f);
}

TEST(ClipPolygonByPlane, TriangleQuadAndWhollyBehind)
{
    const Plane plane(0, 1, 0, 0); // y >= 0 kept
    const Vector3f triangle[3] = {Vector3f(0, 1, 0), Vector3f(1, 1, 0), Vector3f(0.5f, -1, 0)};
    Vector3f out[8];
    Vector3f cuts[8];
    std::uint8_t count = 0, cutCount = 0;
    EXPECT_TRUE(ClipPolygonByPlane(3, triangle, plane, count, out, cutCount, cuts));
    EXPECT_EQ(count, 4);
    EXPECT_EQ(cutCount, 2);
    for (int i = 0; i < cutCount; ++i)
        EXPECT_NEAR(cuts[i].y, 0.0f, 1e-6f);

    const Vector3f behind[3] = {Vector3f(0, -1, 0), Vector3f(1, -1, 0), Vector3f(0, -2, 0)};
    EXPECT_FALSE(ClipPolygonByPlane(3, behind, plane, count, out, cutCount, cuts));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(cutCount, 2) << "the caller owns and resets the cut list";

    const Vector3f onPlane[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1)};
    EXPECT_TRUE(ClipPolygonByPlane(3, onPlane, plane, count, out, cutCount, cuts));
    EXPECT_EQ(count, 3);

    const Vector3f segment[2] = {Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
    EXPECT_FALSE(ClipPolygonByPlane(2, segment, plane, count, out, cutCount, cuts));
    EXPECT_EQ(count, 0);
}

TEST(ClipPolygonByPlane, LargeInputIsCutOffAtTheCapacities)
{
    // A zig-zag of 255 vertices crossing the plane at every edge.
    std::vector<Vector3f> zigzag(255);
    for (int i = 0; i < 255; ++i)
        zigzag[i] = Vector3f(float(i), (i % 2) ? 1.0f : -1.0f, 0);
    const Plane plane(0, 1, 0, 0);
    std::vector<Vector3f> out(300, Vector3f(7, 7, 7));
    std::vector<Vector3f> cuts(300, Vector3f(7, 7, 7));
    std::uint8_t count = 0, cutCount = 0;
    EXPECT_TRUE(ClipPolygonByPlane(255, zigzag.data(), plane, count, out.data(), 16, cutCount, cuts.data(), 10));
    EXPECT_EQ(count, 16);
    EXPECT_EQ(cutCount, 10);
    EXPECT_EQ(out[16], Vector3f(7, 7, 7));
    EXPECT_EQ(cuts[10], Vector3f(7, 7, 7));

    // The plain form never lets an 8-bit count wrap.
    cutCount = 250;
    EXPECT_TRUE(ClipPolygonByPlane(255, zigzag.data(), plane, count, out.data(), cutCount, cuts.data()));
    EXPECT_EQ(count, 255);
    EXPECT_EQ(cutCount, 255);
}

TEST(ProjectClippedPolygonsBounds, ClipsProjectsAndClamps)
{
    const Vector3f quad[4] = {Vector3f(-0.5f, -0.5f, -2), Vector3f(0.5f, -0.5f, -2), Vector3f(0.5f, 0.5f, -2),
                              Vector3f(-0.5f, 0.5f, -2)};
    const std::uint8_t counts[1] = {4};
    const Plane nearPlane(0, 0, -1, -1); // z <= -1 kept
    Matrix4x4f projection;
    projection.SetPerspective(90, 1, 1, 100);
    AABBMinMax bounds = AABBMinMax::Empty();
    ProjectClippedPolygonsBounds(quad, counts, 1, nearPlane, projection, bounds);
    EXPECT_NEAR(bounds.m_Min.x, -0.25f, 1e-5f);
    EXPECT_NEAR(bounds.m_Max.y, 0.25f, 1e-5f);

    // Wholly behind the plane: bounds stay as set, apart from the clamping.
    const Vector3f behind[4] = {Vector3f(-5, -5, 0), Vector3f(5, -5, 0), Vector3f(5, 5, 0), Vector3f(-5, 5, 0)};
    AABBMinMax preset(Vector3f(-3, -3, -3), Vector3f(3, 3, 3));
    ProjectClippedPolygonsBounds(behind, counts, 1, nearPlane, projection, preset);
    EXPECT_EQ(preset.m_Min, Vector3f(-1, -1, -3));
    EXPECT_EQ(preset.m_Max, Vector3f(1, 1, 3));
}

TEST(ProjectClippedPolygonsBounds, MorePolygonsThanTheWorkingCopyHoldsAreCutOff)
{
    // 200 triangles (600 vertices) against working room for 64 polygons and 128 vertices.
    std::vector<Vector3f> vertices;
    std::vector<std::uint8_t> counts(200, 3);
    for (int i = 0; i < 200; ++i)
    {
        const float x = i < 60 ? 0.0f : 50.0f;
        vertices.push_back(Vector3f(x, 0, -2));
        vertices.push_back(Vector3f(x + 0.1f, 0, -2));
        vertices.push_back(Vector3f(x, 0.1f, -2));
    }
    AABBMinMax bounds = AABBMinMax::Empty();
    ProjectClippedPolygonsBounds(vertices.data(), counts.data(), 200, Plane(0, 0, -1, -1), Matrix4x4f::identity,
                                 bounds);
    EXPECT_LE(bounds.m_Max.x, 50.1f);
    EXPECT_GE(bounds.m_Min.x, -1.0f);
}

TEST(ClipFrustumToBoxAndExtrude, OutsideGivesNothingInsideGivesEachVertexAndItsExit)
{
    const AABBMinMax box(Vector3f(-10, -10, -10), Vector3f(10, 10, 10));
    dynamic_array<Vector3f> points(kMemTempAlloc);
    Vector3f far[8];
    for (int i = 0; i < 8; ++i)
        far[i] = kUnitCube[i] + Vector3f(100, 0, 0);
    ClipFrustumToBoxAndExtrude(far, Vector3f(0, -1, 0), box, points);
    EXPECT_EQ(points.size(), 0u);

    ClipFrustumToBoxAndExtrude(kUnitCube, Vector3f(0, -1, 0), box, points);
    // Six quads survive unclipped: 24 vertices, each with its exit point towards +y.
    ASSERT_EQ(points.size(), 48u);
    for (std::size_t i = 0; i < points.size(); i += 2)
    {
        EXPECT_EQ(points[i + 1].x, points[i].x);
        EXPECT_FLOAT_EQ(points[i + 1].y, 10.0f);
        EXPECT_EQ(points[i + 1].z, points[i].z);
    }

    // A zero direction gives each vertex twice.
    dynamic_array<Vector3f> still(kMemTempAlloc);
    ClipFrustumToBoxAndExtrude(kUnitCube, Vector3f(0, 0, 0), box, still);
    ASSERT_EQ(still.size(), 48u);
    EXPECT_EQ(still[0], still[1]);
}

TEST(ClipFrustumToBoxAndExtrude, ClippedFrustumIsClosedByTheCutPoints)
{
    const AABBMinMax box(Vector3f(-10, 0, -10), Vector3f(10, 10, 10));
    dynamic_array<Vector3f> points(kMemTempAlloc);
    ClipFrustumToBoxAndExtrude(kUnitCube, Vector3f(0, 0, 1), box, points);
    ASSERT_GT(points.size(), 0u);
    for (const Vector3f& p : points)
    {
        EXPECT_GE(p.y, -1e-5f);
        EXPECT_TRUE(box.Contains(p) || std::fabs(p.z + 10.0f) < 1e-4f);
    }
}
