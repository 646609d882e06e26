#pragma once
// Native side of OrvixEngine.Vector3.
#include "artifacts/generated/common/runtime/InternalCallTable.h"

struct Vector3f;

namespace Vector3Bindings
{
void INTERNAL_CALL_Slerp(const Vector3f& a, const Vector3f& b, float t, Vector3f* out);
void INTERNAL_CALL_SlerpUnclamped(const Vector3f& a, const Vector3f& b, float t, Vector3f* out);
void INTERNAL_CALL_Internal_OrthoNormalize2(Vector3f* a, Vector3f* b);
void INTERNAL_CALL_Internal_OrthoNormalize3(Vector3f* a, Vector3f* b, Vector3f* c);
void INTERNAL_CALL_RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadiansDelta,
                                 float maxMagnitudeDelta, Vector3f* out);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace Vector3Bindings
