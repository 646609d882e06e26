#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Culling.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Ray.h"
#include "Runtime/Math/Sphere.h"
#include "Tests/Runtime/Math/MathTestHelpers.h"

using math_test::NearVector;
using math_test::RandomSource;

namespace
{
bool SamePlane(const Plane& a, const Plane& b, float tolerance)
{
    return NearVector(a.normal, b.normal, tolerance) && std::fabs(a.distance - b.distance) <= tolerance;
}

const AABB kUnitBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
} // namespace

TEST(ExtractProjectionPlanes, IdentityGivesTheUnitCubeFaces)
{
    Plane planes[6];
    ExtractProjectionPlanes(Matrix4x4f::identity, planes);
    const Plane expected[6] = {Plane(1, 0, 0, 1),  Plane(-1, 0, 0, 1), Plane(0, 1, 0, 1),
                               Plane(0, -1, 0, 1), Plane(0, 0, 1, 1),  Plane(0, 0, -1, 1)};
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(SamePlane(planes[i], expected[i], 0.0f)) << i;
}

TEST(ExtractProjectionPlanes, PerspectivePlanesAreNormalisedAndBoundTheFrustum)
{
    Matrix4x4f projection;
    projection.SetPerspective(90, 1, 1, 100);
    Plane planes[6];
    ExtractProjectionPlanes(projection, planes);
    for (const Plane& p : planes)
        EXPECT_NEAR(Magnitude(p.normal), 1.0f, 1e-6f);
    EXPECT_NEAR(planes[kPlaneFrustumNear].GetDistanceToPoint(Vector3f(0, 0, -1)), 0.0f, 1e-4f);
    EXPECT_NEAR(planes[kPlaneFrustumFar].GetDistanceToPoint(Vector3f(0, 0, -100)), 0.0f, 1e-2f);
    EXPECT_GT(planes[kPlaneFrustumLeft].GetDistanceToPoint(Vector3f(0, 0, -10)), 0.0f);
    EXPECT_LT(planes[kPlaneFrustumLeft].GetDistanceToPoint(Vector3f(-20, 0, -10)), 0.0f);
}

TEST(BoxPlaneTests, TouchingPassesBehindFails)
{
    struct Case
    {
        AABB box;
        bool expected;
    } cases[] = {
        {AABB(Vector3f(-2, 0, 0), Vector3f(1, 1, 1)), true}, // s + r = 0
        {AABB(Vector3f(-2.01f, 0, 0), Vector3f(1, 1, 1)), false},
        {AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1)), true},
    };
    const Plane plane(1, 0, 0, 1); // x >= -1
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntersectAABBPlanes(c.box, &plane, 1), c.expected);
        EXPECT_EQ(IntersectAABBPlanesMasked(c.box, &plane, 1u), c.expected);
        EXPECT_EQ(TestPlanesAABB(&plane, 1, c.box), c.expected);
        PlanesSoA packed[1];
        PackPlanesSoA(&plane, 1, packed);
        EXPECT_EQ(IntersectAABBPlanesSoA(c.box, packed, 1), c.expected);
    }
}

TEST(BoxPlaneTests, EmptyCountsAndMasksAlwaysPass)
{
    const Plane outside(1, 0, 0, -100);
    EXPECT_TRUE(IntersectAABBPlanes(kUnitBox, &outside, 0));
    EXPECT_TRUE(IntersectAABBPlanes(kUnitBox, &outside, -3));
    EXPECT_TRUE(IntersectAABBPlanesMasked(kUnitBox, &outside, 0u));
    EXPECT_TRUE(TestPlanesAABB(&outside, 0, kUnitBox));
    EXPECT_TRUE(TestPlanesAABB(&outside, -1, kUnitBox));
    EXPECT_TRUE(IntersectAABBPlanesSoA(kUnitBox, nullptr, 0));
    EXPECT_TRUE(IntersectSpherePlanesSoA(Sphere(Vector3f::zero, 1), nullptr, 0));
    EXPECT_FALSE(IntersectAABBPlanes(kUnitBox, &outside, 1));
}

TEST(BoxPlaneTests, MaskSkipsPlanesButAdvancesThroughThem)
{
    std::vector<Plane> planes(8, Plane(0, 1, 0, 10));
    planes[3] = Plane(1, 0, 0, -100); // rejects everything
    EXPECT_FALSE(IntersectAABBPlanesMasked(kUnitBox, planes.data(), 0xFFu));
    EXPECT_TRUE(IntersectAABBPlanesMasked(kUnitBox, planes.data(), 0xF7u));
    EXPECT_FALSE(IntersectAABBPlanesMasked(kUnitBox, planes.data(), 0x08u));
    // Count 6 tests all six, count 3 only the first three.
    planes[3] = Plane(0, 1, 0, 10);
    planes[5] = Plane(1, 0, 0, -100);
    EXPECT_FALSE(TestPlanesAABB(planes.data(), 6, kUnitBox));
    EXPECT_TRUE(TestPlanesAABB(planes.data(), 3, kUnitBox));
    EXPECT_FALSE(IntersectAABBFrustum(kUnitBox, planes.data()));
}

TEST(BoxPlaneTests, TestPlanesAABBWithMoreThan31PlanesTestsThemAll)
{
    const int counts[] = {31, 32, 40, 100};
    for (int count : counts)
    {
        std::vector<Plane> planes(count, Plane(0, 1, 0, 10));
        EXPECT_TRUE(TestPlanesAABB(planes.data(), count, kUnitBox));
        planes[count - 1] = Plane(1, 0, 0, -100);
        EXPECT_FALSE(TestPlanesAABB(planes.data(), count, kUnitBox)) << count;
    }
    // A mask with bit 31 set never shifts past bit 30 nor loops forever.
    std::vector<Plane> planes(32, Plane(0, 1, 0, 10));
    planes[31] = Plane(1, 0, 0, -100);
    EXPECT_TRUE(IntersectAABBPlanesMasked(kUnitBox, planes.data(), 0xFFFFFFFFu));
}

TEST(PackPlanesSoA, FillsTheLastGroupWithTheLastPlane)
{
    Plane planes[5];
    for (int i = 0; i < 5; ++i)
        planes[i] = Plane(float(i), float(i) + 0.1f, float(i) + 0.2f, float(i) + 0.3f);
    PlanesSoA groups[3];
    for (PlanesSoA& g : groups)
        g = PlanesSoA{{-7, -7, -7, -7}, {-7, -7, -7, -7}, {-7, -7, -7, -7}, {-7, -7, -7, -7}};
    EXPECT_EQ(PackPlanesSoA(planes, 5, groups), 8);
    for (int lane = 0; lane < 8; ++lane)
    {
        const Plane& p = planes[std::min(lane, 4)];
        const PlanesSoA& g = groups[lane / 4];
        EXPECT_EQ(g.nx[lane % 4], p.normal.x);
        EXPECT_EQ(g.ny[lane % 4], p.normal.y);
        EXPECT_EQ(g.nz[lane % 4], p.normal.z);
        EXPECT_EQ(g.d[lane % 4], p.distance);
    }
    EXPECT_EQ(groups[2].nx[0], -7.0f);
    EXPECT_EQ(PackPlanesSoA(planes, 0, groups), 0);
    EXPECT_EQ(PackPlanesSoA(planes, -2, groups), 0);
}

TEST(PackPlanesSoA, CapacityFormNeverWritesPastTheCapacity)
{
    std::vector<Plane> planes(20, Plane(1, 0, 0, 1));
    PlanesSoA groups[4];
    groups[3].nx[0] = -7.0f;
    EXPECT_EQ(PackPlanesSoA(planes.data(), 10, groups, 12), 12);
    EXPECT_EQ(PackPlanesSoA(planes.data(), 20, groups, 12), 12);
    EXPECT_EQ(groups[3].nx[0], -7.0f);
    EXPECT_EQ(PackPlanesSoA(planes.data(), 5, groups, 0), 0);
}

TEST(PlanesSoA, FourWideTestsAgreeWithTheScalarForms)
{
    RandomSource random(51);
    for (int i = 0; i < 500; ++i)
    {
        const int count = 1 + i % 10;
        Plane planes[10];
        for (int p = 0; p < count; ++p)
            planes[p] = Plane(Normalize(random.Vector(-1, 1)), random.Range(-3, 3));
        PlanesSoA groups[3];
        PackPlanesSoA(planes, count, groups, 12);
        const AABB box(random.Vector(-4, 4), random.Vector(0, 2));
        EXPECT_EQ(IntersectAABBPlanesSoA(box, groups, count), IntersectAABBPlanes(box, planes, count));
        const Sphere sphere(random.Vector(-4, 4), random.Range(0, 2));
        bool scalar = true;
        for (int p = 0; p < count; ++p)
            scalar = scalar && planes[p].GetDistanceToPoint(sphere.center) >= -sphere.radius;
        EXPECT_EQ(IntersectSpherePlanesSoA(sphere, groups, count), scalar);
    }
    // A zero-radius sphere on a plane passes.
    const Plane onPlane(0, 1, 0, 0);
    PlanesSoA group[1];
    PackPlanesSoA(&onPlane, 1, group);
    EXPECT_TRUE(IntersectSpherePlanesSoA(Sphere(Vector3f(3, 0, 3), 0.0f), group, 1));
    EXPECT_FALSE(IntersectSpherePlanesSoA(Sphere(Vector3f(3, -0.5f, 3), 0.25f), group, 1));
}

TEST(BoxBoxTests, TouchingBoxesAreStrictlyApartButInclusivelyTogether)
{
    const AABB a(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const AABB touching(Vector3f(2, 0, 0), Vector3f(1, 1, 1));
    const AABB overlapping(Vector3f(1.5f, 0.5f, 0), Vector3f(1, 1, 1));
    const AABB apart(Vector3f(0, 2.5f, 0), Vector3f(1, 1, 1));
    struct Case
    {
        AABB b;
        bool strict, inclusive;
    } cases[] = {{touching, false, true}, {overlapping, true, true}, {apart, false, false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntersectAABBAABB(a, c.b), c.strict);
        EXPECT_EQ(IntersectAABBAABBInclusive(a, c.b), c.inclusive);
        EXPECT_EQ(IntersectAABBMinMax(AABBToMinMax(a), AABBToMinMax(c.b)), c.inclusive);
    }
    AABBMinMax overlap(Vector3f(9, 9, 9), Vector3f(9, 9, 9));
    ASSERT_TRUE(IntersectionAABBMinMax(AABBToMinMax(a), AABBToMinMax(touching), overlap));
    EXPECT_EQ(overlap.m_Min, Vector3f(1, -1, -1));
    EXPECT_EQ(overlap.m_Max, Vector3f(1, 1, 1));
    AABBMinMax untouched(Vector3f(9, 9, 9), Vector3f(9, 9, 9));
    EXPECT_FALSE(IntersectionAABBMinMax(AABBToMinMax(a), AABBToMinMax(apart), untouched));
    EXPECT_EQ(untouched.m_Min, Vector3f(9, 9, 9));
}

TEST(SphereTests, StrictAndInclusivePairs)
{
    struct Case
    {
        Sphere s;
        bool strict, inclusive;
    } boxCases[] = {
        {Sphere(Vector3f(3, 0, 0), 2.0f), false, true},
        {Sphere(Vector3f(3, 0, 0), 2.5f), true, true},
        {Sphere(Vector3f(3, 3, 0), 2.0f), false, false},
    };
    for (const Case& c : boxCases)
    {
        EXPECT_EQ(IntersectAABBSphere(kUnitBox, c.s), c.strict);
        EXPECT_EQ(IntersectAABBSphereInclusive(kUnitBox, c.s), c.inclusive);
    }
    const Sphere unit(Vector3f(0, 0, 0), 1.0f);
    Case sphereCases[] = {
        {Sphere(Vector3f(3, 0, 0), 2.0f), false, true},
        {Sphere(Vector3f(2.5f, 0, 0), 2.0f), true, true},
        {Sphere(Vector3f(4, 0, 0), 2.0f), false, false},
    };
    for (const Case& c : sphereCases)
    {
        EXPECT_EQ(IntersectSphereSphere(unit, c.s), c.strict);
        EXPECT_EQ(IntersectSphereSphereInclusive(unit, c.s), c.inclusive);
    }
}

TEST(IntersectTransformedAABBSphere, UniformNonUniformAndSkewedPaths)
{
    Matrix4x4f uniform;
    uniform.SetTRS(Vector3f(10, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));
    Matrix4x4f nonUniform;
    nonUniform.SetTRS(Vector3f(10, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 3, 1));
    Matrix4x4f skewed = nonUniform;
    skewed.Get(0, 1) = 1.0f; // y axis leans along x
    struct Case
    {
        const Matrix4x4f* m;
        int flags;
        Sphere sphere;
        bool expected;
    } cases[] = {
        {&Matrix4x4f::identity, 0, Sphere(Vector3f(2.5f, 0, 0), 1.0f), false},
        {&Matrix4x4f::identity, 0, Sphere(Vector3f(1.5f, 0, 0), 1.0f), true},
        {&uniform, kUniformScaleTransform, Sphere(Vector3f(13, 0, 0), 0.9f), false},
        {&uniform, kUniformScaleTransform, Sphere(Vector3f(13, 0, 0), 1.1f), true},
        {&uniform, kUniformScaleTransform | kOddNegativeScaleTransform, Sphere(Vector3f(13, 0, 0), 1.1f), true},
        {&nonUniform, kNonUniformScaleTransform, Sphere(Vector3f(10, 0, 0), 0.1f), true},
        {&nonUniform, kNonUniformScaleTransform, Sphere(Vector3f(10, 3.5f, 0), 0.4f), false},
        {&nonUniform, kNonUniformScaleTransform, Sphere(Vector3f(10, 3.5f, 0), 0.6f), true},
        {&nonUniform, kNonUniformScaleTransform, Sphere(Vector3f(12.0f, 0, 0), 1.1f), true},
        {&nonUniform, kNonUniformScaleTransform, Sphere(Vector3f(12.2f, 0, 0), 1.1f), false},
        {&skewed, kNonUniformScaleTransform, Sphere(Vector3f(10, 0, 5), 3.0f), false},
        {&skewed, kNonUniformScaleTransform, Sphere(Vector3f(10, 0, 3), 2.5f), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntersectTransformedAABBSphere(kUnitBox, *c.m, c.flags, c.sphere), c.expected)
            << c.sphere.center.x << " " << c.sphere.center.y << " " << c.sphere.center.z << " r " << c.sphere.radius;
}

TEST(RayPlaneTests, ParallelBehindAndSegmentEnds)
{
    const Plane floor(0, 1, 0, 0);
    float t = 42.0f;
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 1, 0), Vector3f(1, 1e-7f, 0)), floor, t));
    EXPECT_EQ(t, 42.0f);
    EXPECT_TRUE(IntersectRayPlane(Ray(Vector3f(0, 2, 0), Vector3f(0, -1, 0)), floor, t));
    EXPECT_FLOAT_EQ(t, 2.0f);
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 0, 0), Vector3f(0, -1, 0)), floor, t));
    EXPECT_EQ(t, 0.0f);
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 2, 0), Vector3f(0, 1, 0)), floor, t));
    EXPECT_FLOAT_EQ(t, -2.0f);

    t = 42.0f;
    EXPECT_FALSE(IntersectRayPlaneFrontFacing(Ray(Vector3f(0, -2, 0), Vector3f(0, 1, 0)), floor, t));
    EXPECT_EQ(t, 42.0f);
    EXPECT_TRUE(IntersectRayPlaneFrontFacing(Ray(Vector3f(0, 2, 0), Vector3f(0, -1, 0)), floor, t));

    Vector3f point(9, 9, 9);
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(0, 2, 0), Vector3f(0, 0, 0), floor, point));
    EXPECT_EQ(point, Vector3f(0, 0, 0));
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(1, 1, 0), Vector3f(1, -1, 0), floor, point));
    EXPECT_EQ(point, Vector3f(1, 0, 0));
    point = Vector3f(9, 9, 9);
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 2, 0), Vector3f(0, 1, 0), floor, point));
    EXPECT_EQ(point, Vector3f(9, 9, 9));
}

TEST(RayNearestPlaneHit, FindsWhereARayLeavesTheFrustum)
{
    Plane planes[6];
    ExtractProjectionPlanes(Matrix4x4f::identity, planes);
    int index = 99;
    EXPECT_FLOAT_EQ(RayNearestPlaneHit(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 2)), planes, 6, index), 0.5f);
    EXPECT_EQ(index, kPlaneFrustumFar);
    EXPECT_FLOAT_EQ(RayNearestPlaneHit(Ray(Vector3f(0.5f, 0, 0), Vector3f(1, 0, 0)), planes, 6, index), 0.5f);
    EXPECT_EQ(index, kPlaneFrustumRight);

    const Plane facingAway[2] = {Plane(0, 1, 0, 0), Plane(1, 0, 0, 0)};
    EXPECT_EQ(RayNearestPlaneHit(Ray(Vector3f(0, 0, 0), Vector3f(1, 1, 0)), facingAway, 2, index), -1.0f);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(RayNearestPlaneHit(Ray(Vector3f(0, 0, 0), Vector3f(1, 1, 0)), planes, 0, index), -1.0f);
    EXPECT_EQ(index, -1);
    // Equal parameters keep the earlier plane.
    EXPECT_FLOAT_EQ(RayNearestPlaneHit(Ray(Vector3f(0, 0, 0), Vector3f(1, 1, 0)), planes, 6, index), 1.0f);
    EXPECT_EQ(index, kPlaneFrustumRight);
}

TEST(DistanceBehindPlanes, DistanceToTheClosestPlaneBehind)
{
    const Plane planes[3] = {Plane(1, 0, 0, 0), Plane(0, 1, 0, 0), Plane(0, 0, 1, 10)};
    struct Case
    {
        Vector3f p;
        float expected;
    } cases[] = {
        {Vector3f(1, 1, 1), 0.0f},
        {Vector3f(0, 0, 0), 0.0f},
        {Vector3f(-3, -1, 0), 1.0f},
        {Vector3f(-3, 5, 0), 3.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(DistanceBehindPlanes(c.p, planes, 3), c.expected);
    EXPECT_EQ(DistanceBehindPlanes(Vector3f(-5, -5, -50), planes, 0), 0.0f);
}
