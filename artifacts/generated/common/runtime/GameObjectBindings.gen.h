#pragma once
// Native side of OrvixEngine.GameObject. Instance calls take the
// GameObject's managed wrapper first; a null or dead one raises
// NullReferenceException, except where a call says otherwise.
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

class GameObject;

namespace GameObjectBindings
{
// Static; null for a type outside 0 to 5.
ManagedObjectRef CreatePrimitive(int32_t type);
ManagedObjectRef GetComponent(ManagedObjectRef self, ManagedObjectRef type);
// The result goes into the 8-byte slot just before slotEnd; a null self
// clears the slot before raising.
void GetComponentFastPath(ManagedObjectRef self, ManagedObjectRef type, void* slotEnd);
ManagedObjectRef GetComponentByName(ManagedObjectRef self, ManagedStringRef className);
ManagedObjectRef GetComponentInChildren(ManagedObjectRef self, ManagedObjectRef type, uint8_t includeInactive);
ManagedObjectRef GetComponentInParent(ManagedObjectRef self, ManagedObjectRef type);
ManagedObjectRef GetComponentsInternal(ManagedObjectRef self, ManagedObjectRef type, uint8_t typedResult,
                                       uint8_t recursive, uint8_t includeInactive, uint8_t reverse,
                                       ManagedObjectRef resultList);
// A refusal is logged with the GameObject; null then.
ManagedObjectRef AddComponentInternal(ManagedObjectRef self, ManagedStringRef className);
ManagedObjectRef get_transform(ManagedObjectRef self);
int32_t get_layer(ManagedObjectRef self);
void set_layer(ManagedObjectRef self, int32_t layer);
bool get_active(ManagedObjectRef self);
void set_active(ManagedObjectRef self, uint8_t value);
void SetActive(ManagedObjectRef self, uint8_t value);
bool get_activeSelf(ManagedObjectRef self);
bool get_activeInHierarchy(ManagedObjectRef self);
void SetActiveRecursively(ManagedObjectRef self, uint8_t value);
bool get_isStatic(ManagedObjectRef self);
void set_isStatic(ManagedObjectRef self, uint8_t value);
bool get_isStaticBatchable(ManagedObjectRef self);
ManagedStringRef get_tag(ManagedObjectRef self);
// The tag name is checked (and an undefined one logged) before the self check.
void set_tag(ManagedObjectRef self, ManagedStringRef tagName);
// An undefined tag gives false after logging, even for a null self.
bool CompareTag(ManagedObjectRef self, ManagedStringRef tagName);
ManagedObjectRef FindGameObjectWithTag(ManagedStringRef tagName);
ManagedObjectRef FindGameObjectsWithTag(ManagedStringRef tagName);
void SendMessageUpwards(ManagedObjectRef self, ManagedStringRef methodName, ManagedObjectRef value, int32_t options);
void SendMessage(ManagedObjectRef self, ManagedStringRef methodName, ManagedObjectRef value, int32_t options);
void BroadcastMessage(ManagedObjectRef self, ManagedStringRef methodName, ManagedObjectRef parameter, int32_t options);
ManagedObjectRef Internal_AddComponentWithType(ManagedObjectRef self, ManagedObjectRef type);
// Static; binds the fresh wrapper to a new active GameObject with a
// Transform, named "New Game Object" for a null name.
void Internal_CreateGameObject(ManagedObjectRef self, ManagedStringRef name);
ManagedObjectRef Find(ManagedStringRef path);
// 0 without a Transform or a scene.
void INTERNAL_get_scene(ManagedObjectRef self, int32_t* out);

// The wrapper of the GameObject's first component, its Transform.
ManagedObjectRef TransformWrapperOf(GameObject& gameObject);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace GameObjectBindings
