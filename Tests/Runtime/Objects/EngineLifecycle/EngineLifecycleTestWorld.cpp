#include "Tests/Runtime/Objects/EngineLifecycle/EngineLifecycleTestWorld.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Objects/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Objects/EngineLifecycle/EngineInitialization.h"
#include "Runtime/Objects/EngineLifecycle/EngineLifecycleHooks.h"
#include "Runtime/Objects/EngineLifecycle/EngineShutdown.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/PersistentStoreCalls.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/MainThreadID.h"
#include "Runtime/Threading/BackgroundJobQueue.h"

namespace orvix::test
{
namespace
{
TypeRecord s_RecordingThing = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_RecordingComponent = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_RecordingManager = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_FirstCallbackClass = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_SecondCallbackClass = ORVIX_UNREGISTERED_TYPE_RECORD;

int64_t s_InitialInstanceIDCounter = 0;
bool s_InitialCounterKnown = false;

void RegisterClass(TypeRecord& record, const char* name, int32_t classID, const TypeRecord* base, ObjectFactory factory,
                   TypeCallback initialize = nullptr, TypeCallback postInitialize = nullptr,
                   TypeCallback cleanup = nullptr)
{
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = base;
    descriptor.init.factory = factory;
    descriptor.init.className = name;
    descriptor.init.module = "Core";
    descriptor.init.persistentTypeID = classID;
    descriptor.init.size = 64;
    descriptor.init.isAbstract = factory == nullptr ? 1 : 0;
    descriptor.type = &record;
    descriptor.initializeCallback = initialize;
    descriptor.postInitializeCallback = postInitialize;
    descriptor.cleanupCallback = cleanup;
    RegisterType(descriptor);
}

void RegisterTestTypes()
{
    // The engine's own classes registered just before: not yet numbered.
    Record(std::string("registerTypes(main=") + (IsMainThread() ? "1" : "0") +
           ",numbered=" + (GameObject::GetClassType()->typeIndex != kNoTypeIndex ? "1" : "0") + ")");
    RegisterClass(s_RecordingThing, "RecordingThing", 9100, NamedObject::GetClassType(),
                  &ProduceObjectOfClass<RecordingThing>);
    RegisterClass(s_RecordingComponent, "RecordingComponent", 9101, Component::GetClassType(),
                  &ProduceObjectOfClass<RecordingComponent>);
    RegisterClass(s_RecordingManager, "RecordingManager", 9102, GlobalGameManager::GetClassType(),
                  &ProduceObjectOfClass<RecordingManager>);
    // Registered in descending ID order: the callbacks must run by ID.
    RegisterClass(
        s_SecondCallbackClass, "SecondCallbackClass", kSecondCallbackClassID, Object::GetClassType(), nullptr,
        [] { Record("classInit:9201"); }, [] { Record("classPostInit:9201"); }, [] { Record("classCleanup:9201"); });
    RegisterClass(
        s_FirstCallbackClass, "FirstCallbackClass", kFirstCallbackClassID, Object::GetClassType(), nullptr,
        [] { Record("classInit:9200"); }, [] { Record("classPostInit:9200"); }, [] { Record("classCleanup:9200"); });
}

bool s_DeviceCanBeMade = true;
bool s_DeviceExists = false;

EngineLifecycleHooks RecordingHooks()
{
    EngineLifecycleHooks hooks;
    hooks.registerHigherLayerTypes = &RegisterTestTypes;
    hooks.createScriptExecutionOrderTable = [] { Record("createScriptOrderTable"); };
    hooks.destroyScriptExecutionOrderTable = [] { Record("destroyScriptOrderTable"); };
    hooks.createManagedAttributeManager = [] { Record("createAttributeManager"); };
    hooks.destroyManagedAttributeManager = [] { Record("destroyAttributeManager"); };
    hooks.createTemporaryRenderTexturePool = [] { Record("createTexturePool"); };
    hooks.destroyTemporaryRenderTexturePool = [] { Record("destroyTexturePool"); };
    hooks.destroyAllTemporaryRenderTextures = [] { Record("destroyPooledTextures"); };
    hooks.garbageCollectTemporaryRenderTextures = [](int32_t frames) {
        Record("collectPooledTextures(" + std::to_string(frames) + ")");
    };
    hooks.createScreenManager = [] { Record("createScreenManager"); };
    hooks.destroyScreenManager = [] { Record("destroyScreenManager"); };
    hooks.enumerateDisplays = [] { Record("enumerateDisplays"); };
    hooks.initializeInputBackend = [] { Record("initializeInput"); };
    hooks.freePlatformCursors = [] { Record("freeCursors"); };
    hooks.installPlayerLoopCallbacks = [] { Record("installPlayerLoop"); };
    hooks.createGfxDevice = [] {
        Record("createDevice");
        s_DeviceExists = s_DeviceCanBeMade;
        return s_DeviceCanBeMade;
    };
    hooks.destroyGfxDevice = [] {
        Record("destroyDevice");
        s_DeviceExists = false;
    };
    hooks.isGfxDeviceCreated = [] { return s_DeviceExists; };
    hooks.finishPendingGfxJobs = [] { Record("finishDeviceJobs"); };
    hooks.prepareGfxDeviceForShutdown = [] { Record("prepareDeviceForShutdown"); };
    hooks.invalidateGfxState = [] { Record("invalidateDeviceState"); };
    hooks.createGfxDeviceHelperObject = [] { Record("createDeviceHelper"); };
    hooks.createNullDeviceInterface = [] { Record("createNullDeviceInterface"); };
    hooks.destroyNullDeviceInterface = [] { Record("destroyNullDeviceInterface"); };
    hooks.initializeGlobalMaximumShaderLOD = [] { Record("shaderMaximumLOD"); };
    hooks.createGlobalShaderPropertySheet = [] { Record("createShaderPropertySheet"); };
    hooks.destroyGlobalShaderPropertySheet = [] { Record("destroyShaderPropertySheet"); };
    hooks.createBuiltinMeshGPUData = [] { Record("createMeshGPUData"); };
    hooks.releaseBuiltinMeshGPUData = [] { Record("releaseMeshGPUData"); };
    hooks.loadErrorShader = [] { Record("loadErrorShader"); };
    hooks.releaseErrorShader = [] { Record("releaseErrorShader"); };
    hooks.loadAlwaysIncludedShaders = [](Object& settings) {
        Record("loadAlwaysIncludedShaders:" + std::string(settings.GetName()));
    };
    hooks.applyGraphicsTierSettings = [](Object& settings) {
        Record("applyTierSettings:" + std::string(settings.GetName()));
    };
    hooks.clearSceneRenderers = [] { Record("clearSceneRenderers"); };
    hooks.clearCurrentShaderPass = [] { Record("clearShaderPass"); };
    hooks.clearMaterialShaderStates = [] { Record("clearMaterialShaderStates"); };
    hooks.releaseLightingGPUResources = [] { Record("releaseLightingResources"); };
    hooks.releaseCachedFonts = [] { Record("releaseCachedFonts"); };
    hooks.notifyBehaviourBeforeDestroy = [](MonoBehaviour& behaviour) {
        Record("notify:" + std::to_string(behaviour.GetInstanceID()));
    };
    hooks.collectManagedGarbage = [] { Record("collectManagedGarbage"); };
    hooks.removeUnloadingScenes = [] { Record("removeUnloadingScenes"); };
    hooks.updateAllRenderersAndLights = [] { Record("updateRenderersAndLights"); };
    hooks.applyCurrentQualityLevel = [](int32_t index, bool flag) {
        Record("applyQualityLevel(" + std::to_string(index) + "," + std::to_string(flag) + ")");
    };
    return hooks;
}

GameObject* GameObjectOf(InstanceID id)
{
    Object* object = FindInObjectRegistry(id);
    return object != nullptr && object->IsDerivedFrom(GameObject::GetClassType()) ? static_cast<GameObject*>(object)
                                                                                  : nullptr;
}
} // namespace

std::vector<std::string>& CallRecord()
{
    static std::vector<std::string> record;
    return record;
}

void Record(const std::string& entry)
{
    CallRecord().push_back(entry);
}

const TypeRecord* RecordingThing::GetType() const
{
    return &s_RecordingThing;
}
const TypeRecord* RecordingThing::GetClassType()
{
    return &s_RecordingThing;
}
void RecordingThing::CleanupBeforeDestroy()
{
    NamedObject::CleanupBeforeDestroy();
    Record("object:" + tag);
}

const TypeRecord* RecordingComponent::GetType() const
{
    return &s_RecordingComponent;
}
const TypeRecord* RecordingComponent::GetClassType()
{
    return &s_RecordingComponent;
}
void RecordingComponent::CleanupBeforeDestroy()
{
    Component::CleanupBeforeDestroy();
    const GameObject* rootObject = root != nullptr ? GameObjectOf(rootID) : nullptr;
    Record("component:" + tag + (rootObject != nullptr && rootObject->IsBeingDestroyed() ? "(root going)" : ""));
}

const TypeRecord* RecordingManager::GetType() const
{
    return &s_RecordingManager;
}
const TypeRecord* RecordingManager::GetClassType()
{
    return &s_RecordingManager;
}
void RecordingManager::CleanupBeforeDestroy()
{
    Record("manager:" + tag);
}
void RecordingManager::AwakeAfterLoad(int32_t mode)
{
    Record("awake" + std::to_string(mode) + ":" + tag);
}

void EngineLifecycleWorld::SetUp()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    if (!s_InitialCounterKnown)
    {
        s_InitialInstanceIDCounter = GetInstanceIDCounter();
        s_InitialCounterKnown = true;
    }
    SetInstanceIDCounter(s_InitialInstanceIDCounter);
    ObjectRegistry::Destroy();
    TypeRegistry::Destroy();
    TypeRegistry::CreateGlobal();
    ObjectRegistry::Create();
    // An earlier test's start leaves the built-in table filled.
    DestroyBuiltinResourceManager();
    CreateBuiltinResourceManager();
    GetEngineLifecycleHooks() = RecordingHooks();
    s_DeviceCanBeMade = true;
    s_DeviceExists = false;
    SetEngineGraphicsInitialized(false);
    CallRecord().clear();
}

void EngineLifecycleWorld::TearDown()
{
    if (m_EngineStarted)
        StopEngine();
    DestroyJobSystem();
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.reservedEngine.Unregister(&ClearSceneRenderers);
    callbacks.beforeFirstSceneLoad.Unregister(&LoadAlwaysIncludedShaders);
    SetPersistentStoreCalls(nullptr);
    for (int32_t i = 0; i < kManagerContextCount; ++i)
        SetGameManagerByIndex(i, nullptr);
    dynamic_array<Object*> left(kMemTempAlloc);
    FindObjectsOfType(Object::GetClassType(), left, false);
    for (Object* object : left)
        DestroySingleObject(object);
    // The next test starts, as a new process does, with the built-in
    // resources not yet registered.
    DestroyBuiltinResourceManager();
    CreateBuiltinResourceManager();
    GetMessageHandlerRegistry().Clear();
    ObjectRegistry::Destroy();
    TypeRegistry::Destroy();
    GetEngineLifecycleHooks() = EngineLifecycleHooks();
    SetEngineGraphicsInitialized(false);
    if (MessageList* messages = GetMessageList())
    {
        for (MessageDescriptor* message : *messages)
            message->messageIndex = -1;
    }
}

void EngineLifecycleWorld::StartEngine()
{
    ASSERT_TRUE(InitializeEngine());
    ASSERT_TRUE(InitializeEngineGraphics(false));
    m_EngineStarted = true;
}

void EngineLifecycleWorld::StopEngine()
{
    if (!m_EngineStopped)
        CleanupEngine();
    m_EngineStopped = true;
}

RecordingThing& EngineLifecycleWorld::NewThing(const char* tag)
{
    Object* object = ProduceObject(RecordingThing::GetClassType(), RecordingThing::GetClassType(), 0, kMemBaseObject,
                                   kObjectCreateNormal);
    auto& thing = *static_cast<RecordingThing*>(object);
    thing.tag = tag;
    return thing;
}

RecordingManager& EngineLifecycleWorld::NewManager(const char* tag, int32_t slot)
{
    Object* object = ProduceObject(RecordingManager::GetClassType(), RecordingManager::GetClassType(), 0,
                                   kMemBaseObject, kObjectCreateNormal);
    auto& manager = *static_cast<RecordingManager*>(object);
    manager.tag = tag;
    SetGameManagerByIndex(slot, &manager);
    return manager;
}

GameObject& EngineLifecycleWorld::NewLooseGameObject(const char* name)
{
    Object* object =
        ProduceObject(GameObject::GetClassType(), GameObject::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal);
    auto& gameObject = *static_cast<GameObject*>(object);
    gameObject.SetName(name);
    return gameObject;
}

GameObject& EngineLifecycleWorld::NewNode(const char* name, GameObject* parent)
{
    GameObject& gameObject = NewLooseGameObject(name);
    auto& transform = *static_cast<Transform*>(
        ProduceObject(Transform::GetClassType(), Transform::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
    gameObject.AppendComponent(transform);
    auto& component = *static_cast<RecordingComponent*>(ProduceObject(RecordingComponent::GetClassType(),
                                                                      RecordingComponent::GetClassType(), 0,
                                                                      kMemBaseObject, kObjectCreateNormal));
    component.tag = name;
    gameObject.AppendComponent(component);
    if (parent != nullptr)
    {
        transform.SetParent(&TransformOf(*parent), kSetParentKeepLocal);
        component.root = TransformOf(*parent).GetRoot()->GetGameObjectPtr();
    }
    else
    {
        component.root = &gameObject;
    }
    component.rootID = component.root->GetInstanceID();
    gameObject.Activate();
    return gameObject;
}

MonoBehaviour& EngineLifecycleWorld::NewBehaviour(const FakeScript* script, InstanceID id)
{
    Object* object = ProduceObject(MonoBehaviour::GetClassType(), MonoBehaviour::GetClassType(), id, kMemBaseObject,
                                   kObjectCreateNormal);
    auto& behaviour = *static_cast<MonoBehaviour*>(object);
    if (script != nullptr)
        GiveFakeScript(behaviour, *script);
    return behaviour;
}

Transform& EngineLifecycleWorld::TransformOf(GameObject& gameObject)
{
    return *gameObject.QueryComponent<Transform>();
}

bool EngineLifecycleWorld::IsAlive(InstanceID id)
{
    return FindInObjectRegistry(id) != nullptr;
}

void EngineStartedTest::SetUp()
{
    EngineLifecycleWorld::SetUp();
    StartEngine();
    CallRecord().clear();
}
} // namespace orvix::test
