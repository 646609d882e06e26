#pragma once

#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"

struct AABB;
struct Ray;
struct Sphere;

// The points within radius of the segment start..end.
struct Capsule
{
    Vector3f start;
    Vector3f end;
    float radius;
};

// Outputs are written only on success.
bool IntersectRaySphere(const Ray& ray, const Sphere& sphere);
// t0 is negative when the ray starts inside.
bool IntersectRaySphereDistances(const Ray& ray, const Sphere& sphere, float& t0, float& t1);
bool IntersectRayAABB(const Ray& ray, const AABB& box);
bool IntersectRayAABB(const Ray& ray, const AABB& box, float& outEnter);
bool IntersectRayAABB(const Ray& ray, const AABB& box, float& outEnter, float& outExit);
// Two-sided; edges count as hits.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& outT);
bool IntersectCapsulePoint(const Capsule& capsule, const Vector3f& point);
bool IntersectCapsuleSphere(const Capsule& capsule, const Sphere& sphere);
bool IntersectCapsuleCapsule(const Capsule& a, const Capsule& b);
bool IntersectSphereTriangle(const Sphere& sphere, const Vector3f& a, const Vector3f& b, const Vector3f& c);
// q0 and q1 only define a line; the segment p0..p1 allows t within 1e-5 of [0, 1].
bool IntersectSegmentLine2D(const Vector2f& p0, const Vector2f& p1, const Vector2f& q0, const Vector2f& q1,
                            Vector2f& outPoint);
// The segment is written only for non-coplanar triangles that intersect.
bool IntersectTriangleTriangle(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& d,
                               const Vector3f& e, const Vector3f& f, int& outCoplanar, Vector3f& outStart,
                               Vector3f& outEnd);
bool IntersectTriangleTriangle(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& d,
                               const Vector3f& e, const Vector3f& f, bool& outCoplanar, Vector3f& outStart,
                               Vector3f& outEnd);
// 0 when a <= 0, 1 when a >= b, else a / b.
float ClampedRatio(float a, float b);
