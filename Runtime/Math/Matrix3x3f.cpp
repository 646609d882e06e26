#include "Runtime/Math/Matrix3x3f.h"

#include <cmath>
#include <utility>

#include "Runtime/Math/Matrix4x4f.h"

Matrix3x3f& Matrix3x3f::SetFromMatrix4x4(const Matrix4x4f& m4)
{
    m_Data[0] = m4.m_Data[0];
    m_Data[1] = m4.m_Data[1];
    m_Data[2] = m4.m_Data[2];
    m_Data[3] = m4.m_Data[4];
    m_Data[4] = m4.m_Data[5];
    m_Data[5] = m4.m_Data[6];
    m_Data[6] = m4.m_Data[8];
    m_Data[7] = m4.m_Data[9];
    m_Data[8] = m4.m_Data[10];
    return *this;
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    *this = zero;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetBasis(const Vector3f& c0, const Vector3f& c1, const Vector3f& c2)
{
    m_Data[0] = c0.x;
    m_Data[1] = c0.y;
    m_Data[2] = c0.z;
    m_Data[3] = c1.x;
    m_Data[4] = c1.y;
    m_Data[5] = c1.z;
    m_Data[6] = c2.x;
    m_Data[7] = c2.y;
    m_Data[8] = c2.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetBasisTransposed(const Vector3f& r0, const Vector3f& r1, const Vector3f& r2)
{
    m_Data[0] = r0.x;
    m_Data[3] = r0.y;
    m_Data[6] = r0.z;
    m_Data[1] = r1.x;
    m_Data[4] = r1.y;
    m_Data[7] = r1.z;
    m_Data[2] = r2.x;
    m_Data[5] = r2.y;
    m_Data[8] = r2.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& v)
{
    *this = zero;
    m_Data[0] = v.x;
    m_Data[4] = v.y;
    m_Data[8] = v.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::Scale(const Vector3f& v)
{
    for (int r = 0; r < 3; ++r)
    {
        m_Data[r] *= v.x;
        m_Data[3 + r] *= v.y;
        m_Data[6 + r] *= v.z;
    }
    return *this;
}

bool Matrix3x3f::IsIdentity(float threshold) const
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
        {
            const float expected = r == c ? 1.0f : 0.0f;
            if (!(std::fabs(Get(r, c) - expected) <= threshold))
                return false;
        }
    return true;
}

float Matrix3x3f::GetDeterminant() const
{
    const Matrix3x3f& m = *this;
    return m.Get(0, 0) * m.Get(1, 1) * m.Get(2, 2) + m.Get(0, 1) * m.Get(1, 2) * m.Get(2, 0) +
           m.Get(0, 2) * m.Get(1, 0) * m.Get(2, 1) - m.Get(0, 2) * m.Get(1, 1) * m.Get(2, 0) -
           m.Get(0, 1) * m.Get(1, 0) * m.Get(2, 2) - m.Get(0, 0) * m.Get(1, 2) * m.Get(2, 1);
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(m_Data[1], m_Data[3]);
    std::swap(m_Data[2], m_Data[6]);
    std::swap(m_Data[5], m_Data[7]);
    return *this;
}

// The 3x3 inverses reuse the one general 4x4 inverse.
bool Matrix3x3f::Invert()
{
    Matrix4x4f m4(*this);
    const bool success = InvertMatrix4x4Full(m4.m_Data, m4.m_Data);
    SetFromMatrix4x4(m4);
    return success;
}

bool Matrix3x3f::InvertTranspose()
{
    Matrix4x4f m4(*this);
    const bool success = InvertMatrix4x4Full(m4.m_Data, m4.m_Data);
    SetFromMatrix4x4(m4);
    Transpose();
    return success;
}

Matrix3x3f& Matrix3x3f::operator*=(float s)
{
    for (float& v : m_Data)
        v *= s;
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& other)
{
    Matrix3x3f result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.Get(r, c) = Get(r, 0) * other.Get(0, c) + Get(r, 1) * other.Get(1, c) + Get(r, 2) * other.Get(2, c);
    *this = result;
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix4x4f& m4)
{
    return *this *= Matrix3x3f(m4);
}

Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& axis, float angle)
{
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    Get(0, 0) = x * x * t + c;
    Get(1, 1) = y * y * t + c;
    Get(2, 2) = z * z * t + c;
    Get(1, 0) = x * y * t + s * z;
    Get(0, 1) = x * y * t - s * z;
    Get(2, 0) = x * z * t - s * y;
    Get(0, 2) = x * z * t + s * y;
    Get(2, 1) = y * z * t + s * x;
    Get(1, 2) = y * z * t - s * x;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    // 1 - 1e-6 as a double constant; e itself stays single precision.
    const double kParallel = 0.9999990000000025;
    const float e = Dot(from, to);
    if (static_cast<double>(e) > kParallel)
        return SetIdentity();
    if (static_cast<double>(e) < -kParallel)
    {
        // Half-turn about an axis perpendicular to from.
        Vector3f p(0.0f, from.z, -from.y);
        if (SqrMagnitude(p) < 1e-6f)
            p = Vector3f(-from.z, 0.0f, from.x);
        p = Normalize(p);
        const Vector3f s = Cross(p, from);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                Get(r, c) = s[r] * s[c] - from[r] * from[c] - p[r] * p[c];
        return *this;
    }
    const Vector3f v = Cross(from, to);
    const float h = (1.0f - e) / Dot(v, v);
    Get(0, 0) = e + h * v.x * v.x;
    Get(1, 1) = e + h * v.y * v.y;
    Get(2, 2) = e + h * v.z * v.z;
    Get(1, 0) = h * v.x * v.y + v.z;
    Get(0, 1) = h * v.x * v.y - v.z;
    Get(2, 0) = h * v.x * v.z - v.y;
    Get(0, 2) = h * v.x * v.z + v.y;
    Get(2, 1) = h * v.y * v.z + v.x;
    Get(1, 2) = h * v.y * v.z - v.x;
    return *this;
}
