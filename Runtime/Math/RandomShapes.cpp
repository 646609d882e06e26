#include "Runtime/Math/RandomShapes.h"

#include "Runtime/Math/MathConstants.h"
#include "Runtime/Math/Random.h"

#include <cmath>

namespace
{
const float kTwoPI = 6.2831855f;
}

Vector3f RandomUnitVector(Rand& r)
{
    float z = 1.0f - 2.0f * r.GetFloat();
    float angle = RangedRandom(r, 0.0f, kTwoPI);
    float s = std::sqrt(1.0f - z * z);
    return Vector3f(s * std::cos(angle), s * std::sin(angle), z);
}

Vector3f RandomPointInsideUnitSphere(Rand& r)
{
    Vector3f direction = RandomUnitVector(r);
    float radius = std::pow(r.GetFloat(), 0.33333334f);
    return direction * radius;
}

Vector2f RandomPointInsideUnitCircle(Rand& r)
{
    float angle = RangedRandom(r, 0.0f, kTwoPI);
    float radius = std::sqrt(RangedRandom(r, 0.0f, 1.0f));
    return Vector2f(radius * std::cos(angle), radius * std::sin(angle));
}

Quaternionf RandomQuaternion(Rand& r)
{
    Quaternionf q;
    q.x = 1.0f - 2.0f * r.GetFloat();
    q.y = 1.0f - 2.0f * r.GetFloat();
    q.z = 1.0f - 2.0f * r.GetFloat();
    q.w = 1.0f - 2.0f * r.GetFloat();
    float length = Magnitude(q);
    if (length < math::kEpsilon)
        return Quaternionf::identity();
    q = Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
    return q.w < 0.0f ? -q : q;
}

Quaternionf RandomQuaternionUniform(Rand& r)
{
    float u = RangedRandom(r, 0.0f, 1.0f);
    float a = RangedRandom(r, 0.0f, kTwoPI);
    float b = RangedRandom(r, 0.0f, kTwoPI);
    float s1 = std::sqrt(1.0f - u);
    float s2 = std::sqrt(u);
    Quaternionf q(s1 * std::sin(a), s1 * std::cos(a), s2 * std::sin(b), s2 * std::cos(b));
    return q.w < 0.0f ? -q : q;
}
