#pragma once
// Native side of OrvixEngine.RectOffset: the managed object keeps its native
// RectOffset in its first field.
#include "artifacts/generated/common/runtime/InternalCallTable.h"

#include "Runtime/Math/RectOffset.h"
#include "Runtime/Mono/ScriptingRuntime.h"

namespace RectOffsetBindings
{
// OrvixEngine.RectOffset::Init: four zero offsets, their address stored in
// the managed object (null when the allocator refuses).
void Init(ManagedObjectRef self);
// OrvixEngine.RectOffset::Cleanup: frees the native value and clears the
// managed object's pointer.
void Cleanup(ManagedObjectRef self);
// The native value of a managed object, null when either is missing.
RectOffset* GetNativeRectOffset(ManagedObjectRef self);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace RectOffsetBindings
