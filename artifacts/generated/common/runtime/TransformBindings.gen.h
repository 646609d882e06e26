#pragma once
// Native side of OrvixEngine.Transform. Every call takes the Transform's
// managed wrapper first; a null or dead one raises NullReferenceException.
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

struct Matrix4x4f;
struct Quaternionf;
struct Vector3f;

namespace TransformBindings
{
void INTERNAL_get_position(ManagedObjectRef self, Vector3f* out);
void INTERNAL_set_position(ManagedObjectRef self, const Vector3f& value);
void INTERNAL_get_localPosition(ManagedObjectRef self, Vector3f* out);
void INTERNAL_set_localPosition(ManagedObjectRef self, const Vector3f& value);
void INTERNAL_CALL_GetLocalEulerAngles(ManagedObjectRef self, int32_t order, Vector3f* out);
void INTERNAL_CALL_SetLocalEulerAngles(ManagedObjectRef self, const Vector3f& degrees, int32_t order);
void INTERNAL_get_rotation(ManagedObjectRef self, Quaternionf* out);
void INTERNAL_set_rotation(ManagedObjectRef self, const Quaternionf& value);
void INTERNAL_get_localRotation(ManagedObjectRef self, Quaternionf* out);
void INTERNAL_set_localRotation(ManagedObjectRef self, const Quaternionf& value);
void INTERNAL_get_localScale(ManagedObjectRef self, Vector3f* out);
void INTERNAL_set_localScale(ManagedObjectRef self, const Vector3f& value);
void INTERNAL_get_lossyScale(ManagedObjectRef self, Vector3f* out);
void INTERNAL_CALL_SetPositionAndRotation(ManagedObjectRef self, const Vector3f& position, const Quaternionf& rotation);
void INTERNAL_get_worldToLocalMatrix(ManagedObjectRef self, Matrix4x4f* out);
void INTERNAL_get_localToWorldMatrix(ManagedObjectRef self, Matrix4x4f* out);
void INTERNAL_CALL_TransformDirection(ManagedObjectRef self, const Vector3f& v, Vector3f* out);
void INTERNAL_CALL_InverseTransformDirection(ManagedObjectRef self, const Vector3f& v, Vector3f* out);
void INTERNAL_CALL_TransformVector(ManagedObjectRef self, const Vector3f& v, Vector3f* out);
void INTERNAL_CALL_InverseTransformVector(ManagedObjectRef self, const Vector3f& v, Vector3f* out);
void INTERNAL_CALL_TransformPoint(ManagedObjectRef self, const Vector3f& v, Vector3f* out);
void INTERNAL_CALL_InverseTransformPoint(ManagedObjectRef self, const Vector3f& v, Vector3f* out);
// Angles in radians.
void INTERNAL_CALL_RotateAroundLocal(ManagedObjectRef self, const Vector3f& axis, float angle);
void INTERNAL_CALL_RotateAround(ManagedObjectRef self, const Vector3f& worldAxis, float angle);
void INTERNAL_CALL_RotateAroundInternal(ManagedObjectRef self, const Vector3f& worldAxis, float angle);
void INTERNAL_CALL_LookAt(ManagedObjectRef self, const Vector3f& worldPosition, const Vector3f& worldUp);
bool get_hasChanged(ManagedObjectRef self);
// Managed booleans arrive as bytes; any nonzero byte is true.
void set_hasChanged(ManagedObjectRef self, uint8_t value);
ManagedObjectRef get_parentInternal(ManagedObjectRef self);
void set_parentInternal(ManagedObjectRef self, ManagedObjectRef parent);
void SetParent(ManagedObjectRef self, ManagedObjectRef parent, uint8_t worldPositionStays);
ManagedObjectRef get_root(ManagedObjectRef self);
bool IsChildOf(ManagedObjectRef self, ManagedObjectRef parent);
int32_t get_childCount(ManagedObjectRef self);
int32_t GetChildCount(ManagedObjectRef self);
ManagedObjectRef GetChild(ManagedObjectRef self, int32_t index);
int32_t GetSiblingIndex(ManagedObjectRef self);
void SetSiblingIndex(ManagedObjectRef self, int32_t index);
void SetAsFirstSibling(ManagedObjectRef self);
void SetAsLastSibling(ManagedObjectRef self);
void DetachChildren(ManagedObjectRef self);
ManagedObjectRef Find(ManagedObjectRef self, ManagedStringRef name);
int32_t get_hierarchyCapacity(ManagedObjectRef self);
int32_t get_hierarchyCount(ManagedObjectRef self);
void set_hierarchyCapacity(ManagedObjectRef self, int32_t value);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace TransformBindings
