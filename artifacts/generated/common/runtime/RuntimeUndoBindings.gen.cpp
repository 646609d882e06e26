#include "artifacts/generated/common/runtime/RuntimeUndoBindings.gen.h"

namespace RuntimeUndoBindings
{
void SetTransformParent(ManagedObjectRef, ManagedObjectRef, ManagedStringRef) {}
void RecordObject(ManagedObjectRef, ManagedStringRef) {}
void RecordObjects(ScriptingArray*, ManagedStringRef) {}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.RuntimeUndo::SetTransformParent", InternalCallAddress(&SetTransformParent)},
    {"OrvixEngine.RuntimeUndo::RecordObject", InternalCallAddress(&RecordObject)},
    {"OrvixEngine.RuntimeUndo::RecordObjects", InternalCallAddress(&RecordObjects)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace RuntimeUndoBindings
