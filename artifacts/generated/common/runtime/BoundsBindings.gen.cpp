#include "artifacts/generated/common/runtime/BoundsBindings.gen.h"

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Math/Ray.h"
#include "Runtime/Math/Vector3f.h"

namespace BoundsBindings
{
bool INTERNAL_CALL_Internal_Contains(const AABB& bounds, const Vector3f& point)
{
    return bounds.Contains(point);
}

float INTERNAL_CALL_Internal_SqrDistance(const AABB& bounds, const Vector3f& point)
{
    return bounds.SqrDistance(point);
}

bool INTERNAL_CALL_Internal_IntersectRay(const Ray& ray, const AABB& bounds, float* distance)
{
    return IntersectRayAABB(ray, bounds, *distance);
}

void INTERNAL_CALL_Internal_GetClosestPoint(const AABB& bounds, const Vector3f& point, Vector3f* out)
{
    float sqrDistance;
    bounds.ClosestPoint(point, *out, sqrDistance);
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.Bounds::INTERNAL_CALL_Internal_Contains", InternalCallAddress(&INTERNAL_CALL_Internal_Contains)},
    {"OrvixEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance",
     InternalCallAddress(&INTERNAL_CALL_Internal_SqrDistance)},
    {"OrvixEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay",
     InternalCallAddress(&INTERNAL_CALL_Internal_IntersectRay)},
    {"OrvixEngine.Bounds::INTERNAL_CALL_Internal_GetClosestPoint",
     InternalCallAddress(&INTERNAL_CALL_Internal_GetClosestPoint)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace BoundsBindings
