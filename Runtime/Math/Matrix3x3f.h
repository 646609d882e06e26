#pragma once

#include "Runtime/Math/Vector3f.h"

class Matrix4x4f;

// Column-major 3x3 matrix: the element of row r and column c is at 3c + r.
class Matrix3x3f
{
public:
    float m_Data[9];

    Matrix3x3f() = default;
    constexpr Matrix3x3f(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                         float m22)
        : m_Data{m00, m10, m20, m01, m11, m21, m02, m12, m22}
    {
    }
    explicit Matrix3x3f(const Matrix4x4f& m4) { SetFromMatrix4x4(m4); }

    float& Get(int row, int column) { return m_Data[column * 3 + row]; }
    const float& Get(int row, int column) const { return m_Data[column * 3 + row]; }
    float& operator[](int i) { return m_Data[i]; }
    const float& operator[](int i) const { return m_Data[i]; }

    Vector3f GetColumn(int c) const { return Vector3f(m_Data[c * 3], m_Data[c * 3 + 1], m_Data[c * 3 + 2]); }
    Vector3f GetRow(int r) const { return Vector3f(m_Data[r], m_Data[3 + r], m_Data[6 + r]); }

    Matrix3x3f& SetFromMatrix4x4(const Matrix4x4f& m4);
    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    Matrix3x3f& SetBasis(const Vector3f& c0, const Vector3f& c1, const Vector3f& c2);
    Matrix3x3f& SetBasisTransposed(const Vector3f& r0, const Vector3f& r1, const Vector3f& r2);
    Matrix3x3f& SetScale(const Vector3f& v);
    Matrix3x3f& Scale(const Vector3f& v);
    bool IsIdentity(float threshold) const;

    float GetDeterminant() const;
    Matrix3x3f& Transpose();
    // Both fail on a singular matrix and leave all zeros.
    bool Invert();
    bool InvertTranspose();

    Matrix3x3f& operator*=(float s);
    Matrix3x3f& operator*=(const Matrix3x3f& other);
    Matrix3x3f& operator*=(const Matrix4x4f& m4);

    // Axis of unit length, angle in radians.
    Matrix3x3f& SetAxisAngle(const Vector3f& axis, float angle);
    // Both vectors of unit length.
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }

    static const Matrix3x3f identity;
    static const Matrix3x3f zero;
};

inline constexpr Matrix3x3f Matrix3x3f::identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
inline constexpr Matrix3x3f Matrix3x3f::zero{0, 0, 0, 0, 0, 0, 0, 0, 0};

inline Vector3f operator*(const Matrix3x3f& m, const Vector3f& v)
{
    return m.MultiplyVector3(v);
}
