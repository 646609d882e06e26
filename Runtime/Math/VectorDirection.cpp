#include "Runtime/Math/VectorDirection.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Math/Matrix3x3f.h"

namespace
{
constexpr float kParallelCosine = 0.99999f;
}

Vector3f NormalizeRobust(const Vector3f& v)
{
    float invLength;
    return NormalizeRobust(v, invLength, math::kEpsilon);
}

Vector3f NormalizeRobust(const Vector3f& v, float& invLength, float epsilon)
{
    Vector3f c = v;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(c[i]) <= epsilon)
            c[i] = 0.0f;

    int largest = 0;
    float largestAbs = std::fabs(c.x);
    if (std::fabs(c.y) > largestAbs)
    {
        largest = 1;
        largestAbs = std::fabs(c.y);
    }
    if (std::fabs(c.z) > largestAbs)
    {
        largest = 2;
        largestAbs = std::fabs(c.z);
    }
    // NaN components also end here rather than spreading through the division.
    if (!(largestAbs > 0.0f))
    {
        invLength = 0.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }

    // Dividing by the largest component first keeps the squares in range.
    const int other0 = (largest + 1) % 3;
    const int other1 = (largest + 2) % 3;
    const float p = c[other0] / largestAbs;
    const float q = c[other1] / largestAbs;
    const double r = 1.0 / std::sqrt(1.0 + static_cast<double>(p) * p + static_cast<double>(q) * q);
    Vector3f result;
    result[other0] = static_cast<float>(p * r);
    result[other1] = static_cast<float>(q * r);
    result[largest] = static_cast<float>(c[largest] < 0.0f ? -r : r);
    invLength = static_cast<float>(r / largestAbs);
    return result;
}

Vector3f OrthoNormalVector(const Vector3f& n)
{
    if (std::fabs(n.z) > math::kOneOverSqrt2)
    {
        const float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    const float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

void OrthoNormalizeFast(Vector3f& a, Vector3f& b, Vector3f& c)
{
    a = a / Magnitude(a);
    b = b - a * Dot(a, b);
    b = b / Magnitude(b);
    c = c - b * Dot(b, c) - a * Dot(a, c);
    c = c / Magnitude(c);
}

void OrthoNormalize(Vector3f& a, Vector3f& b)
{
    const float aLength = Magnitude(a);
    a = aLength > math::kEpsilon ? a / aLength : Vector3f(1.0f, 0.0f, 0.0f);
    b = b - a * Dot(a, b);
    const float bLength = Magnitude(b);
    b = bLength < math::kEpsilon ? OrthoNormalVector(a) : b / bLength;
}

void OrthoNormalize(Vector3f& a, Vector3f& b, Vector3f& c)
{
    const float aLength = Magnitude(a);
    a = aLength > math::kEpsilon ? a / aLength : Vector3f(1.0f, 0.0f, 0.0f);
    b = b - a * Dot(a, b);
    const float bLength = Magnitude(b);
    b = bLength > math::kEpsilon ? b / bLength : OrthoNormalVector(a);
    c = c - (b * Dot(b, c) + a * Dot(a, c));
    const float cLength = Magnitude(c);
    c = cLength > math::kEpsilon ? c / cLength : Cross(a, b);
}

Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDistanceDelta)
{
    const Vector3f delta = target - current;
    if (SqrMagnitude(delta) > maxDistanceDelta * maxDistanceDelta)
    {
        const float length = Magnitude(delta);
        if (length > math::kEpsilon)
            return current + delta / length * maxDistanceDelta;
        return current;
    }
    return target;
}

Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadiansDelta, float maxMagnitudeDelta)
{
    const float currentLength = Magnitude(current);
    const float targetLength = Magnitude(target);
    if (currentLength <= math::kEpsilon || targetLength <= math::kEpsilon)
        return MoveTowards(current, target, maxMagnitudeDelta);

    const Vector3f currentDirection = current / currentLength;
    const Vector3f targetDirection = target / targetLength;
    const float cosine = Dot(currentDirection, targetDirection);
    if (cosine > kParallelCosine)
        return MoveTowards(current, target, maxMagnitudeDelta);

    Vector3f axis;
    float angle;
    if (cosine < -kParallelCosine)
    {
        axis = OrthoNormalVector(currentDirection);
        angle = maxRadiansDelta;
    }
    else
    {
        axis = Normalize(Cross(currentDirection, targetDirection));
        angle = std::min(std::acos(cosine), maxRadiansDelta);
    }
    Matrix3x3f rotation;
    rotation.SetAxisAngle(axis, angle);
    const float lengthDelta = targetLength - currentLength;
    const float newLength = lengthDelta > 0.0f
                                ? currentLength + std::min(maxMagnitudeDelta, lengthDelta)
                                : currentLength - std::min(maxMagnitudeDelta, currentLength - targetLength);
    return rotation.MultiplyVector3(currentDirection) * newLength;
}

Vector3f Slerp(const Vector3f& a, const Vector3f& b, float t)
{
    const float aLength = Magnitude(a);
    const float bLength = Magnitude(b);
    if (aLength < math::kEpsilon || bLength < math::kEpsilon)
        return a * (1.0f - t) + b * t;

    const float cosine = Dot(a, b) / (aLength * bLength);
    if (cosine > kParallelCosine)
        return a * (1.0f - t) + b * t;

    const Vector3f aDirection = a / aLength;
    Vector3f axis;
    float angle;
    if (cosine < -kParallelCosine)
    {
        axis = OrthoNormalVector(aDirection);
        angle = t * math::kPI;
    }
    else
    {
        axis = Normalize(Cross(a, b));
        angle = std::acos(cosine) * t;
    }
    Matrix3x3f rotation;
    rotation.SetAxisAngle(axis, angle);
    const float length = bLength * t + (1.0f - t) * aLength;
    return rotation.MultiplyVector3(aDirection) * length;
}

bool CompareApproximately(const Vector4f& a, const Vector4f& b, float epsilon)
{
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(a[i] - b[i]) <= epsilon))
            return false;
    return true;
}
