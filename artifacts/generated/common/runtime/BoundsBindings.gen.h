#pragma once
// Native side of OrvixEngine.Bounds.
#include "artifacts/generated/common/runtime/InternalCallTable.h"

struct AABB;
struct Ray;
struct Vector3f;

namespace BoundsBindings
{
bool INTERNAL_CALL_Internal_Contains(const AABB& bounds, const Vector3f& point);
float INTERNAL_CALL_Internal_SqrDistance(const AABB& bounds, const Vector3f& point);
bool INTERNAL_CALL_Internal_IntersectRay(const Ray& ray, const AABB& bounds, float* distance);
void INTERNAL_CALL_Internal_GetClosestPoint(const AABB& bounds, const Vector3f& point, Vector3f* out);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace BoundsBindings
