#pragma once
// Native side of OrvixEngine.AsyncOperation: the wrapper's first field holds
// the native operation, whose creation reference the wrapper owns.
#include <cstddef>
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

namespace AsyncOperationBindings
{
void InternalDestroy(ManagedObjectRef self);
bool get_isDone(ManagedObjectRef self);
float get_progress(ManagedObjectRef self);
int32_t get_priority(ManagedObjectRef self);
void set_priority(ManagedObjectRef self, int32_t priority);
bool get_allowSceneActivation(ManagedObjectRef self);
void set_allowSceneActivation(ManagedObjectRef self, bool allow);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace AsyncOperationBindings

// The registrar is RegisterAsyncOperationBindings (RuntimeBindingsRegistration.h).
