#pragma once
// Native side of OrvixEngine.DrivenPropertyManager. Driven properties are not
// tracked: every call accepts its managed arguments and ignores them.
#include "Runtime/Mono/ScriptingRuntime.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

namespace DrivenPropertyManagerBindings
{
void RegisterPropertyInternal(ManagedObjectRef driver, ManagedObjectRef target, ManagedStringRef propertyPath);
void UnregisterPropertyInternal(ManagedObjectRef driver, ManagedObjectRef target, ManagedStringRef propertyPath);
void UnregisterPropertiesInternal(ManagedObjectRef driver);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace DrivenPropertyManagerBindings
