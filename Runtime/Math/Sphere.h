#pragma once

#include "Runtime/Math/Vector3f.h"

// Centre then radius: the four-wide sphere test reads it as one 16-byte vector.
struct alignas(16) Sphere
{
    Vector3f center;
    float radius;

    Sphere() = default;
    constexpr Sphere(const Vector3f& c, float r) : center(c), radius(r) {}
};
