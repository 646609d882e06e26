#pragma once

#include "Runtime/Math/Plane.h"

struct AABB;
struct AABBMinMax;
class Matrix4x4f;
struct Ray;
struct Sphere;

// Frustum planes are in the order left, right, bottom, top, near, far.
enum FrustumPlaneIndex
{
    kPlaneFrustumLeft = 0,
    kPlaneFrustumRight = 1,
    kPlaneFrustumBottom = 2,
    kPlaneFrustumTop = 3,
    kPlaneFrustumNear = 4,
    kPlaneFrustumFar = 5,
    kPlaneFrustumCount = 6
};

// Plane masks cover bits 0..30.
inline constexpr int kMaxMaskedPlanes = 31;

// Transform kind flags of the box's transform.
enum TransformKindFlags
{
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
    kOddNegativeScaleTransform = 4
};

void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane outPlanes[6]);

// A box is outside a plane only when it lies wholly behind it; touching passes.
bool IntersectAABBFrustum(const AABB& box, const Plane planes[6]);
bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count);
bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, unsigned mask);
bool TestPlanesAABB(const Plane* planes, int count, const AABB& box);

// Returns the lanes written (4 per group), 0 for count <= 0. The filler lanes
// repeat the last plane, so they never cull anything.
int PackPlanesSoA(const Plane* planes, int count, PlanesSoA* outGroups);
// The same, never writing more than capacityLanes lanes (whole groups).
int PackPlanesSoA(const Plane* planes, int count, PlanesSoA* outGroups, int capacityLanes);
bool IntersectAABBPlanesSoA(const AABB& box, const PlanesSoA* groups, int planeCount);
bool IntersectSpherePlanesSoA(const Sphere& sphere, const PlanesSoA* groups, int planeCount);

// Plain names are strict (touching is no intersection), Inclusive counts touching.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
bool IntersectAABBMinMax(const AABBMinMax& a, const AABBMinMax& b);
bool IntersectionAABBMinMax(const AABBMinMax& a, const AABBMinMax& b, AABBMinMax& outBox);
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere);
bool IntersectAABBSphereInclusive(const AABB& box, const Sphere& sphere);
bool IntersectSphereSphere(const Sphere& a, const Sphere& b);
bool IntersectSphereSphereInclusive(const Sphere& a, const Sphere& b);
bool IntersectTransformedAABBSphere(const AABB& localBox, const Matrix4x4f& boxToWorld, int transformKind,
                                    const Sphere& worldSphere);

// t is written only when the ray is not parallel to the plane.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& outT);
bool IntersectRayPlaneFrontFacing(const Ray& ray, const Plane& plane, float& outT);
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& outPoint);
// -1.0 and index -1 when no plane is crossed from front to back ahead of the origin.
float RayNearestPlaneHit(const Ray& ray, const Plane* planes, int count, int& outIndex);
float DistanceBehindPlanes(const Vector3f& point, const Plane* planes, int count);
