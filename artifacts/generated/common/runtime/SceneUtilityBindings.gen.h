#pragma once
// Native side of OrvixEngine.SceneManagement.SceneUtility: the build list's
// scene paths and build indexes.
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

namespace SceneUtilityBindings
{
// The empty string for an index outside the build list.
ManagedStringRef GetScenePathByBuildIndex(int32_t buildIndex);
// -1 when no build scene matches.
int32_t GetBuildIndexByScenePath(ManagedStringRef path);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace SceneUtilityBindings

void RegisterSceneUtilityBindings();
