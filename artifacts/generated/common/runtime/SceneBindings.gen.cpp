#include "artifacts/generated/common/runtime/SceneBindings.gen.h"

#include "Runtime/Assets/SceneRegistry.h"
#include "Runtime/Core/GUID.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Objects/GameObject.h"
#include "artifacts/generated/common/runtime/ManagedListFields.h"
#include "artifacts/generated/common/runtime/SceneBindingRaise.h"
#include "artifacts/generated/common/runtime/ScriptingObjectAccess.h"

namespace
{
SceneRecord* SceneOf(int32_t handle)
{
    SceneRegistry* registry = GetSceneManager();
    return registry != nullptr ? registry->GetSceneByHandle(handle) : nullptr;
}

ManagedStringRef ManagedText(const EngineString& text)
{
    return text.empty() ? NewManagedString("") : NewManagedStringFrom(text);
}

void RenameScene(SceneRecord& scene, ManagedStringRef name, SceneBindingRaise& raise)
{
    if (!scene.GetPath().empty())
    {
        raise.Set(kSceneRaiseInvalidOperation,
                  "Setting a name on a saved scene is not allowed (the filename is used as name). Scene: '%s'",
                  scene.GetPath().c_str());
        return;
    }
    scene.SetName(EngineStringFromManaged(name));
}
} // namespace

namespace SceneBindings
{
bool IsValidInternal(int32_t handle)
{
    return handle != 0 && SceneOf(handle) != nullptr;
}

ManagedStringRef GetPathInternal(int32_t handle)
{
    SceneRecord* scene = SceneOf(handle);
    return scene != nullptr ? ManagedText(scene->GetPath()) : nullptr;
}

ManagedStringRef GetNameInternal(int32_t handle)
{
    SceneRecord* scene = SceneOf(handle);
    return scene != nullptr ? ManagedText(scene->GetName()) : nullptr;
}

void SetNameInternal(int32_t handle, ManagedStringRef name)
{
    SceneRecord* scene = SceneOf(handle);
    if (scene == nullptr)
        return;
    SceneBindingRaise raise;
    RenameScene(*scene, name, raise);
    raise.RaiseIfSet();
}

ManagedStringRef GetGUIDInternal(int32_t handle)
{
    SceneRecord* scene = SceneOf(handle);
    return NewManagedStringFrom(GUIDToString(scene != nullptr ? scene->GetGUID() : GUID()));
}

bool GetIsLoadedInternal(int32_t handle)
{
    SceneRecord* scene = SceneOf(handle);
    return scene != nullptr && scene->IsLoaded();
}

int32_t GetLoadingStateInternal(int32_t handle)
{
    SceneRecord* scene = SceneOf(handle);
    return scene != nullptr ? scene->GetLoadingState() : kSceneNotLoaded;
}

bool GetIsDirtyInternal(int32_t)
{
    return false;
}

int32_t GetBuildIndexInternal(int32_t handle)
{
    SceneRecord* scene = SceneOf(handle);
    return scene != nullptr ? scene->GetBuildIndex() : -1;
}

int32_t GetRootCountInternal(int32_t handle)
{
    SceneRecord* scene = SceneOf(handle);
    return scene != nullptr ? scene->GetRootCount() : 0;
}

void GetRootGameObjectsInternal(int32_t handle, ManagedObjectRef list)
{
    SceneRecord* scene = SceneOf(handle);
    const ManagedListFields* fields = ManagedListFields::Of(list);
    if (scene == nullptr || fields == nullptr)
        return;
    dynamic_array<Transform*> roots(kMemTempAlloc);
    scene->GetRoots(roots);
    ScriptingArray* items = fields->GetItems(list);
    if (items == nullptr || static_cast<size_t>(GetManagedArrayLength(items)) < roots.size())
        items = fields->ReplaceItems(list, static_cast<int32_t>(roots.size()));
    if (items == nullptr)
        return;
    int32_t stored = 0;
    for (Transform* root : roots)
    {
        if (GameObject* gameObject = root->GetGameObjectPtr())
            SetManagedArrayObject(items, stored++, ManagedWrapperOf(gameObject));
    }
    fields->SetCount(list, stored);
    fields->BumpVersion(list);
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.SceneManagement.Scene::IsValidInternal", InternalCallAddress(&IsValidInternal)},
    {"OrvixEngine.SceneManagement.Scene::GetPathInternal", InternalCallAddress(&GetPathInternal)},
    {"OrvixEngine.SceneManagement.Scene::GetNameInternal", InternalCallAddress(&GetNameInternal)},
    {"OrvixEngine.SceneManagement.Scene::SetNameInternal", InternalCallAddress(&SetNameInternal)},
    {"OrvixEngine.SceneManagement.Scene::GetGUIDInternal", InternalCallAddress(&GetGUIDInternal)},
    {"OrvixEngine.SceneManagement.Scene::GetIsLoadedInternal", InternalCallAddress(&GetIsLoadedInternal)},
    {"OrvixEngine.SceneManagement.Scene::GetLoadingStateInternal", InternalCallAddress(&GetLoadingStateInternal)},
    {"OrvixEngine.SceneManagement.Scene::GetIsDirtyInternal", InternalCallAddress(&GetIsDirtyInternal)},
    {"OrvixEngine.SceneManagement.Scene::GetBuildIndexInternal", InternalCallAddress(&GetBuildIndexInternal)},
    {"OrvixEngine.SceneManagement.Scene::GetRootCountInternal", InternalCallAddress(&GetRootCountInternal)},
    {"OrvixEngine.SceneManagement.Scene::GetRootGameObjectsInternal",
     InternalCallAddress(&GetRootGameObjectsInternal)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace SceneBindings

void RegisterSceneBindings()
{
    for (size_t i = 0; i < SceneBindings::kInternalCallCount; ++i)
        RegisterInternalCall(SceneBindings::kInternalCalls[i].managedName, SceneBindings::kInternalCalls[i].function);
}
