#pragma once

#include "Runtime/Math/Vector3f.h"

// The direction need not be unit length: ray parameters are then in units of it.
struct Ray
{
    Vector3f origin;
    Vector3f direction;

    Ray() = default;
    constexpr Ray(const Vector3f& o, const Vector3f& d) : origin(o), direction(d) {}

    Vector3f GetPoint(float t) const { return origin + direction * t; }
};
