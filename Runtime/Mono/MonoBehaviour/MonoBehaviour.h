#pragma once
// The script component: a Behaviour that holds the managed instance of its
// script's class and turns the engine's life cycle (activation, the update
// phases, engine messages, destruction) into calls of the script's methods.
// Which methods exist comes from the class's shared record (MonoScriptCache).
// Without a game object the same class carries scriptable objects.
#include <cstdint>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/MonoBehaviour/Coroutine.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/BehaviourUpdateList.h"

class AudioCustomFilter;
class MonoScript;
struct AudioDSPUnit;
struct GUIBehaviourState;
struct MonoClass;
struct MonoMethod;
struct MonoScriptCache;
struct MessageData;

class MonoBehaviour : public Behaviour
{
public:
    MonoBehaviour(MemoryLabel label, ObjectCreationMode mode);
    ~MonoBehaviour() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
    bool IsManagedScriptObject() const override { return true; }
    bool UsesManagedSerialization() const override { return true; }

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int32_t mode) override;
    // Calls the script's parameterless "Reset" unless the world is playing.
    void AdjustDefaultsAfterReset() override;
    const char* GetName() const override;
    void SetName(const char* name) override;
    uint32_t GetMessageInterestMask() const override;
    void WillRemoveFromGameObject() override;
    void Deactivate(int32_t deactivationMode) override;

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void RegisterWithUpdateManager() override;
    void UnregisterFromUpdateManager() override;

    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualTransfer(SafeReadTransfer& transfer) override;

    // Takes a reference on the record (null: none) and lets the previous one
    // go; the method table is copied when an instance exists.
    void SetScriptCache(MonoScriptCache* cache);
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    // The instance ID of the script asset; 0 when none.
    int32_t GetScriptInstanceID() const { return m_Script; }
    // The reference alone, as the store sets it before the script is attached.
    void SetScriptInstanceID(int32_t script) { m_Script = script; }
    int32_t GetExecutionOrder() const;

    // Script assignment. Each rebuild drops the old instance, methods and
    // record, takes the record of the class, and binds the given instance or
    // makes a new one; a component in its update lists leaves them for the
    // rebuild and joins them again (the awake and start flags stay).
    // Assigning the script already set rebuilds nothing.
    void SetScript(InstanceID script, ManagedObjectRef instance);
    // Through the class's script asset when the scripting manager lists one,
    // else from the class alone; errors for classes that cannot be scripts.
    void SetScriptFromClass(MonoClass* klass, ManagedObjectRef instance);
    // The name the object model and the scriptable-object factory use.
    void SetScriptClass(MonoClass* klass, ManagedObjectRef instance) { SetScriptFromClass(klass, instance); }
    // Keeps m_Script; when it names a script the class has no effect.
    void SetClassAndInstance(MonoClass* klass, ManagedObjectRef instance);
    void RebuildMonoInstance(MonoClass* klass, ManagedObjectRef instance, MonoScript* script);
    void RebuildMonoInstanceFromScript();
    // A clone takes its source's script (or class) before its data is copied.
    void CopyScriptFrom(const MonoBehaviour& source);
    // Before the managed assemblies are reloaded.
    void ReleaseMonoInstance();
    // A scriptable-object script is refused on a game object, and a behaviour
    // script on an object that runs a scriptable-object script.
    bool CanAssignScript(InstanceID script) const;
    // While playing, for a component without a class.
    void ReportMissingScript();

    MonoClass* GetScriptClass() const;
    // -1 without a record.
    int32_t GetScriptKind() const;
    ManagedObjectRef GetInstance() const;
    // The instance exists and its native object has not gone.
    bool IsInstanceAlive() const;
    // The script asset's names when it is loaded, else the class's; empty
    // without either.
    EngineString GetScriptClassName() const;
    EngineString GetScriptFullClassName() const;
    // "id:%d, script:%s".
    EngineString GetDebugDescription() const;

    bool IsStateMachineBehaviour() const;
    bool IsSharedBetweenAnimators() const;
    bool IsScriptableObjectKind() const;
    bool IsPlainScriptableObject() const;
    bool GetUseGUILayout() const { return m_UseGUILayout != 0; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use ? 1 : 0; }
    bool DidAwake() const { return m_DidAwake != 0; }
    bool DidStart() const { return m_DidStart != 0; }

    void CallAwake();
    bool CallScriptableObjectOnDisable();
    void ResetAndAwake(bool awake);

    // Calls into the script (the context of every logged exception is this
    // component's instance ID).
    bool CallMethodInactive(MonoMethod* method);
    void CallCachedMethodIfActive(int32_t index);
    ManagedObjectRef InvokeMethodNoArgs(MonoMethod* method, ScriptingException** exception);
    ManagedObjectRef InvokeMethodWithArgument(MonoMethod* method, ManagedObjectRef argument,
                                              ScriptingException** exception);
    // A returned enumerator starts a coroutine: the running record, or null.
    Coroutine* CallMethodOrStartCoroutine(MonoMethod* method);
    Coroutine* InvokeMethodOrStartCoroutine(MonoMethod* method, ManagedObjectRef argument);

    // Coroutines. Starting needs an active game object; the managed handle
    // of a record that still runs is returned, else null.
    ManagedObjectRef StartCoroutine_Auto(ManagedObjectRef enumerator);
    ManagedObjectRef StartCoroutineByName(const char* name, ManagedObjectRef argument);
    Coroutine* StartCoroutineByNameNative(const char* name, ManagedObjectRef argument);
    // Starts one when the method returns the enumeration interface.
    Coroutine* StartCoroutineForMethodResult(MonoMethod* method, ManagedObjectRef returned);
    // Queued steps of every coroutine of that method name go; the first
    // listed one of that name stops.
    void StopCoroutineByName(const char* name);
    void StopCoroutineByEnumerator(ManagedObjectRef enumerator);
    void StopCoroutine(Coroutine* coroutine);
    void StopAllCoroutines();
    void LinkCoroutine(Coroutine& coroutine);
    bool HasActiveCoroutines() const { return m_ActiveCoroutines.m_Next != &m_ActiveCoroutines; }
    MonoMethod* FindMethod(const char* name) const;
    bool CallMethodInactiveByName(const char* name);

    // The engine features a script joins with its methods: the GUI module's
    // "OnGUI" calls, the render manager's "OnRenderObject" pass and the
    // camera's image filters. Each runs "Main" and "Start" first when they
    // have not run.
    bool DoGUI(int32_t layout, bool flag, int32_t skinMode);
    // Null only when no memory was left.
    GUIBehaviourState* GetOrCreateGUIState();
    void RenderObject();
    void AddImageFilter();
    static void RenderImageFilterCallback(Object* behaviour, Object* source, Object* destination);
    void RenderImage(Object* source, Object* destination);
    // "OnAudioFilterRead": the audio module's filter of this component, made
    // while the game object is active; null without the audio module.
    bool HasAudioFilterRead() const;
    AudioDSPUnit* GetOrCreateAudioFilterDSP();
    AudioDSPUnit* GetAudioFilterDSP() const;
    void SetAudioFilterBypass(bool bypass);
    int32_t GetGUIRegistration() const { return m_GUIRegistration; }
    const BehaviourListNode& GetGUINode() const { return m_GUINode; }
    const BehaviourListNode& GetRenderObjectNode() const { return m_RenderObjectNode; }

    static void HandleNotifyMessage(Object* receiver, int32_t messageIndex, MessageData& data);
    static bool CanHandleNotifyMessage(Object* receiver, int32_t messageIndex, MessageData& data);
    static int32_t DelayedStart(Object* object, void* userData);

    const BehaviourListNode& GetUpdateNode() const { return m_UpdateNode; }
    const BehaviourListNode& GetFixedUpdateNode() const { return m_FixedUpdateNode; }
    const BehaviourListNode& GetLateUpdateNode() const { return m_LateUpdateNode; }

private:
    template<class Visitor> void TransferScriptAndName(Visitor& transfer);
    template<class Visitor> void TransferManagedFieldsOf(Visitor& transfer);
    // A stored reference read: the script is set, then the fields are read.
    template<class Reader> void ReadScriptAndFields(Reader& transfer, InstanceID script);
    // False when the component went away while its instance was made.
    bool AssignScript(InstanceID script, ManagedObjectRef instance);
    bool Rebuild(MonoClass* klass, ManagedObjectRef instance, MonoScript* script);
    bool RebuildRegistered(MonoClass* klass, ManagedObjectRef instance, MonoScript* script);
    MonoMethod* Method(int32_t index) const;
    void RunUpdatePhase(int32_t index);
    void CallStartMethods();
    void CopyMethodsFromCache();
    bool IsActiveInHierarchy() const;
    void StopOneCoroutine(Coroutine& coroutine);
    void RegisterEngineHooks();
    void RemoveImageFilter();
    void ReleaseAudioFilter();
    // "Main" and "Start" when they have not run; false when the instance died.
    bool StartBeforeHook(ManagedObjectRef self);

    int32_t m_Script = 0;
    EngineString m_Name{kMemString};
    MonoScriptCache* m_ScriptCache = nullptr;
    MonoMethod* const* m_Methods = nullptr;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    BehaviourListNode m_GUINode;
    BehaviourListNode m_RenderObjectNode;
    CoroutineLink m_ActiveCoroutines;
    GUIBehaviourState* m_GUIState = nullptr;
    AudioCustomFilter* m_AudioFilter = nullptr;
    int32_t m_GUIRegistration = 1;
    uint8_t m_DidAwake = 0;
    uint8_t m_DidStart = 0;
    uint8_t m_UseGUILayout = 1;
    uint8_t m_IsDestroying = 0;
};

// Persistent type ID 114; its initialisation puts script components in the
// last awake bucket, ordered by execution order, installs the handler through
// which engine messages reach scripts, and the field rename of older data.
void RegisterMonoBehaviourClass();
// The engine's start makes the execution-order table (one entry per
// registered type) and its shutdown frees it; the player's start-up installs
// these before the engine starts.
void InstallScriptExecutionOrderHooks();

// The render manager's list of behaviours with "OnRenderObject" (null: no
// render manager), which activation appends to; the render manager installs
// it while it exists.
void SetRenderObjectBehaviourList(BehaviourListLink* list);
BehaviourListLink* GetRenderObjectBehaviourList();

// The lists of behaviours besides the update lists (the render manager's, the
// GUI module's): circular around a bare head, in the order they joined.
inline void InitBehaviourListHead(BehaviourListLink& head)
{
    head.prev = &head;
    head.next = &head;
}

inline void AppendToBehaviourList(BehaviourListLink& head, BehaviourListNode& node)
{
    node.RemoveFromList();
    node.prev = head.prev;
    node.next = &head;
    head.prev->next = &node;
    head.prev = &node;
}

// Nodes still listed when the list's owner goes keep no link into it.
inline void UnlinkBehaviourList(BehaviourListLink& head)
{
    while (head.next != &head)
        static_cast<BehaviourListNode*>(head.next)->RemoveFromList();
}

// Converts a boxed int32, float32 or float64 to the wanted element type (8
// int32, 12 float32, 13 float64); the value itself when it already has that
// type; null for any other pair.
ManagedObjectRef ConvertBoxedNumber(ManagedObjectRef boxed, int32_t wantedType);
