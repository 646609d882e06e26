#pragma once
// Native side of OrvixEngine.RuntimeUndo: undo recording has no meaning in
// the player, so every call is registered and does nothing.
#include "Runtime/Mono/ScriptingRuntime.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

struct ScriptingArray;

namespace RuntimeUndoBindings
{
void SetTransformParent(ManagedObjectRef transform, ManagedObjectRef newParent, ManagedStringRef name);
void RecordObject(ManagedObjectRef objectToUndo, ManagedStringRef name);
void RecordObjects(ScriptingArray* objectsToUndo, ManagedStringRef name);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace RuntimeUndoBindings
