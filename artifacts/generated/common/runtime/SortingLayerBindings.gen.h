#pragma once
// Native side of OrvixEngine.SortingLayer: the project's sorting layers by
// unique ID, value and name, as the TagManager holds them.
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

struct ScriptingArray;

namespace SortingLayerBindings
{
// Every layer's unique ID in layer order, as a managed int array.
ScriptingArray* GetSortingLayerIDsInternal();
int32_t GetLayerValueFromID(int32_t id);
int32_t GetLayerValueFromName(ManagedStringRef name);
int32_t NameToID(ManagedStringRef name);
ManagedStringRef IDToName(int32_t id);
bool IsValid(int32_t id);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace SortingLayerBindings
