#pragma once

#include <emmintrin.h>
#include <xmmintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

class Matrix3x3f;
struct Quaternionf;

// Extents of a projection at its near plane and its two clip distances.
struct FrustumExtents
{
    float left, right, bottom, top, zNear, zFar;
};

// Scale classification of a matrix's axes.
enum MatrixScaleKind
{
    kNoScale = 0,
    kUniformScale = 1,
    kNonUniformScale = 2
};

// Column-major 4x4 matrix: the element of row r and column c is at 4c + r.
// Columns 0..2 are the images of the axes, column 3 the translation. A default
// constructed matrix is uninitialised.
class Matrix4x4f
{
public:
    float m_Data[16];

    Matrix4x4f() = default;
    explicit Matrix4x4f(const float data[16]);
    explicit Matrix4x4f(const Matrix3x3f& m) { SetFromMatrix3x3(m); }
    Matrix4x4f& operator=(const Matrix3x3f& m) { return SetFromMatrix3x3(m); }

    static const char* GetTypeString() { return "Matrix4x4f"; }

    // Row by row, "e<row><column>": the stream order is the transpose of memory.
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Data[0], "e00");
        transfer.Transfer(m_Data[4], "e01");
        transfer.Transfer(m_Data[8], "e02");
        transfer.Transfer(m_Data[12], "e03");
        transfer.Transfer(m_Data[1], "e10");
        transfer.Transfer(m_Data[5], "e11");
        transfer.Transfer(m_Data[9], "e12");
        transfer.Transfer(m_Data[13], "e13");
        transfer.Transfer(m_Data[2], "e20");
        transfer.Transfer(m_Data[6], "e21");
        transfer.Transfer(m_Data[10], "e22");
        transfer.Transfer(m_Data[14], "e23");
        transfer.Transfer(m_Data[3], "e30");
        transfer.Transfer(m_Data[7], "e31");
        transfer.Transfer(m_Data[11], "e32");
        transfer.Transfer(m_Data[15], "e33");
    }

    float& Get(int row, int column) { return m_Data[column * 4 + row]; }
    const float& Get(int row, int column) const { return m_Data[column * 4 + row]; }
    float& operator[](int i) { return m_Data[i]; }
    const float& operator[](int i) const { return m_Data[i]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    Vector4f GetRow(int r) const { return Vector4f(m_Data[r], m_Data[r + 4], m_Data[r + 8], m_Data[r + 12]); }
    Vector4f GetColumn(int c) const
    {
        return Vector4f(m_Data[c * 4], m_Data[c * 4 + 1], m_Data[c * 4 + 2], m_Data[c * 4 + 3]);
    }

    // Affine transforms (the bottom row is not used).
    Vector3f MultiplyPoint3(const Vector3f& p) const
    {
        return Vector3f(m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                        m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                        m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]);
    }
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }
    Vector4f MultiplyVector4(const Vector4f& v) const
    {
        return Vector4f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12] * v.w,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13] * v.w,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14] * v.w,
                        m_Data[3] * v.x + m_Data[7] * v.y + m_Data[11] * v.z + m_Data[15] * v.w);
    }

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();
    Matrix4x4f& SetFromMatrix3x3(const Matrix3x3f& m);
    Matrix4x4f& SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetPositionAndOrthoNormalBasis(const Vector3f& pos, const Vector3f& x, const Vector3f& y,
                                               const Vector3f& z);
    Matrix4x4f& SetScale(const Vector3f& s);
    Matrix4x4f& SetTranslate(const Vector3f& t);
    Matrix4x4f& SetTR(const Vector3f& pos, const Quaternionf& q);
    Matrix4x4f& SetTRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s);
    Matrix4x4f& SetTRInverse(const Vector3f& pos, const Quaternionf& q);
    Matrix4x4f& SetFromToRotation(const Vector3f& from, const Vector3f& to);
    // fovY in degrees (the full vertical angle); OpenGL clip space.
    Matrix4x4f& SetPerspective(float fovY, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    Matrix4x4f& SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar);

    Matrix4x4f& Scale(const Vector3f& s);
    Matrix4x4f& Translate(const Vector3f& t);
    Matrix4x4f& operator*=(const Matrix4x4f& rhs);
    Matrix4x4f& Transpose();
    Matrix4x4f& AdjustDepthRange(float zNear, float zFar);

    // Into another matrix; fails (all zeros) when the 3x3 is near singular.
    bool InvertAffine(Matrix4x4f& out) const;
    float GetDeterminant() const;
    bool IsIdentity(float epsilon = math::kEpsilon) const;
    bool ApproximatelyEqual(const Matrix4x4f& other, float epsilon = math::kEpsilon) const;
    bool ValidTRS() const;
    int ClassifyScale(float epsilon = math::kEpsilon) const;
    Vector3f GetLossyScale() const;
    Quaternionf GetRotation() const;

    static const Matrix4x4f identity;

private:
    struct IdentityTag
    {
    };
    constexpr explicit Matrix4x4f(IdentityTag) : m_Data{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
};

inline constexpr Matrix4x4f Matrix4x4f::identity{Matrix4x4f::IdentityTag{}};

namespace matrix4x4_detail
{
// One-source shuffles as integer ones: those do not overwrite their source,
// which saves a register copy each.
template<int imm> inline __m128 Swizzle(__m128 v)
{
    return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), imm));
}

} // namespace matrix4x4_detail

// Inline: callers invert matrices in tight loops (culling, transforms).
inline bool Matrix4x4f::InvertAffine(Matrix4x4f& out) const
{
    const __m128 c0 = _mm_loadu_ps(m_Data);     // m0 m1 m2 .
    const __m128 c1 = _mm_loadu_ps(m_Data + 4); // m4 m5 m6 .
    const __m128 c2 = _mm_loadu_ps(m_Data + 8); // m8 m9 m10 .
    // The six products of the determinant, m0 m5 m10, m1 m6 m8, m2 m4 m9,
    // -m2 m5 m8, -m1 m4 m10, -m0 m6 m9, each formed left to right, two to a
    // vector and each beside its negation: (t0, -t0, t3, -t3),
    // (t1, -t1, t2, -t2), (t4, -t4, t5, -t5). A negation on the last factor
    // is exact and does not hold up the first product.
    const __m128 signs12 =
        _mm_castsi128_ps(_mm_set_epi32(0, static_cast<int>(0x80000000u), static_cast<int>(0x80000000u), 0));
    const __m128 signs13 =
        _mm_castsi128_ps(_mm_set_epi32(static_cast<int>(0x80000000u), 0, static_cast<int>(0x80000000u), 0));
    const __m128 signs02 =
        _mm_castsi128_ps(_mm_set_epi32(0, static_cast<int>(0x80000000u), 0, static_cast<int>(0x80000000u)));
    const __m128 terms03 = _mm_mul_ps(_mm_mul_ps(matrix4x4_detail::Swizzle<_MM_SHUFFLE(2, 2, 0, 0)>(c0),
                                                 matrix4x4_detail::Swizzle<_MM_SHUFFLE(1, 1, 1, 1)>(c1)),
                                      _mm_xor_ps(matrix4x4_detail::Swizzle<_MM_SHUFFLE(0, 0, 2, 2)>(c2), signs12));
    const __m128 terms12 = _mm_mul_ps(_mm_mul_ps(matrix4x4_detail::Swizzle<_MM_SHUFFLE(2, 2, 1, 1)>(c0),
                                                 matrix4x4_detail::Swizzle<_MM_SHUFFLE(0, 0, 2, 2)>(c1)),
                                      _mm_xor_ps(matrix4x4_detail::Swizzle<_MM_SHUFFLE(1, 1, 0, 0)>(c2), signs13));
    const __m128 terms45 = _mm_mul_ps(_mm_mul_ps(matrix4x4_detail::Swizzle<_MM_SHUFFLE(0, 0, 1, 1)>(c0),
                                                 matrix4x4_detail::Swizzle<_MM_SHUFFLE(2, 2, 0, 0)>(c1)),
                                      _mm_xor_ps(matrix4x4_detail::Swizzle<_MM_SHUFFLE(1, 1, 2, 2)>(c2), signs02));
    // Non-negative terms summed in that order in lane 0, the negated
    // negative ones in lane 1: max(0, x) puts each term in one lane and a
    // zero in the other, and a NaN in both. Negating a sum of negated terms
    // gives the sum of the terms, and the zeros' signs change no sum of a
    // nonzero term; a zero determinant fails whatever its sign. Each sum
    // starts at its first term rather than at 0 + that term for the same
    // reason.
    const __m128 zero = _mm_setzero_ps();
    const __m128 split03 = _mm_max_ps(zero, terms03);
    const __m128 split12 = _mm_max_ps(zero, terms12);
    const __m128 split45 = _mm_max_ps(zero, terms45);
    __m128 sums = _mm_add_ps(split03, split12);
    sums = _mm_add_ps(sums, matrix4x4_detail::Swizzle<_MM_SHUFFLE(3, 2, 3, 2)>(split12));
    sums = _mm_add_ps(sums, matrix4x4_detail::Swizzle<_MM_SHUFFLE(3, 2, 3, 2)>(split03));
    sums = _mm_add_ps(sums, split45);
    sums = _mm_add_ps(sums, matrix4x4_detail::Swizzle<_MM_SHUFFLE(3, 2, 3, 2)>(split45));
    // The determinant in every lane, so that 1/det needs no broadcast.
    const __m128 detLanes = _mm_sub_ps(matrix4x4_detail::Swizzle<_MM_SHUFFLE(0, 0, 0, 0)>(sums),
                                       matrix4x4_detail::Swizzle<_MM_SHUFFLE(1, 1, 1, 1)>(sums));
    const float det = _mm_cvtss_f32(detLanes);
    const float detSquared = det * det;
    // The float nearest 1e-25 is the smallest at or above it, so comparing
    // in float is comparing in double. Written so that NaN fails too.
    static_assert(static_cast<double>(1e-25f) >= 1e-25 &&
                  static_cast<double>(std::bit_cast<float>(std::bit_cast<std::uint32_t>(1e-25f) - 1u)) < 1e-25);
    if (!(detSquared >= 1e-25f))
    {
        out.SetZero();
        return false;
    }

    // Adjugate times 1/det, one output column per vector: each lane is the
    // same difference of two products as the scalar cofactor, negated where
    // the cofactor's sign is, so every bit of the result stays the same.
    // Lane 3 (the bottom row, not read) is cleared at the end.
    const __m128 m4m0m5m1 = _mm_unpacklo_ps(c1, c0);
    const __m128 m6m2 = matrix4x4_detail::Swizzle<_MM_SHUFFLE(0, 1, 1, 0)>(_mm_unpackhi_ps(c1, c0));
    const __m128 m4m0 = matrix4x4_detail::Swizzle<_MM_SHUFFLE(0, 1, 1, 0)>(m4m0m5m1);
    const __m128 m5m1 = matrix4x4_detail::Swizzle<_MM_SHUFFLE(2, 3, 3, 2)>(m4m0m5m1);
    const __m128 m10m6 = _mm_shuffle_ps(c2, c1, _MM_SHUFFLE(2, 2, 2, 2));
    const __m128 m9m5 = _mm_shuffle_ps(c2, c1, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 m8m4 = _mm_shuffle_ps(c2, c1, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128 negateMiddle = _mm_castsi128_ps(_mm_set_epi32(0, 0, static_cast<int>(0x80000000u), 0));
    const __m128 negateOuter =
        _mm_castsi128_ps(_mm_set_epi32(0, static_cast<int>(0x80000000u), 0, static_cast<int>(0x80000000u)));
    const __m128 keepUpper3 = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    const __m128 invDet = _mm_div_ps(_mm_set1_ps(1.0f), detLanes);

    __m128 i0 = _mm_sub_ps(_mm_mul_ps(m5m1, m10m6), _mm_mul_ps(m9m5, m6m2));
    __m128 i1 = _mm_sub_ps(_mm_mul_ps(m4m0, m10m6), _mm_mul_ps(m8m4, m6m2));
    __m128 i2 = _mm_sub_ps(_mm_mul_ps(m4m0, m9m5), _mm_mul_ps(m8m4, m5m1));
    i0 = _mm_mul_ps(_mm_xor_ps(i0, negateMiddle), invDet);
    i1 = _mm_mul_ps(_mm_xor_ps(i1, negateOuter), invDet);
    i2 = _mm_mul_ps(_mm_xor_ps(i2, negateMiddle), invDet);

    const __m128 c3 = _mm_loadu_ps(m_Data + 12); // m12 m13 m14 .
    // -(inverse3x3 * t), summed column by column as (i_0 tx + i_1 ty) + i_2 tz.
    // Lane 3 is cleared only at the end, so the sum does not wait on it; the
    // last step negates lanes 0..2 and sets lane 3 to 1.
    __m128 t = _mm_add_ps(_mm_mul_ps(i0, matrix4x4_detail::Swizzle<_MM_SHUFFLE(0, 0, 0, 0)>(c3)),
                          _mm_mul_ps(i1, matrix4x4_detail::Swizzle<_MM_SHUFFLE(1, 1, 1, 1)>(c3)));
    t = _mm_add_ps(t, _mm_mul_ps(i2, matrix4x4_detail::Swizzle<_MM_SHUFFLE(2, 2, 2, 2)>(c3)));
    const __m128 negateAndOne = _mm_castsi128_ps(_mm_set_epi32(
        0x3F800000, static_cast<int>(0x80000000u), static_cast<int>(0x80000000u), static_cast<int>(0x80000000u)));
    t = _mm_xor_ps(_mm_and_ps(t, keepUpper3), negateAndOne);
    i0 = _mm_and_ps(i0, keepUpper3);
    i1 = _mm_and_ps(i1, keepUpper3);
    i2 = _mm_and_ps(i2, keepUpper3);

    _mm_storeu_ps(out.m_Data, i0);
    _mm_storeu_ps(out.m_Data + 4, i1);
    _mm_storeu_ps(out.m_Data + 8, i2);
    _mm_storeu_ps(out.m_Data + 12, t);
    return true;
}

bool operator==(const Matrix4x4f& a, const Matrix4x4f& b);

void MultiplyMatrices4x4(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* out);
void MultiplyMatrices3x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out);
void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, std::size_t count);
void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                    std::size_t count);
void TransposeMatrix4x4(const Matrix4x4f* src, Matrix4x4f* dst);
// Gauss-Jordan with partial pivoting; in and out may be the same matrix. Only
// an exactly zero pivot fails, leaving all zeros in out.
bool InvertMatrix4x4Full(const float* in, float* out);
inline bool InvertMatrix4x4Full(const Matrix4x4f& in, Matrix4x4f& out)
{
    return InvertMatrix4x4Full(in.m_Data, out.m_Data);
}
FrustumExtents DecomposeProjection(const Matrix4x4f& m);

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, std::size_t inStride, Vector3f* out,
                        std::size_t outStride, int count);
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, std::size_t inStride, Vector3f* out,
                        std::size_t outStride, int count);
