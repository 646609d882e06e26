#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Math/PyramidVolume.h"
#include "Runtime/Math/Rotations.h"
#include "Runtime/Math/Sphere.h"
#include "Tests/Runtime/Math/MathTestHelpers.h"

using math_test::NearVector;
using math_test::RandomSource;

namespace
{
PyramidVolume Pyramid(const Vector3f& position, float nearDistance, float farDistance = 4.0f)
{
    return PyramidVolume(position, Matrix3x3f::identity, 2.0f, 1.0f, nearDistance, farDistance);
}

// Brute force: closest of a dense sampling of the solid.
float SampledSqrDistance(const PyramidVolume& v, const Vector3f& p)
{
    float best = 1e30f;
    const float nearDistance = std::max(v.m_NearDistance, 0.0f);
    const int steps = 40;
    for (int k = 0; k <= steps; ++k)
    {
        const float z = nearDistance + (v.m_FarDistance - nearDistance) * k / steps;
        for (int i = 0; i <= steps; ++i)
            for (int j = 0; j <= steps; ++j)
            {
                const float x = (2.0f * i / steps - 1.0f) * v.m_HalfWidth * z / v.m_FarDistance;
                const float y = (2.0f * j / steps - 1.0f) * v.m_HalfHeight * z / v.m_FarDistance;
                const Vector3f q = v.m_Position + v.m_Rotation.MultiplyVector3(Vector3f(x, y, z));
                best = std::min(best, SqrMagnitude(p - q));
            }
    }
    return best;
}
} // namespace

TEST(PyramidVolume, CornersWithAndWithoutNearDistance)
{
    dynamic_array<Vector3f> corners(kMemTempAlloc);
    Pyramid(Vector3f(1, 2, 3), 0.0f).GetCorners(corners);
    ASSERT_EQ(corners.size(), 5u);
    EXPECT_EQ(corners[4], Vector3f(1, 2, 3));
    EXPECT_EQ(corners[0], Vector3f(-1, 1, 7));

    dynamic_array<Vector3f> withNear(kMemTempAlloc);
    Pyramid(Vector3f(0, 0, 0), 2.0f).GetCorners(withNear);
    ASSERT_EQ(withNear.size(), 8u);
    EXPECT_EQ(withNear[0], Vector3f(-2, -1, 4));
    EXPECT_EQ(withNear[1], Vector3f(-1, -0.5f, 2));
    EXPECT_EQ(withNear[2], Vector3f(-2, 1, 4));
    EXPECT_EQ(withNear[7], Vector3f(1, 0.5f, 2));
    for (const Vector3f& c : withNear)
        EXPECT_NE(c, Vector3f(0, 0, 0));
}

TEST(PyramidVolume, EdgesRunFromTheirCorners)
{
    const PyramidVolume v = Pyramid(Vector3f(0, 0, 0), 2.0f);
    Vector3f point, direction;
    v.GetEdge(0, point, direction);
    EXPECT_EQ(point, Vector3f(-2, -1, 4));
    EXPECT_EQ(direction, Vector3f(-2, -1, 4));
    v.GetEdge(5, point, direction);
    EXPECT_EQ(point, Vector3f(2, -1, 4));
    EXPECT_EQ(direction, Vector3f(0, 1, 0));
    v.GetEdge(10, point, direction);
    EXPECT_EQ(point, Vector3f(1, 0.5f, 2));
    EXPECT_EQ(direction, Vector3f(-1, 0, 0));
}

TEST(PyramidVolume, SqrDistanceCases)
{
    const PyramidVolume v = Pyramid(Vector3f(0, 0, 0), 1.0f);
    struct Case
    {
        Vector3f p;
        float expected;
    } cases[] = {
        {Vector3f(0, 0, 2), 0.0f},           {Vector3f(0, 0, 0.25f), 0.5625f}, // below the near plane on the axis
        {Vector3f(0, 0, 6), 4.0f},                                             // beyond the far plane
        {Vector3f(3, 0, 5), 2.0f},                                             // beyond the far rim
        {Vector3f(1.9f, 0.9f, 3.99f), 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(v.SqrDistance(c.p), c.expected, 1e-5f) << c.p.x << " " << c.p.y << " " << c.p.z;
}

TEST(PyramidVolume, SqrDistanceMatchesDenseSampling)
{
    RandomSource random(71);
    Matrix3x3f rotation;
    QuaternionToMatrix3x3(random.Rotation(), rotation);
    const PyramidVolume volumes[] = {PyramidVolume(Vector3f(1, 2, 3), rotation, 2.0f, 1.0f, 0.0f, 4.0f),
                                     PyramidVolume(Vector3f(-1, 0, 2), rotation, 1.0f, 3.0f, 1.5f, 5.0f)};
    for (const PyramidVolume& v : volumes)
    {
        for (int i = 0; i < 30; ++i)
        {
            const Vector3f p = v.m_Position + random.Vector(-7, 7);
            const float exact = v.SqrDistance(p);
            const float sampled = SampledSqrDistance(v, p);
            EXPECT_LE(exact, sampled + 1e-3f);
            EXPECT_NEAR(std::sqrt(exact), std::sqrt(sampled), 0.15f);
        }
    }
}

TEST(IntersectPyramidSphere, TouchingDoesNotIntersect)
{
    const PyramidVolume v = Pyramid(Vector3f(0, 0, 0), 0.0f);
    EXPECT_FALSE(IntersectPyramidSphere(v, Sphere(Vector3f(0, 0, 6), 2.0f)));
    EXPECT_TRUE(IntersectPyramidSphere(v, Sphere(Vector3f(0, 0, 6), 2.01f)));
    EXPECT_TRUE(IntersectPyramidSphere(v, Sphere(Vector3f(0, 0, 2), 0.01f)));
}

TEST(IntersectPyramidPyramid, IdenticalOverlapSideBySideSeparated)
{
    struct Case
    {
        PyramidVolume a, b;
        bool expected;
    } cases[] = {
        {Pyramid(Vector3f(0, 0, 0), 0.0f), Pyramid(Vector3f(0, 0, 0), 0.0f), true},
        {Pyramid(Vector3f(0, 0, 0), 1.0f), Pyramid(Vector3f(0, 0, 0), 1.0f), true},
        {Pyramid(Vector3f(0, 0, 0), 0.0f), Pyramid(Vector3f(5, 0, 0), 0.0f), false}, // gap along right
        {Pyramid(Vector3f(0, 0, 0), 0.0f), Pyramid(Vector3f(3, 0, 0), 0.0f), true},
        {Pyramid(Vector3f(0, 0, 0), 0.0f), Pyramid(Vector3f(0, 0, 10), 0.0f), false},    // beyond the far plane
        {Pyramid(Vector3f(0, 0, 0), 2.0f), Pyramid(Vector3f(0, 0, -3.5f), 0.0f), false}, // ends before the near cut
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntersectPyramidPyramid(c.a, c.b), c.expected) << c.b.m_Position.x << " " << c.b.m_Position.z;
        EXPECT_EQ(IntersectPyramidPyramid(c.b, c.a), c.expected);
    }
    // Crossed at right angles: the far rectangle of one reaches into the other.
    Matrix3x3f turned;
    turned.SetBasis(Vector3f(0, 0, 1), Vector3f(0, 1, 0), Vector3f(-1, 0, 0));
    const PyramidVolume a = Pyramid(Vector3f(0, 0, 0), 0.0f);
    const PyramidVolume crossing(Vector3f(5, 0, 2), turned, 2.0f, 1.0f, 0.0f, 4.0f);
    EXPECT_TRUE(IntersectPyramidPyramid(a, crossing));
    EXPECT_TRUE(IntersectPyramidPyramid(crossing, a));
    const PyramidVolume away(Vector3f(12, 0, 2), turned, 2.0f, 1.0f, 0.0f, 4.0f);
    EXPECT_FALSE(IntersectPyramidPyramid(a, away));
}
