#include "artifacts/generated/common/runtime/SceneManagerBindings.gen.h"

#include <cstring>

#include "Runtime/Assets/AsyncOperation.h"
#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Assets/SceneManager/SceneLoadOperation.h"
#include "Runtime/Assets/SceneRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "artifacts/generated/common/runtime/ObjectBindings.gen.h"
#include "artifacts/generated/common/runtime/SceneBindingRaise.h"
#include "artifacts/generated/common/runtime/ScriptingObjectAccess.h"

namespace
{
SceneRecord* SceneOf(const int32_t* handle)
{
    SceneRegistry* registry = GetSceneManager();
    return registry != nullptr && handle != nullptr ? registry->GetSceneByHandle(*handle) : nullptr;
}

int32_t HandleOf(const SceneRecord* scene)
{
    return scene != nullptr ? scene->GetHandle() : 0;
}

int32_t BuildSceneCount()
{
    const BuildSettings* settings = BuildSettingsInstance();
    return settings != nullptr ? static_cast<int32_t>(settings->scenes.size()) : 0;
}

// The wrapper takes over the caller's reference (null: none, or no runtime).
ManagedObjectRef HandOver(PreloadManagerOperation* operation)
{
    return operation != nullptr ? NewAsyncOperationWrapper(operation, "AsyncOperation") : nullptr;
}

void KeepAcrossLoads(Object& object)
{
    if (SceneRegistry* registry = GetSceneManager())
        registry->DontDestroyOnLoad(&object);
}

SceneRecord* FindSceneToUnload(SceneRegistry& registry, ManagedStringRef managedName, int32_t buildIndex)
{
    if (buildIndex != -1)
        return registry.FindSceneByBuildIndex(buildIndex);
    const EngineString name = EngineStringFromManaged(managedName);
    if (std::strchr(name.c_str(), '/') != nullptr)
        return registry.FindSceneByPath(BuildSettings::MakeFullScenePath(name));
    return registry.FindSceneByName(name);
}

int32_t CreateNamedScene(SceneRegistry& registry, ManagedStringRef managedName, SceneBindingRaise& raise)
{
    const EngineString name = EngineStringFromManaged(managedName);
    if (name.empty())
    {
        raise.Set(kSceneRaiseArgument, "The input scene name cannot be empty");
        return 0;
    }
    if (registry.FindSceneByName(name) != nullptr)
    {
        raise.Set(kSceneRaiseArgument, "Scene with name \"%s\" already exists", name.c_str());
        return 0;
    }
    SceneRecord* scene = registry.CreateScene();
    if (scene == nullptr)
        return 0;
    scene->SetName(name);
    return scene->GetHandle();
}
} // namespace

namespace SceneManagerBindings
{
int32_t get_sceneCount()
{
    SceneRegistry* registry = GetSceneManager();
    return registry != nullptr ? static_cast<int32_t>(registry->GetSceneCount()) : 0;
}

int32_t get_sceneCountInBuildSettings()
{
    return BuildSceneCount();
}

void INTERNAL_CALL_GetActiveScene(int32_t* result)
{
    SceneRegistry* registry = GetSceneManager();
    *result = HandleOf(registry != nullptr ? registry->GetActiveScene() : nullptr);
}

bool INTERNAL_CALL_SetActiveScene(const int32_t* handle)
{
    SceneRecord* scene = SceneOf(handle);
    SceneBindingRaise raise;
    if (scene == nullptr)
        raise.Set(kSceneRaiseArgument, "SceneManager.SetActiveScene failed; invalid scene");
    else if (!scene->IsLoaded())
        raise.Set(kSceneRaiseArgument,
                  "SceneManager.SetActiveScene failed; scene '%s' is not loaded and therefore cannot be set active",
                  scene->GetName().c_str());
    else
        return GetSceneManager()->SetActiveScene(scene);
    raise.RaiseIfSet();
    return false;
}

void INTERNAL_CALL_GetSceneByPath(ManagedStringRef path, int32_t* result)
{
    SceneRegistry* registry = GetSceneManager();
    *result = registry != nullptr ? HandleOf(registry->FindSceneByPath(EngineStringFromManaged(path))) : 0;
}

void INTERNAL_CALL_GetSceneByName(ManagedStringRef name, int32_t* result)
{
    SceneRegistry* registry = GetSceneManager();
    *result = registry != nullptr ? HandleOf(registry->FindSceneByName(EngineStringFromManaged(name))) : 0;
}

void INTERNAL_CALL_GetSceneByBuildIndex(int32_t buildIndex, int32_t* result)
{
    *result = 0;
    if (buildIndex < 0 || buildIndex >= BuildSceneCount())
    {
        SceneBindingRaise raise;
        raise.Set(kSceneRaiseArgument,
                  "GetSceneByBuildIndex: Invalid build index: %d\nTo add a scene to the build settings use the menu "
                  "File->Build Settings...",
                  buildIndex);
        raise.RaiseIfSet();
        return;
    }
    if (SceneRegistry* registry = GetSceneManager())
        *result = HandleOf(registry->FindSceneByBuildIndex(buildIndex));
}

void INTERNAL_CALL_GetSceneAt(int32_t index, int32_t* result)
{
    *result = 0;
    SceneRegistry* registry = GetSceneManager();
    if (registry == nullptr || index < 0 || static_cast<size_t>(index) >= registry->GetSceneCount())
    {
        SceneBindingRaise raise;
        raise.Set(kSceneRaiseIndexOutOfRange, "Scene index \"%d\" is out of range.", index);
        raise.RaiseIfSet();
        return;
    }
    *result = registry->GetSceneAt(static_cast<size_t>(index))->GetHandle();
}

ManagedObjectRef LoadSceneAsyncNameIndexInternal(ManagedStringRef name, int32_t buildIndex, uint8_t additive,
                                                 uint8_t mustCompleteNextFrame)
{
    SceneRegistry* registry = GetSceneManager();
    if (registry == nullptr)
        return nullptr;
    SceneLoadOperation* operation =
        registry->LoadBuildScene(EngineStringFromManaged(name), buildIndex,
                                 additive != 0 ? kSceneLoadAdditive : kSceneLoadSingle, mustCompleteNextFrame != 0);
    return HandOver(operation);
}

void INTERNAL_CALL_CreateScene(ManagedStringRef name, int32_t* result)
{
    *result = 0;
    SceneRegistry* registry = GetSceneManager();
    if (registry == nullptr)
        return;
    SceneBindingRaise raise;
    if (name == nullptr)
        raise.Set(kSceneRaiseArgumentNull, "%s", "The input scene name cannot be null");
    else
        *result = CreateNamedScene(*registry, name, raise);
    raise.RaiseIfSet();
}

bool INTERNAL_CALL_UnloadSceneInternal(const int32_t* handle)
{
    SceneRecord* scene = SceneOf(handle);
    if (scene == nullptr)
    {
        SceneBindingRaise raise;
        raise.Set(kSceneRaiseArgument, "Scene to unload is invalid");
        raise.RaiseIfSet();
        return false;
    }
    return GetSceneManager()->UnloadScene(scene);
}

ManagedObjectRef INTERNAL_CALL_UnloadSceneAsyncInternal(const int32_t* handle)
{
    SceneRecord* scene = SceneOf(handle);
    if (scene == nullptr)
    {
        SceneBindingRaise raise;
        raise.Set(kSceneRaiseArgument, "Scene to unload is invalid");
        raise.RaiseIfSet();
        return nullptr;
    }
    return HandOver(GetSceneManager()->UnloadSceneAsync(scene));
}

ManagedObjectRef UnloadSceneNameIndexInternal(ManagedStringRef name, int32_t buildIndex, uint8_t immediately,
                                              uint8_t* success)
{
    *success = 0;
    SceneBindingRaise raise;
    SceneRegistry* registry = GetSceneManager();
    if (immediately != 0 && (GetObjectOperationRestrictions() & kObjectRestrictionNoImmediateDestroy) != 0)
    {
        raise.Set(kSceneRaiseInvalidOperation,
                  "Scene cannot be unloaded synchronous during physics callbacks, use UnloadSceneAsync(...)");
        raise.RaiseIfSet();
        return nullptr;
    }
    SceneRecord* scene = registry != nullptr ? FindSceneToUnload(*registry, name, buildIndex) : nullptr;
    if (scene == nullptr)
    {
        raise.Set(kSceneRaiseArgument, "Scene to unload is invalid");
        raise.RaiseIfSet();
        return nullptr;
    }
    if (immediately != 0)
    {
        *success = registry->UnloadScene(scene) ? 1 : 0;
        return nullptr;
    }
    PreloadManagerOperation* operation = registry->UnloadSceneAsync(scene);
    *success = operation != nullptr ? 1 : 0;
    return HandOver(operation);
}

void INTERNAL_CALL_MergeScenes(const int32_t* sourceHandle, const int32_t* destinationHandle)
{
    SceneRecord* destination = SceneOf(destinationHandle);
    SceneRecord* source = SceneOf(sourceHandle);
    SceneBindingRaise raise;
    if (destination == nullptr)
        raise.Set(kSceneRaiseArgument, "DestinationScene is invalid");
    else if (!destination->IsLoaded())
        raise.Set(kSceneRaiseArgument, "Destination scene is not loaded");
    else if (source == nullptr)
        raise.Set(kSceneRaiseArgument, "Source scene is invalid");
    else if (!source->IsLoaded())
        raise.Set(kSceneRaiseArgument, "Source scene is not loaded");
    else if (source != destination)
        GetSceneManager()->MergeScenes(source, destination);
    raise.RaiseIfSet();
}

void INTERNAL_CALL_MoveGameObjectToScene(ManagedObjectRef gameObjectRef, const int32_t* handle)
{
    SceneRecord* scene = SceneOf(handle);
    SceneBindingRaise raise;
    GameObject* gameObject = NativeObjectOf<GameObject>(gameObjectRef);
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (scene == nullptr)
        raise.Set(kSceneRaiseArgument, "Destination scene is not valid");
    else if (scene->GetLoadingState() == kSceneNotLoaded)
        raise.Set(kSceneRaiseArgument, "Destination scene is not loaded");
    else if (gameObject == nullptr)
        raise.Set(kSceneRaiseNullReference, "%s", "");
    else if (transform == nullptr || transform->GetParent() != nullptr)
        raise.Set(kSceneRaiseArgument, "Gameobject is not a root in a scene");
    else
    {
        DetachRootFromScene(*transform);
        AttachRootToScene(scene, *transform);
    }
    raise.RaiseIfSet();
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.SceneManagement.SceneManager::get_sceneCount", InternalCallAddress(&get_sceneCount)},
    {"OrvixEngine.SceneManagement.SceneManager::get_sceneCountInBuildSettings",
     InternalCallAddress(&get_sceneCountInBuildSettings)},
    {"OrvixEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetActiveScene",
     InternalCallAddress(&INTERNAL_CALL_GetActiveScene)},
    {"OrvixEngine.SceneManagement.SceneManager::INTERNAL_CALL_SetActiveScene",
     InternalCallAddress(&INTERNAL_CALL_SetActiveScene)},
    {"OrvixEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetSceneByPath",
     InternalCallAddress(&INTERNAL_CALL_GetSceneByPath)},
    {"OrvixEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetSceneByName",
     InternalCallAddress(&INTERNAL_CALL_GetSceneByName)},
    {"OrvixEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetSceneByBuildIndex",
     InternalCallAddress(&INTERNAL_CALL_GetSceneByBuildIndex)},
    {"OrvixEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetSceneAt", InternalCallAddress(&INTERNAL_CALL_GetSceneAt)},
    {"OrvixEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal",
     InternalCallAddress(&LoadSceneAsyncNameIndexInternal)},
    {"OrvixEngine.SceneManagement.SceneManager::INTERNAL_CALL_CreateScene",
     InternalCallAddress(&INTERNAL_CALL_CreateScene)},
    {"OrvixEngine.SceneManagement.SceneManager::INTERNAL_CALL_UnloadSceneInternal",
     InternalCallAddress(&INTERNAL_CALL_UnloadSceneInternal)},
    {"OrvixEngine.SceneManagement.SceneManager::INTERNAL_CALL_UnloadSceneAsyncInternal",
     InternalCallAddress(&INTERNAL_CALL_UnloadSceneAsyncInternal)},
    {"OrvixEngine.SceneManagement.SceneManager::UnloadSceneNameIndexInternal",
     InternalCallAddress(&UnloadSceneNameIndexInternal)},
    {"OrvixEngine.SceneManagement.SceneManager::INTERNAL_CALL_MergeScenes",
     InternalCallAddress(&INTERNAL_CALL_MergeScenes)},
    {"OrvixEngine.SceneManagement.SceneManager::INTERNAL_CALL_MoveGameObjectToScene",
     InternalCallAddress(&INTERNAL_CALL_MoveGameObjectToScene)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace SceneManagerBindings

void RegisterSceneManagerBindings()
{
    ObjectBindings::SetDontDestroyOnLoadHandler(&KeepAcrossLoads);
    for (size_t i = 0; i < SceneManagerBindings::kInternalCallCount; ++i)
        RegisterInternalCall(SceneManagerBindings::kInternalCalls[i].managedName,
                             SceneManagerBindings::kInternalCalls[i].function);
}
