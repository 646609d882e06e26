#pragma once
// Native side of OrvixEngine.LayerMask: the names of the 32 layers.
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

namespace LayerMaskBindings
{
// An index outside 0-31 logs "Layer index out of bounds" and gives "".
ManagedStringRef LayerToName(int32_t layer);
// -1 for a name no layer has.
int32_t NameToLayer(ManagedStringRef name);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace LayerMaskBindings
