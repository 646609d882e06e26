#pragma once
// Native side of OrvixEngine.RectTransform. Every call takes the
// RectTransform's managed wrapper first; a null or dead one raises
// NullReferenceException.
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

struct Rectf;
struct Vector2f;

namespace RectTransformBindings
{
void INTERNAL_get_rect(ManagedObjectRef self, Rectf* out);
void INTERNAL_get_anchorMin(ManagedObjectRef self, Vector2f* out);
void INTERNAL_set_anchorMin(ManagedObjectRef self, const Vector2f& value);
void INTERNAL_get_anchorMax(ManagedObjectRef self, Vector2f* out);
void INTERNAL_set_anchorMax(ManagedObjectRef self, const Vector2f& value);
void INTERNAL_get_anchoredPosition(ManagedObjectRef self, Vector2f* out);
void INTERNAL_set_anchoredPosition(ManagedObjectRef self, const Vector2f& value);
void INTERNAL_get_sizeDelta(ManagedObjectRef self, Vector2f* out);
void INTERNAL_set_sizeDelta(ManagedObjectRef self, const Vector2f& value);
void INTERNAL_get_pivot(ManagedObjectRef self, Vector2f* out);
void INTERNAL_set_pivot(ManagedObjectRef self, const Vector2f& value);
ManagedObjectRef get_drivenByObject(ManagedObjectRef self);
void set_drivenByObject(ManagedObjectRef self, ManagedObjectRef driver);
int32_t get_drivenProperties(ManagedObjectRef self);
void set_drivenProperties(ManagedObjectRef self, int32_t properties);
void ForceUpdateRectTransforms(ManagedObjectRef self);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace RectTransformBindings
