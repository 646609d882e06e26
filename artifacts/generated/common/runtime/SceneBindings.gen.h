#pragma once
// Native side of OrvixEngine.SceneManagement.Scene: each call takes the
// scene's handle; a handle that names no scene answers the invalid scene's
// value.
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

namespace SceneBindings
{
bool IsValidInternal(int32_t handle);
ManagedStringRef GetPathInternal(int32_t handle);
ManagedStringRef GetNameInternal(int32_t handle);
// A saved scene (one with a path) keeps its file name: InvalidOperationException.
void SetNameInternal(int32_t handle, ManagedStringRef name);
ManagedStringRef GetGUIDInternal(int32_t handle);
bool GetIsLoadedInternal(int32_t handle);
int32_t GetLoadingStateInternal(int32_t handle);
bool GetIsDirtyInternal(int32_t handle);
int32_t GetBuildIndexInternal(int32_t handle);
int32_t GetRootCountInternal(int32_t handle);
// Fills the managed List<GameObject> with the roots' wrappers in root order;
// an item array shorter than the roots is replaced by one of their count.
void GetRootGameObjectsInternal(int32_t handle, ManagedObjectRef list);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace SceneBindings

// OrvixEngine.SceneManagement.Scene, in table order.
void RegisterSceneBindings();
