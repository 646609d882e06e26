#include "Runtime/Math/Matrix4x4f.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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
} // namespace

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

Matrix4x4f& Matrix4x4f::SetPositionAndOrthoNormalBasis(const Vector3f& pos, const Vector3f& x, const Vector3f& y,
                                                       const Vector3f& z)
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

void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                    std::size_t count)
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

namespace
{
// One row of the augmented matrix: the matrix row and the identity row.
struct AugmentedRow
{
    __m128 left;
    __m128 right;
};

template<int lane> inline float Lane(__m128 v)
{
    return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(lane, lane, lane, lane)));
}

inline void SwapRows(AugmentedRow& a, AugmentedRow& b)
{
    const AugmentedRow t = a;
    a = b;
    b = t;
}

// row -= factor * pivot; on the identity half only where the pivot row is not
// exactly 0, so a zero there never turns into NaN.
inline void EliminateSkippingZeros(AugmentedRow& row, const AugmentedRow& pivot, float factor)
{
    const __m128 f = _mm_set1_ps(factor);
    row.left = _mm_sub_ps(row.left, _mm_mul_ps(f, pivot.left));
    const __m128 nonZero = _mm_cmpneq_ps(pivot.right, _mm_setzero_ps());
    row.right = _mm_sub_ps(row.right, _mm_and_ps(nonZero, _mm_mul_ps(f, pivot.right)));
}
} // namespace

bool InvertMatrix4x4Full(const float* m, float* out)
{
    // Rows of the input (the transpose of its columns) beside the identity;
    // the input is read completely before out is written.
    __m128 c0 = _mm_loadu_ps(m), c1 = _mm_loadu_ps(m + 4), c2 = _mm_loadu_ps(m + 8), c3 = _mm_loadu_ps(m + 12);
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    AugmentedRow r0{c0, _mm_setr_ps(1, 0, 0, 0)};
    AugmentedRow r1{c1, _mm_setr_ps(0, 1, 0, 0)};
    AugmentedRow r2{c2, _mm_setr_ps(0, 0, 1, 0)};
    AugmentedRow r3{c3, _mm_setr_ps(0, 0, 0, 1)};

    auto fail = [out]() {
        std::memset(out, 0, sizeof(float) * 16);
        return false;
    };

    // Column 0: largest pivot, compared from the bottom up; ties do not swap.
    if (std::fabs(Lane<0>(r3.left)) > std::fabs(Lane<0>(r2.left)))
        SwapRows(r3, r2);
    if (std::fabs(Lane<0>(r2.left)) > std::fabs(Lane<0>(r1.left)))
        SwapRows(r2, r1);
    if (std::fabs(Lane<0>(r1.left)) > std::fabs(Lane<0>(r0.left)))
        SwapRows(r1, r0);
    const float p0 = Lane<0>(r0.left);
    if (p0 == 0.0f)
        return fail();
    // Column 0 of the lower rows is never read again, so the whole left half
    // is eliminated at once.
    EliminateSkippingZeros(r1, r0, Lane<0>(r1.left) / p0);
    EliminateSkippingZeros(r2, r0, Lane<0>(r2.left) / p0);
    EliminateSkippingZeros(r3, r0, Lane<0>(r3.left) / p0);

    // Column 1.
    if (std::fabs(Lane<1>(r3.left)) > std::fabs(Lane<1>(r2.left)))
        SwapRows(r3, r2);
    if (std::fabs(Lane<1>(r2.left)) > std::fabs(Lane<1>(r1.left)))
        SwapRows(r2, r1);
    const float p1 = Lane<1>(r1.left);
    if (p1 == 0.0f)
        return fail();
    EliminateSkippingZeros(r2, r1, Lane<1>(r2.left) / p1);
    EliminateSkippingZeros(r3, r1, Lane<1>(r3.left) / p1);

    // Column 2, without zero skipping.
    if (std::fabs(Lane<2>(r3.left)) > std::fabs(Lane<2>(r2.left)))
        SwapRows(r3, r2);
    const float p2 = Lane<2>(r2.left);
    if (p2 == 0.0f)
        return fail();
    const __m128 m3 = _mm_set1_ps(Lane<2>(r3.left) / p2);
    r3.left = _mm_sub_ps(r3.left, _mm_mul_ps(m3, r2.left));
    r3.right = _mm_sub_ps(r3.right, _mm_mul_ps(m3, r2.right));

    const float p3 = Lane<3>(r3.left);
    if (p3 == 0.0f)
        return fail();

    // Back substitution, divisions as products with the reciprocal pivot.
    r3.right = _mm_mul_ps(r3.right, _mm_set1_ps(1.0f / p3));
    r2.right =
        _mm_mul_ps(_mm_set1_ps(1.0f / p2), _mm_sub_ps(r2.right, _mm_mul_ps(r3.right, _mm_set1_ps(Lane<3>(r2.left)))));
    r1.right = _mm_sub_ps(r1.right, _mm_mul_ps(r3.right, _mm_set1_ps(Lane<3>(r1.left))));
    r0.right = _mm_sub_ps(r0.right, _mm_mul_ps(r3.right, _mm_set1_ps(Lane<3>(r0.left))));
    r1.right =
        _mm_mul_ps(_mm_set1_ps(1.0f / p1), _mm_sub_ps(r1.right, _mm_mul_ps(r2.right, _mm_set1_ps(Lane<2>(r1.left)))));
    r0.right = _mm_sub_ps(r0.right, _mm_mul_ps(r2.right, _mm_set1_ps(Lane<2>(r0.left))));
    r0.right =
        _mm_mul_ps(_mm_set1_ps(1.0f / p0), _mm_sub_ps(r0.right, _mm_mul_ps(r1.right, _mm_set1_ps(Lane<1>(r0.left)))));

    // out(row r, column c) = right half of row r: stored column by column.
    __m128 o0 = r0.right, o1 = r1.right, o2 = r2.right, o3 = r3.right;
    _MM_TRANSPOSE4_PS(o0, o1, o2, o3);
    _mm_storeu_ps(out, o0);
    _mm_storeu_ps(out + 4, o1);
    _mm_storeu_ps(out + 8, o2);
    _mm_storeu_ps(out + 12, o3);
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
    return *reinterpret_cast<const Vector3f*>(reinterpret_cast<const char*>(base) +
                                              stride * static_cast<std::size_t>(i));
}
inline Vector3f& StridedAt(Vector3f* base, std::size_t stride, int i)
{
    return *reinterpret_cast<Vector3f*>(reinterpret_cast<char*>(base) + stride * static_cast<std::size_t>(i));
}
} // namespace

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    TransformPoints3x3(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    TransformPoints3x4(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, std::size_t inStride, Vector3f* out,
                        std::size_t outStride, int count)
{
    const Matrix3x3f m3(m);
    for (int i = 0; i < count; ++i)
    {
        const Vector3f v = StridedAt(in, inStride, i);
        StridedAt(out, outStride, i) = m3.MultiplyVector3(v);
    }
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, std::size_t inStride, Vector3f* out,
                        std::size_t outStride, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const Vector3f p = StridedAt(in, inStride, i);
        StridedAt(out, outStride, i) = m.MultiplyPoint3(p);
    }
}
