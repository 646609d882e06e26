#include "Runtime/Objects/EngineLifecycle/EngineTypeRegistration.h"

#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/RuntimeInitializeOnLoad/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/EngineLifecycle/EngineLifecycleHooks.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/RectTransform.h"
#include "Runtime/Objects/Resources/ResourceManager.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"

void RegisterAllTypes()
{
    // Object itself registered when the instance-ID map was made.
    RegisterNonObjectTypes();
    RegisterEditorExtensionClass();
    RegisterNamedObjectClass();
    RegisterGameManagerClasses();
    RegisterComponentClass();
    RegisterBehaviourClass();
    RegisterGameObjectClass();
    RegisterTransformClass();
    RegisterRectTransformClass();
    RegisterTagManagerClass();
    RegisterDelayedCallManagerClass();
    RegisterMonoBehaviourClass();
    // Scriptable objects get their OnDisable before shutdown destroys them;
    // an observer installed earlier keeps its place.
    EngineLifecycleHooks& hooks = GetEngineLifecycleHooks();
    if (hooks.notifyBehaviourBeforeDestroy == nullptr)
        hooks.notifyBehaviourBeforeDestroy = [](MonoBehaviour& behaviour) { behaviour.CallScriptableObjectOnDisable(); };
    RegisterRuntimeInitializeOnLoadManagerClass();
    RegisterMonoManagerClass();
    RegisterTextAssetClass();
    RegisterMonoScriptClass();
    RegisterResourceManagerClass();
    if (void (*registerMore)() = GetEngineLifecycleHooks().registerHigherLayerTypes)
        registerMore();
}
