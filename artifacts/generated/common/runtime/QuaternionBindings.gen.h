#pragma once
// Native side of OrvixEngine.Quaternion. Angles in radians except AngleAxis (degrees).
#include "artifacts/generated/common/runtime/InternalCallTable.h"

struct Quaternionf;
struct Vector3f;

namespace QuaternionBindings
{
void INTERNAL_CALL_Inverse(const Quaternionf& q, Quaternionf* out);
void INTERNAL_CALL_Lerp(const Quaternionf& a, const Quaternionf& b, float t, Quaternionf* out);
void INTERNAL_CALL_LerpUnclamped(const Quaternionf& a, const Quaternionf& b, float t, Quaternionf* out);
void INTERNAL_CALL_Slerp(const Quaternionf& a, const Quaternionf& b, float t, Quaternionf* out);
void INTERNAL_CALL_SlerpUnclamped(const Quaternionf& a, const Quaternionf& b, float t, Quaternionf* out);
void INTERNAL_CALL_FromToRotation(const Vector3f& from, const Vector3f& to, Quaternionf* out);
void INTERNAL_CALL_LookRotation(const Vector3f& forward, const Vector3f& upwards, Quaternionf* out);
void INTERNAL_CALL_Internal_FromEulerRad(const Vector3f& euler, Quaternionf* out);
void INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf& q, Vector3f* out);
void INTERNAL_CALL_AngleAxis(float angleDegrees, const Vector3f& axis, Quaternionf* out);
void INTERNAL_CALL_AxisAngle(const Vector3f& axis, float angleRadians, Quaternionf* out);
void INTERNAL_CALL_Internal_ToAxisAngleRad(const Quaternionf& q, Vector3f* axis, float* angle);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace QuaternionBindings
