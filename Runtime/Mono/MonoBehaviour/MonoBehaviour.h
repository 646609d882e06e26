#pragma once
// The script component: a Behaviour that joins the update, fixed-update and
// late-update lists only for the methods its script has, under the script's
// execution order (0 without a script).
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/BehaviourUpdateList.h"

struct MonoClass;

// What the update lists need to know of a script.
struct MonoScriptMethods
{
    bool hasUpdate = false;
    bool hasFixedUpdate = false;
    bool hasLateUpdate = false;
    int32_t executionOrder = 0;
};

class MonoBehaviour : public Behaviour
{
public:
    MonoBehaviour(MemoryLabel label, ObjectCreationMode mode);
    ~MonoBehaviour() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
    bool IsManagedScriptObject() const override { return true; }

    void RegisterWithUpdateManager() override;
    void UnregisterFromUpdateManager() override;

    // The script outlives the component; null: none.
    void SetScript(const MonoScriptMethods* script) { m_Script = script; }
    const MonoScriptMethods* GetScript() const { return m_Script; }
    // A clone takes its source's script before its data is copied.
    void CopyScriptFrom(const MonoBehaviour& source) { m_Script = source.m_Script; }
    int32_t GetExecutionOrder() const { return m_Script != nullptr ? m_Script->executionOrder : 0; }

    // The script's managed class and the instance made for it: the given
    // one, or a new one bound to this component before its constructor
    // runs. An abstract class gets no instance.
    void SetScriptClass(MonoClass* klass, ManagedObjectRef existing);
    MonoClass* GetScriptClass() const { return m_ScriptClass; }

    const BehaviourListNode& GetUpdateNode() const { return m_UpdateNode; }
    const BehaviourListNode& GetFixedUpdateNode() const { return m_FixedUpdateNode; }
    const BehaviourListNode& GetLateUpdateNode() const { return m_LateUpdateNode; }

private:
    const MonoScriptMethods* m_Script = nullptr;
    MonoClass* m_ScriptClass = nullptr;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
};

// Persistent type ID 114; its initialisation puts script components in the
// last awake bucket, ordered by execution order.
void RegisterMonoBehaviourClass();
