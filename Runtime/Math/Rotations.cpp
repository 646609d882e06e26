#include "Runtime/Math/Rotations.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Math/MathConstants.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"

void EulerToMatrix3x3(const Vector3f& e, Matrix3x3f& m)
{
    const float sx = std::sin(e.x), cx = std::cos(e.x);
    const float sy = std::sin(e.y), cy = std::cos(e.y);
    const float sz = std::sin(e.z), cz = std::cos(e.z);
    m.Get(0, 0) = sx * sy * sz + cy * cz;
    m.Get(1, 0) = cx * sz;
    m.Get(2, 0) = sx * cy * sz - sy * cz;
    m.Get(0, 1) = sx * sy * cz - cy * sz;
    m.Get(1, 1) = cx * cz;
    m.Get(2, 1) = sx * cy * cz + sy * sz;
    m.Get(0, 2) = cx * sy;
    m.Get(1, 2) = -sx;
    m.Get(2, 2) = cx * cy;
}

bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f& out)
{
    const float length = Magnitude(forward);
    if (length < math::kEpsilon)
    {
        out.SetIdentity();
        return false;
    }
    const Vector3f f = forward / length;
    Vector3f right = Cross(up, f);
    const float rightLength = Magnitude(right);
    if (rightLength < math::kEpsilon)
    {
        out.SetIdentity();
        return false;
    }
    right /= rightLength;
    const Vector3f u = Cross(f, right);
    // Only non-finite input gets here with a non-unit up vector; NaN fails too.
    if (!(std::fabs(SqrMagnitude(u) - 1.0f) <= 1e-6f))
        return false;
    out.SetBasis(right, u, f);
    return true;
}

bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf& out)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(forward, up, m))
        return false;
    Matrix3x3ToQuaternion(m, out);
    return true;
}

Quaternionf QuaternionSlerp(const Quaternionf& q1, const Quaternionf& q2In, float t)
{
    Quaternionf q2 = q2In;
    float d = Dot(q1, q2);
    if (d < 0.0f)
    {
        d = -d;
        q2 = -q2;
    }
    if (d < 0.95f)
    {
        const float angle = std::acos(d);
        return (q1 * std::sin(angle * (1.0f - t)) + q2 * std::sin(angle * t)) * (1.0f / std::sin(angle));
    }
    // Close rotations: normalised lerp avoids dividing by a small sine.
    return Normalize(q1 + (q2 - q1) * t);
}

float AngularDistance(const Quaternionf& q1, const Quaternionf& q2)
{
    return 2.0f * std::acos(std::min(std::fabs(Dot(q1, q2)), 1.0f));
}

void QuaternionProduct3(const Quaternionf& a, const Quaternionf& b, const Quaternionf& c, Quaternionf& out)
{
    out = (a * b) * c;
}

Quaternionf EulerToQuaternion(const Vector3f& e, RotationOrder order)
{
    // Sine and cosine of each half angle in one call.
    float sx, cx, sy, cy, sz, cz;
    ::sincosf(e.x * 0.5f, &sx, &cx);
    ::sincosf(e.y * 0.5f, &sy, &cy);
    ::sincosf(e.z * 0.5f, &sz, &cz);
    const Quaternionf qx(sx, 0.0f, 0.0f, cx);
    const Quaternionf qy(0.0f, sy, 0.0f, cy);
    const Quaternionf qz(0.0f, 0.0f, sz, cz);
    switch (order)
    {
    case kOrderXYZ:
        return (qz * qy) * qx;
    case kOrderXZY:
        return (qy * qz) * qx;
    case kOrderYZX:
        return (qx * qz) * qy;
    case kOrderYXZ:
        return (qz * qx) * qy;
    case kOrderZXY:
        return (qy * qx) * qz;
    case kOrderZYX:
        return (qx * qy) * qz;
    default:
        return (qy * qx) * qz;
    }
}

namespace
{
// The middle angle: asin of 2s clamped, in double precision.
float ClampedAsinOfTwice(float s)
{
    const double v = std::clamp(2.0 * static_cast<double>(s), -1.0, 1.0);
    return static_cast<float>(std::asin(v));
}

// NaN compares false, so it takes the gimbal-lock branch too.
bool IsRegular(float s)
{
    return 0.499999f > std::fabs(s);
}
} // namespace

Vector3f QuaternionToEuler(const Quaternionf& q, RotationOrder order)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Vector3f e(0.0f, 0.0f, 0.0f);
    switch (order)
    {
    case kOrderXYZ:
    {
        const float s = x * z - y * w;
        e.y = -ClampedAsinOfTwice(s);
        if (IsRegular(s))
        {
            e.x = std::atan2(2.0f * (x * w + y * z), w * w - x * x - y * y + z * z);
            e.z = std::atan2(2.0f * (x * y + z * w), w * w + x * x - y * y - z * z);
        }
        else
            e.z = std::atan2(s * (x * w - y * z) + (x * w + y * z) * (y * w + x * z),
                             (x * w + y * z) * (x * w - y * z) - (y * w + x * z) * s);
        break;
    }
    case kOrderXZY:
    {
        const float s = x * y + z * w;
        e.z = ClampedAsinOfTwice(s);
        if (IsRegular(s))
        {
            e.x = std::atan2(2.0f * (x * w - y * z), w * w - x * x + y * y - z * z);
            e.y = std::atan2(2.0f * (y * w - x * z), w * w + x * x - y * y - z * z);
        }
        else
            e.y = std::atan2(s * (y * z + x * w) + (x * w - y * z) * (x * y - z * w),
                             (x * w - y * z) * (y * z + x * w) - (x * y - z * w) * s);
        break;
    }
    case kOrderYZX:
    {
        const float s = x * y - z * w;
        e.z = -ClampedAsinOfTwice(s);
        if (IsRegular(s))
        {
            e.x = std::atan2(2.0f * (x * w + y * z), w * w - x * x + y * y - z * z);
            e.y = std::atan2(2.0f * (x * z + y * w), w * w + x * x - y * y - z * z);
        }
        else
            e.x = std::atan2(s * (y * w - x * z) + (x * z + y * w) * (z * w + x * y),
                             (x * z + y * w) * (y * w - x * z) - (z * w + x * y) * s);
        break;
    }
    case kOrderYXZ:
    {
        const float s = x * w + y * z;
        e.x = ClampedAsinOfTwice(s);
        if (IsRegular(s))
        {
            e.y = std::atan2(2.0f * (y * w - x * z), w * w - x * x - y * y + z * z);
            e.z = std::atan2(2.0f * (z * w - x * y), w * w - x * x + y * y - z * z);
        }
        else
            e.z = std::atan2(s * (y * w + x * z) + (y * w - x * z) * (y * z - x * w),
                             (y * w - x * z) * (y * w + x * z) - (y * z - x * w) * s);
        break;
    }
    case kOrderZYX:
    {
        const float s = x * z + y * w;
        e.y = ClampedAsinOfTwice(s);
        if (IsRegular(s))
        {
            e.x = std::atan2(2.0f * (x * w - y * z), w * w - x * x - y * y + z * z);
            e.z = std::atan2(2.0f * (z * w - x * y), w * w + x * x - y * y - z * z);
        }
        else
            e.x = std::atan2(s * (z * w + x * y) + (z * w - x * y) * (x * z - y * w),
                             (z * w - x * y) * (z * w + x * y) - (x * z - y * w) * s);
        break;
    }
    case kOrderZXY:
    default:
    {
        const float s = y * z - x * w;
        e.x = -ClampedAsinOfTwice(s);
        if (IsRegular(s))
        {
            e.y = std::atan2(2.0f * (x * z + y * w), w * w - x * x - y * y + z * z);
            e.z = std::atan2(2.0f * (x * y + z * w), w * w - x * x + y * y - z * z);
        }
        else
            e.y = std::atan2((x * y + z * w) * (y * z + x * w) + (x * w - y * z) * (x * y - z * w),
                             (x * w - y * z) * (y * z + x * w) - (x * y - z * w) * (x * y + z * w));
        break;
    }
    }
    return e;
}

namespace
{
template<class Matrix> void WriteRotation(const Quaternionf& q, Matrix& m)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    m.Get(0, 0) = 1.0f - 2.0f * (y * y + z * z);
    m.Get(1, 1) = 1.0f - 2.0f * (x * x + z * z);
    m.Get(2, 2) = 1.0f - 2.0f * (x * x + y * y);
    m.Get(1, 0) = 2.0f * (x * y + z * w);
    m.Get(0, 1) = 2.0f * (x * y - z * w);
    m.Get(2, 0) = 2.0f * (x * z - y * w);
    m.Get(0, 2) = 2.0f * (x * z + y * w);
    m.Get(2, 1) = 2.0f * (y * z + x * w);
    m.Get(1, 2) = 2.0f * (y * z - x * w);
}

template<class Matrix> void ReadRotation(const Matrix& m, Quaternionf& out)
{
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0f)
    {
        const float r = std::sqrt(trace + 1.0f);
        const float f = 0.5f / r;
        out = Quaternionf((m.Get(2, 1) - m.Get(1, 2)) * f, (m.Get(0, 2) - m.Get(2, 0)) * f,
                          (m.Get(1, 0) - m.Get(0, 1)) * f, r * 0.5f);
    }
    else
    {
        int i = m.Get(0, 0) < m.Get(1, 1) ? 1 : 0;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        static const int kNext[3] = {1, 2, 0};
        const int j = kNext[i];
        const int k = kNext[j];
        const float r = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        const float f = 0.5f / r;
        float components[3];
        components[i] = r * 0.5f;
        components[j] = (m.Get(j, i) + m.Get(i, j)) * f;
        components[k] = (m.Get(k, i) + m.Get(i, k)) * f;
        out = Quaternionf(components[0], components[1], components[2], (m.Get(k, j) - m.Get(j, k)) * f);
    }
    // No zero check: a degenerate matrix gives non-finite components.
    out = Normalize(out);
}
} // namespace

void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out)
{
    WriteRotation(q, out);
}

void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out)
{
    WriteRotation(q, out);
    out.m_Data[3] = out.m_Data[7] = out.m_Data[11] = 0.0f;
    out.m_Data[12] = out.m_Data[13] = out.m_Data[14] = 0.0f;
    out.m_Data[15] = 1.0f;
}

void Matrix3x3ToQuaternion(const Matrix3x3f& m, Quaternionf& out)
{
    ReadRotation(m, out);
}

void Matrix4x4ToQuaternion(const Matrix4x4f& m, Quaternionf& out)
{
    ReadRotation(m, out);
}

Quaternionf FromToQuaternionSafe(const Vector3f& from, const Vector3f& to)
{
    const float fromLength = Magnitude(from);
    const float toLength = Magnitude(to);
    if (fromLength < math::kEpsilon || toLength < math::kEpsilon)
        return Quaternionf::identity();
    return FromToQuaternion(from / fromLength, to / toLength);
}

Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f m;
    m.SetFromToRotation(from, to);
    Quaternionf q;
    Matrix3x3ToQuaternion(m, q);
    return q;
}
