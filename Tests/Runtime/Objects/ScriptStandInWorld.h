#pragma once
// The component stand-in world with script components: a stand-in of the
// script component class registered as "MonoBehaviour", and recording
// doubles of the scripting services (managed classes, script assets, the
// attribute helpers) that tests describe class by class.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ScriptComponentServices.h"
#include "Tests/Runtime/Objects/ComponentStandInWorld.h"

namespace orvix::test
{
// A managed class as the doubles describe it.
struct FakeClass
{
    std::string name;
    std::string classNamespace;
    FakeClass* base = nullptr;
    // The require-component attribute's types; null entries are kept.
    std::vector<FakeClass*> required;
    // What "GetParentTypeDisallowingMultipleInclusion" answers.
    FakeClass* disallowMultipleRoot = nullptr;
    // The engine class a managed engine class stands for.
    const TypeRecord* engineType = nullptr;
    // The stand-in instance a script component's managed object points at.
    ScriptingWrapper instance{};
};

struct FakeScript
{
    FakeClass* klass = nullptr;
    int32_t status = kScriptValidBehaviour;
    bool editorScript = false;
    std::string name;
};

// The script component stand-in: its script class is what SetScript or
// SetScriptClass gave it.
class StandInMonoBehaviour : public StandInBehaviourBase
{
public:
    StandInMonoBehaviour(MemoryLabel label, ObjectCreationMode mode) : StandInBehaviourBase(label, mode) {}
    const TypeRecord* GetType() const override { return &s_Record; }
    static const TypeRecord* GetClassType() { return &s_Record; }
    bool IsManagedScriptObject() const override { return true; }
    void Deactivate(int32_t mode) override;
    void WillRemoveFromGameObject() override;

    FakeClass* scriptClass = nullptr;
    bool beingDestroyed = false;
    std::function<void(StandInMonoBehaviour&)> onDeactivate;
    std::function<void(StandInMonoBehaviour&)> onWillRemove;
    static inline TypeRecord s_Record = ORVIX_UNREGISTERED_TYPE_RECORD;
};

class FakeScripting : public ScriptComponentServices
{
public:
    FakeScripting();
    ~FakeScripting() override;

    FakeClass& Class(const char* name, FakeClass* base = nullptr, const char* classNamespace = "");
    // A managed engine class for a registered engine class of that name.
    FakeClass& EngineClass(const char* name, FakeClass* base = nullptr);
    FakeScript& Script(FakeClass& klass, int32_t status = kScriptValidBehaviour);
    FakeClass* ClassForEngineType(const TypeRecord* type);
    static ScriptingClass* Ref(FakeClass* klass) { return reinterpret_cast<ScriptingClass*>(klass); }
    static FakeClass* Of(ScriptingClass* klass) { return reinterpret_cast<FakeClass*>(klass); }

    FakeClass* monoBehaviourClass = nullptr;
    // Run by SetScript and SetScriptClass after the class is assigned.
    std::function<void(StandInMonoBehaviour&)> onAssign;
    // Every call that changes or creates something, in order.
    std::vector<std::string> calls;

    ScriptingClass* GetMonoBehaviourClass() override { return Ref(monoBehaviourClass); }
    const char* GetManagedClassName(ScriptingClass* klass) override;
    const char* GetManagedClassNamespace(ScriptingClass* klass) override;
    ScriptingClass* CallGetParentTypeDisallowingMultipleInclusion(ScriptingClass* klass) override;
    void CallGetRequiredComponents(ScriptingClass* klass, dynamic_array<ScriptingClass*>& out) override;
    ScriptingClass* GetScriptManagedClass(const MonoScript* script) override;
    int32_t GetScriptCompileStatus(const MonoScript* script) override;
    bool IsEditorScript(const MonoScript* script) override;
    const char* GetScriptName(const MonoScript* script) override;
    MonoScript* FindMonoScriptForClass(ScriptingClass* klass) override;
    MonoScript* FindMonoScriptByClassName(const char* name) override;
    MonoScript* CreateMonoScriptForClass(ScriptingClass* klass) override;
    ScriptingClass* GetScriptClass(const Object& behaviour) override;
    void GetScriptFullClassName(const Object& behaviour, EngineString& out) override;
    void SetScript(Object& behaviour, MonoScript* script) override;
    void SetScriptClass(Object& behaviour, ScriptingClass* klass) override;
    bool IsBeingDestroyed(const Object& behaviour) override;

    static FakeScript* ScriptOf(const MonoScript* script)
    {
        return reinterpret_cast<FakeScript*>(const_cast<MonoScript*>(script));
    }
    static MonoScript* Ref(FakeScript* script) { return reinterpret_cast<MonoScript*>(script); }

private:
    void Assign(Object& behaviour, FakeClass* klass);

    std::vector<std::unique_ptr<FakeClass>> m_Classes;
    std::vector<std::unique_ptr<FakeScript>> m_Scripts;
    ManagedClassQueryCalls m_QueryCalls{};
    const ManagedClassQueryCalls* m_PreviousQueries = nullptr;
    ScriptComponentServices* m_PreviousServices = nullptr;
};

class ScriptStandInWorldTest : public ComponentStandInWorldTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    void RegisterMoreClasses() override;

    // A script component of the class added through the planner.
    Component* AddScript(GameObject& gameObject, FakeClass& klass, EngineString* error);
    static FakeClass* ScriptClassOf(const Component& component);

    std::unique_ptr<FakeScripting> scripting;
};
} // namespace orvix::test
