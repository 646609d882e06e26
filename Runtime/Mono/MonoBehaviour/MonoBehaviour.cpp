#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"

#include <cstring>

#include "Runtime/Core/IMGUIModuleInterface.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/ExecutionOrderTable.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ManagedHandle.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviourEnabledBinding.h"
#include "Runtime/Mono/MonoBehaviour/MonoScriptCache.h"
#include "Runtime/Mono/ObjectAwakeQueue.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/EngineLifecycle/EngineLifecycleHooks.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/FieldRenameRegistry.h"

namespace
{
TypeRecord s_MonoBehaviourType = ORVIX_UNREGISTERED_TYPE_RECORD;

// The start call runs at the first fixed-step, frame or start-up pass.
constexpr int32_t kStartCallModes = kRunFixedStep | kRunFrame | kRunFrameStart;
constexpr float kStartCallDelay = -10.0f;
// The awake mode bit of an animation having written the object.
constexpr int32_t kAwakeFromAnimation = 0x10;

bool ScriptOrderOf(const Object& object, int32_t& order)
{
    if (!object.IsDerivedFrom(MonoBehaviour::GetClassType()))
        return false;
    order = static_cast<const MonoBehaviour&>(object).GetExecutionOrder();
    return true;
}

void CreateExecutionOrderTable()
{
    ExecutionOrderTable::Create(GetTypeTable().count);
}

void DestroyExecutionOrderTable()
{
    ExecutionOrderTable::Destroy();
}

void CopyScriptOfClone(Object& clone, const Object& source)
{
    if (clone.IsDerivedFrom(MonoBehaviour::GetClassType()) && source.IsDerivedFrom(MonoBehaviour::GetClassType()))
        static_cast<MonoBehaviour&>(clone).CopyScriptFrom(static_cast<const MonoBehaviour&>(source));
}

void InitializeMonoBehaviourClass()
{
    GetMessageHandlerRegistry().RegisterDefaultHandler(MonoBehaviour::GetClassType(),
                                                       &MonoBehaviour::HandleNotifyMessage,
                                                       &MonoBehaviour::CanHandleNotifyMessage);
    RegisterRenamedSerializedField("GUISkin", "customStyles", "m_CustomStyles");
    RegisterRenamedSerializedField("MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");
    SetCloneScriptCopier(&CopyScriptOfClone);
    RegisterAwakeQueueBucket(MonoBehaviour::GetClassType(), kAwakeBucketMonoBehaviour);
    SetScriptExecutionOrderReader(&ScriptOrderOf);
    CreateMonoBehaviourEnabledBinding();
}

void CleanupMonoBehaviourClass()
{
    SetCloneScriptCopier(nullptr);
    SetScriptExecutionOrderReader(nullptr);
    DestroyMonoBehaviourEnabledBinding();
}

bool IsStartDispatch(void*, void*)
{
    return true;
}

// A script may destroy its own component: after every call into script code
// only the managed instance held by the caller is asked whether the native
// object still exists, never the component itself.
bool Alive(ManagedObjectRef instance)
{
    return instance != nullptr && instance->cachedNativePointer != nullptr;
}
} // namespace

MonoBehaviour::MonoBehaviour(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_UpdateNode(this), m_FixedUpdateNode(this), m_LateUpdateNode(this), m_GUINode(this),
      m_RenderObjectNode(this)
{
    m_ActiveCoroutines.InitAsList();
}

MonoBehaviour::~MonoBehaviour()
{
    if (m_GUIState != nullptr)
    {
        m_GUIState->~GUIBehaviourState();
        FreeMemory(m_GUIState, kMemScriptManager);
    }
}

const TypeRecord* MonoBehaviour::GetClassType()
{
    return &s_MonoBehaviourType;
}

const TypeRecord* MonoBehaviour::GetType() const
{
    return &s_MonoBehaviourType;
}

void MonoBehaviour::CleanupBeforeDestroy()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
    // The camera must not keep the record of a component that goes.
    if (GetInstance() != nullptr && Method(kScriptOnRenderImage) != nullptr)
        RemoveImageFilter();
    ReleaseAudioFilter();
    // Queued steps run their clean-ups now; records a handle still refers
    // to must not keep pointing at this component.
    StopAllCoroutines();
    SetScriptCache(nullptr);
    Behaviour::CleanupBeforeDestroy();
}

void MonoBehaviour::SetScriptCache(MonoScriptCache* cache)
{
    if (cache == m_ScriptCache)
        return;
    MonoScriptCache::Retain(cache);
    MonoScriptCache* previous = m_ScriptCache;
    m_ScriptCache = cache;
    m_Methods = nullptr;
    CopyMethodsFromCache();
    MonoScriptCache::Release(previous);
}

void MonoBehaviour::CopyMethodsFromCache()
{
    if (m_ScriptCache != nullptr && !m_ScriptCache->m_Methods.empty() && GetInstance() != nullptr)
        m_Methods = m_ScriptCache->m_Methods.data();
}

int32_t MonoBehaviour::GetExecutionOrder() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->m_ExecutionOrder : 0;
}

MonoClass* MonoBehaviour::GetScriptClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->m_Class : nullptr;
}

int32_t MonoBehaviour::GetScriptKind() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->m_ScriptKind : kScriptKindNotInitialized;
}

ManagedObjectRef MonoBehaviour::GetInstance() const
{
    const ManagedHandle& handle = GetManagedHandle();
    if (handle.handle == -1)
        return nullptr;
    return handle.mode == kManagedHandleStrong ? handle.target : GetManagedHandleTarget(handle.handle);
}

bool MonoBehaviour::IsInstanceAlive() const
{
    ManagedObjectRef instance = GetInstance();
    return instance != nullptr && instance->cachedNativePointer != nullptr;
}

bool MonoBehaviour::IsStateMachineBehaviour() const
{
    return m_ScriptCache != nullptr && m_ScriptCache->m_IsStateMachineBehaviour != 0;
}

bool MonoBehaviour::IsSharedBetweenAnimators() const
{
    return m_ScriptCache != nullptr && m_ScriptCache->m_SharedBetweenAnimators != 0;
}

bool MonoBehaviour::IsScriptableObjectKind() const
{
    const int32_t kind = GetScriptKind();
    return kind == kScriptKindScriptableObject || kind == kScriptKindOtherValid;
}

bool MonoBehaviour::IsPlainScriptableObject() const
{
    return m_ScriptCache != nullptr && !IsStateMachineBehaviour() && IsScriptableObjectKind();
}

MonoMethod* MonoBehaviour::Method(int32_t index) const
{
    if (m_Methods == nullptr || m_ScriptCache == nullptr || index < 0 ||
        static_cast<size_t>(index) >= m_ScriptCache->m_Methods.size())
        return nullptr;
    return m_Methods[index];
}

bool MonoBehaviour::IsActiveInHierarchy() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

const char* MonoBehaviour::GetName() const
{
    if (GameObject* gameObject = GetGameObjectPtr())
        return gameObject->GetName();
    return m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        gameObject->SetName(name);
        return;
    }
    // The text may be part of the current name: copied out first.
    EngineString copy(name != nullptr ? name : "", name != nullptr ? std::strlen(name) : 0, kMemString);
    m_Name = copy;
}

void MonoBehaviour::RegisterWithUpdateManager()
{
    ManagedObjectRef self = GetInstance();
    if (self == nullptr || IsStateMachineBehaviour())
        return;
    if (Method(kScriptStartCoroutine) != nullptr || Method(kScriptMainCoroutine) != nullptr)
    {
        if (DelayedCallManager* calls = GetDelayedCallManager())
            calls->CallDelayed(&MonoBehaviour::DelayedStart, GetInstanceID(), nullptr, nullptr, kStartCallModes,
                               kStartCallDelay, 0.0f);
    }
    const int32_t order = GetExecutionOrder();
    if (BehaviourUpdateListsExist())
    {
        if (Method(kScriptUpdate) != nullptr)
            GetUpdateBehaviourUpdateList().AddBehaviour(m_UpdateNode, order);
        if (Method(kScriptFixedUpdate) != nullptr)
            GetFixedUpdateBehaviourUpdateList().AddBehaviour(m_FixedUpdateNode, order);
        if (Method(kScriptLateUpdate) != nullptr)
            GetLateUpdateBehaviourUpdateList().AddBehaviour(m_LateUpdateNode, order);
    }
    RegisterEngineHooks();
    if (m_DidAwake == 0)
    {
        CallAwake();
        if (!Alive(self) || !GetEnabled())
            return;
    }
    if (Method(kScriptOnEnable) != nullptr)
    {
        CallCachedMethodIfActive(kScriptOnEnable);
        if (!Alive(self) || !GetEnabled())
            return;
    }
    AddImageFilter();
    SetAudioFilterBypass(false);
}

void MonoBehaviour::UnregisterFromUpdateManager()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
    ManagedObjectRef self = GetInstance();
    if (self != nullptr && Method(kScriptOnRenderImage) != nullptr)
        RemoveImageFilter();
    if (IsStateMachineBehaviour() || !Alive(self))
        return;
    if (MonoMethod* onDisable = Method(kScriptOnDisable); onDisable != nullptr && m_DidAwake != 0)
    {
        CallMethodInactive(onDisable);
        if (!Alive(self))
            return;
    }
    if (MonoMethod* internal = Method(kScriptOnDisableInternal); internal != nullptr && m_DidAwake != 0)
    {
        CallMethodInactive(internal);
        if (!Alive(self))
            return;
    }
    if (Method(kScriptStartCoroutine) != nullptr || Method(kScriptMainCoroutine) != nullptr)
    {
        if (DelayedCallManager* calls = GetDelayedCallManager())
            calls->CancelCallDelayed(GetInstanceID(), &MonoBehaviour::DelayedStart, &IsStartDispatch, nullptr);
        if (!Alive(self))
            return;
    }
    SetAudioFilterBypass(true);
}

void MonoBehaviour::CallAwake()
{
    ManagedObjectRef self = GetInstance();
    m_DidAwake = 1;
    if (MonoMethod* internal = Method(kScriptInternalAwake))
    {
        CallMethodInactive(internal);
        if (!Alive(self))
            return;
    }
    MonoMethod* awake = Method(kScriptAwake);
    if (awake == nullptr)
        return;
    if (!CallMethodInactive(awake) && Alive(self))
        SetEnabled(false);
}

void MonoBehaviour::CallStartMethods()
{
    ManagedObjectRef self = GetInstance();
    m_DidStart = 1;
    if (MonoMethod* main = Method(kScriptMainCoroutine))
    {
        CallMethodOrStartCoroutine(main);
        if (!Alive(self))
            return;
    }
    if (MonoMethod* start = Method(kScriptStartCoroutine))
        CallMethodOrStartCoroutine(start);
}

void MonoBehaviour::RunUpdatePhase(int32_t index)
{
    ManagedObjectRef self = GetInstance();
    if (IsStateMachineBehaviour() || self == nullptr)
        return;
    if (m_DidStart == 0)
        CallStartMethods();
    if (Alive(self))
        CallCachedMethodIfActive(index);
}

void MonoBehaviour::Update()
{
    RunUpdatePhase(kScriptUpdate);
}

void MonoBehaviour::FixedUpdate()
{
    RunUpdatePhase(kScriptFixedUpdate);
}

void MonoBehaviour::LateUpdate()
{
    RunUpdatePhase(kScriptLateUpdate);
}

int32_t MonoBehaviour::DelayedStart(Object* object, void*)
{
    if (object == nullptr || !object->IsDerivedFrom(GetClassType()))
        return 1;
    auto* behaviour = static_cast<MonoBehaviour*>(object);
    if (behaviour->m_DidStart == 0)
        behaviour->CallStartMethods();
    return 1;
}

void MonoBehaviour::AwakeAfterLoad(int32_t mode)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->UpdateSupportedMessages();
    ManagedObjectRef self = GetInstance();
    if (self == nullptr)
    {
        Behaviour::AwakeAfterLoad(mode);
        return;
    }
    const bool stateMachine = IsStateMachineBehaviour();
    const bool active = IsActiveInHierarchy();
    if ((mode & kAwakeFromAnimation) != 0 && active && !stateMachine)
    {
        CallCachedMethodIfActive(kScriptOnDidApplyAnimationProperties);
        if (!Alive(self))
            return;
    }
    if (!stateMachine)
    {
        // Enabled and active: the activation below makes Awake and OnEnable.
        if (!(GetEnabled() && active) && m_DidAwake == 0)
        {
            if (IsScriptableObjectKind())
            {
                CallAwake();
                if (!Alive(self))
                    return;
                if (MonoMethod* onEnable = Method(kScriptOnEnable))
                    CallMethodInactive(onEnable);
            }
            else if (active)
            {
                CallAwake();
            }
        }
    }
    else if (m_DidAwake == 0 && (IsSharedBetweenAnimators() || !IsPersistent()) && GetEnabled())
    {
        CallAwake();
        if (!Alive(self))
            return;
        if (MonoMethod* onEnable = Method(kScriptOnEnable))
            CallMethodInactive(onEnable);
    }
    if (Alive(self))
        Behaviour::AwakeAfterLoad(mode);
}

bool MonoBehaviour::CallScriptableObjectOnDisable()
{
    ManagedObjectRef self = GetInstance();
    if (self == nullptr)
        return true;
    if (m_ScriptCache == nullptr)
        return Alive(self);
    const bool stateMachine = IsStateMachineBehaviour();
    if ((!stateMachine && !IsScriptableObjectKind()) || (stateMachine && !IsSharedBetweenAnimators() && IsPersistent()))
        return Alive(self);
    if (MonoMethod* onDisable = Method(kScriptOnDisable))
    {
        CallMethodInactive(onDisable);
        if (!Alive(self))
            return false;
    }
    if (MonoMethod* internal = Method(kScriptOnDisableInternal))
        CallMethodInactive(internal);
    return Alive(self);
}

void MonoBehaviour::AdjustDefaultsAfterReset()
{
    if (!IsPlayModeActive())
        CallMethodInactiveByName("Reset");
}

void MonoBehaviour::ResetAndAwake(bool awake)
{
    Reset();
    AdjustDefaultsAfterReset();
    if (awake)
        AwakeAfterLoad(4);
}

void MonoBehaviour::WillRemoveFromGameObject()
{
    if (m_IsDestroying != 0)
    {
        LogMessage("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour", 0,
                   "", __LINE__, kLogModeError, GetInstanceID(), 0, 0);
        return;
    }
    m_IsDestroying = 1;
    ManagedObjectRef self = GetInstance();
    if (self == nullptr || m_DidAwake == 0)
        return;
    if (IsScriptableObjectKind())
    {
        if (MonoMethod* onDisable = Method(kScriptOnDisable))
        {
            CallMethodInactive(onDisable);
            if (!Alive(self))
                return;
        }
        if (MonoMethod* internal = Method(kScriptOnDisableInternal))
        {
            CallMethodInactive(internal);
            if (!Alive(self))
                return;
        }
    }
    if (MonoMethod* onDestroy = Method(kScriptOnDestroy))
        CallMethodInactive(onDestroy);
}

void MonoBehaviour::Deactivate(int32_t deactivationMode)
{
    StopAllCoroutines();
    Behaviour::Deactivate(deactivationMode);
}

uint32_t MonoBehaviour::GetMessageInterestMask() const
{
    if (GetInstance() == nullptr || m_Methods == nullptr)
        return 0;
    const MessageList* messages = GetMessageList();
    if (messages == nullptr)
        return 0;
    uint32_t mask = 0;
    for (const MessageDescriptor* message : *messages)
    {
        if (message == nullptr || message->messageIndex < 0 || (message->options & kMessageToScripts) == 0 ||
            (message->options & kMessageInInterestMask) == 0)
            continue;
        if (Method(kScriptMethodFixedCount + message->messageIndex) != nullptr)
            mask |= 1u << (message->messageIndex & 31);
    }
    return mask;
}

void RegisterMonoBehaviourClass()
{
    RegisterConcreteClass(s_MonoBehaviourType, "MonoBehaviour", "Core", 114, Behaviour::GetClassType(),
                          static_cast<int32_t>(sizeof(MonoBehaviour)), &ProduceObjectOfClass<MonoBehaviour>,
                          &InitializeMonoBehaviourClass, &CleanupMonoBehaviourClass);
}

void InstallScriptExecutionOrderHooks()
{
    EngineLifecycleHooks& hooks = GetEngineLifecycleHooks();
    hooks.createScriptExecutionOrderTable = &CreateExecutionOrderTable;
    hooks.destroyScriptExecutionOrderTable = &DestroyExecutionOrderTable;
}
