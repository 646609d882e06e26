#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Math/Ray.h"
#include "Runtime/Math/Sphere.h"
#include "Tests/Runtime/Math/MathTestHelpers.h"

using math_test::NearVector;
using math_test::RandomSource;

TEST(IntersectRaySphere, CasesTable)
{
    const Sphere sphere(Vector3f(0, 0, 5), 1.0f);
    struct Case
    {
        Ray ray;
        bool hit;
        float t0, t1;
    } cases[] = {
        {Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), true, 4.0f, 6.0f},
        {Ray(Vector3f(0, 0, 5), Vector3f(0, 0, 1)), true, -1.0f, 1.0f},
        {Ray(Vector3f(0, 0, 0), Vector3f(0, 0, -1)), false, 0, 0},
        {Ray(Vector3f(0, 1, 0), Vector3f(0, 0, 1)), true, 5.0f, 5.0f},
        {Ray(Vector3f(0, 1.01f, 0), Vector3f(0, 0, 1)), false, 0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntersectRaySphere(c.ray, sphere), c.hit);
        float t0 = 99, t1 = 99;
        EXPECT_EQ(IntersectRaySphereDistances(c.ray, sphere, t0, t1), c.hit);
        if (c.hit)
        {
            EXPECT_NEAR(t0, c.t0, 1e-5f);
            EXPECT_NEAR(t1, c.t1, 1e-5f);
        }
        else
        {
            EXPECT_EQ(t0, 99.0f);
        }
    }
}

TEST(IntersectRayAABB, SlabsWithAxisRaysInsideStartsAndBoxesBehind)
{
    const AABB box(Vector3f(0, 0, 5), Vector3f(1, 1, 1));
    struct Case
    {
        Ray ray;
        bool hit;
        float enter, exit;
    } cases[] = {
        {Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), true, 4.0f, 6.0f},
        {Ray(Vector3f(0.5f, -0.5f, 5), Vector3f(1, 0, 0)), true, -1.5f, 0.5f},
        {Ray(Vector3f(0, 0, 10), Vector3f(0, 0, 1)), false, 0, 0},
        {Ray(Vector3f(0, 2, 0), Vector3f(0, 0, 1)), false, 0, 0},
        {Ray(Vector3f(-3, 0, 2), Vector3f(1, 0, 1)), true, 2.0f, 4.0f},
        {Ray(Vector3f(1, 0, 0), Vector3f(0, 0, 1)), true, 4.0f, 6.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntersectRayAABB(c.ray, box), c.hit);
        float enter = 99, exit = 99;
        EXPECT_EQ(IntersectRayAABB(c.ray, box, enter, exit), c.hit);
        float enterOnly = 99;
        EXPECT_EQ(IntersectRayAABB(c.ray, box, enterOnly), c.hit);
        if (c.hit)
        {
            EXPECT_NEAR(enter, c.enter, 1e-5f);
            EXPECT_NEAR(exit, c.exit, 1e-5f);
            EXPECT_EQ(enterOnly, enter);
        }
        else
        {
            EXPECT_EQ(enter, 99.0f);
            EXPECT_EQ(enterOnly, 99.0f);
        }
    }
}

TEST(IntersectRayTriangle, EdgesHitParallelAndBehindMiss)
{
    const Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    struct Case
    {
        Ray ray;
        bool hit;
        float t;
    } cases[] = {
        {Ray(Vector3f(0.25f, 0.25f, 1), Vector3f(0, 0, -1)), true, 1.0f},
        {Ray(Vector3f(0.25f, 0.25f, -2), Vector3f(0, 0, 1)), true, 2.0f}, // two-sided
        {Ray(Vector3f(0, 0.5f, 1), Vector3f(0, 0, -1)), true, 1.0f},      // u = 0
        {Ray(Vector3f(0.5f, 0.5f, 1), Vector3f(0, 0, -1)), true, 1.0f},   // u + v = 1
        {Ray(Vector3f(0.6f, 0.6f, 1), Vector3f(0, 0, -1)), false, 0},
        {Ray(Vector3f(0.25f, 0.25f, 1), Vector3f(1, 0, 5e-7f)), false, 0}, // |det| < 1e-6
        {Ray(Vector3f(0.25f, 0.25f, 1), Vector3f(0, 0, 1)), false, 0},     // t < 0
        {Ray(Vector3f(0.25f, 0.25f, 0), Vector3f(0, 0, 1)), true, 0.0f},   // t = 0
    };
    for (const Case& cs : cases)
    {
        float t = 99;
        EXPECT_EQ(IntersectRayTriangle(cs.ray, a, b, c, t), cs.hit) << cs.ray.origin.x << " " << cs.ray.origin.y;
        EXPECT_EQ(IntersectRayTriangle(cs.ray, a, b, c), cs.hit);
        if (cs.hit)
        {
            EXPECT_NEAR(t, cs.t, 1e-6f);
        }
        else
        {
            EXPECT_EQ(t, 99.0f) << "written on a miss";
        }
    }
}

TEST(CapsuleTests, PointSphereAndCapsuleCases)
{
    const Capsule capsule{Vector3f(0, 0, 0), Vector3f(0, 4, 0), 1.0f};
    struct PointCase
    {
        Vector3f p;
        bool inside;
    } points[] = {
        {Vector3f(0, 0, 0), true},     {Vector3f(0, 4, 0), true},   {Vector3f(1, 2, 0), false},
        {Vector3f(0.99f, 2, 0), true}, {Vector3f(0, -1, 0), false}, {Vector3f(0, 4.5f, 0), true},
    };
    for (const PointCase& c : points)
        EXPECT_EQ(IntersectCapsulePoint(capsule, c.p), c.inside) << c.p.x << " " << c.p.y;

    struct SphereCase
    {
        Sphere s;
        bool hit;
    } spheres[] = {{Sphere(Vector3f(3, 2, 0), 2.0f), true},
                   {Sphere(Vector3f(3.01f, 2, 0), 2.0f), false},
                   {Sphere(Vector3f(0, 7, 0), 2.0f), true}};
    for (const SphereCase& c : spheres)
        EXPECT_EQ(IntersectCapsuleSphere(capsule, c.s), c.hit);

    struct CapsuleCase
    {
        Capsule other;
        bool hit;
    } capsules[] = {
        {{Vector3f(2, 0, 0), Vector3f(2, 4, 0), 1.0f}, true}, // parallel, exactly touching
        {{Vector3f(2.01f, 0, 0), Vector3f(2.01f, 4, 0), 1.0f}, false},
        {{Vector3f(-3, 2, 1.5f), Vector3f(3, 2, 1.5f), 0.5f}, true}, // crossing at distance 1.5
        {{Vector3f(-3, 2, 1.6f), Vector3f(3, 2, 1.6f), 0.5f}, false},
        {{Vector3f(0, 6, 0), Vector3f(0, 9, 0), 1.0f}, true},  // end to end
        {{Vector3f(0, 7, 0), Vector3f(0, 7, 0), 1.0f}, false}, // zero-length: a sphere
        {{Vector3f(0, 5.5f, 0), Vector3f(0, 5.5f, 0), 1.0f}, true},
        {{Vector3f(5, -3, 0), Vector3f(5, -1, 0), 1.0f}, false},
    };
    for (const CapsuleCase& c : capsules)
    {
        EXPECT_EQ(IntersectCapsuleCapsule(capsule, c.other), c.hit)
            << c.other.start.x << " " << c.other.start.y << " " << c.other.start.z;
        EXPECT_EQ(IntersectCapsuleCapsule(c.other, capsule), c.hit);
    }
    const Capsule pointA{Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1.0f};
    const Capsule pointB{Vector3f(2, 0, 0), Vector3f(2, 0, 0), 1.0f};
    EXPECT_TRUE(IntersectCapsuleCapsule(pointA, pointB));
}

TEST(IntersectSphereTriangle, CornersEdgesFacesAndDegenerateTriangles)
{
    const Vector3f a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
    struct Case
    {
        Sphere s;
        bool hit;
    } cases[] = {
        {Sphere(Vector3f(1, 1, 0.5f), 0.6f), true},                                               // face
        {Sphere(Vector3f(1, 1, 0.5f), 0.4f), false}, {Sphere(Vector3f(2, -0.5f, 0), 0.5f), true}, // edge, touching
        {Sphere(Vector3f(-1, -1, 0), 1.5f), true},                                                // corner region
        {Sphere(Vector3f(-1, -1, 0), 1.4f), false},  {Sphere(Vector3f(3, 3, 0), 1.5f), true},     // hypotenuse
        {Sphere(Vector3f(3, 3, 0), 1.4f), false},    {Sphere(Vector3f(5, 0, 0), 1.0f), true},     // corner b
    };
    for (const Case& cs : cases)
        EXPECT_EQ(IntersectSphereTriangle(cs.s, a, b, c), cs.hit)
            << cs.s.center.x << " " << cs.s.center.y << " " << cs.s.radius;

    // Collinear corners: only the corner tests decide.
    EXPECT_FALSE(IntersectSphereTriangle(Sphere(Vector3f(1, 0, 0.5f), 0.6f), a, Vector3f(2, 0, 0), Vector3f(4, 0, 0)));
    EXPECT_TRUE(IntersectSphereTriangle(Sphere(Vector3f(2, 0, 0.5f), 0.6f), a, Vector3f(2, 0, 0), Vector3f(4, 0, 0)));
}

TEST(IntersectSegmentLine2D, CrossingsFarOutsideTheLineSegmentAndTolerance)
{
    struct Case
    {
        Vector2f p0, p1, q0, q1;
        bool hit;
        Vector2f point;
    } cases[] = {
        {Vector2f(0, 0), Vector2f(2, 0), Vector2f(1, 5), Vector2f(1, 6), true, Vector2f(1, 0)},
        {Vector2f(0, 0), Vector2f(2, 0), Vector2f(2.00001f, 5), Vector2f(2.00001f, 6), true, Vector2f(2.00001f, 0)},
        {Vector2f(0, 0), Vector2f(2, 0), Vector2f(2.001f, 5), Vector2f(2.001f, 6), false, Vector2f(0, 0)},
        {Vector2f(0, 0), Vector2f(2, 0), Vector2f(-0.00001f, 1), Vector2f(-0.00001f, 2), true, Vector2f(-0.00001f, 0)},
        {Vector2f(0, 0), Vector2f(2, 0), Vector2f(0, 1), Vector2f(2, 1), false, Vector2f(0, 0)},
    };
    for (const Case& c : cases)
    {
        Vector2f point(99, 99);
        EXPECT_EQ(IntersectSegmentLine2D(c.p0, c.p1, c.q0, c.q1, point), c.hit);
        if (c.hit)
        {
            EXPECT_NEAR(point.x, c.point.x, 1e-6f);
            EXPECT_NEAR(point.y, c.point.y, 1e-6f);
        }
        else
        {
            EXPECT_EQ(point, Vector2f(99, 99));
        }
    }
}

TEST(IntersectTriangleTriangle, CrossingSeparatedAndCoplanar)
{
    const Vector3f a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
    Vector3f start, end;
    int coplanar = -1;
    // A vertical triangle piercing the first along x = 1, y in [0, 3].
    ASSERT_TRUE(IntersectTriangleTriangle(a, b, c, Vector3f(1, 0, -1), Vector3f(1, 0, 1), Vector3f(1, 4, 0), coplanar,
                                          start, end));
    EXPECT_EQ(coplanar, 0);
    EXPECT_NEAR(start.x, 1.0f, 1e-5f);
    EXPECT_NEAR(end.x, 1.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(start.y - end.y), 3.0f, 1e-5f);
    EXPECT_NEAR(start.z, 0.0f, 1e-5f);

    EXPECT_FALSE(IntersectTriangleTriangle(a, b, c, Vector3f(0, 0, 1), Vector3f(1, 0, 2), Vector3f(0, 1, 3), coplanar,
                                           start, end));
    // The planes cross but the triangles do not reach each other.
    EXPECT_FALSE(IntersectTriangleTriangle(a, b, c, Vector3f(5, 5, -1), Vector3f(5, 5, 1), Vector3f(6, 6, 0), coplanar,
                                           start, end));

    bool coplanarFlag = false;
    Vector3f untouched(7, 7, 7);
    EXPECT_TRUE(IntersectTriangleTriangle(a, b, c, Vector3f(1, 1, 0), Vector3f(5, 1, 0), Vector3f(1, 5, 0),
                                          coplanarFlag, untouched, untouched));
    EXPECT_TRUE(coplanarFlag);
    EXPECT_EQ(untouched, Vector3f(7, 7, 7));
    EXPECT_TRUE(IntersectTriangleTriangle(a, b, c, Vector3f(0.5f, 0.5f, 0), Vector3f(1, 0.5f, 0), Vector3f(0.5f, 1, 0),
                                          coplanarFlag, untouched, untouched));
    EXPECT_FALSE(IntersectTriangleTriangle(a, b, c, Vector3f(5, 5, 0), Vector3f(6, 5, 0), Vector3f(5, 6, 0),
                                           coplanarFlag, untouched, untouched));
    EXPECT_TRUE(coplanarFlag);
}

TEST(IntersectTriangleTriangle, AgreesWithASampledSegmentOnRandomPairs)
{
    // Whenever a hit is reported with a segment, the segment's ends lie on both triangles' planes.
    RandomSource random(61);
    int hits = 0;
    for (int i = 0; i < 300; ++i)
    {
        const Vector3f t[6] = {random.Vector(-2, 2), random.Vector(-2, 2), random.Vector(-2, 2),
                               random.Vector(-2, 2), random.Vector(-2, 2), random.Vector(-2, 2)};
        Vector3f start, end;
        int coplanar = 0;
        if (!IntersectTriangleTriangle(t[0], t[1], t[2], t[3], t[4], t[5], coplanar, start, end) || coplanar)
            continue;
        ++hits;
        const Vector3f n1 = Normalize(Cross(t[1] - t[0], t[2] - t[0]));
        const Vector3f n2 = Normalize(Cross(t[4] - t[3], t[5] - t[3]));
        EXPECT_NEAR(Dot(n1, start - t[0]), 0.0f, 1e-3f);
        EXPECT_NEAR(Dot(n1, end - t[0]), 0.0f, 1e-3f);
        EXPECT_NEAR(Dot(n2, start - t[3]), 0.0f, 1e-3f);
        EXPECT_NEAR(Dot(n2, end - t[3]), 0.0f, 1e-3f);
    }
    EXPECT_GT(hits, 10);
}

TEST(ClampedRatio, CasesTable)
{
    struct Case
    {
        float a, b, expected;
    } cases[] = {{2, 4, 0.5f}, {-1, 4, 0}, {5, 4, 1}, {0, 4, 0}, {4, 4, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ClampedRatio(c.a, c.b), c.expected);
}
