#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/BoundsInt.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Rotations.h"
#include "Runtime/Math/Sphere.h"
#include "Tests/Runtime/Math/MathTestHelpers.h"

using math_test::NearVector;
using math_test::RandomSource;

namespace
{
const float kInf = std::numeric_limits<float>::infinity();
}

TEST(AABB, CornerOrdersOfTheTwoBoxForms)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    Vector3f corners[8];
    box.ComputeCorners(corners);
    const AABBMinMax minMax(Vector3f(-1, -2, -3), Vector3f(1, 2, 3));
    Vector3f rim[8];
    minMax.ComputeCorners(rim);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(corners[i], Vector3f((i & 1) ? 1 : -1, (i & 2) ? 2 : -2, (i & 4) ? 3 : -3)) << i;
    }
    EXPECT_EQ(corners[2], Vector3f(-1, 2, -3));
    EXPECT_EQ(rim[2], Vector3f(1, 2, -3));
    const int rimFromAabb[8] = {0, 1, 3, 2, 4, 5, 7, 6};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(rim[i], corners[rimFromAabb[i]]) << i;

    const AABB flat(Vector3f(4, 5, 6), Vector3f(0, 0, 0));
    flat.ComputeCorners(corners);
    for (const Vector3f& c : corners)
        EXPECT_EQ(c, Vector3f(4, 5, 6));
    EXPECT_TRUE(flat.Contains(Vector3f(4, 5, 6)));
}

TEST(AABB, ContainmentIsInclusiveAndNanNeverFails)
{
    const AABB box(Vector3f(1, 1, 1), Vector3f(1, 1, 1));
    const AABBMinMax minMax(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        Vector3f p;
        bool inside;
    } cases[] = {
        {Vector3f(1, 1, 1), true},       {Vector3f(0, 0, 0), true},        {Vector3f(2, 2, 2), true},
        {Vector3f(2.001f, 1, 1), false}, {Vector3f(1, -0.001f, 1), false}, {Vector3f(1, 1, 3), false},
        {Vector3f(nan, 1, 1), true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(box.Contains(c.p), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
        EXPECT_EQ(minMax.Contains(c.p), c.inside);
    }
    EXPECT_TRUE(AABB(Vector3f(1, 1, 1), Vector3f(0.5f, 1, 0.5f)).IsContainedIn(box));
    EXPECT_FALSE(AABB(Vector3f(1, 1, 1), Vector3f(0.5f, 1.5f, 0.5f)).IsContainedIn(box));
    EXPECT_FALSE(AABB(Vector3f(-1, 1, 1), Vector3f(0.5f, 0.5f, 0.5f)).IsContainedIn(box));
}

TEST(AABB, ClosestPointAndSqrDistance)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    struct Case
    {
        Vector3f p, closest;
        float sqrDistance;
    } cases[] = {
        {Vector3f(0.25f, -0.5f, 0.75f), Vector3f(0.25f, -0.5f, 0.75f), 0.0f},
        {Vector3f(1, 1, 1), Vector3f(1, 1, 1), 0.0f},
        {Vector3f(3, 0.5f, 0), Vector3f(1, 0.5f, 0), 4.0f},
        {Vector3f(-2, -3, 0), Vector3f(-1, -1, 0), 5.0f},
        {Vector3f(2, 2, 2), Vector3f(1, 1, 1), 3.0f},
    };
    for (const Case& c : cases)
    {
        Vector3f closest(9, 9, 9);
        float distance = -1.0f;
        box.ClosestPoint(c.p, closest, distance);
        EXPECT_EQ(closest, c.closest);
        EXPECT_FLOAT_EQ(distance, c.sqrDistance);
        EXPECT_FLOAT_EQ(box.SqrDistance(c.p), c.sqrDistance);
    }
}

TEST(AABB, TransformFormsAgreeAndIgnoreTheBottomRow)
{
    RandomSource random(41);
    for (int i = 0; i < 50; ++i)
    {
        const AABB box(random.Vector(-5, 5), random.Vector(0, 3));
        const Quaternionf q = random.Rotation();
        const Vector3f position = random.Vector(-5, 5);
        Matrix4x4f m;
        m.SetTR(position, q);
        AABB cheap, corners, byRotation;
        AABB::Transform(box, m, cheap);
        AABB::TransformByCorners(box, m, corners);
        AABB::TransformByRotationTranslation(box, position, q, byRotation);
        EXPECT_TRUE(NearVector(cheap.m_Center, corners.m_Center, 1e-4f));
        EXPECT_TRUE(NearVector(cheap.m_Extent, corners.m_Extent, 1e-4f));
        EXPECT_TRUE(NearVector(byRotation.m_Center, cheap.m_Center, 1e-4f));
        EXPECT_TRUE(NearVector(byRotation.m_Extent, cheap.m_Extent, 1e-4f));

        AABB local;
        AABB::InverseTransformByRotationTranslation(byRotation, position, q, local);
        EXPECT_TRUE(NearVector(local.m_Center, box.m_Center, 1e-4f));

        AABBMinMax minMax;
        AABBMinMax::Transform(AABBToMinMax(box), m, minMax);
        EXPECT_TRUE(NearVector(MinMaxToAABB(minMax).m_Center, corners.m_Center, 1e-4f));
        EXPECT_TRUE(NearVector(MinMaxToAABB(minMax).m_Extent, corners.m_Extent, 1e-4f));

        Matrix4x4f projective = m;
        projective[3] = 0.5f;
        projective[7] = -2.0f;
        projective[15] = 3.0f;
        AABB withBottomRow;
        AABB::Transform(box, projective, withBottomRow);
        EXPECT_EQ(withBottomRow.m_Center, cheap.m_Center);
        EXPECT_EQ(withBottomRow.m_Extent, cheap.m_Extent);
    }

    Matrix4x4f quarterTurn;
    quarterTurn.SetTR(Vector3f::zero, EulerToQuaternion(Vector3f(0, 0, 1.5707964f), kOrderZXY));
    AABB turned;
    AABB::Transform(AABB(Vector3f::zero, Vector3f(1, 2, 3)), quarterTurn, turned);
    EXPECT_TRUE(NearVector(turned.m_Extent, Vector3f(2, 1, 3), 1e-5f));
}

TEST(CalculateAABBOfPoints, EmptyNearIdentityAndTransformed)
{
    AABB box;
    CalculateAABBOfPoints(box, Matrix4x4f::identity, nullptr, 3);
    EXPECT_EQ(box.m_Center, Vector3f(0, 0, 0));
    EXPECT_EQ(box.m_Extent, Vector3f(kInf, kInf, kInf));
    const Vector3f points[] = {Vector3f(1, 2, 3), Vector3f(-1, 0, 5), Vector3f(0, 4, 4)};
    CalculateAABBOfPoints(box, Matrix4x4f::identity, points, 0);
    EXPECT_EQ(box.m_Extent, Vector3f(kInf, kInf, kInf));

    Matrix4x4f nearIdentity;
    nearIdentity.SetTranslate(Vector3f(1e-6f, 0, 0));
    CalculateAABBOfPoints(box, nearIdentity, points, 3);
    EXPECT_EQ(box.m_Center, Vector3f(0, 2, 4));
    EXPECT_EQ(box.m_Extent, Vector3f(1, 2, 1));

    Matrix4x4f shift;
    shift.SetTranslate(Vector3f(10, 0, 0));
    CalculateAABBOfPoints(box, shift, points, 3);
    EXPECT_EQ(box.m_Center, Vector3f(10, 2, 4));
    EXPECT_EQ(box.m_Extent, Vector3f(1, 2, 1));
}

TEST(BoundingSphereAroundOrigin, RadiusOfTheFarthestPoint)
{
    Sphere sphere(Vector3f(5, 5, 5), 9.0f);
    BoundingSphereAroundOrigin(sphere, nullptr, 0);
    EXPECT_EQ(sphere.center, Vector3f(0, 0, 0));
    EXPECT_EQ(sphere.radius, 0.0f);
    const Vector3f points[] = {Vector3f(1, 0, 0), Vector3f(0, -3, 4), Vector3f(2, 2, 0)};
    BoundingSphereAroundOrigin(sphere, points, 3);
    EXPECT_FLOAT_EQ(sphere.radius, 5.0f);
}

TEST(BoundsInt, ContainsTheUpperFaceAndNothingPast)
{
    const BoundsInt bounds{{1, 2, 3}, {4, 5, 6}};
    struct Case
    {
        Vector4i p;
        bool inside;
    } cases[] = {
        {{1, 2, 3, 99}, true}, {{5, 7, 9, 0}, true},   {{6, 7, 9, 0}, false},
        {{0, 2, 3, 0}, false}, {{3, 4, 10, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bounds.Contains(c.p), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;

    EXPECT_TRUE((BoundsInt{{2, 3, 4}, {3, 4, 5}}).IsContainedIn(bounds));
    EXPECT_FALSE((BoundsInt{{2, 3, 4}, {4, 4, 5}}).IsContainedIn(bounds));
    EXPECT_FALSE((BoundsInt{{0, 3, 4}, {1, 1, 1}}).IsContainedIn(bounds));

    Vector4i corners[8];
    bounds.ComputeCorners(corners);
    EXPECT_EQ(corners[0], (Vector4i{1, 2, 3, 0}));
    EXPECT_EQ(corners[2], (Vector4i{1, 7, 3, 0}));
    EXPECT_EQ(corners[7], (Vector4i{5, 7, 9, 0}));
}

TEST(BoundsInt, HugeBoxesDoNotOverflow)
{
    const BoundsInt huge{{2147483000, 0, 0}, {2147483000, 1, 1}};
    EXPECT_TRUE(huge.Contains({2147483647, 0, 0, 0}));
    EXPECT_FALSE(huge.Contains({0, 0, 0, 0}));
    EXPECT_TRUE((BoundsInt{{2147483000, 0, 0}, {10, 1, 1}}).IsContainedIn(huge));
}
