#include "Runtime/Objects/EngineLifecycle/EngineShutdown.h"

#include <algorithm>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/ModuleCallbacks.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Objects/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/EngineLifecycle/EngineInitialization.h"
#include "Runtime/Objects/EngineLifecycle/EngineLifecycleHooks.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/PersistentStoreCalls.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Threading/BackgroundJobQueue.h"

namespace
{
// Hide flag of objects kept out of the first scene pass and the first
// deletion pass (the objects kept across scene loads carry it).
constexpr uint32_t kHideFlagKeptAcrossLoads = 0x4;

bool IsGfxDeviceCreated(const EngineLifecycleHooks& hooks)
{
    return hooks.isGfxDeviceCreated != nullptr && hooks.isGfxDeviceCreated();
}

// Only the instance-ID map: nothing is loaded while the engine goes down.
GameObject* ResolveGameObject(InstanceID id)
{
    Object* object = FindInObjectRegistry(id);
    if (object == nullptr || !object->IsDerivedFrom(GameObject::GetClassType()))
        return nullptr;
    return static_cast<GameObject*>(object);
}

bool IsRootOrLoose(const GameObject& gameObject)
{
    const Transform* transform = gameObject.QueryComponent<Transform>();
    return transform == nullptr || transform->GetParent() == nullptr;
}

bool IsRoot(const GameObject& gameObject)
{
    const Transform* transform = gameObject.QueryComponent<Transform>();
    return transform != nullptr && transform->GetParent() == nullptr;
}

void DestroySceneGameObjects()
{
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    FindObjectIDsOfType(GameObject::GetClassType(), ids, false);
    for (InstanceID id : ids)
    {
        GameObject* gameObject = ResolveGameObject(id);
        if (gameObject != nullptr && !gameObject->IsPersistent() &&
            (gameObject->GetHideFlags() & kHideFlagKeptAcrossLoads) == 0 && IsRootOrLoose(*gameObject))
            DestroyObjectWithChecks(gameObject, false);
    }

    // Again without the hide-flag test: the kept roots go now.
    ids.clear();
    FindObjectIDsOfType(GameObject::GetClassType(), ids, false);
    for (InstanceID id : ids)
    {
        GameObject* gameObject = ResolveGameObject(id);
        if (gameObject != nullptr && !gameObject->IsPersistent() && IsRoot(*gameObject))
            DestroyObjectWithChecks(gameObject, false);
    }
}

void NotifyScriptBehaviours(const EngineLifecycleHooks& hooks)
{
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    FindObjectIDsOfType(MonoBehaviour::GetClassType(), ids, false);
    // Stable: behaviours of equal order keep the order they were collected in.
    std::stable_sort(ids.begin(), ids.end(), &CompareScriptExecutionOrder);
    for (InstanceID id : ids)
    {
        // A notification may destroy other behaviours; one that is gone is
        // skipped, never loaded again from its file.
        Object* object = FindInObjectRegistry(id);
        if (object == nullptr || !object->IsDerivedFrom(MonoBehaviour::GetClassType()))
            continue;
        auto* behaviour = static_cast<MonoBehaviour*>(object);
        if (!behaviour->IsRegisteredWithUpdateManager() && hooks.notifyBehaviourBeforeDestroy != nullptr)
            hooks.notifyBehaviourBeforeDestroy(*behaviour);
    }
}

enum DeletionFilter : uint32_t
{
    kDeleteEverything = 0,
    kKeepGameManagers = 1,
    kKeepHideFlagKeptAcrossLoads = 2,
};

// The caller holds the object lock.
void DeleteObjectsPass(uint32_t filter)
{
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    FindObjectIDsOfType(Object::GetClassType(), ids, false);
    Object* const slotZero = GetGameManagerByIndex(kPlayerSettingsManager);
    for (InstanceID id : ids)
    {
        Object* object = FindInObjectRegistry(id);
        if (object == nullptr)
            continue;
        if ((filter & kKeepGameManagers) != 0 && object->IsDerivedFrom(GameManager::GetClassType()))
            continue;
        if ((filter & kKeepHideFlagKeptAcrossLoads) != 0 && (object->GetHideFlags() & kHideFlagKeptAcrossLoads) != 0)
            continue;
        // The last pass takes the manager of slot 0, which the slot pass
        // leaves alone; the slot must not keep pointing at freed memory.
        if (object == slotZero)
            SetGameManagerByIndex(kPlayerSettingsManager, nullptr);
        DestroySingleObjectNoLock(object);
    }
}

void TellStoreNoLongerPersistent(InstanceID id)
{
    const PersistentStoreCalls* calls = GetPersistentStoreCalls();
    if (calls != nullptr && calls->makeObjectUnpersistent != nullptr)
        calls->makeObjectUnpersistent(calls->store, id, 0);
}

// From the last slot down to slot 1; the caller holds the object lock.
void DeleteGameManagersBySlot()
{
    for (int32_t index = kManagerContextCount - 1; index >= 1; --index)
    {
        Object* manager = GetGameManagerByIndex(index);
        if (manager == nullptr)
            continue;
        TellStoreNoLongerPersistent(manager->GetInstanceID());
        // A manager may sit in more than one slot; none may keep it.
        for (int32_t other = 0; other < index; ++other)
        {
            if (GetGameManagerByIndex(other) == manager)
                SetGameManagerByIndex(other, nullptr);
        }
        DestroySingleObjectNoLock(manager);
        SetGameManagerByIndex(index, nullptr);
    }
}
} // namespace

void DestroyAllObjects()
{
    const EngineLifecycleHooks& hooks = GetEngineLifecycleHooks();
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.shutdownBegin.Invoke();

    DestroySceneGameObjects();
    NotifyScriptBehaviours(hooks);

    LockObjectRegistry();
    CallHook(hooks.releaseCachedFonts);
    CallHook(hooks.destroyAllTemporaryRenderTextures);
    CallHook(hooks.clearCurrentShaderPass);

    DeleteObjectsPass(kKeepGameManagers | kKeepHideFlagKeptAcrossLoads);
    callbacks.shutdownObjectsDestroyed.Invoke();
    DeleteObjectsPass(kKeepGameManagers);
    DeleteGameManagersBySlot();
    DeleteObjectsPass(kDeleteEverything);

    CallHook(hooks.clearMaterialShaderStates);
    UnlockObjectRegistry();
    callbacks.shutdownEnd.Invoke();
}

bool CleanupEngineGraphics()
{
    if (!IsEngineGraphicsInitialized())
        return true;
    const EngineLifecycleHooks& hooks = GetEngineLifecycleHooks();
    CallHook(hooks.releaseErrorShader);
    CallHook(hooks.releaseBuiltinMeshGPUData);
    if (BuiltinResourceManager* builtinResources = GetBuiltinResourceManager())
        builtinResources->DestroyLoadedResources();
    CallHook(hooks.destroyGlobalShaderPropertySheet);
    CallHook(hooks.destroyNullDeviceInterface);
    CallHook(hooks.destroyGfxDevice);
    SetEngineGraphicsInitialized(false);
    return true;
}

void CleanupEngine()
{
    const EngineLifecycleHooks& hooks = GetEngineLifecycleHooks();
    if (IsGfxDeviceCreated(hooks))
    {
        CallHook(hooks.finishPendingGfxJobs);
        CallHook(hooks.prepareGfxDeviceForShutdown);
    }

    DestroyAllObjects();

    CallHook(hooks.destroyManagedAttributeManager);
    CallHook(hooks.destroyScriptExecutionOrderTable);

    GetMessageHandlerRegistry().Clear();
    if (TypeRegistry* registry = GetTypeRegistry())
        registry->CallCleanupCallbacks();

    ModuleCallbacks& modules = GetModuleCallbacks();
    RunModuleRegistrations(modules);
    modules.shutdown.Invoke();

    if (IsGfxDeviceCreated(hooks))
        CallHook(hooks.releaseLightingGPUResources);
    CallHook(hooks.destroyTemporaryRenderTexturePool);

    CleanupEngineGraphics();

    CallHook(hooks.freePlatformCursors);
    CallHook(hooks.destroyScreenManager);
    ShutdownJobSystem();
}
