#pragma once
// Native side of OrvixEngine.ScriptingRuntime: the names of the game's loaded
// script assemblies.
#include <cstddef>

#include "Runtime/Mono/ScriptingRuntime.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

struct ScriptingArray;

namespace ScriptingRuntimeBindings
{
// An empty array, never null, without game assemblies.
ScriptingArray* GetAllUserAssemblies();

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace ScriptingRuntimeBindings
