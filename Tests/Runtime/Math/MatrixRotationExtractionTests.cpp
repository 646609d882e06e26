#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <cmath>

#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Rotations.h"
#include "Tests/Runtime/Math/MathTestHelpers.h"

using math_test::RandomSource;
using math_test::SameRotation;

namespace
{
Matrix4x4f ScaleAfterRotation(const Vector3f& scale, const Quaternionf& rotation)
{
    Matrix4x4f s, r;
    s.SetScale(scale);
    r.SetTR(Vector3f(3, 4, 5), rotation);
    s *= r;
    return s;
}

// The polar rotation U V^T of the SVD, made proper.
Quaternionf EigenPolarRotation(const Matrix4x4f& m)
{
    Eigen::Matrix3d a;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a(r, c) = m.Get(r, c);
    Eigen::JacobiSVD<Eigen::Matrix3d> svd(a, Eigen::ComputeFullU | Eigen::ComputeFullV);
    Eigen::Matrix3d u = svd.matrixU();
    if ((u * svd.matrixV().transpose()).determinant() < 0.0)
        u.col(2) *= -1.0;
    const Eigen::Matrix3d r = u * svd.matrixV().transpose();
    Matrix3x3f rotation;
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            rotation.Get(row, c) = float(r(row, c));
    Quaternionf q;
    Matrix3x3ToQuaternion(rotation, q);
    return q;
}
} // namespace

TEST(GetRotation, RotationsAndPositiveScalesGiveTheRotation)
{
    RandomSource random(21);
    const Vector3f scales[] = {Vector3f(1, 1, 1), Vector3f(2, 2, 2), Vector3f(1, 2, 3), Vector3f(0.1f, 5, 0.7f)};
    for (int i = 0; i < 50; ++i)
    {
        const Quaternionf q = random.Rotation();
        for (const Vector3f& scale : scales)
        {
            Matrix4x4f m;
            m.SetTRS(random.Vector(-5, 5), q, scale);
            EXPECT_TRUE(SameRotation(m.GetRotation(), q, 2e-5f)) << scale.x << " " << scale.y << " " << scale.z;
        }
    }
    EXPECT_TRUE(SameRotation(Matrix4x4f::identity.GetRotation(), Quaternionf(0, 0, 0, 1), 0.0f));
}

TEST(GetRotation, ScaleAppliedAfterTheRotationGoesThroughTheDecomposition)
{
    RandomSource random(22);
    for (int i = 0; i < 50; ++i)
    {
        const Quaternionf q = random.Rotation();
        const Matrix4x4f m = ScaleAfterRotation(Vector3f(1, 2, 3), q);
        EXPECT_TRUE(SameRotation(m.GetRotation(), q, 1e-4f));
    }
}

TEST(GetRotation, MirrorGivesAProperRotation)
{
    RandomSource random(23);
    for (int i = 0; i < 50; ++i)
    {
        Matrix4x4f m;
        m.SetTRS(Vector3f::zero, random.Rotation(), Vector3f(-1, 1, 1));
        const Quaternionf q = m.GetRotation();
        EXPECT_NEAR(Magnitude(q), 1.0f, 1e-5f);
        Matrix3x3f r;
        QuaternionToMatrix3x3(q, r);
        EXPECT_NEAR(r.GetDeterminant(), 1.0f, 1e-4f);
        // Polar factor: R^T A is symmetric (the mirror went into it, not into R).
        Matrix3x3f p = r;
        p.Transpose();
        p *= Matrix3x3f(m);
        for (int row = 0; row < 3; ++row)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(p.Get(row, c), p.Get(c, row), 1e-4f);
    }
}

TEST(GetRotation, DeterminantOneScaleTakesTheStraightConversion)
{
    RandomSource random(24);
    for (int i = 0; i < 20; ++i)
    {
        const Quaternionf rotation = random.Rotation();
        Matrix4x4f m;
        m.SetTRS(Vector3f::zero, rotation, Vector3f(2, 0.5f, 1));
        Quaternionf straight;
        Matrix4x4ToQuaternion(m, straight);
        EXPECT_TRUE(SameRotation(m.GetRotation(), straight, 1e-6f));
        EXPECT_FALSE(SameRotation(m.GetRotation(), rotation, 1e-3f));
    }
}

TEST(GetRotation, MatchesTheEigenPolarRotationOnRandomMatrices)
{
    RandomSource random(25);
    for (int i = 0; i < 200; ++i)
    {
        Matrix4x4f m = random.Matrix(-2, 2);
        Eigen::Matrix3d a;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                a(r, c) = m.Get(r, c);
        Eigen::JacobiSVD<Eigen::Matrix3d> svd(a);
        // Nearly equal singular values make the polar rotation ill-defined.
        const auto s = svd.singularValues();
        if (s(2) < 0.05 || s(0) - s(1) < 0.05 || s(1) - s(2) < 0.05)
            continue;
        EXPECT_TRUE(SameRotation(m.GetRotation(), EigenPolarRotation(m), 5e-4f));
    }
}

TEST(GetRotation, DegenerateMatricesGiveAUnitQuaternion)
{
    Matrix4x4f zero;
    zero.SetZero();
    Matrix4x4f flat;
    flat.SetScale(Vector3f(1, 0, 2));
    Matrix4x4f line;
    line.SetScale(Vector3f(0, 0, 3));
    const Matrix4x4f cases[] = {zero, flat, line};
    for (const Matrix4x4f& m : cases)
    {
        const Quaternionf q = m.GetRotation();
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(std::isfinite(q[k]));
        EXPECT_NEAR(Magnitude(q), 1.0f, 1e-5f);
    }
}

TEST(GetRotation, EarlyExitsConvertTheColumnsStraightOrNormalised)
{
    RandomSource random(26);
    for (int i = 0; i < 30; ++i)
    {
        const Quaternionf q = random.Rotation();
        Matrix4x4f rotation;
        rotation.SetTR(random.Vector(-3, 3), q);
        Quaternionf straight;
        Matrix4x4ToQuaternion(rotation, straight);
        // First exit (or, when float rounding moved det by more than 1e-6,
        // the renormalisation): the columns' own rotation.
        EXPECT_TRUE(SameRotation(rotation.GetRotation(), straight, 1e-6f));

        // Uniform scale 2: the renormalised columns, the rotation back.
        Matrix4x4f scaled = rotation;
        scaled.Scale(Vector3f(2, 2, 2));
        EXPECT_TRUE(SameRotation(scaled.GetRotation(), straight, 2e-6f));
    }
    // An exact quarter turn has det exactly 1 and converts bit for bit.
    Matrix4x4f exact = Matrix4x4f::identity;
    exact.Get(0, 0) = 0.0f;
    exact.Get(1, 1) = 0.0f;
    exact.Get(0, 1) = -1.0f;
    exact.Get(1, 0) = 1.0f;
    Quaternionf exactStraight;
    Matrix4x4ToQuaternion(exact, exactStraight);
    EXPECT_EQ(exact.GetRotation(), exactStraight);
}
