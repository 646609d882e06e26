#pragma once
// Native side of OrvixEngine.TextAsset: the text as a string (up to its first
// zero byte) or as all its bytes, and the creation of a text asset for a new
// managed one.
#include <cstddef>

#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

namespace TextAssetBindings
{
ManagedStringRef get_text(ManagedObjectRef self);
ManagedArrayRef get_bytes(ManagedObjectRef self);
void Internal_CreateTextAsset(ManagedObjectRef self);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace TextAssetBindings

void RegisterTextAssetBindings();
