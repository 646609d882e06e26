#include "Runtime/Math/PyramidVolume.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Math/Sphere.h"

namespace
{
const float kRectangleCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
const float kRectangleEdges[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};

float SqrDistancePointSegment(const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    const Vector3f ab = b - a;
    const float lengthSquared = SqrMagnitude(ab);
    float t = lengthSquared > 0.0f ? Dot(p - a, ab) / lengthSquared : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return SqrMagnitude(p - (a + ab * t));
}

// A convex planar face given by its corners in order.
struct Face
{
    Vector3f corners[4];
    int count;
};

Vector3f FaceNormal(const Face& face)
{
    // Newell's method: robust for any winding and for triangles.
    Vector3f n = Vector3f::zero;
    for (int i = 0; i < face.count; ++i)
    {
        const Vector3f& a = face.corners[i];
        const Vector3f& b = face.corners[(i + 1) % face.count];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

float SqrDistancePointFace(const Vector3f& p, const Face& face, const Vector3f& normal)
{
    const float normalLength = Magnitude(normal);
    if (normalLength > 0.0f)
    {
        const Vector3f n = normal / normalLength;
        const float height = Dot(p - face.corners[0], n);
        const Vector3f q = p - n * height;
        bool inside = true;
        for (int i = 0; i < face.count && inside; ++i)
        {
            const Vector3f& a = face.corners[i];
            const Vector3f& b = face.corners[(i + 1) % face.count];
            inside = Dot(Cross(b - a, q - a), n) >= 0.0f;
        }
        if (inside)
            return height * height;
    }
    float best = math::kInfinity;
    for (int i = 0; i < face.count; ++i)
        best = std::min(best, SqrDistancePointSegment(p, face.corners[i], face.corners[(i + 1) % face.count]));
    return best;
}

// Points of one volume against a face plane (point, outward normal) of the other.
bool PlaneSeparates(const dynamic_array<Vector3f>& points, const Vector3f& planePoint, const Vector3f& normal)
{
    for (const Vector3f& q : points)
        if (Dot(q - planePoint, normal) < 0.0f)
            return false;
    return true;
}

bool FacesSeparate(const PyramidVolume& s, const dynamic_array<Vector3f>& points)
{
    const Vector3f forward = s.m_Rotation.GetColumn(2);
    const Vector3f farCenter = s.m_Position + forward * s.m_FarDistance;
    if (PlaneSeparates(points, farCenter, forward * s.m_FarDistance))
        return true;
    if (s.m_NearDistance > 0.0f &&
        PlaneSeparates(points, s.m_Position + forward * s.m_NearDistance, -forward * s.m_FarDistance))
        return true;
    const Vector3f sideAxes[2] = {s.m_Rotation.GetColumn(0), s.m_Rotation.GetColumn(1)};
    const float halfSizes[2] = {s.m_HalfWidth, s.m_HalfHeight};
    for (int side = 0; side < 2; ++side)
    {
        for (float sign : {-1.0f, 1.0f})
        {
            const Vector3f axis = sideAxes[side] * sign;
            if (PlaneSeparates(points, farCenter + axis * halfSizes[side],
                               axis * s.m_FarDistance - forward * halfSizes[side]))
                return true;
        }
    }
    return false;
}

// +1 when no value is negative, -1 when some are negative and none positive,
// 0 when the points straddle the plane.
int SideOf(const dynamic_array<Vector3f>& points, const Vector3f& origin, const Vector3f& axis)
{
    bool negative = false;
    bool positive = false;
    for (const Vector3f& q : points)
    {
        const float value = Dot(q - origin, axis);
        negative |= value < 0.0f;
        positive |= value > 0.0f;
    }
    if (!negative)
        return 1;
    return positive ? 0 : -1;
}
} // namespace

PyramidVolume::PyramidVolume(const Vector3f& position, const Matrix3x3f& rotation, float halfWidth, float halfHeight,
                             float nearDistance, float farDistance)
    : m_Position(position), m_Rotation(rotation), m_HalfWidth(halfWidth), m_HalfHeight(halfHeight),
      m_NearDistance(nearDistance), m_FarDistance(farDistance)
{
}

Vector3f PyramidVolume::LocalToWorldVector(float x, float y, float z) const
{
    return m_Rotation.GetColumn(0) * x + m_Rotation.GetColumn(1) * y + m_Rotation.GetColumn(2) * z;
}

void PyramidVolume::GetCorners(dynamic_array<Vector3f>& out) const
{
    const bool hasNear = m_NearDistance > 0.0f;
    const std::size_t needed = hasNear ? 8 : 5;
    if (out.capacity() < needed)
        out.reserve(needed);
    const float nearScale = m_NearDistance / m_FarDistance;
    for (float i : {-1.0f, 1.0f})
    {
        for (float j : {-1.0f, 1.0f})
        {
            const Vector3f local = LocalToWorldVector(i * m_HalfWidth, j * m_HalfHeight, m_FarDistance);
            out.push_back(m_Position + local);
            if (hasNear)
                out.push_back(m_Position + local * nearScale);
        }
    }
    if (!hasNear)
        out.push_back(m_Position);
}

void PyramidVolume::GetEdge(int index, Vector3f& outPoint, Vector3f& outDirection) const
{
    const int k = ((index % 4) + 4) % 4;
    const float cx = kRectangleCorners[k][0] * m_HalfWidth;
    const float cy = kRectangleCorners[k][1] * m_HalfHeight;
    const Vector3f farCorner = LocalToWorldVector(cx, cy, m_FarDistance);
    if (index < 4)
    {
        outDirection = farCorner;
        outPoint = m_Position + farCorner;
    }
    else if (index < 8)
    {
        outDirection =
            LocalToWorldVector(m_HalfWidth * kRectangleEdges[k][0], m_HalfHeight * kRectangleEdges[k][1], 0.0f);
        outPoint = m_Position + farCorner;
    }
    else
    {
        outDirection = LocalToWorldVector(kRectangleEdges[k][0], kRectangleEdges[k][1], 0.0f);
        outPoint = m_Position + farCorner * (m_NearDistance / m_FarDistance);
    }
}

float PyramidVolume::SqrDistance(const Vector3f& point) const
{
    // Local frame; the solid is symmetric in x and y.
    const Vector3f d = point - m_Position;
    const Vector3f p(std::fabs(Dot(d, m_Rotation.GetColumn(0))), std::fabs(Dot(d, m_Rotation.GetColumn(1))),
                     Dot(d, m_Rotation.GetColumn(2)));
    const float nearDistance = std::max(m_NearDistance, 0.0f);
    const float nearScale = nearDistance / m_FarDistance;

    Vector3f farCorners[4], nearCorners[4];
    for (int k = 0; k < 4; ++k)
    {
        farCorners[k] =
            Vector3f(kRectangleCorners[k][0] * m_HalfWidth, kRectangleCorners[k][1] * m_HalfHeight, m_FarDistance);
        nearCorners[k] = Vector3f(farCorners[k].x * nearScale, farCorners[k].y * nearScale, nearDistance);
    }
    Face faces[6];
    int faceCount = 0;
    faces[faceCount++] = Face{{farCorners[0], farCorners[1], farCorners[2], farCorners[3]}, 4};
    if (nearDistance > 0.0f)
        faces[faceCount++] = Face{{nearCorners[3], nearCorners[2], nearCorners[1], nearCorners[0]}, 4};
    for (int k = 0; k < 4; ++k)
    {
        const int next = (k + 1) % 4;
        if (nearDistance > 0.0f)
            faces[faceCount++] = Face{{nearCorners[k], nearCorners[next], farCorners[next], farCorners[k]}, 4};
        else
            faces[faceCount++] = Face{{Vector3f::zero, farCorners[next], farCorners[k], Vector3f::zero}, 3};
    }

    // Inside when behind every face plane (normals turned outwards).
    const Vector3f interior(0.0f, 0.0f, (nearDistance + m_FarDistance) * 0.5f);
    Vector3f normals[6];
    bool inside = true;
    for (int f = 0; f < faceCount; ++f)
    {
        normals[f] = FaceNormal(faces[f]);
        if (Dot(normals[f], interior - faces[f].corners[0]) > 0.0f)
            normals[f] = -normals[f];
        if (Dot(normals[f], p - faces[f].corners[0]) > 0.0f)
            inside = false;
    }
    if (inside && p.z >= nearDistance && p.z <= m_FarDistance)
        return 0.0f;

    float best = math::kInfinity;
    for (int f = 0; f < faceCount; ++f)
        best = std::min(best, SqrDistancePointFace(p, faces[f], normals[f]));
    return best;
}

bool IntersectPyramidSphere(const PyramidVolume& volume, const Sphere& sphere)
{
    return sphere.radius * sphere.radius > volume.SqrDistance(sphere.center);
}

bool IntersectPyramidPyramid(const PyramidVolume& a, const PyramidVolume& b)
{
    dynamic_array<Vector3f> cornersA(kMemTempAlloc);
    dynamic_array<Vector3f> cornersB(kMemTempAlloc);
    a.GetCorners(cornersA);
    b.GetCorners(cornersB);

    if (FacesSeparate(a, cornersB) || FacesSeparate(b, cornersA))
        return false;

    for (int i = 0; i < a.GetEdgeCount(); ++i)
    {
        Vector3f pointA, directionA;
        a.GetEdge(i, pointA, directionA);
        for (int j = 0; j < b.GetEdgeCount(); ++j)
        {
            Vector3f pointB, directionB;
            b.GetEdge(j, pointB, directionB);
            const Vector3f axis = Cross(directionA, directionB);
            const int sideA = SideOf(cornersA, pointA, axis);
            if (sideA == 0)
                continue;
            const int sideB = SideOf(cornersB, pointA, axis);
            if (sideB != 0 && sideA != sideB)
                return false;
        }
    }
    return true;
}
