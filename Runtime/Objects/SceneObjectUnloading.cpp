#include "Runtime/Objects/SceneObjectUnloading.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/LogMessageOnce.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/EngineLifecycle/EngineLifecycleHooks.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Profiling/ProfilerTime.h"

namespace
{
// Objects kept across the load are marked with it for its duration.
constexpr uint32_t kHideFlagKeptAcrossLoads = 0x4;
// The delayed calls that run right after a scene load.
constexpr int32_t kDelayedCallsAfterSceneLoad = 16;

// The instance-ID map only: an object that is gone is not loaded again.
bool IsRootGameObject(Object* object)
{
    if (object == nullptr || !object->IsDerivedFrom(GameObject::GetClassType()))
        return false;
    const Transform* transform = static_cast<GameObject*>(object)->QueryComponent<Transform>();
    return transform != nullptr && transform->GetParent() == nullptr;
}

// Destroying a root takes its subtree, so the descendants' later IDs no
// longer resolve; the second pass removes what survived with its root.
void DestroyListedGameObjects(const dynamic_array<InstanceID>& ids)
{
    for (InstanceID id : ids)
    {
        Object* object = FindInObjectRegistry(id);
        if (IsRootGameObject(object))
            DestroyObjectWithChecks(object, false);
    }
    for (InstanceID id : ids)
        DestroyObjectWithChecks(FindInObjectRegistry(id), false);
}

void CallSceneObjectsDestroyed()
{
    GetEngineCallbacks().afterUnloadUnusedAssets.Invoke();
}
} // namespace

void CollectUnloadableGameObjectIDs(dynamic_array<InstanceID>& out)
{
    dynamic_array<Object*> gameObjects(kMemTempAlloc);
    FindObjectsOfType(GameObject::GetClassType(), gameObjects, false);
    for (Object* object : gameObjects)
    {
        if (!object->IsPersistent() && (object->GetHideFlags() & kHideFlagKeptAcrossLoads) == 0)
            out.push_back(object->GetInstanceID());
    }
}

void DestroyGameObjectsByInstanceID(const dynamic_array<InstanceID>& ids)
{
    DestroyListedGameObjects(ids);
    CallSceneObjectsDestroyed();
}

void UnloadSceneObjects()
{
    const EngineLifecycleHooks& hooks = GetEngineLifecycleHooks();
    CallHook(hooks.finishPendingGfxJobs);
    const uint64_t start = GetProfilerTicks();

    dynamic_array<InstanceID> ids(kMemDynamicArray);
    CollectUnloadableGameObjectIDs(ids);
    DestroyListedGameObjects(ids);
    CallHook(hooks.removeUnloadingScenes);
    CallSceneObjectsDestroyed();

    const double milliseconds = static_cast<double>(TicksToNanoseconds(GetProfilerTicks() - start)) / 1000000.0;
    LogPrintf("UnloadTime: %f ms\n", milliseconds);
}

void UnloadSceneObjectsUntimed()
{
    dynamic_array<InstanceID> ids(kMemDynamicArray);
    CollectUnloadableGameObjectIDs(ids);
    DestroyGameObjectsByInstanceID(ids);
    CallHook(GetEngineLifecycleHooks().removeUnloadingScenes);
}

void RefreshAfterSceneLoad()
{
    const EngineLifecycleHooks& hooks = GetEngineLifecycleHooks();
    GetEngineCallbacks().levelWasLoaded.Invoke();
    CallHook(hooks.garbageCollectTemporaryRenderTextures, 0);
    CallHook(hooks.invalidateGfxState);
    ClearLogMessageOnce();
    CallHook(hooks.collectManagedGarbage);
    CallHook(hooks.updateAllRenderersAndLights);
    if (Object* physicsManager = GetGameManagerByIndex(kPhysicsManager))
        physicsManager->AwakeAfterLoad(0);
    if (DelayedCallManager* delayedCalls = GetDelayedCallManager())
        delayedCalls->Update(kDelayedCallsAfterSceneLoad);
    CallHook(hooks.applyCurrentQualityLevel, -1, false);
}
