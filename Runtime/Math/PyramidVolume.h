#pragma once

#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Vector3f.h"

template<typename T> class dynamic_array;
struct Sphere;

// Pyramid-shaped light influence volume: apex at position, opening along the
// forward axis (rotation column 2) to a rectangle of half sizes halfWidth
// (along right, column 0) and halfHeight (along up, column 1) at farDistance,
// cut off below nearDistance when that is positive.
class PyramidVolume
{
public:
    PyramidVolume(const Vector3f& position, const Matrix3x3f& rotation, float halfWidth, float halfHeight,
                  float nearDistance, float farDistance);

    // Appends 8 points (with a near distance) or 5 ending with the apex.
    void GetCorners(dynamic_array<Vector3f>& outCorners) const;
    // Edges 0..3 run from the far corners back to the apex, 4..7 around the
    // far rectangle, 8..11 around the near rectangle.
    void GetEdge(int index, Vector3f& outPoint, Vector3f& outDirection) const;
    float SqrDistance(const Vector3f& point) const;

    int GetCornerCount() const { return m_NearDistance > 0.0f ? 8 : 5; }
    int GetEdgeCount() const { return m_NearDistance > 0.0f ? 12 : 8; }

    Vector3f m_Position;
    Matrix3x3f m_Rotation;
    float m_HalfWidth;
    float m_HalfHeight;
    float m_NearDistance;
    float m_FarDistance;

private:
    Vector3f LocalToWorldVector(float x, float y, float z) const;
};

// Strict: a sphere that only touches the volume does not intersect it.
bool IntersectPyramidSphere(const PyramidVolume& volume, const Sphere& sphere);
bool IntersectPyramidPyramid(const PyramidVolume& a, const PyramidVolume& b);
