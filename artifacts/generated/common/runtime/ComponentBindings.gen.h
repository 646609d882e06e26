#pragma once
// Native side of OrvixEngine.Component; the calls act on the component's
// GameObject. A null or dead self raises NullReferenceException. Without a
// GameObject, get_transform raises the engine exception, GetComponentFastPath
// raises NullReferenceException, the other searches find nothing and the
// message sends reach no one.
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

namespace ComponentBindings
{
ManagedObjectRef get_transform(ManagedObjectRef self);
ManagedObjectRef get_gameObject(ManagedObjectRef self);
// The result goes into the 8-byte slot just before slotEnd.
void GetComponentFastPath(ManagedObjectRef self, ManagedObjectRef type, void* slotEnd);
ManagedObjectRef GetComponent(ManagedObjectRef self, ManagedStringRef className);
void GetComponentsForListInternal(ManagedObjectRef self, ManagedObjectRef searchType, ManagedObjectRef resultList);
void SendMessageUpwards(ManagedObjectRef self, ManagedStringRef methodName, ManagedObjectRef value, int32_t options);
void SendMessage(ManagedObjectRef self, ManagedStringRef methodName, ManagedObjectRef value, int32_t options);
void BroadcastMessage(ManagedObjectRef self, ManagedStringRef methodName, ManagedObjectRef parameter, int32_t options);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace ComponentBindings
