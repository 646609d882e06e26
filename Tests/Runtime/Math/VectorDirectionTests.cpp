#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Math/VectorDirection.h"
#include "Tests/Runtime/Math/MathTestHelpers.h"

using math_test::NearVector;
using math_test::RandomSource;

TEST(NormalizeRobust, CasesTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        Vector3f in, expected;
    } cases[] = {
        {Vector3f(0, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(1e-6f, -1e-6f, 0), Vector3f(0, 1, 0)},
        {Vector3f(3e38f, 3e38f, 0), Vector3f(0.70710677f, 0.70710677f, 0)},
        {Vector3f(0, -5, 0), Vector3f(0, -1, 0)},
        {Vector3f(1e-30f, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(3, 4, 0), Vector3f(0.6f, 0.8f, 0)},
        {Vector3f(-3e-5f, 0, 4e-5f), Vector3f(-0.6f, 0, 0.8f)},
        {Vector3f(nan, nan, nan), Vector3f(0, 1, 0)},
    };
    for (const Case& c : cases)
    {
        const Vector3f r = NormalizeRobust(c.in);
        EXPECT_TRUE(NearVector(r, c.expected, 1e-6f)) << c.in.x << " " << c.in.y << " " << c.in.z;
    }
    float invLength = -1.0f;
    NormalizeRobust(Vector3f(0, 0, 0), invLength, 1e-5f);
    EXPECT_EQ(invLength, 0.0f);
    NormalizeRobust(Vector3f(0, 0, 4), invLength, 1e-5f);
    EXPECT_FLOAT_EQ(invLength, 0.25f);
    // A caller's epsilon decides what counts as zero.
    EXPECT_TRUE(NearVector(NormalizeRobust(Vector3f(0.5f, 2, 0), invLength, 1.0f), Vector3f(0, 1, 0), 0.0f));
}

TEST(OrthoNormalVector, IsUnitAndPerpendicular)
{
    RandomSource random(31);
    const Vector3f fixed[] = {Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                              Vector3f(0.5f, 0.5f, 0.70710677f)};
    for (int i = 0; i < 60; ++i)
    {
        const Vector3f n = i < 4 ? fixed[i] : Normalize(random.Vector(-1, 1));
        const Vector3f p = OrthoNormalVector(n);
        EXPECT_NEAR(Magnitude(p), 1.0f, 1e-5f);
        EXPECT_NEAR(Dot(p, n), 0.0f, 1e-5f);
    }
}

TEST(OrthoNormalize, TwoVectorFallbacks)
{
    struct Case
    {
        Vector3f a, b, expectedA, expectedB;
    } cases[] = {
        {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(0, 0, 2), Vector3f(0, 0, 5), Vector3f(0, 0, 1), OrthoNormalVector(Vector3f(0, 0, 1))},
        {Vector3f(2, 0, 0), Vector3f(1, 3, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
    };
    for (const Case& c : cases)
    {
        Vector3f a = c.a, b = c.b;
        OrthoNormalize(a, b);
        EXPECT_TRUE(NearVector(a, c.expectedA, 1e-6f));
        EXPECT_TRUE(NearVector(b, c.expectedB, 1e-6f));
    }
}

TEST(OrthoNormalize, ThreeVectorsGiveAnOrthonormalBasisEvenWhenDegenerate)
{
    RandomSource random(32);
    struct Case
    {
        Vector3f a, b, c;
    } cases[] = {
        {Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(3, 0, 0)},
        {Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0)},
        {Vector3f(1, 1, 0), Vector3f(0, 1, 0), Vector3f(1, 2, 0)},
        {random.Vector(-1, 1), random.Vector(-1, 1), random.Vector(-1, 1)},
    };
    for (const Case& input : cases)
    {
        Vector3f a = input.a, b = input.b, c = input.c;
        OrthoNormalize(a, b, c);
        EXPECT_NEAR(Magnitude(a), 1.0f, 1e-5f);
        EXPECT_NEAR(Magnitude(b), 1.0f, 1e-5f);
        EXPECT_NEAR(Magnitude(c), 1.0f, 1e-5f);
        EXPECT_NEAR(Dot(a, b), 0.0f, 1e-5f);
        EXPECT_NEAR(Dot(a, c), 0.0f, 1e-5f);
        EXPECT_NEAR(Dot(b, c), 0.0f, 1e-5f);
    }
    Vector3f a(3, 0, 0), b(1, 2, 0), c(1, 1, 5);
    OrthoNormalizeFast(a, b, c);
    EXPECT_TRUE(NearVector(a, Vector3f(1, 0, 0), 1e-6f));
    EXPECT_TRUE(NearVector(b, Vector3f(0, 1, 0), 1e-6f));
    EXPECT_TRUE(NearVector(c, Vector3f(0, 0, 1), 1e-6f));
}

TEST(MoveTowards, CasesTable)
{
    struct Case
    {
        Vector3f current, target;
        float maxDelta;
        Vector3f expected;
    } cases[] = {
        {Vector3f(0, 0, 0), Vector3f(10, 0, 0), 3.0f, Vector3f(3, 0, 0)},
        {Vector3f(0, 0, 0), Vector3f(1, 0, 0), 3.0f, Vector3f(1, 0, 0)},
        {Vector3f(0, 0, 0), Vector3f(3, 4, 0), 5.0f, Vector3f(3, 4, 0)},
        {Vector3f(0, 0, 0), Vector3f(10, 0, 0), -2.0f, Vector3f(-2, 0, 0)},
        {Vector3f(1, 1, 1), Vector3f(1, 1, 1), 0.0f, Vector3f(1, 1, 1)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(NearVector(MoveTowards(c.current, c.target, c.maxDelta), c.expected, 1e-6f));
}

TEST(RotateTowards, TurnsByAtMostTheLimitAndMovesTheLength)
{
    // Opposite directions: turn about OrthoNormalVector(current).
    const Vector3f r = RotateTowards(Vector3f(0, 0, 1), Vector3f(0, 0, -1), 0.5f, 0.0f);
    EXPECT_NEAR(std::acos(Dot(r, Vector3f(0, 0, 1))), 0.5f, 1e-5f);
    EXPECT_NEAR(Dot(r, OrthoNormalVector(Vector3f(0, 0, 1))), 0.0f, 1e-5f);

    struct Case
    {
        Vector3f current, target;
        float maxRadians, maxMagnitude;
        Vector3f expected;
    } cases[] = {
        {Vector3f(1, 0, 0), Vector3f(0, 1, 0), 10.0f, 0.0f, Vector3f(0, 1, 0)},
        {Vector3f(1, 0, 0), Vector3f(0, 3, 0), 10.0f, 1.0f, Vector3f(0, 2, 0)},
        {Vector3f(2, 0, 0), Vector3f(0, 1, 0), 10.0f, 0.5f, Vector3f(0, 1.5f, 0)},
        {Vector3f(1, 0, 0), Vector3f(0, 1, 0), 0.0f, 0.0f, Vector3f(1, 0, 0)},
        {Vector3f(0, 0, 0), Vector3f(5, 0, 0), 1.0f, 2.0f, Vector3f(2, 0, 0)},
        {Vector3f(1, 0, 0), Vector3f(4, 0, 0), 1.0f, 1.0f, Vector3f(2, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(NearVector(RotateTowards(c.current, c.target, c.maxRadians, c.maxMagnitude), c.expected, 1e-5f));
}

TEST(VectorSlerp, InterpolatesDirectionOnTheSphereAndLengthLinearly)
{
    const Vector3f half = Slerp(Vector3f(1, 0, 0), Vector3f(0, 2, 0), 0.5f);
    EXPECT_NEAR(Magnitude(half), 1.5f, 1e-5f);
    EXPECT_TRUE(NearVector(Normalize(half), Vector3f(0.70710677f, 0.70710677f, 0), 1e-5f));
    // Not clamped: t = 2 goes on past the target.
    const Vector3f beyond = Slerp(Vector3f(1, 0, 0), Vector3f(0, 1, 0), 2.0f);
    EXPECT_TRUE(NearVector(beyond, Vector3f(-1, 0, 0), 1e-5f));
    // Opposite vectors turn through pi * t about a perpendicular axis.
    const Vector3f opposite = Slerp(Vector3f(0, 0, 1), Vector3f(0, 0, -1), 0.5f);
    EXPECT_NEAR(Dot(opposite, Vector3f(0, 0, 1)), 0.0f, 1e-5f);
    EXPECT_NEAR(Magnitude(opposite), 1.0f, 1e-5f);
    // Zero length and parallel vectors fall back to the linear blend.
    EXPECT_TRUE(NearVector(Slerp(Vector3f(0, 0, 0), Vector3f(2, 0, 0), 0.25f), Vector3f(0.5f, 0, 0), 1e-6f));
    EXPECT_TRUE(NearVector(Slerp(Vector3f(1, 0, 0), Vector3f(3, 0, 0), 0.5f), Vector3f(2, 0, 0), 1e-6f));
}

TEST(CompareApproximately, IsInclusive)
{
    const Vector4f a(1, 2, 3, 4);
    EXPECT_TRUE(CompareApproximately(a, Vector4f(1.5f, 2, 3, 4), 0.5f));
    EXPECT_FALSE(CompareApproximately(a, Vector4f(1, 2, 3, 4.75f), 0.5f));
    EXPECT_FALSE(CompareApproximately(a, Vector4f(1, 2, std::numeric_limits<float>::quiet_NaN(), 4), 0.5f));
}
