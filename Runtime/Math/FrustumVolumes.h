#pragma once

#include <cstdint>

#include "Runtime/Math/Vector3f.h"

template<typename T> class dynamic_array;
struct AABBMinMax;
class Matrix4x4f;
struct Plane;
struct Sphere;

// Corner order in normalised-device coordinates: 0..3 the near face
// (-,-), (+,-), (+,+), (-,+) and 4..7 the same on the far face.
inline constexpr int kFrustumCornerCount = 8;

// Fixed working capacities of the clippers.
inline constexpr int kMaxProjectedClipVertices = 128;
inline constexpr int kMaxProjectedClipCutPoints = 128;
inline constexpr int kMaxProjectedClipPolygons = 64;
inline constexpr int kMaxExtrudeVertices = 256;
inline constexpr int kMaxExtrudePolygons = 128;
inline constexpr int kMaxExtrudeCutPoints = 128;

void FrustumCornersFromMatrix(const Matrix4x4f& inverseViewProjection, Vector3f outCorners[8]);
void InterpolateFrustumSlice(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f outCorners[8]);
// No guard for coplanar points: the result is then not finite.
float CircumscribedSphere(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& p3,
                          Vector3f& outCenter, float& outRadius);
float FrustumSliceBoundingSphere(const Vector3f corners[8], Vector3f& outCenter, float& outRadius);
void SpotLightPyramidCorners(const Matrix4x4f& lightToWorld, float range, float cotangent, Vector3f outPoints[5]);
void SpotLightBoundingSphere(const Matrix4x4f& lightToWorld, float range, float cotangent, Sphere& outSphere);

// Keeps the part in front of the plane and appends the points it created to
// the cut points. The output and the cut list must hold 255 entries less what
// they already hold (the counts are 8-bit); the second form takes the room
// that is really left and cuts off there.
bool ClipPolygonByPlane(std::uint8_t vertexCount, const Vector3f* vertices, const Plane& plane, std::uint8_t& outCount,
                        Vector3f* outVertices, std::uint8_t& cutCount, Vector3f* cutPoints);
bool ClipPolygonByPlane(std::uint8_t vertexCount, const Vector3f* vertices, const Plane& plane, std::uint8_t& outCount,
                        Vector3f* outVertices, int outCapacity, std::uint8_t& cutCount, Vector3f* cutPoints,
                        int cutCapacity);

// Vertices of all polygons back to back with one 8-bit count per polygon.
void ProjectClippedPolygonsBounds(const Vector3f* vertices, const std::uint8_t* counts, std::uint8_t polygonCount,
                                  const Plane& plane, const Matrix4x4f& matrix, AABBMinMax& bounds);
void ClipFrustumToBoxAndExtrude(const Vector3f corners[8], const Vector3f& direction, const AABBMinMax& sceneBounds,
                                dynamic_array<Vector3f>& outPoints);
