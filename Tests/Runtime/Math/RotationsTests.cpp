#include <gtest/gtest.h>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/euler_angles.hpp>

#include <Eigen/Dense>

#include <cmath>
#include <limits>

#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Rotations.h"
#include "Tests/Runtime/Math/MathTestHelpers.h"

using math_test::NearVector;
using math_test::RandomSource;
using math_test::SameRotation;

namespace
{
const float kPi = 3.14159265f;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

Quaternionf AxisRotation(int axis, float angle)
{
    Quaternionf q(0, 0, 0, std::cos(angle * 0.5f));
    q[axis] = std::sin(angle * 0.5f);
    return q;
}

Quaternionf FromGlm(const glm::quat& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}
glm::quat ToGlm(const Quaternionf& q)
{
    return glm::quat(q.w, q.x, q.y, q.z);
}

Matrix3x3f FromGlm(const glm::mat3& m)
{
    Matrix3x3f r;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            r.Get(row, c) = m[c][row];
    return r;
}

Eigen::Matrix3d ToEigen(const Matrix3x3f& m)
{
    Eigen::Matrix3d e;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            e(r, c) = m.Get(r, c);
    return e;
}

::testing::AssertionResult NearMatrix3(const Matrix3x3f& a, const Matrix3x3f& b, float tolerance)
{
    for (int i = 0; i < 9; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return ::testing::AssertionFailure() << "element " << i << ": " << a[i] << " vs " << b[i];
    return ::testing::AssertionSuccess();
}

Matrix3x3f Diagonal(float a, float b, float c)
{
    Matrix3x3f m;
    m.SetScale(Vector3f(a, b, c));
    return m;
}
} // namespace

TEST(QuaternionSlerp, OppositeSignOfTheSameRotationGivesItBackForEveryT)
{
    RandomSource random(1);
    const float ts[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 2.0f, -1.0f};
    for (int i = 0; i < 20; ++i)
    {
        const Quaternionf q = random.Rotation();
        for (float t : ts)
        {
            const Quaternionf r = QuaternionSlerp(q, -q, t);
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(r[k], q[k], 1e-6f) << "t " << t;
        }
    }
}

TEST(QuaternionSlerp, DotOfExactly095TakesTheNormalisedLerp)
{
    const Quaternionf q1(0, 0, 0, 1);
    const Quaternionf q2(std::sqrt(1.0f - 0.95f * 0.95f), 0, 0, 0.95f);
    ASSERT_EQ(Dot(q1, q2), 0.95f);
    const float t = 0.2f;
    const Quaternionf nlerp = Normalize(q1 + (q2 - q1) * t);
    const Quaternionf slerp = FromGlm(glm::slerp(ToGlm(q1), ToGlm(q2), t));
    ASSERT_GT(std::fabs(nlerp.x - slerp.x), 1e-4f) << "the two paths must be distinguishable here";
    const Quaternionf r = QuaternionSlerp(q1, q2, t);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(r[k], nlerp[k], 1e-7f);
}

TEST(QuaternionSlerp, MatchesGlmOnRandomRotationsFurtherApart)
{
    RandomSource random(2);
    int compared = 0;
    for (int i = 0; i < 200; ++i)
    {
        const Quaternionf a = random.Rotation();
        const Quaternionf b = random.Rotation();
        if (std::fabs(Dot(a, b)) >= 0.95f)
            continue;
        const float t = random.Range(0.0f, 1.0f);
        EXPECT_TRUE(SameRotation(QuaternionSlerp(a, b, t), FromGlm(glm::slerp(ToGlm(a), ToGlm(b), t)), 2e-5f));
        ++compared;
    }
    EXPECT_GT(compared, 100);
}

TEST(AngularDistance, CasesTable)
{
    struct Case
    {
        Quaternionf a, b;
        float expected;
    } cases[] = {
        {Quaternionf(0, 0, 0, 1), Quaternionf(0, 0, 0, -1), 0.0f},
        {AxisRotation(1, 0.4f), -AxisRotation(1, 0.4f), 0.0f},
        {Quaternionf(0, 0, 0, 1), AxisRotation(2, kPi / 2), kPi / 2},
        {AxisRotation(0, 0.3f), AxisRotation(0, 1.0f), 0.7f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AngularDistance(c.a, c.b), c.expected, 2e-3f);
}

TEST(EulerToQuaternion, ZeroAnglesGiveIdentityInEveryOrder)
{
    for (int order = 0; order < kRotationOrderCount; ++order)
        EXPECT_EQ(EulerToQuaternion(Vector3f(0, 0, 0), RotationOrder(order)), Quaternionf(0, 0, 0, 1));
}

TEST(EulerToQuaternion, OrderZXYIsYThenXThenZProduct)
{
    const Quaternionf expected = AxisRotation(1, 0.5f) * AxisRotation(0, 0.3f) * AxisRotation(2, 0.7f);
    const Quaternionf q = EulerToQuaternion(Vector3f(0.3f, 0.5f, 0.7f), kOrderZXY);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(q[k], expected[k], 1e-6f);
}

TEST(EulerToQuaternion, SixOrdersMatchGlmAxisProducts)
{
    // Axis applied first is rightmost in the product.
    const int orders[6][3] = {{2, 1, 0}, {1, 2, 0}, {0, 2, 1}, {2, 0, 1}, {1, 0, 2}, {0, 1, 2}};
    const glm::vec3 axes[3] = {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)};
    RandomSource random(3);
    for (int i = 0; i < 100; ++i)
    {
        const Vector3f e = random.Vector(-3.0f, 3.0f);
        for (int order = 0; order < 6; ++order)
        {
            glm::quat expected(1, 0, 0, 0);
            for (int k = 0; k < 3; ++k)
                expected = expected * glm::angleAxis(e[orders[order][k]], axes[orders[order][k]]);
            EXPECT_TRUE(SameRotation(EulerToQuaternion(e, RotationOrder(order)), FromGlm(expected), 1e-5f))
                << "order " << order;
        }
    }
}

TEST(EulerToMatrix3x3, IsOrderZXYAndMatchesGlmYawPitchRoll)
{
    RandomSource random(4);
    for (int i = 0; i < 100; ++i)
    {
        const Vector3f e = random.Vector(-3.0f, 3.0f);
        Matrix3x3f m;
        EulerToMatrix3x3(e, m);
        EXPECT_TRUE(NearMatrix3(m, FromGlm(glm::mat3(glm::eulerAngleYXZ(e.y, e.x, e.z))), 1e-5f));
        Matrix3x3f viaQuaternion;
        QuaternionToMatrix3x3(EulerToQuaternion(e, kOrderZXY), viaQuaternion);
        EXPECT_TRUE(NearMatrix3(m, viaQuaternion, 1e-5f));
    }
}

TEST(QuaternionToEuler, GimbalLockPutsTheWholeTurnOnTheLastAxis)
{
    struct Case
    {
        float middle;
        float expectedZ;
    } cases[] = {{kPi / 2, 0.4f}, {-kPi / 2, 1.0f}};
    for (const Case& c : cases)
    {
        const Vector3f e = QuaternionToEuler(EulerToQuaternion(Vector3f(0.3f, c.middle, 0.7f), kOrderXYZ), kOrderXYZ);
        EXPECT_EQ(e.x, 0.0f);
        EXPECT_NEAR(e.y, c.middle, 2e-3f);
        EXPECT_NEAR(e.z, c.expectedZ, 1e-4f);
    }
}

TEST(QuaternionToEuler, RoundTripsInEveryOrderAwayFromGimbalLock)
{
    RandomSource random(5);
    for (int i = 0; i < 200; ++i)
    {
        const Vector3f e(random.Range(-3.1f, 3.1f), random.Range(-1.4f, 1.4f), random.Range(-3.1f, 3.1f));
        // The middle rotation of each order: the one asin recovers.
        const int middleAxis[6] = {1, 2, 2, 0, 0, 1};
        for (int order = 0; order < 6; ++order)
        {
            Vector3f angles = e;
            std::swap(angles[1], angles[middleAxis[order]]);
            const Vector3f back =
                QuaternionToEuler(EulerToQuaternion(angles, RotationOrder(order)), RotationOrder(order));
            EXPECT_TRUE(NearVector(back, angles, 2e-4f)) << "order " << order;
        }
    }
}

TEST(QuaternionToEuler, NanTakesTheGimbalBranchWithoutCrashing)
{
    for (int order = 0; order < 6; ++order)
    {
        const Vector3f e = QuaternionToEuler(Quaternionf(kNaN, 0, 0, 1), RotationOrder(order));
        // The angle applied first is forced to zero on that branch.
        const int firstAxis[6] = {0, 0, 1, 1, 2, 2};
        EXPECT_EQ(e[firstAxis[order]], 0.0f) << "order " << order;
    }
}

TEST(QuaternionMatrixConversion, MatchesGlmOnRandomRotations)
{
    RandomSource random(6);
    for (int i = 0; i < 200; ++i)
    {
        const Quaternionf q = random.Rotation();
        Matrix3x3f m;
        QuaternionToMatrix3x3(q, m);
        EXPECT_TRUE(NearMatrix3(m, FromGlm(glm::mat3_cast(ToGlm(q))), 1e-5f));
        Quaternionf back;
        Matrix3x3ToQuaternion(m, back);
        EXPECT_TRUE(SameRotation(back, FromGlm(glm::quat_cast(glm::mat3_cast(ToGlm(q)))), 1e-5f));
        EXPECT_TRUE(SameRotation(back, q, 1e-5f));

        Matrix4x4f m4;
        m4.SetTranslate(Vector3f(5, 6, 7));
        QuaternionToMatrix4x4(q, m4);
        EXPECT_EQ(m4[12], 0.0f);
        EXPECT_EQ(m4[3], 0.0f);
        EXPECT_EQ(m4[15], 1.0f);
        Quaternionf back4;
        Matrix4x4ToQuaternion(m4, back4);
        EXPECT_TRUE(SameRotation(back4, q, 1e-5f));
    }
}

TEST(Matrix3x3ToQuaternion, HalfTurnsTakeTheLargestDiagonalBranch)
{
    struct Case
    {
        Matrix3x3f m;
        Quaternionf expected;
    } cases[] = {
        {Diagonal(-1, 1, -1), Quaternionf(0, 1, 0, 0)},
        {Diagonal(1, -1, -1), Quaternionf(1, 0, 0, 0)},
        {Diagonal(-1, -1, 1), Quaternionf(0, 0, 1, 0)},
    };
    for (const Case& c : cases)
    {
        Quaternionf q;
        Matrix3x3ToQuaternion(c.m, q);
        EXPECT_EQ(q, c.expected);
    }
}

TEST(LookRotation, DegenerateInputFailsWithIdentityAndLeavesTheQuaternion)
{
    struct Case
    {
        Vector3f forward, up;
    } cases[] = {
        {Vector3f(0, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(0, 1, 0), Vector3f(0, 2, 0)},
        {Vector3f(0, 0, 1), Vector3f(0, 0, 0)},
        {Vector3f(0, 0, 5e-6f), Vector3f(0, 1, 0)},
    };
    for (const Case& c : cases)
    {
        Matrix3x3f m = Diagonal(7, 7, 7);
        EXPECT_FALSE(LookRotationToMatrix(c.forward, c.up, m));
        EXPECT_TRUE(m.IsIdentity(0.0f));
        Quaternionf q(0.1f, 0.2f, 0.3f, 0.4f);
        EXPECT_FALSE(LookRotationToQuaternion(c.forward, c.up, q));
        EXPECT_EQ(q, Quaternionf(0.1f, 0.2f, 0.3f, 0.4f));
    }
}

TEST(LookRotation, NonFiniteInputFailsAndLeavesTheMatrixUnwritten)
{
    const Vector3f inputs[][2] = {
        {Vector3f(kNaN, 0, 1), Vector3f(0, 1, 0)},
        {Vector3f(0, 0, 1), Vector3f(kNaN, 1, 0)},
        {Vector3f(0, 0, std::numeric_limits<float>::infinity()), Vector3f(0, 1, 0)},
    };
    for (const auto& input : inputs)
    {
        Matrix3x3f m = Diagonal(7, 7, 7);
        EXPECT_FALSE(LookRotationToMatrix(input[0], input[1], m));
        EXPECT_EQ(m.Get(0, 0), 7.0f);
    }
}

TEST(LookRotation, BuildsRightUpForwardColumnsAndIgnoresUpLength)
{
    Matrix3x3f m;
    ASSERT_TRUE(LookRotationToMatrix(Vector3f(0, 0, 1), Vector3f(0, 1, 0), m));
    EXPECT_TRUE(m.IsIdentity(1e-6f));

    RandomSource random(7);
    for (int i = 0; i < 50; ++i)
    {
        const Vector3f forward = random.Vector(-2, 2);
        const Vector3f up = random.Vector(-2, 2);
        Matrix3x3f unit, scaled;
        ASSERT_TRUE(LookRotationToMatrix(forward, Normalize(up), unit));
        ASSERT_TRUE(LookRotationToMatrix(forward, up * 37.0f, scaled));
        EXPECT_TRUE(NearMatrix3(unit, scaled, 1e-5f));
        EXPECT_TRUE(NearVector(unit.GetColumn(2), Normalize(forward), 1e-5f));
        EXPECT_NEAR(unit.GetDeterminant(), 1.0f, 1e-5f);
    }
}

TEST(SetFromToRotation, OppositeVectorsTurnHalfwayAboutAPerpendicularAxis)
{
    struct Case
    {
        Vector3f from, to, diagonal;
    } cases[] = {
        {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(-1, 1, -1)},
        {Vector3f(0, 1, 0), Vector3f(0, -1, 0), Vector3f(1, -1, -1)},
    };
    for (const Case& c : cases)
    {
        Matrix3x3f m;
        m.SetFromToRotation(c.from, c.to);
        EXPECT_TRUE(NearVector(Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2)), c.diagonal, 1e-6f));
        EXPECT_TRUE(NearVector(m.MultiplyVector3(c.from), c.to, 1e-6f));
    }
}

TEST(SetFromToRotation, TurnsFromOntoToAndNearlyEqualGivesIdentity)
{
    RandomSource random(8);
    for (int i = 0; i < 100; ++i)
    {
        const Vector3f from = Normalize(random.Vector(-1, 1));
        const Vector3f to = Normalize(random.Vector(-1, 1));
        Matrix3x3f m;
        m.SetFromToRotation(from, to);
        EXPECT_TRUE(NearVector(m.MultiplyVector3(from), to, 2e-5f));
        EXPECT_NEAR(m.GetDeterminant(), 1.0f, 1e-4f);
    }
    Matrix3x3f same;
    same.SetFromToRotation(Vector3f(0, 0, 1), Vector3f(0, 0, 1));
    EXPECT_TRUE(same.IsIdentity(0.0f));
}

TEST(FromToQuaternionSafe, ShortVectorsGiveIdentityOthersAreNormalised)
{
    EXPECT_EQ(FromToQuaternionSafe(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(FromToQuaternionSafe(Vector3f(1, 0, 0), Vector3f(0, 9e-6f, 0)), Quaternionf(0, 0, 0, 1));
    EXPECT_TRUE(SameRotation(FromToQuaternionSafe(Vector3f(2, 0, 0), Vector3f(0, 3, 0)),
                             FromToQuaternion(Vector3f(1, 0, 0), Vector3f(0, 1, 0)), 1e-7f));
}

TEST(QuaternionProduct3, AppliesTheLastFirst)
{
    const Quaternionf a = AxisRotation(0, 0.3f), b = AxisRotation(1, 0.5f), c = AxisRotation(2, 0.7f);
    Quaternionf out;
    QuaternionProduct3(a, b, c, out);
    const Quaternionf expected = FromGlm(ToGlm(a) * ToGlm(b) * ToGlm(c));
    EXPECT_TRUE(SameRotation(out, expected, 1e-6f));
}

TEST(Matrix3x3f, IsIdentityThresholdIsInclusive)
{
    Matrix3x3f m = Matrix3x3f::identity;
    EXPECT_TRUE(m.IsIdentity(0.0f));
    m.Get(0, 1) = 0.25f;
    EXPECT_FALSE(m.IsIdentity(0.0f));
    EXPECT_TRUE(m.IsIdentity(0.25f));
    m.Get(0, 1) = 0.0f;
    m.Get(2, 2) = 1.5f;
    EXPECT_TRUE(m.IsIdentity(0.5f));
    EXPECT_FALSE(m.IsIdentity(0.49f));
}

TEST(Matrix3x3f, InverseProductsAndDeterminantMatchEigen)
{
    RandomSource random(9);
    for (int i = 0; i < 100; ++i)
    {
        Matrix3x3f a, b;
        for (int k = 0; k < 9; ++k)
        {
            a[k] = random.Range(-2, 2);
            b[k] = random.Range(-2, 2);
        }
        const Eigen::Matrix3d ea = ToEigen(a), eb = ToEigen(b);
        EXPECT_TRUE(math_test::RelativelyNear(a.GetDeterminant(), ea.determinant(), 1e-5));

        Matrix3x3f product = a;
        product *= b;
        const Eigen::Matrix3d ep = ea * eb;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_TRUE(math_test::RelativelyNear(product.Get(r, c), ep(r, c), 1e-5));

        if (std::fabs(ea.determinant()) < 0.1)
            continue;
        Matrix3x3f inverse = a;
        ASSERT_TRUE(inverse.Invert());
        Matrix3x3f inverseTranspose = a;
        ASSERT_TRUE(inverseTranspose.InvertTranspose());
        const Eigen::Matrix3d ei = ea.inverse();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
            {
                EXPECT_TRUE(math_test::RelativelyNear(inverse.Get(r, c), ei(r, c), 1e-4))
                    << inverse.Get(r, c) << " vs " << ei(r, c);
                EXPECT_TRUE(math_test::RelativelyNear(inverseTranspose.Get(c, r), ei(r, c), 1e-4));
            }
    }
}

TEST(Matrix3x3f, SingularInverseFailsWithZeros)
{
    Matrix3x3f matrices[] = {Matrix3x3f::zero, Diagonal(1, 0, 1)};
    for (Matrix3x3f m : matrices)
    {
        Matrix3x3f inverseTranspose = m;
        EXPECT_FALSE(m.Invert());
        EXPECT_FALSE(inverseTranspose.InvertTranspose());
        for (int k = 0; k < 9; ++k)
        {
            EXPECT_EQ(m[k], 0.0f);
            EXPECT_EQ(inverseTranspose[k], 0.0f);
        }
    }
}

TEST(Matrix3x3f, AxisAngleMatchesGlmAndBasisSettersPlaceColumnsAndRows)
{
    RandomSource random(10);
    for (int i = 0; i < 50; ++i)
    {
        const Vector3f axis = Normalize(random.Vector(-1, 1));
        const float angle = random.Range(-3, 3);
        Matrix3x3f m;
        m.SetAxisAngle(axis, angle);
        EXPECT_TRUE(
            NearMatrix3(m, FromGlm(glm::mat3_cast(glm::angleAxis(angle, glm::vec3(axis.x, axis.y, axis.z)))), 1e-5f));
    }
    Matrix3x3f basis, transposed;
    basis.SetBasis(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    transposed.SetBasisTransposed(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    EXPECT_EQ(basis.Get(1, 0), 2.0f);
    EXPECT_EQ(transposed.Get(0, 1), 2.0f);
    basis.Transpose();
    EXPECT_TRUE(NearMatrix3(basis, transposed, 0.0f));
    basis.Scale(Vector3f(2, 1, 1));
    EXPECT_EQ(basis.Get(0, 0), 2.0f);
    EXPECT_EQ(basis.Get(1, 0), 8.0f);
}

TEST(RoundRectfToRectInt, CasesTable)
{
    struct Case
    {
        Rectf in;
        RectInt expected;
    } cases[] = {
        {Rectf(0.5f, 1.49f, 10.2f, 3.5f), RectInt(1, 1, 10, 4)},
        {Rectf(-1.5f, -0.6f, 1.0f, 1.0f), RectInt(-1, -1, 1, 1)},
        {Rectf(0, 0, 0, 0), RectInt(0, 0, 0, 0)},
        {Rectf(2.4f, -3.5f, 1.0f, 2.0f), RectInt(2, -3, 1, 2)},
        {Rectf(-2.0f, 0.49f, 0.4f, 0.0f), RectInt(-2, 0, 1, 0)},
    };
    for (const Case& c : cases)
    {
        const RectInt r = RoundRectfToRectInt(c.in);
        EXPECT_EQ(r, c.expected) << r.x << " " << r.y << " " << r.width << " " << r.height;
    }
}

TEST(RoundRectfToRectInt, HugeAndNanInputSaturateInsteadOfOverflowing)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        Rectf in;
        RectInt expected;
    } cases[] = {
        {Rectf(kNaN, kNaN, kNaN, kNaN), RectInt(0, 0, 0, 0)},
        {Rectf(3e9f, -3e9f, 1.0f, 1.0f), RectInt(2147483647, -2147483647 - 1, 0, 0)},
        {Rectf(-3e9f, 0.0f, inf, 1.0f), RectInt(-2147483647 - 1, 0, 2147483647, 1)},
    };
    for (const Case& c : cases)
    {
        const RectInt r = RoundRectfToRectInt(c.in);
        EXPECT_EQ(r, c.expected) << r.x << " " << r.y << " " << r.width << " " << r.height;
    }
}
