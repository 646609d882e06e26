#include "Runtime/Math/AABB.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Rotations.h"
#include "Runtime/Math/Sphere.h"

AABB MinMaxToAABB(const AABBMinMax& box)
{
    return AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
}

AABBMinMax AABBToMinMax(const AABB& box)
{
    return AABBMinMax(box.GetMin(), box.GetMax());
}

void AABB::ComputeCorners(Vector3f outCorners[8]) const
{
    const Vector3f mn = GetMin();
    const Vector3f mx = GetMax();
    for (int i = 0; i < 8; ++i)
        outCorners[i] = Vector3f((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z);
}

bool AABB::Contains(const Vector3f& p) const
{
    // Only ordered comparisons fail, so a NaN coordinate never fails the test.
    for (int axis = 0; axis < 3; ++axis)
    {
        if (m_Center[axis] - m_Extent[axis] > p[axis] || p[axis] > m_Center[axis] + m_Extent[axis])
            return false;
    }
    return true;
}

bool AABB::IsContainedIn(const AABB& outer) const
{
    const Vector3f innerMin = GetMin(), innerMax = GetMax();
    const Vector3f outerMin = outer.GetMin(), outerMax = outer.GetMax();
    for (int axis = 0; axis < 3; ++axis)
    {
        if (innerMax[axis] > outerMax[axis] || innerMin[axis] < outerMin[axis])
            return false;
    }
    return true;
}

void AABB::ClosestPoint(const Vector3f& p, Vector3f& outPoint, float& outSqrDistance) const
{
    Vector3f d = p - m_Center;
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float e = m_Extent[axis];
        if (d[axis] < -e)
        {
            const float delta = d[axis] + e;
            sum += delta * delta;
            d[axis] = -e;
        }
        else if (d[axis] > e)
        {
            const float delta = d[axis] - e;
            sum += delta * delta;
            d[axis] = e;
        }
    }
    if (sum == 0.0f)
    {
        outPoint = p;
        outSqrDistance = 0.0f;
    }
    else
    {
        outPoint = m_Center + d;
        outSqrDistance = sum;
    }
}

float AABB::SqrDistance(const Vector3f& p) const
{
    const __m128 signMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 point = _mm_set_ps(0.0f, p.z, p.y, p.x);
    const __m128 center = _mm_set_ps(0.0f, m_Center.z, m_Center.y, m_Center.x);
    const __m128 extent = _mm_set_ps(0.0f, m_Extent.z, m_Extent.y, m_Extent.x);
    const __m128 outside =
        _mm_max_ps(_mm_sub_ps(_mm_and_ps(_mm_sub_ps(point, center), signMask), extent), _mm_setzero_ps());
    // The fourth lane is zero in every operand, so it adds nothing.
    const __m128 squared = _mm_mul_ps(outside, outside);
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, squared);
    return lanes[0] + lanes[1] + lanes[2];
}

void AABB::Transform(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    const Vector3f c = box.m_Center;
    const Vector3f e = box.m_Extent;
    AABB result;
    for (int r = 0; r < 3; ++r)
    {
        result.m_Center[r] = m.Get(r, 0) * c.x + m.Get(r, 1) * c.y + m.Get(r, 2) * c.z + m.Get(r, 3);
        result.m_Extent[r] = std::fabs(m.Get(r, 0) * e.x) + std::fabs(m.Get(r, 1) * e.y) + std::fabs(m.Get(r, 2) * e.z);
    }
    out = result;
}

void AABB::TransformByCorners(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    Vector3f corners[8];
    box.ComputeCorners(corners);
    Vector3f mn = Vector3f::infinityVec;
    Vector3f mx = -Vector3f::infinityVec;
    for (const Vector3f& corner : corners)
    {
        const Vector3f p = m.MultiplyPoint3(corner);
        mn = Min(mn, p);
        mx = Max(mx, p);
    }
    out = MinMaxToAABB(AABBMinMax(mn, mx));
}

namespace
{
void RotateBox(const AABB& box, const Matrix3x3f& r, const Vector3f& center, AABB& out)
{
    AABB result;
    result.m_Center = r.MultiplyVector3(center);
    for (int row = 0; row < 3; ++row)
    {
        float sum = 0.0f;
        for (int c = 0; c < 3; ++c)
            sum += std::fabs(r.Get(row, c) * box.m_Extent[c]);
        result.m_Extent[row] = sum;
    }
    out = result;
}
} // namespace

void AABB::TransformByRotationTranslation(const AABB& box, const Vector3f& position, const Quaternionf& rotation,
                                          AABB& out)
{
    Matrix3x3f r;
    QuaternionToMatrix3x3(rotation, r);
    AABB result;
    RotateBox(box, r, box.m_Center, result);
    result.m_Center += position;
    out = result;
}

void AABB::InverseTransformByRotationTranslation(const AABB& box, const Vector3f& position, const Quaternionf& rotation,
                                                 AABB& out)
{
    Matrix3x3f r;
    QuaternionToMatrix3x3(Conjugate(rotation), r);
    RotateBox(box, r, box.m_Center - position, out);
}

void AABBMinMax::ComputeCorners(Vector3f outCorners[8]) const
{
    for (int face = 0; face < 2; ++face)
    {
        const float z = face == 0 ? m_Min.z : m_Max.z;
        outCorners[face * 4 + 0] = Vector3f(m_Min.x, m_Min.y, z);
        outCorners[face * 4 + 1] = Vector3f(m_Max.x, m_Min.y, z);
        outCorners[face * 4 + 2] = Vector3f(m_Max.x, m_Max.y, z);
        outCorners[face * 4 + 3] = Vector3f(m_Min.x, m_Max.y, z);
    }
}

bool AABBMinMax::Contains(const Vector3f& p) const
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (m_Min[axis] > p[axis] || p[axis] > m_Max[axis])
            return false;
    }
    return true;
}

void AABBMinMax::Transform(const AABBMinMax& box, const Matrix4x4f& m, AABBMinMax& out)
{
    Vector3f corners[8];
    box.ComputeCorners(corners);
    AABBMinMax result = Empty();
    for (const Vector3f& corner : corners)
        result.Encapsulate(m.MultiplyPoint3(corner));
    out = result;
}

void CalculateAABBOfPoints(AABB& out, const Matrix4x4f& matrix, const Vector3f* points, std::uint32_t count)
{
    if (points == nullptr || count == 0)
    {
        out = AABB(Vector3f::zero, Vector3f::infinityVec);
        return;
    }
    __m128 mn = _mm_set1_ps(math::kInfinity);
    __m128 mx = _mm_set1_ps(-math::kInfinity);
    if (matrix.IsIdentity(math::kEpsilon))
    {
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const __m128 p = _mm_set_ps(0.0f, points[i].z, points[i].y, points[i].x);
            mn = _mm_min_ps(mn, p);
            mx = _mm_max_ps(mx, p);
        }
    }
    else
    {
        const __m128 c0 = _mm_loadu_ps(matrix.m_Data);
        const __m128 c1 = _mm_loadu_ps(matrix.m_Data + 4);
        const __m128 c2 = _mm_loadu_ps(matrix.m_Data + 8);
        const __m128 c3 = _mm_loadu_ps(matrix.m_Data + 12);
        for (std::uint32_t i = 0; i < count; ++i)
        {
            __m128 p = _mm_mul_ps(c0, _mm_set1_ps(points[i].x));
            p = _mm_add_ps(p, _mm_mul_ps(c1, _mm_set1_ps(points[i].y)));
            p = _mm_add_ps(p, _mm_mul_ps(c2, _mm_set1_ps(points[i].z)));
            p = _mm_add_ps(p, c3);
            mn = _mm_min_ps(mn, p);
            mx = _mm_max_ps(mx, p);
        }
    }
    alignas(16) float lo[4];
    alignas(16) float hi[4];
    _mm_store_ps(lo, mn);
    _mm_store_ps(hi, mx);
    out = MinMaxToAABB(AABBMinMax(Vector3f(lo[0], lo[1], lo[2]), Vector3f(hi[0], hi[1], hi[2])));
}

void BoundingSphereAroundOrigin(Sphere& out, const Vector3f* points, std::uint32_t count)
{
    float radiusSquared = 0.0f;
    for (std::uint32_t i = 0; points != nullptr && i < count; ++i)
        radiusSquared = std::max(radiusSquared, SqrMagnitude(points[i]));
    out.center = Vector3f::zero;
    out.radius = std::sqrt(radiusSquared);
}
