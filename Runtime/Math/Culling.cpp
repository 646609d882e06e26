#include "Runtime/Math/Culling.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Ray.h"
#include "Runtime/Math/Sphere.h"

namespace
{
constexpr float kParallelDenominator = 1e-6f;

inline bool IsBoxBehindPlane(const AABB& box, const Plane& p)
{
    const float s = Dot(p.normal, box.m_Center) + p.distance;
    const float r = std::fabs(p.normal.x) * box.m_Extent.x + std::fabs(p.normal.y) * box.m_Extent.y +
                    std::fabs(p.normal.z) * box.m_Extent.z;
    return s + r < 0.0f;
}

inline __m128 AbsPs(__m128 v)
{
    return _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
}

inline int GroupCount(int planeCount)
{
    return (planeCount + 3) / 4;
}
} // namespace

void ExtractProjectionPlanes(const Matrix4x4f& m, Plane outPlanes[6])
{
    const Vector4f r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    const Vector4f planes[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i)
    {
        const Vector4f& p = planes[i];
        // No guard: a degenerate matrix gives non-finite planes.
        const float invLength = 1.0f / std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        outPlanes[i] = Plane(p.x * invLength, p.y * invLength, p.z * invLength, p.w * invLength);
    }
}

bool IntersectAABBFrustum(const AABB& box, const Plane planes[6])
{
    return IntersectAABBPlanes(box, planes, 6);
}

bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
        if (IsBoxBehindPlane(box, planes[i]))
            return false;
    return true;
}

bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, unsigned mask)
{
    // Bits 0..30 only, so no shift ever reaches bit 31.
    for (int i = 0; i < kMaxMaskedPlanes; ++i)
    {
        const unsigned bit = 1u << i;
        if (bit > mask)
            break;
        if ((mask & bit) != 0 && IsBoxBehindPlane(box, planes[i]))
            return false;
    }
    return true;
}

bool TestPlanesAABB(const Plane* planes, int count, const AABB& box)
{
    if (count <= 0)
        return true;
    if (count == 6)
        return IntersectAABBPlanesMasked(box, planes, 63u);
    // A mask cannot hold more planes: longer lists are all tested in order.
    if (count > kMaxMaskedPlanes)
        return IntersectAABBPlanes(box, planes, count);
    return IntersectAABBPlanesMasked(box, planes, (1u << count) - 1u);
}

int PackPlanesSoA(const Plane* planes, int count, PlanesSoA* outGroups)
{
    if (count <= 0)
        return 0;
    const int groups = GroupCount(count);
    for (int g = 0; g < groups; ++g)
    {
        for (int lane = 0; lane < 4; ++lane)
        {
            const Plane& p = planes[std::min(g * 4 + lane, count - 1)];
            outGroups[g].nx[lane] = p.normal.x;
            outGroups[g].ny[lane] = p.normal.y;
            outGroups[g].nz[lane] = p.normal.z;
            outGroups[g].d[lane] = p.distance;
        }
    }
    return groups * 4;
}

int PackPlanesSoA(const Plane* planes, int count, PlanesSoA* outGroups, int capacityLanes)
{
    const int maxPlanes = std::max(capacityLanes, 0) / 4 * 4;
    return PackPlanesSoA(planes, std::min(count, maxPlanes), outGroups);
}

bool IntersectAABBPlanesSoA(const AABB& box, const PlanesSoA* groups, int planeCount)
{
    const __m128 cx = _mm_set1_ps(box.m_Center.x), cy = _mm_set1_ps(box.m_Center.y), cz = _mm_set1_ps(box.m_Center.z);
    const __m128 ex = _mm_set1_ps(box.m_Extent.x), ey = _mm_set1_ps(box.m_Extent.y), ez = _mm_set1_ps(box.m_Extent.z);
    const int count = planeCount > 0 ? GroupCount(planeCount) : 0;
    for (int g = 0; g < count; ++g)
    {
        const __m128 x = _mm_load_ps(groups[g].nx);
        const __m128 y = _mm_load_ps(groups[g].ny);
        const __m128 z = _mm_load_ps(groups[g].nz);
        const __m128 d = _mm_load_ps(groups[g].d);
        __m128 s = _mm_add_ps(_mm_mul_ps(x, cx), d);
        s = _mm_add_ps(s, _mm_mul_ps(y, cy));
        s = _mm_add_ps(s, _mm_mul_ps(z, cz));
        __m128 r = _mm_mul_ps(AbsPs(x), ex);
        r = _mm_add_ps(r, _mm_mul_ps(AbsPs(y), ey));
        r = _mm_add_ps(r, _mm_mul_ps(AbsPs(z), ez));
        if (_mm_movemask_ps(_mm_cmplt_ps(_mm_add_ps(s, r), _mm_setzero_ps())) != 0)
            return false;
    }
    return true;
}

bool IntersectSpherePlanesSoA(const Sphere& sphere, const PlanesSoA* groups, int planeCount)
{
    const __m128 cx = _mm_set1_ps(sphere.center.x), cy = _mm_set1_ps(sphere.center.y),
                 cz = _mm_set1_ps(sphere.center.z);
    const __m128 negativeRadius = _mm_set1_ps(-sphere.radius);
    const int count = planeCount > 0 ? GroupCount(planeCount) : 0;
    for (int g = 0; g < count; ++g)
    {
        __m128 s = _mm_add_ps(_mm_mul_ps(_mm_load_ps(groups[g].nx), cx), _mm_load_ps(groups[g].d));
        s = _mm_add_ps(s, _mm_mul_ps(_mm_load_ps(groups[g].ny), cy));
        s = _mm_add_ps(s, _mm_mul_ps(_mm_load_ps(groups[g].nz), cz));
        if (_mm_movemask_ps(_mm_cmplt_ps(s, negativeRadius)) != 0)
            return false;
    }
    return true;
}

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        const float d = std::fabs(b.m_Center[axis] - a.m_Center[axis]);
        const float e = a.m_Extent[axis] + b.m_Extent[axis];
        if (!(e > d))
            return false;
    }
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        const float d = std::fabs(b.m_Center[axis] - a.m_Center[axis]);
        const float e = a.m_Extent[axis] + b.m_Extent[axis];
        if (!(e >= d))
            return false;
    }
    return true;
}

bool IntersectAABBMinMax(const AABBMinMax& a, const AABBMinMax& b)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (a.m_Min[axis] > b.m_Max[axis] || b.m_Min[axis] > a.m_Max[axis])
            return false;
    }
    return true;
}

bool IntersectionAABBMinMax(const AABBMinMax& a, const AABBMinMax& b, AABBMinMax& outBox)
{
    if (!IntersectAABBMinMax(a, b))
        return false;
    outBox = AABBMinMax(Max(a.m_Min, b.m_Min), Min(a.m_Max, b.m_Max));
    return true;
}

bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    return sphere.radius * sphere.radius > box.SqrDistance(sphere.center);
}

bool IntersectAABBSphereInclusive(const AABB& box, const Sphere& sphere)
{
    return sphere.radius * sphere.radius >= box.SqrDistance(sphere.center);
}

bool IntersectSphereSphere(const Sphere& a, const Sphere& b)
{
    const float sum = a.radius + b.radius;
    return sum * sum > SqrMagnitude(a.center - b.center);
}

bool IntersectSphereSphereInclusive(const Sphere& a, const Sphere& b)
{
    const float sum = a.radius + b.radius;
    return sum * sum >= SqrMagnitude(a.center - b.center);
}

bool IntersectTransformedAABBSphere(const AABB& localBox, const Matrix4x4f& m, int transformKind,
                                    const Sphere& worldSphere)
{
    const float radius = worldSphere.radius;
    if ((transformKind & kNonUniformScaleTransform) == 0)
    {
        // Uniform (or no) scale: bring the sphere into the box's space.
        const float s = transformKind == 0 ? 1.0f : 1.0f / Magnitude(m.GetAxisX());
        const Vector3f d = worldSphere.center - m.GetPosition();
        const Vector3f localCenter = Vector3f(Dot(m.GetAxisX(), d), Dot(m.GetAxisY(), d), Dot(m.GetAxisZ(), d)) * s * s;
        const float localRadius = radius * s;
        return localRadius * localRadius > localBox.SqrDistance(localCenter);
    }

    const Vector3f worldCenter = m.MultiplyPoint3(localBox.m_Center);
    const Vector3f d = worldSphere.center - worldCenter;
    if (radius * radius > SqrMagnitude(d))
        return true;

    const Vector3f columns[3] = {m.GetAxisX(), m.GetAxisY(), m.GetAxisZ()};
    Vector3f axes[3];
    float lengths[3];
    for (int i = 0; i < 3; ++i)
    {
        lengths[i] = Magnitude(columns[i]);
        axes[i] = lengths[i] > 0.0f ? columns[i] / lengths[i] : columns[i];
    }
    const float skew = std::max(
        {std::fabs(Dot(axes[0], axes[1])), std::fabs(Dot(axes[1], axes[2])), std::fabs(Dot(axes[0], axes[2]))});
    if (skew <= 1e-4f)
    {
        float sum = 0.0f;
        for (int i = 0; i < 3; ++i)
        {
            const float gap = std::max(0.0f, std::fabs(Dot(axes[i], d)) - std::fabs(lengths[i] * localBox.m_Extent[i]));
            sum += gap * gap;
        }
        return radius * radius > sum;
    }

    // Skewed axes: face normals from the inverse transpose of the basis; only a
    // sphere that a pair of face planes separates is rejected.
    Matrix4x4f basis;
    basis.SetBasis(axes[0], axes[1], axes[2]);
    Matrix4x4f inverse;
    basis.InvertAffine(inverse);
    inverse.Transpose();
    float largestGap = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        Vector3f f(inverse.m_Data[i * 4], inverse.m_Data[i * 4 + 1], inverse.m_Data[i * 4 + 2]);
        const float length = Magnitude(f);
        f = length > 1e-5f ? f / length : Vector3f::zero;
        const float h = localBox.m_Extent[i] * Dot(columns[i], f);
        const float p = Dot(f, d);
        largestGap = std::max(largestGap, std::max(0.0f, std::fabs(p) - std::fabs(h)));
    }
    return radius > largestGap;
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& outT)
{
    const float denom = Dot(ray.direction, plane.normal);
    if (!(std::fabs(denom) > kParallelDenominator))
        return false;
    outT = (-Dot(plane.normal, ray.origin) - plane.distance) / denom;
    return outT > 0.0f;
}

bool IntersectRayPlaneFrontFacing(const Ray& ray, const Plane& plane, float& outT)
{
    const float denom = Dot(ray.direction, plane.normal);
    if (denom > 0.0f)
        return false;
    return IntersectRayPlane(ray, plane, outT);
}

bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& outPoint)
{
    const Vector3f direction = b - a;
    const float denom = Dot(direction, plane.normal);
    if (!(std::fabs(denom) > kParallelDenominator))
        return false;
    const float t = (-Dot(plane.normal, a) - plane.distance) / denom;
    if (!(t >= 0.0f && t <= 1.0f))
        return false;
    outPoint = a + direction * t;
    return true;
}

float RayNearestPlaneHit(const Ray& ray, const Plane* planes, int count, int& outIndex)
{
    outIndex = -1;
    float best = math::kInfinity;
    for (int i = 0; i < count; ++i)
    {
        const float denom = Dot(ray.direction, planes[i].normal);
        if (denom > 0.0f || !(std::fabs(denom) > kParallelDenominator))
            continue;
        const float t = (-Dot(planes[i].normal, ray.origin) - planes[i].distance) / denom;
        if (t > 0.0f && t < best)
        {
            best = t;
            outIndex = i;
        }
    }
    return outIndex == -1 ? -1.0f : best;
}

float DistanceBehindPlanes(const Vector3f& point, const Plane* planes, int count)
{
    float closest = -math::kInfinity;
    bool behindAny = false;
    for (int i = 0; i < count; ++i)
    {
        const float s = planes[i].GetDistanceToPoint(point);
        if (s < 0.0f)
        {
            behindAny = true;
            closest = std::max(closest, s);
        }
    }
    return behindAny ? -closest : 0.0f;
}
