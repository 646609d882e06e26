#pragma once
// Native side of OrvixEngine.SceneManagement.SceneManager. Scenes travel by
// reference as the int32 handle they hold; scene results are always written
// (0 when none is found). Argument faults raise; the scene manager's own
// refusals are logged by it and come back as false, null or scene 0.
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

namespace SceneManagerBindings
{
int32_t get_sceneCount();
int32_t get_sceneCountInBuildSettings();
void INTERNAL_CALL_GetActiveScene(int32_t* result);
bool INTERNAL_CALL_SetActiveScene(const int32_t* scene);
void INTERNAL_CALL_GetSceneByPath(ManagedStringRef path, int32_t* result);
void INTERNAL_CALL_GetSceneByName(ManagedStringRef name, int32_t* result);
void INTERNAL_CALL_GetSceneByBuildIndex(int32_t buildIndex, int32_t* result);
void INTERNAL_CALL_GetSceneAt(int32_t index, int32_t* result);
// Operations come back wrapped in a new managed AsyncOperation.
ManagedObjectRef LoadSceneAsyncNameIndexInternal(ManagedStringRef name, int32_t buildIndex, uint8_t additive,
                                                 uint8_t mustCompleteNextFrame);
void INTERNAL_CALL_CreateScene(ManagedStringRef name, int32_t* result);
bool INTERNAL_CALL_UnloadSceneInternal(const int32_t* scene);
ManagedObjectRef INTERNAL_CALL_UnloadSceneAsyncInternal(const int32_t* scene);
ManagedObjectRef UnloadSceneNameIndexInternal(ManagedStringRef name, int32_t buildIndex, uint8_t immediately,
                                              uint8_t* success);
void INTERNAL_CALL_MergeScenes(const int32_t* source, const int32_t* destination);
void INTERNAL_CALL_MoveGameObjectToScene(ManagedObjectRef gameObject, const int32_t* scene);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace SceneManagerBindings

// OrvixEngine.SceneManagement.SceneManager, in table order; also connects
// Object.DontDestroyOnLoad to the scene registry.
void RegisterSceneManagerBindings();
