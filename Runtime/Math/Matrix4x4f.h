#pragma once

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
