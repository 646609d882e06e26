#pragma once

#include <cstdint>

#include "Runtime/Math/Vector3f.h"

class Matrix4x4f;
struct Quaternionf;
struct Sphere;

// Box as centre and half size; min and max are computed when used, never stored.
struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent;

    AABB() = default;
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    static const char* GetTypeString() { return "AABB"; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Extent, "m_Extent");
    }

    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }
    void SetCenterAndExtent(const Vector3f& c, const Vector3f& e)
    {
        m_Center = c;
        m_Extent = e;
    }

    // Corner i takes +x for bit 0, +y for bit 1, +z for bit 2.
    void ComputeCorners(Vector3f outCorners[8]) const;
    bool Contains(const Vector3f& p) const;
    bool IsContainedIn(const AABB& outer) const;
    // The point itself and 0 when it is inside or on the surface.
    void ClosestPoint(const Vector3f& p, Vector3f& outPoint, float& outSqrDistance) const;
    float SqrDistance(const Vector3f& p) const;

    static void Transform(const AABB& box, const Matrix4x4f& m, AABB& out);
    static void TransformByCorners(const AABB& box, const Matrix4x4f& m, AABB& out);
    static void TransformByRotationTranslation(const AABB& box, const Vector3f& position, const Quaternionf& rotation,
                                               AABB& out);
    static void InverseTransformByRotationTranslation(const AABB& box, const Vector3f& position,
                                                      const Quaternionf& rotation, AABB& out);
};

// Box as lower and upper corner; the empty box is (+inf) .. (-inf), so folding
// in any point yields that point.
struct AABBMinMax
{
    Vector3f m_Min;
    Vector3f m_Max;

    AABBMinMax() = default;
    constexpr AABBMinMax(const Vector3f& mn, const Vector3f& mx) : m_Min(mn), m_Max(mx) {}

    static constexpr AABBMinMax Empty() { return AABBMinMax(Vector3f::infinityVec, -Vector3f::infinityVec); }
    void SetEmpty() { *this = Empty(); }
    void Encapsulate(const Vector3f& p)
    {
        m_Min = Min(m_Min, p);
        m_Max = Max(m_Max, p);
    }

    // Each z face walked around its rim: corners 2/3 and 6/7 are exchanged
    // against the AABB order.
    void ComputeCorners(Vector3f outCorners[8]) const;
    bool Contains(const Vector3f& p) const;

    static void Transform(const AABBMinMax& box, const Matrix4x4f& m, AABBMinMax& out);
};

AABB MinMaxToAABB(const AABBMinMax& box);
AABBMinMax AABBToMinMax(const AABB& box);

// No points (or none given) give centre 0 and infinite extents: an infinitely
// large box, not an empty one.
void CalculateAABBOfPoints(AABB& out, const Matrix4x4f& matrix, const Vector3f* points, std::uint32_t count);
void BoundingSphereAroundOrigin(Sphere& out, const Vector3f* points, std::uint32_t count);
