#include "Runtime/Math/Matrix4x4f.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Rotations.h"

namespace
{
// Result column c is the sum of lhs's columns scaled by the broadcast elements
// of rhs's column c. Both operands are loaded before anything is stored, so the
// output may alias either input.
inline void MultiplyColumns(const float* lhs, const float* rhs, float* out)
{
    const __m128 l0 = _mm_loadu_ps(lhs);
    const __m128 l1 = _mm_loadu_ps(lhs + 4);
    const __m128 l2 = _mm_loadu_ps(lhs + 8);
    const __m128 l3 = _mm_loadu_ps(lhs + 12);
    __m128 result[4];
    for (int c = 0; c < 4; ++c)
    {
        const float* column = rhs + c * 4;
        __m128 sum = _mm_mul_ps(l0, _mm_set1_ps(column[0]));
        sum = _mm_add_ps(sum, _mm_mul_ps(l1, _mm_set1_ps(column[1])));
        sum = _mm_add_ps(sum, _mm_mul_ps(l2, _mm_set1_ps(column[2])));
        sum = _mm_add_ps(sum, _mm_mul_ps(l3, _mm_set1_ps(column[3])));
        result[c] = sum;
    }
    for (int c = 0; c < 4; ++c)
        _mm_storeu_ps(out + c * 4, result[c]);
}

// How far ahead the batched products prefetch.
constexpr std::size_t kPrefetchDistance = 4;
}

Matrix4x4f::Matrix4x4f(const float data[16])
{
    std::memcpy(m_Data, data, sizeof(m_Data));
}

bool operator==(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (a.m_Data[i] != b.m_Data[i])
            return false;
    return true;
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    std::fill(m_Data, m_Data + 16, 0.0f);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFromMatrix3x3(const Matrix3x3f& m)
{
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
        Get(3, c) = 0.0f;
    }
    m_Data[12] = m_Data[13] = m_Data[14] = 0.0f;
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    return SetPositionAndOrthoNormalBasis(Vector3f::zero, x, y, z);
}

Matrix4x4f& Matrix4x4f::SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    const Vector3f rows[3] = {x, y, z};
    SetIdentity();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            Get(r, c) = rows[r][c];
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndOrthoNormalBasis(const Vector3f& pos, const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    const Vector3f columns[4] = {x, y, z, pos};
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 3; ++r)
            Get(r, c) = columns[c][r];
        Get(3, c) = c == 3 ? 1.0f : 0.0f;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    SetZero();
    m_Data[0] = s.x;
    m_Data[5] = s.y;
    m_Data[10] = s.z;
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    m_Data[12] = t.x;
    m_Data[13] = t.y;
    m_Data[14] = t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& pos, const Quaternionf& q)
{
    QuaternionToMatrix4x4(q, *this);
    m_Data[12] = pos.x;
    m_Data[13] = pos.y;
    m_Data[14] = pos.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s)
{
    SetTR(pos, q);
    for (int r = 0; r < 3; ++r)
    {
        m_Data[r] *= s.x;
        m_Data[4 + r] *= s.y;
        m_Data[8 + r] *= s.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& pos, const Quaternionf& q)
{
    QuaternionToMatrix4x4(Conjugate(q), *this);
    return Translate(-pos);
}

Matrix4x4f& Matrix4x4f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f rotation;
    rotation.SetFromToRotation(from, to);
    return SetFromMatrix3x3(rotation);
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovY, float aspect, float zNear, float zFar)
{
    const float halfAngle = ((fovY * 0.5f) / 360.0f) * 2.0f * 3.1415927f;
    const float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    SetZero();
    m_Data[0] = cotangent / aspect;
    m_Data[5] = cotangent;
    m_Data[10] = (zFar + zNear) / (zNear - zFar);
    m_Data[14] = (2.0f * zNear * zFar) / (zNear - zFar);
    m_Data[11] = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    SetZero();
    m_Data[0] = cotangent;
    m_Data[5] = cotangent;
    m_Data[10] = (zFar + zNear) / (zNear - zFar);
    m_Data[14] = (2.0f * zNear * zFar) / (zNear - zFar);
    m_Data[11] = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    m_Data[0] = 2.0f / (right - left);
    m_Data[5] = 2.0f / (top - bottom);
    m_Data[10] = -2.0f / (zFar - zNear);
    m_Data[12] = -(left + right) / (right - left);
    m_Data[13] = -(bottom + top) / (top - bottom);
    m_Data[14] = -(zNear + zFar) / (zFar - zNear);
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    m_Data[0] = 2.0f * zNear / (right - left);
    m_Data[5] = 2.0f * zNear / (top - bottom);
    m_Data[8] = (left + right) / (right - left);
    m_Data[9] = (bottom + top) / (top - bottom);
    m_Data[10] = -(zFar + zNear) / (zFar - zNear);
    m_Data[14] = -(2.0f * zFar * zNear) / (zFar - zNear);
    m_Data[11] = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    for (int r = 0; r < 4; ++r)
    {
        m_Data[r] *= s.x;
        m_Data[4 + r] *= s.y;
        m_Data[8 + r] *= s.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    for (int r = 0; r < 4; ++r)
        m_Data[12 + r] += m_Data[r] * t.x + m_Data[4 + r] * t.y + m_Data[8 + r] * t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& rhs)
{
    MultiplyColumns(m_Data, rhs.m_Data, m_Data);
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    std::swap(m_Data[1], m_Data[4]);
    std::swap(m_Data[2], m_Data[8]);
    std::swap(m_Data[3], m_Data[12]);
    std::swap(m_Data[6], m_Data[9]);
    std::swap(m_Data[7], m_Data[13]);
    std::swap(m_Data[11], m_Data[14]);
    return *this;
}

Matrix4x4f& Matrix4x4f::AdjustDepthRange(float zNear, float zFar)
{
    const bool orthographic = m_Data[3] == 0.0f && m_Data[7] == 0.0f && m_Data[11] == 0.0f && m_Data[15] == 1.0f;
    if (orthographic)
    {
        m_Data[10] = -2.0f / (zFar - zNear);
        m_Data[14] = -(zNear + zFar) / (zFar - zNear);
    }
    else
    {
        m_Data[10] = -(zFar + zNear) / (zFar - zNear);
        m_Data[14] = (zFar * -2.0f * zNear) / (zFar - zNear);
    }
    return *this;
}

bool Matrix4x4f::InvertAffine(Matrix4x4f& out) const
{
    const float* m = m_Data;
    // Positive and negative products summed apart, then combined once.
    const float terms[6] = {
        m[0] * m[5] * m[10], m[1] * m[6] * m[8], m[2] * m[4] * m[9],
        -m[2] * m[5] * m[8], -m[1] * m[4] * m[10], -m[0] * m[6] * m[9]};
    float positives = 0.0f;
    float negatives = 0.0f;
    for (float term : terms)
    {
        if (term >= 0.0f)
            positives += term;
        else
            negatives += term;
    }
    const float det = positives + negatives;
    const float detSquared = det * det;
    // Written so that a NaN determinant fails too.
    if (!(static_cast<double>(detSquared) >= 1e-25))
    {
        out.SetZero();
        return false;
    }

    const float invDet = 1.0f / det;
    const Matrix4x4f& a = *this;
    out.Get(0, 0) = (a.Get(1, 1) * a.Get(2, 2) - a.Get(1, 2) * a.Get(2, 1)) * invDet;
    out.Get(0, 1) = -(a.Get(0, 1) * a.Get(2, 2) - a.Get(0, 2) * a.Get(2, 1)) * invDet;
    out.Get(0, 2) = (a.Get(0, 1) * a.Get(1, 2) - a.Get(0, 2) * a.Get(1, 1)) * invDet;
    out.Get(1, 0) = -(a.Get(1, 0) * a.Get(2, 2) - a.Get(1, 2) * a.Get(2, 0)) * invDet;
    out.Get(1, 1) = (a.Get(0, 0) * a.Get(2, 2) - a.Get(0, 2) * a.Get(2, 0)) * invDet;
    out.Get(1, 2) = -(a.Get(0, 0) * a.Get(1, 2) - a.Get(0, 2) * a.Get(1, 0)) * invDet;
    out.Get(2, 0) = (a.Get(1, 0) * a.Get(2, 1) - a.Get(1, 1) * a.Get(2, 0)) * invDet;
    out.Get(2, 1) = -(a.Get(0, 0) * a.Get(2, 1) - a.Get(0, 1) * a.Get(2, 0)) * invDet;
    out.Get(2, 2) = (a.Get(0, 0) * a.Get(1, 1) - a.Get(0, 1) * a.Get(1, 0)) * invDet;
    const Vector3f t(m[12], m[13], m[14]);
    const Vector3f inverseT = out.MultiplyVector3(t);
    out.m_Data[12] = -inverseT.x;
    out.m_Data[13] = -inverseT.y;
    out.m_Data[14] = -inverseT.z;
    out.m_Data[3] = out.m_Data[7] = out.m_Data[11] = 0.0f;
    out.m_Data[15] = 1.0f;
    return true;
}

float Matrix4x4f::GetDeterminant() const
{
    // Leibniz expansion over the 24 permutations, in double precision.
    int permutation[4] = {0, 1, 2, 3};
    double sum = 0.0;
    do
    {
        int inversions = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                if (permutation[i] > permutation[j])
                    ++inversions;
        double product = 1.0;
        for (int r = 0; r < 4; ++r)
            product *= static_cast<double>(Get(r, permutation[r]));
        sum += (inversions & 1) ? -product : product;
    } while (std::next_permutation(permutation, permutation + 4));
    return static_cast<float>(sum);
}

bool Matrix4x4f::IsIdentity(float epsilon) const
{
    return ApproximatelyEqual(identity, epsilon);
}

bool Matrix4x4f::ApproximatelyEqual(const Matrix4x4f& other, float epsilon) const
{
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(m_Data[i] - other.m_Data[i]) <= epsilon))
            return false;
    return true;
}

bool Matrix4x4f::ValidTRS() const
{
    return m_Data[3] == 0.0f && m_Data[7] == 0.0f && m_Data[11] == 0.0f && std::fabs(m_Data[15]) == 1.0f;
}

int Matrix4x4f::ClassifyScale(float epsilon) const
{
    const float lengths[3] = {SqrMagnitude(GetAxisX()), SqrMagnitude(GetAxisY()), SqrMagnitude(GetAxisZ())};
    const float minLength = std::min({lengths[0], lengths[1], lengths[2]});
    const float maxLength = std::max({lengths[0], lengths[1], lengths[2]});
    if (minLength >= 1.0f - epsilon && maxLength <= 1.0f + epsilon)
        return kNoScale;
    if (minLength == 0.0f)
        return kNonUniformScale;
    if (std::sqrt(maxLength) / std::sqrt(minLength) < 1.0f + epsilon)
        return kUniformScale;
    return kNonUniformScale;
}

Vector3f Matrix4x4f::GetLossyScale() const
{
    Vector3f scale(Magnitude(GetAxisX()), Magnitude(GetAxisY()), Magnitude(GetAxisZ()));
    if (Matrix3x3f(*this).GetDeterminant() < 0.0f)
        scale.x = -scale.x;
    return scale;
}

void MultiplyMatrices4x4(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* out)
{
    MultiplyColumns(lhs->m_Data, rhs->m_Data, out->m_Data);
}

void MultiplyMatrices3x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out)
{
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 3; ++r)
        {
            float v = lhs.Get(r, 0) * rhs.Get(0, c) + lhs.Get(r, 1) * rhs.Get(1, c) + lhs.Get(r, 2) * rhs.Get(2, c);
            if (c == 3)
                v += lhs.Get(r, 3);
            out.Get(r, c) = v;
        }
        out.Get(3, c) = c == 3 ? 1.0f : 0.0f;
    }
}

void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        if (i + kPrefetchDistance < count)
        {
            _mm_prefetch(reinterpret_cast<const char*>(&a[i + kPrefetchDistance]), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(&b[i + kPrefetchDistance]), _MM_HINT_T0);
        }
        MultiplyColumns(a[i].m_Data, b[i].m_Data, out[i].m_Data);
    }
}

void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        if (i + kPrefetchDistance < count)
        {
            _mm_prefetch(reinterpret_cast<const char*>(&a[i + kPrefetchDistance]), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(&b[i + kPrefetchDistance]), _MM_HINT_T0);
        }
        float temp[16];
        MultiplyColumns(base->m_Data, a[i].m_Data, temp);
        MultiplyColumns(temp, b[i].m_Data, out[i].m_Data);
    }
}

void TransposeMatrix4x4(const Matrix4x4f* src, Matrix4x4f* dst)
{
    Matrix4x4f copy = *src;
    copy.Transpose();
    *dst = copy;
}

bool InvertMatrix4x4Full(const float* m, float* out)
{
    // Augmented rows (matrix row | identity row), swapped through pointers.
    float rows[4][8];
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
            rows[r][c] = m[c * 4 + r];
        for (int c = 0; c < 4; ++c)
            rows[r][4 + c] = r == c ? 1.0f : 0.0f;
    }
    float* r0 = rows[0];
    float* r1 = rows[1];
    float* r2 = rows[2];
    float* r3 = rows[3];

    auto fail = [out]() {
        std::memset(out, 0, sizeof(float) * 16);
        return false;
    };

    // Column 0: largest pivot, from the bottom up; ties do not swap.
    if (std::fabs(r3[0]) > std::fabs(r2[0])) std::swap(r3, r2);
    if (std::fabs(r2[0]) > std::fabs(r1[0])) std::swap(r2, r1);
    if (std::fabs(r1[0]) > std::fabs(r0[0])) std::swap(r1, r0);
    if (r0[0] == 0.0f)
        return fail();

    float m1 = r1[0] / r0[0];
    float m2 = r2[0] / r0[0];
    float m3 = r3[0] / r0[0];
    for (int j = 1; j < 4; ++j)
    {
        const float s = r0[j];
        r1[j] -= m1 * s;
        r2[j] -= m2 * s;
        r3[j] -= m3 * s;
    }
    for (int j = 4; j < 8; ++j)
    {
        const float s = r0[j];
        if (s != 0.0f)
        {
            r1[j] -= m1 * s;
            r2[j] -= m2 * s;
            r3[j] -= m3 * s;
        }
    }

    // Column 1.
    if (std::fabs(r3[1]) > std::fabs(r2[1])) std::swap(r3, r2);
    if (std::fabs(r2[1]) > std::fabs(r1[1])) std::swap(r2, r1);
    if (r1[1] == 0.0f)
        return fail();
    m2 = r2[1] / r1[1];
    m3 = r3[1] / r1[1];
    for (int j = 2; j < 4; ++j)
    {
        r2[j] -= m2 * r1[j];
        r3[j] -= m3 * r1[j];
    }
    for (int j = 4; j < 8; ++j)
    {
        const float s = r1[j];
        if (s != 0.0f)
        {
            r2[j] -= m2 * s;
            r3[j] -= m3 * s;
        }
    }

    // Column 2.
    if (std::fabs(r3[2]) > std::fabs(r2[2])) std::swap(r3, r2);
    if (r2[2] == 0.0f)
        return fail();
    m3 = r3[2] / r2[2];
    for (int j = 3; j < 8; ++j)
        r3[j] -= m3 * r2[j];

    if (r3[3] == 0.0f)
        return fail();

    // Back substitution.
    float s = 1.0f / r3[3];
    for (int j = 4; j < 8; ++j)
        r3[j] *= s;

    const float f2 = r2[3];
    s = 1.0f / r2[2];
    for (int j = 4; j < 8; ++j)
        r2[j] = s * (r2[j] - r3[j] * f2);
    const float f13 = r1[3];
    const float f03 = r0[3];
    for (int j = 4; j < 8; ++j)
    {
        r1[j] -= r3[j] * f13;
        r0[j] -= r3[j] * f03;
    }

    const float f12 = r1[2];
    s = 1.0f / r1[1];
    for (int j = 4; j < 8; ++j)
        r1[j] = s * (r1[j] - r2[j] * f12);
    const float f02 = r0[2];
    for (int j = 4; j < 8; ++j)
        r0[j] -= r2[j] * f02;

    const float f01 = r0[1];
    s = 1.0f / r0[0];
    for (int j = 4; j < 8; ++j)
        r0[j] = s * (r0[j] - r1[j] * f01);

    const float* finalRows[4] = {r0, r1, r2, r3};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[c * 4 + r] = finalRows[r][4 + c];
    return true;
}

FrustumExtents DecomposeProjection(const Matrix4x4f& m)
{
    FrustumExtents e;
    const float* d = m.m_Data;
    const bool orthographic = d[3] == 0.0f && d[7] == 0.0f && d[11] == 0.0f && d[15] == 1.0f;
    if (orthographic)
    {
        e.zFar = (d[14] - 1.0f) / d[10];
        e.zNear = (d[14] + 1.0f) / d[10];
        e.right = (1.0f - d[12]) / d[0];
        e.left = (-1.0f - d[12]) / d[0];
        e.top = (1.0f - d[13]) / d[5];
        e.bottom = (-1.0f - d[13]) / d[5];
    }
    else
    {
        e.zFar = d[14] / (d[10] + 1.0f);
        e.zNear = d[14] / (d[10] - 1.0f);
        e.left = (d[8] - 1.0f) * e.zNear / d[0];
        e.right = (d[8] + 1.0f) * e.zNear / d[0];
        e.top = (d[9] + 1.0f) * e.zNear / d[5];
        e.bottom = (d[9] - 1.0f) * e.zNear / d[5];
    }
    return e;
}

namespace
{
inline const Vector3f& StridedAt(const Vector3f* base, std::size_t stride, int i)
{
    return *reinterpret_cast<const Vector3f*>(reinterpret_cast<const char*>(base) + stride * static_cast<std::size_t>(i));
}
inline Vector3f& StridedAt(Vector3f* base, std::size_t stride, int i)
{
    return *reinterpret_cast<Vector3f*>(reinterpret_cast<char*>(base) + stride * static_cast<std::size_t>(i));
}
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    TransformPoints3x3(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    TransformPoints3x4(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, std::size_t inStride, Vector3f* out, std::size_t outStride, int count)
{
    const Matrix3x3f m3(m);
    for (int i = 0; i < count; ++i)
    {
        const Vector3f v = StridedAt(in, inStride, i);
        StridedAt(out, outStride, i) = m3.MultiplyVector3(v);
    }
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, std::size_t inStride, Vector3f* out, std::size_t outStride, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const Vector3f p = StridedAt(in, inStride, i);
        StridedAt(out, outStride, i) = m.MultiplyPoint3(p);
    }
}
