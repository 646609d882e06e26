#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <Eigen/Dense>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Rotations.h"
#include "Tests/Runtime/Math/MathTestHelpers.h"

using math_test::NearMatrix;
using math_test::NearVector;
using math_test::RandomSource;
using math_test::RelativelyNear;

namespace
{
glm::mat4 ToGlm(const Matrix4x4f& m)
{
    return glm::make_mat4(m.m_Data);
}
Matrix4x4f FromGlm(const glm::mat4& m)
{
    return Matrix4x4f(glm::value_ptr(m));
}

bool AllZero(const Matrix4x4f& m)
{
    static const unsigned char zeros[64] = {};
    return std::memcmp(m.m_Data, zeros, 64) == 0;
}

::testing::AssertionResult RelativelyNearMatrix(const Matrix4x4f& a, const Matrix4x4f& b, double relative)
{
    for (int i = 0; i < 16; ++i)
        if (!RelativelyNear(a[i], b[i], relative))
            return ::testing::AssertionFailure() << "element " << i << ": " << a[i] << " vs " << b[i];
    return ::testing::AssertionSuccess();
}

Matrix4x4f RandomTRS(RandomSource& random, float minScale, float maxScale)
{
    Matrix4x4f m;
    m.SetTRS(random.Vector(-10, 10), random.Rotation(), random.Vector(minScale, maxScale));
    return m;
}

Vector4f ProjectToNDC(const Matrix4x4f& m, const Vector3f& p)
{
    const Vector4f clip = m.MultiplyVector4(Vector4f(p, 1.0f));
    return Vector4f(clip.x / clip.w, clip.y / clip.w, clip.z / clip.w, clip.w);
}
} // namespace

TEST(Matrix4x4f, ProductsMatchGlmAndMayAlias)
{
    RandomSource random(11);
    for (int i = 0; i < 100; ++i)
    {
        const Matrix4x4f a = random.Matrix(-3, 3), b = random.Matrix(-3, 3);
        const Matrix4x4f expected = FromGlm(ToGlm(a) * ToGlm(b));
        Matrix4x4f product = a;
        product *= b;
        EXPECT_TRUE(RelativelyNearMatrix(product, expected, 1e-5));
        Matrix4x4f out;
        MultiplyMatrices4x4(&a, &b, &out);
        EXPECT_TRUE(RelativelyNearMatrix(out, expected, 1e-5));
        Matrix4x4f self = a;
        self *= self;
        EXPECT_TRUE(RelativelyNearMatrix(self, FromGlm(ToGlm(a) * ToGlm(a)), 1e-5));
    }
}

TEST(Matrix4x4f, BatchedProductsMatchSingleProducts)
{
    RandomSource random(12);
    const std::size_t counts[] = {0, 1, 5, 1024};
    for (std::size_t count : counts)
    {
        std::vector<Matrix4x4f> a(count), b(count), out(count + 1), withBase(count + 1);
        for (std::size_t i = 0; i < count; ++i)
        {
            a[i] = random.Matrix(-2, 2);
            b[i] = random.Matrix(-2, 2);
        }
        const Matrix4x4f base = random.Matrix(-2, 2);
        out[count].SetIdentity();
        withBase[count].SetIdentity();
        MultiplyMatrixArray4x4(a.data(), b.data(), out.data(), count);
        MultiplyMatrixArrayWithBase4x4(&base, a.data(), b.data(), withBase.data(), count);
        for (std::size_t i = 0; i < count; ++i)
        {
            EXPECT_TRUE(RelativelyNearMatrix(out[i], FromGlm(ToGlm(a[i]) * ToGlm(b[i])), 1e-5));
            EXPECT_TRUE(RelativelyNearMatrix(withBase[i], FromGlm(ToGlm(base) * ToGlm(a[i]) * ToGlm(b[i])), 1e-4));
        }
        EXPECT_TRUE(out[count].IsIdentity(0.0f)) << "wrote past count " << count;
        EXPECT_TRUE(withBase[count].IsIdentity(0.0f));
    }
}

TEST(Matrix4x4f, AffineProductReadsOnlyTheUpperRows)
{
    RandomSource random(13);
    for (int i = 0; i < 50; ++i)
    {
        Matrix4x4f a = RandomTRS(random, 0.5f, 2.0f), b = RandomTRS(random, 0.5f, 2.0f);
        const Matrix4x4f expected = FromGlm(ToGlm(a) * ToGlm(b));
        a[3] = 9.0f;
        b[7] = -9.0f;
        Matrix4x4f out;
        MultiplyMatrices3x4(a, b, out);
        EXPECT_TRUE(NearMatrix(out, expected, 1e-4f));
    }
}

TEST(InvertMatrix4x4Full, MatchesGlmOnRandomMatricesInAndOutOfPlace)
{
    RandomSource random(14);
    int compared = 0;
    for (int i = 0; i < 300; ++i)
    {
        const Matrix4x4f m = random.Matrix(-3, 3);
        const Eigen::Matrix4d e = Eigen::Map<const Eigen::Matrix4f>(m.m_Data).cast<double>();
        // Only well-conditioned matrices make a 1e-5 comparison meaningful.
        Eigen::JacobiSVD<Eigen::Matrix4d> svd(e);
        if (svd.singularValues()(0) / svd.singularValues()(3) > 50.0)
            continue;
        Matrix4x4f out;
        ASSERT_TRUE(InvertMatrix4x4Full(m, out));
        const Matrix4x4f expected = FromGlm(glm::inverse(ToGlm(m)));
        EXPECT_TRUE(RelativelyNearMatrix(out, expected, 1e-5));
        Matrix4x4f inPlace = m;
        ASSERT_TRUE(InvertMatrix4x4Full(inPlace, inPlace));
        EXPECT_TRUE(inPlace == out);
        ++compared;
    }
    EXPECT_GT(compared, 100);
}

TEST(InvertMatrix4x4Full, SingularInputsFailWithAllZeroBytes)
{
    Matrix4x4f zeroColumn = Matrix4x4f::identity;
    zeroColumn[0] = 0.0f;
    Matrix4x4f zeroRow = Matrix4x4f::identity;
    zeroRow[5] = 0.0f;
    Matrix4x4f repeated = Matrix4x4f::identity;
    for (int r = 0; r < 4; ++r)
        repeated.Get(r, 3) = repeated.Get(r, 2);
    Matrix4x4f zero;
    zero.SetZero();
    const Matrix4x4f cases[] = {zeroColumn, zeroRow, repeated, zero};
    for (const Matrix4x4f& m : cases)
    {
        Matrix4x4f out = Matrix4x4f::identity;
        EXPECT_FALSE(InvertMatrix4x4Full(m, out));
        EXPECT_TRUE(AllZero(out));
        Matrix4x4f inPlace = m;
        EXPECT_FALSE(InvertMatrix4x4Full(inPlace, inPlace));
        EXPECT_TRUE(AllZero(inPlace));
    }
}

TEST(InvertMatrix4x4Full, RowExchangeInvertsCorrectly)
{
    // m[0] = 0 with m[1] = 1: the first pivot must come from another row.
    Matrix4x4f m;
    m.SetZero();
    m.Get(1, 0) = 1.0f;
    m.Get(0, 1) = 2.0f;
    m.Get(2, 2) = 4.0f;
    m.Get(3, 3) = 1.0f;
    m.Get(0, 3) = 3.0f;
    Matrix4x4f out;
    ASSERT_TRUE(InvertMatrix4x4Full(m, out));
    Matrix4x4f product = m;
    product *= out;
    EXPECT_TRUE(product.IsIdentity(1e-6f));
    Matrix4x4f inPlace = m;
    ASSERT_TRUE(InvertMatrix4x4Full(inPlace, inPlace));
    EXPECT_TRUE(inPlace == out);
}

TEST(InvertMatrix4x4Full, EqualPivotMagnitudesDoNotSwap)
{
    // Rows with equal |first| elements: a swap would change the rounding but
    // never the result of an exact matrix like this one.
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(1, 0) = -1.0f;
    Matrix4x4f out;
    ASSERT_TRUE(InvertMatrix4x4Full(m, out));
    Matrix4x4f product = m;
    product *= out;
    EXPECT_TRUE(product.IsIdentity(0.0f));
}

TEST(InvertAffine, MatchesGlmAffineInverseAndFailsBelowTheDeterminantThreshold)
{
    RandomSource random(15);
    for (int i = 0; i < 100; ++i)
    {
        const Matrix4x4f m = RandomTRS(random, 0.3f, 3.0f);
        Matrix4x4f out;
        ASSERT_TRUE(m.InvertAffine(out));
        EXPECT_TRUE(RelativelyNearMatrix(out, FromGlm(glm::affineInverse(ToGlm(m))), 1e-5));
    }

    struct Case
    {
        float scale;
        bool succeeds;
    } cases[] = {{1e-5f, false}, {1e-4f, true}, {0.0f, false}, {1.0f, true}};
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        m.SetScale(Vector3f(c.scale, c.scale, c.scale));
        Matrix4x4f out = Matrix4x4f::identity;
        EXPECT_EQ(m.InvertAffine(out), c.succeeds) << c.scale;
        if (!c.succeeds)
        {
            EXPECT_TRUE(AllZero(out));
        }
        else
        {
            EXPECT_NEAR(out[0], 1.0f / c.scale, 1.0f / c.scale * 1e-6f);
        }
    }

    Matrix4x4f nanMatrix = Matrix4x4f::identity;
    nanMatrix[0] = std::numeric_limits<float>::quiet_NaN();
    Matrix4x4f out = Matrix4x4f::identity;
    EXPECT_FALSE(nanMatrix.InvertAffine(out));
    EXPECT_TRUE(AllZero(out));
}

// The affine inverse written out step by step in scalar form, as the
// reference for every bit of the result.
bool ScalarAffineInverse(const Matrix4x4f& matrix, float out[16])
{
    const float* m = matrix.GetPtr();
    const float terms[6] = {m[0] * m[5] * m[10], m[1] * m[6] * m[8],   m[2] * m[4] * m[9],
                            -m[2] * m[5] * m[8], -m[1] * m[4] * m[10], -m[0] * m[6] * m[9]};
    float positives = 0.0f;
    float negatives = 0.0f;
    for (float term : terms)
    {
        if (term < 0.0f)
            negatives += term;
        else
            positives += term;
    }
    const float det = positives + negatives;
    const float detSquared = det * det;
    if (!(static_cast<double>(detSquared) >= 1e-25))
    {
        std::memset(out, 0, 16 * sizeof(float));
        return false;
    }
    const float invDet = 1.0f / det;
    const float i00 = (m[5] * m[10] - m[9] * m[6]) * invDet;
    const float i01 = -(m[4] * m[10] - m[8] * m[6]) * invDet;
    const float i02 = (m[4] * m[9] - m[8] * m[5]) * invDet;
    const float i10 = -(m[1] * m[10] - m[9] * m[2]) * invDet;
    const float i11 = (m[0] * m[10] - m[8] * m[2]) * invDet;
    const float i12 = -(m[0] * m[9] - m[8] * m[1]) * invDet;
    const float i20 = (m[1] * m[6] - m[5] * m[2]) * invDet;
    const float i21 = -(m[0] * m[6] - m[4] * m[2]) * invDet;
    const float i22 = (m[0] * m[5] - m[4] * m[1]) * invDet;
    const float result[16] = {i00,
                              i10,
                              i20,
                              0.0f,
                              i01,
                              i11,
                              i21,
                              0.0f,
                              i02,
                              i12,
                              i22,
                              0.0f,
                              -(i00 * m[12] + i01 * m[13] + i02 * m[14]),
                              -(i10 * m[12] + i11 * m[13] + i12 * m[14]),
                              -(i20 * m[12] + i21 * m[13] + i22 * m[14]),
                              1.0f};
    std::memcpy(out, result, sizeof(result));
    return true;
}

TEST(InvertAffine, EveryBitMatchesTheScalarSteps)
{
    // Exact zeros, signed zeros, repeats and wide magnitudes: the cases in
    // which a different order or form of the arithmetic would show.
    const float kPicks[] = {0.0f, -0.0f, 1.0f, -1.0f, 2.0f, 0.5f, -3.0f, 1e-3f, 7e4f, -2.5e-5f};
    RandomSource random(77);
    for (int i = 0; i < 20000; ++i)
    {
        Matrix4x4f m;
        for (int e = 0; e < 16; ++e)
        {
            const int pick = static_cast<int>(random.Range(0.0f, 20.0f));
            m[e] = pick < 10 ? kPicks[pick] : random.Range(-4.0f, 4.0f);
        }
        if (i % 3 == 0)
        {
            m[3] = m[7] = m[11] = 0.0f;
            m[15] = 1.0f;
        }
        float expected[16];
        Matrix4x4f out;
        const bool expectedResult = ScalarAffineInverse(m, expected);
        ASSERT_EQ(m.InvertAffine(out), expectedResult) << i;
        ASSERT_EQ(std::memcmp(out.GetPtr(), expected, sizeof(expected)), 0) << i;
    }
}

// Infinities, NaNs, overflowing and underflowing products, subnormals and
// products that cancel exactly: every bit as the scalar steps give it, but
// for the sign and payload of a NaN, which follow the order the compiler
// gives the operands of each operation.
TEST(InvertAffine, ResultsAtTheEdgesOfFloatMatchTheScalarSteps)
{
    const float kPicks[] = {0.0f,
                            -0.0f,
                            1.0f,
                            -1.0f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(),
                            -std::numeric_limits<float>::quiet_NaN(),
                            1e30f,
                            -1e30f,
                            1e-30f,
                            -1e-20f,
                            std::numeric_limits<float>::denorm_min(),
                            3.0f,
                            -3.0f};
    constexpr int kPickCount = static_cast<int>(sizeof(kPicks) / sizeof(kPicks[0]));
    RandomSource random(78);
    int inverted = 0;
    for (int i = 0; i < 20000; ++i)
    {
        Matrix4x4f m;
        for (int e = 0; e < 16; ++e)
        {
            const int pick = static_cast<int>(random.Range(0.0f, 2.0f * kPickCount));
            m[e] = pick < kPickCount ? kPicks[pick] : random.Range(-2.0f, 2.0f);
        }
        float expected[16];
        Matrix4x4f out = Matrix4x4f::identity;
        const bool result = m.InvertAffine(out);
        ASSERT_EQ(result, ScalarAffineInverse(m, expected)) << i;
        inverted += result ? 1 : 0;
        for (int k = 0; k < 16; ++k)
        {
            if (std::isnan(out[k]) && std::isnan(expected[k]))
                continue;
            ASSERT_EQ(std::memcmp(&out.GetPtr()[k], &expected[k], sizeof(float)), 0) << i << " " << k;
        }
    }
    // Both answers occur often.
    EXPECT_GT(inverted, 2000);
    EXPECT_LT(inverted, 18000);
}

TEST(SetTRInverse, InvertsSetTR)
{
    RandomSource random(16);
    for (int i = 0; i < 50; ++i)
    {
        const Vector3f pos = random.Vector(-10, 10);
        const Quaternionf q = random.Rotation();
        Matrix4x4f tr, inverse;
        tr.SetTR(pos, q);
        inverse.SetTRInverse(pos, q);
        tr *= inverse;
        EXPECT_TRUE(tr.IsIdentity(1e-5f));
    }
}

TEST(Matrix4x4f, DeterminantMatchesEigen)
{
    RandomSource random(17);
    for (int i = 0; i < 100; ++i)
    {
        const Matrix4x4f m = random.Matrix(-3, 3);
        const Eigen::Matrix4d e = Eigen::Map<const Eigen::Matrix4f>(m.m_Data).cast<double>();
        EXPECT_TRUE(RelativelyNear(m.GetDeterminant(), e.determinant(), 1e-5));
    }
}

TEST(Matrix4x4f, ClassifyScaleCases)
{
    struct Case
    {
        Vector3f scale;
        int expected;
    } cases[] = {
        {Vector3f(1, 1, 1), kNoScale},         {Vector3f(2, 2, 2), kUniformScale},
        {Vector3f(-2, 2, 2), kUniformScale},   {Vector3f(1, 1, 2), kNonUniformScale},
        {Vector3f(1, 0, 1), kNonUniformScale}, {Vector3f(1.000004f, 1, 1), kNoScale},
    };
    Quaternionf rotation = Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f));
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        m.SetTRS(Vector3f(1, 2, 3), rotation, c.scale);
        EXPECT_EQ(m.ClassifyScale(1e-5f), c.expected) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }
}

TEST(Matrix4x4f, LossyScalePutsTheMirrorOnX)
{
    struct Case
    {
        Vector3f scale, expected;
    } cases[] = {
        {Vector3f(-2, 3, 4), Vector3f(-2, 3, 4)},
        {Vector3f(2, -3, 4), Vector3f(-2, 3, 4)},
        {Vector3f(2, 3, 4), Vector3f(2, 3, 4)},
        {Vector3f(-2, -3, 4), Vector3f(2, 3, 4)},
    };
    const Quaternionf rotation = Normalize(Quaternionf(0.3f, -0.2f, 0.1f, 0.9f));
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        m.SetTRS(Vector3f::zero, rotation, c.scale);
        EXPECT_TRUE(NearVector(m.GetLossyScale(), c.expected, 1e-5f));
    }
}

TEST(Matrix4x4f, ValidTRSAndIdentityTolerances)
{
    Matrix4x4f m = Matrix4x4f::identity;
    EXPECT_TRUE(m.ValidTRS());
    m[15] = -1.0f;
    EXPECT_TRUE(m.ValidTRS());
    const int bottom[] = {3, 7, 11};
    for (int index : bottom)
    {
        Matrix4x4f n = Matrix4x4f::identity;
        n[index] = 1e-30f;
        EXPECT_FALSE(n.ValidTRS()) << index;
    }
    Matrix4x4f half = Matrix4x4f::identity;
    half[15] = 0.5f;
    EXPECT_FALSE(half.ValidTRS());

    Matrix4x4f t = Matrix4x4f::identity;
    t[12] = 0.00001f;
    EXPECT_TRUE(t.IsIdentity(1e-5f));
    t[12] = 0.00002f;
    EXPECT_FALSE(t.IsIdentity(1e-5f));
    Matrix4x4f other = t;
    other[5] += 1e-5f;
    EXPECT_TRUE(t.ApproximatelyEqual(other, 1.5e-5f));
    EXPECT_FALSE(t.ApproximatelyEqual(other, 5e-6f));
}

TEST(Matrix4x4f, PerspectiveMapsNearAndFarAndDecomposesBack)
{
    Matrix4x4f m;
    m.SetPerspective(90.0f, 1.0f, 0.3f, 1000.0f);
    EXPECT_NEAR(ProjectToNDC(m, Vector3f(0, 0, -0.3f)).z, -1.0f, 1e-5f);
    EXPECT_NEAR(ProjectToNDC(m, Vector3f(0, 0, -1000.0f)).z, 1.0f, 1e-5f);
    EXPECT_TRUE(NearMatrix(m, FromGlm(glm::perspective(glm::radians(90.0f), 1.0f, 0.3f, 1000.0f)), 1e-5f));
    const FrustumExtents e = DecomposeProjection(m);
    EXPECT_NEAR(e.zNear, 0.3f, 1e-4f);
    EXPECT_NEAR(e.zFar, 1000.0f, 1.0f);
    EXPECT_NEAR(e.left, -0.3f, 1e-5f);
    EXPECT_NEAR(e.right, 0.3f, 1e-5f);

    Matrix4x4f frustum;
    frustum.SetFrustum(e.left, e.right, e.bottom, e.top, e.zNear, e.zFar);
    EXPECT_TRUE(NearMatrix(frustum, m, 1e-3f));
    Matrix4x4f cotan;
    cotan.SetPerspectiveCotan(m[5], 0.3f, 1000.0f);
    EXPECT_TRUE(NearMatrix(cotan, m, 1e-6f));
}

TEST(Matrix4x4f, OrthoMatchesGlmAndDecomposes)
{
    Matrix4x4f m;
    m.SetOrtho(-2, 4, -1, 3, 0.5f, 50.0f);
    EXPECT_TRUE(NearMatrix(m, FromGlm(glm::ortho(-2.0f, 4.0f, -1.0f, 3.0f, 0.5f, 50.0f)), 1e-6f));
    const FrustumExtents e = DecomposeProjection(m);
    const float expected[6] = {-2, 4, -1, 3, 0.5f, 50.0f};
    const float actual[6] = {e.left, e.right, e.bottom, e.top, e.zNear, e.zFar};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-4f) << i;
}

TEST(Matrix4x4f, AdjustDepthRangeChangesOnlyTheDepthTerms)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(-1, 1, -1, 1, 1, 10);
    Matrix4x4f adjusted = ortho;
    adjusted.AdjustDepthRange(2, 20);
    for (int i = 0; i < 16; ++i)
    {
        if (i != 10 && i != 14)
        {
            EXPECT_EQ(adjusted[i], ortho[i]) << i;
        }
    }
    EXPECT_EQ(adjusted[15], 1.0f);
    Matrix4x4f expectedOrtho;
    expectedOrtho.SetOrtho(-1, 1, -1, 1, 2, 20);
    EXPECT_NEAR(adjusted[10], expectedOrtho[10], 1e-7f);
    EXPECT_NEAR(adjusted[14], expectedOrtho[14], 1e-6f);

    Matrix4x4f perspective;
    perspective.SetPerspective(60, 1.5f, 0.1f, 100);
    perspective.AdjustDepthRange(1, 50);
    Matrix4x4f expected;
    expected.SetPerspective(60, 1.5f, 1, 50);
    EXPECT_TRUE(NearMatrix(perspective, expected, 1e-5f));
}

TEST(Matrix4x4f, SettersFillEveryElement)
{
    Matrix4x4f m;
    std::memset(m.m_Data, 0x7F, sizeof(m.m_Data));
    m.SetTranslate(Vector3f(1, 2, 3));
    EXPECT_TRUE(NearMatrix(m, FromGlm(glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3))), 0.0f));
    std::memset(m.m_Data, 0x7F, sizeof(m.m_Data));
    m.SetScale(Vector3f(1, 2, 3));
    EXPECT_TRUE(NearMatrix(m, FromGlm(glm::scale(glm::mat4(1.0f), glm::vec3(1, 2, 3))), 0.0f));
    std::memset(m.m_Data, 0x7F, sizeof(m.m_Data));
    m.SetBasisTransposed(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    EXPECT_EQ(m.Get(0, 1), 2.0f);
    EXPECT_EQ(m[15], 1.0f);
    EXPECT_EQ(m[12], 0.0f);

    Matrix4x4f scaled = Matrix4x4f::identity;
    scaled.Translate(Vector3f(1, 2, 3));
    scaled.Scale(Vector3f(2, 3, 4));
    EXPECT_TRUE(NearMatrix(
        scaled, FromGlm(glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)), glm::vec3(2, 3, 4))), 0.0f));

    Matrix4x4f fromTo;
    fromTo.SetFromToRotation(Vector3f(1, 0, 0), Vector3f(0, 1, 0));
    EXPECT_TRUE(NearVector(fromTo.MultiplyVector3(Vector3f(1, 0, 0)), Vector3f(0, 1, 0), 1e-6f));
    EXPECT_EQ(fromTo[15], 1.0f);

    Matrix4x4f transposed;
    const Matrix4x4f source = RandomSource(18).Matrix(-1, 1);
    TransposeMatrix4x4(&source, &transposed);
    EXPECT_TRUE(NearMatrix(transposed, FromGlm(glm::transpose(ToGlm(source))), 0.0f));
}

TEST(TransformPoints, StridedAndInPlaceFormsAgreeWithSinglePoints)
{
    RandomSource random(19);
    const Matrix4x4f m = RandomTRS(random, 0.5f, 2.0f);
    struct Vertex
    {
        Vector3f position;
        float pad;
        Vector3f normal;
    };
    Vertex vertices[5];
    Vector3f points[5];
    for (int i = 0; i < 5; ++i)
    {
        points[i] = random.Vector(-5, 5);
        vertices[i] = {points[i], 42.0f, points[i]};
    }
    Vector3f transformed[5];
    TransformPoints3x4(m, points, transformed, 5);
    TransformPoints3x4(m, &vertices[0].position, sizeof(Vertex), &vertices[0].position, sizeof(Vertex), 5);
    TransformPoints3x3(m, &vertices[0].normal, sizeof(Vertex), &vertices[0].normal, sizeof(Vertex), 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE(NearVector(transformed[i], m.MultiplyPoint3(points[i]), 0.0f));
        EXPECT_TRUE(NearVector(vertices[i].position, transformed[i], 0.0f));
        EXPECT_TRUE(NearVector(vertices[i].normal, m.MultiplyVector3(points[i]), 1e-6f));
        EXPECT_EQ(vertices[i].pad, 42.0f);
    }
    Vector3f untouched = Vector3f(1, 2, 3);
    TransformPoints3x3(m, &untouched, &untouched, 0);
    TransformPoints3x4(m, &untouched, &untouched, -3);
    EXPECT_EQ(untouched, Vector3f(1, 2, 3));
}
