#pragma once

#include "Runtime/Math/Vector3f.h"

// A point p is in front of (inside) the plane when dot(normal, p) + distance >= 0.
struct Plane
{
    Vector3f normal;
    float distance;

    Plane() = default;
    constexpr Plane(const Vector3f& n, float d) : normal(n), distance(d) {}
    constexpr Plane(float a, float b, float c, float d) : normal(a, b, c), distance(d) {}

    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
};

// One group of four planes packed for four-wide evaluation: lane k of every
// vector belongs to the same plane. Groups are 16-byte aligned.
struct alignas(16) PlanesSoA
{
    float nx[4];
    float ny[4];
    float nz[4];
    float d[4];
};
