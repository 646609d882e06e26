#pragma once

#include <cmath>

#include "Runtime/Math/Vector3f.h"

// Double-precision vector for accumulations that single precision loses.
struct Vector3d
{
    double x, y, z;

    Vector3d() = default;
    constexpr Vector3d(double inX, double inY, double inZ) : x(inX), y(inY), z(inZ) {}
    explicit constexpr Vector3d(const Vector3f& v) : x(v.x), y(v.y), z(v.z) {}

    Vector3f ToVector3f() const
    {
        return Vector3f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    }

    static double Dot(const Vector3d& a, const Vector3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static double Magnitude(const Vector3d& v) { return std::sqrt(Dot(v, v)); }
    // v / length when the length exceeds 1e-10, else the zero vector.
    static Vector3d NormalizeByLength(const Vector3d& v, double length)
    {
        if (length > 1e-10)
            return Vector3d(v.x / length, v.y / length, v.z / length);
        return Vector3d(0.0, 0.0, 0.0);
    }
    static Vector3d Normalize(const Vector3d& v) { return NormalizeByLength(v, Magnitude(v)); }

    Vector3d& operator+=(const Vector3d& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
};

constexpr Vector3d operator+(const Vector3d& a, const Vector3d& b)
{
    return Vector3d(a.x + b.x, a.y + b.y, a.z + b.z);
}
constexpr Vector3d operator-(const Vector3d& a, const Vector3d& b)
{
    return Vector3d(a.x - b.x, a.y - b.y, a.z - b.z);
}
constexpr Vector3d operator*(const Vector3d& a, double s)
{
    return Vector3d(a.x * s, a.y * s, a.z * s);
}
constexpr Vector3d operator/(const Vector3d& a, double s)
{
    return Vector3d(a.x / s, a.y / s, a.z / s);
}
constexpr Vector3d Cross(const Vector3d& a, const Vector3d& b)
{
    return Vector3d(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
