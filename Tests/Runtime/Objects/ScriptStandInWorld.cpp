#include "Tests/Runtime/Objects/ScriptStandInWorld.h"

#include "Runtime/Core/EngineString.h"
#include "Runtime/Objects/AddComponent.h"

namespace orvix::test
{
namespace
{
FakeScripting* g_Current = nullptr;

ScriptingClass* ClassOfObject(ManagedObjectRef object)
{
    if (g_Current == nullptr || object == nullptr)
        return nullptr;
    // A script component's managed object is its class's instance record.
    return reinterpret_cast<ScriptingClass*>(object->cachedNativePointer);
}

ScriptingClass* ClassFromType(ManagedObjectRef typeObject)
{
    // Tests pass a class's instance record as its System.Type object.
    return ClassOfObject(typeObject);
}

bool IsSubclass(ScriptingClass* klass, ScriptingClass* base)
{
    for (FakeClass* c = FakeScripting::Of(klass); c != nullptr; c = c->base)
    {
        if (c == FakeScripting::Of(base))
            return true;
    }
    return false;
}

ScriptingClass* ClassOfEngineType(const TypeRecord* type)
{
    return g_Current != nullptr ? FakeScripting::Ref(g_Current->ClassForEngineType(type)) : nullptr;
}
} // namespace

void StandInMonoBehaviour::Deactivate(int32_t mode)
{
    StandInBehaviourBase::Deactivate(mode);
    beingDestroyed = true;
    if (onDeactivate)
        onDeactivate(*this);
}

void StandInMonoBehaviour::WillRemoveFromGameObject()
{
    beingDestroyed = true;
    if (onWillRemove)
        onWillRemove(*this);
}

FakeScripting::FakeScripting()
{
    m_QueryCalls.classOfObject = &ClassOfObject;
    m_QueryCalls.classFromType = &ClassFromType;
    m_QueryCalls.classOfEngineType = &ClassOfEngineType;
    m_QueryCalls.isSubclassOf = &IsSubclass;
    g_Current = this;
    monoBehaviourClass = &EngineClass("MonoBehaviour");
    m_PreviousQueries = SetManagedClassQueryCalls(&m_QueryCalls);
    m_PreviousServices = SetScriptComponentServices(this);
}

FakeScripting::~FakeScripting()
{
    SetScriptComponentServices(m_PreviousServices);
    SetManagedClassQueryCalls(m_PreviousQueries);
    g_Current = nullptr;
}

FakeClass* FakeScripting::ClassForEngineType(const TypeRecord* type)
{
    for (const std::unique_ptr<FakeClass>& klass : m_Classes)
    {
        if (klass->engineType != nullptr && klass->engineType == type)
            return klass.get();
    }
    return nullptr;
}

FakeClass& FakeScripting::Class(const char* name, FakeClass* base, const char* classNamespace)
{
    m_Classes.push_back(std::make_unique<FakeClass>());
    FakeClass& klass = *m_Classes.back();
    klass.name = name;
    klass.classNamespace = classNamespace;
    klass.base = base != nullptr ? base : (monoBehaviourClass != nullptr ? monoBehaviourClass : nullptr);
    klass.instance.cachedNativePointer = &klass;
    return klass;
}

FakeClass& FakeScripting::EngineClass(const char* name, FakeClass* base)
{
    FakeClass& klass = Class(name, base, "OrvixEngine");
    klass.base = base;
    klass.engineType = FindTypeByName(name, 0);
    return klass;
}

FakeScript& FakeScripting::Script(FakeClass& klass, int32_t status)
{
    m_Scripts.push_back(std::make_unique<FakeScript>());
    FakeScript& script = *m_Scripts.back();
    script.klass = &klass;
    script.status = status;
    script.name = klass.name;
    return script;
}

const char* FakeScripting::GetManagedClassName(ScriptingClass* klass)
{
    return klass != nullptr ? Of(klass)->name.c_str() : "";
}

const char* FakeScripting::GetManagedClassNamespace(ScriptingClass* klass)
{
    return klass != nullptr ? Of(klass)->classNamespace.c_str() : "";
}

ScriptingClass* FakeScripting::CallGetParentTypeDisallowingMultipleInclusion(ScriptingClass* klass)
{
    calls.push_back("GetParentTypeDisallowingMultipleInclusion " + Of(klass)->name);
    return Ref(Of(klass)->disallowMultipleRoot);
}

void FakeScripting::CallGetRequiredComponents(ScriptingClass* klass, dynamic_array<ScriptingClass*>& out)
{
    for (FakeClass* required : Of(klass)->required)
        out.push_back(Ref(required));
}

ScriptingClass* FakeScripting::GetScriptManagedClass(const MonoScript* script)
{
    return script != nullptr ? Ref(ScriptOf(script)->klass) : nullptr;
}

int32_t FakeScripting::GetScriptCompileStatus(const MonoScript* script)
{
    return ScriptOf(script)->status;
}

bool FakeScripting::IsEditorScript(const MonoScript* script)
{
    return ScriptOf(script)->editorScript;
}

const char* FakeScripting::GetScriptName(const MonoScript* script)
{
    return ScriptOf(script)->name.c_str();
}

MonoScript* FakeScripting::FindMonoScriptForClass(ScriptingClass* klass)
{
    for (const std::unique_ptr<FakeScript>& script : m_Scripts)
    {
        if (Ref(script->klass) == klass)
            return Ref(script.get());
    }
    return nullptr;
}

MonoScript* FakeScripting::FindMonoScriptByClassName(const char* name)
{
    for (const std::unique_ptr<FakeScript>& script : m_Scripts)
    {
        const FakeClass& klass = *script->klass;
        const std::string full = klass.classNamespace.empty() ? klass.name : klass.classNamespace + "." + klass.name;
        if (full == name)
            return Ref(script.get());
    }
    return nullptr;
}

MonoScript* FakeScripting::CreateMonoScriptForClass(ScriptingClass* klass)
{
    calls.push_back("CreateMonoScriptForClass " + Of(klass)->name);
    return Ref(&Script(*Of(klass)));
}

ScriptingClass* FakeScripting::GetScriptClass(const Object& behaviour)
{
    return Ref(static_cast<const StandInMonoBehaviour&>(behaviour).scriptClass);
}

void FakeScripting::GetScriptFullClassName(const Object& behaviour, EngineString& out)
{
    const FakeClass* klass = static_cast<const StandInMonoBehaviour&>(behaviour).scriptClass;
    if (klass == nullptr)
        return;
    if (!klass->classNamespace.empty())
    {
        out.append(klass->classNamespace.c_str());
        out.append(".");
    }
    out.append(klass->name.c_str());
}

void FakeScripting::Assign(Object& behaviour, FakeClass* klass)
{
    auto& script = static_cast<StandInMonoBehaviour&>(behaviour);
    script.scriptClass = klass;
    // The managed object stands in for the script instance.
    ManagedHandle& handle = script.GetManagedHandle();
    handle.mode = kManagedHandleStrong;
    handle.target = klass != nullptr ? &klass->instance : nullptr;
    if (onAssign)
        onAssign(script);
}

void FakeScripting::SetScript(Object& behaviour, MonoScript* script)
{
    calls.push_back("SetScript " + ScriptOf(script)->name);
    Assign(behaviour, ScriptOf(script)->klass);
}

void FakeScripting::SetScriptClass(Object& behaviour, ScriptingClass* klass)
{
    calls.push_back("SetScriptClass " + std::string(klass != nullptr ? Of(klass)->name : "null"));
    Assign(behaviour, Of(klass));
}

bool FakeScripting::IsBeingDestroyed(const Object& behaviour)
{
    return static_cast<const StandInMonoBehaviour&>(behaviour).beingDestroyed;
}

void ScriptStandInWorldTest::RegisterMoreClasses()
{
    ComponentStandInWorldTest::RegisterMoreClasses();
    RegisterTestClass(StandInMonoBehaviour::s_Record, "MonoBehaviour", 9599, Behaviour::GetClassType(),
                      &ProduceObjectOfClass<StandInMonoBehaviour>);
}

void ScriptStandInWorldTest::SetUp()
{
    ComponentStandInWorldTest::SetUp();
    scripting = std::make_unique<FakeScripting>();
}

void ScriptStandInWorldTest::TearDown()
{
    scripting.reset();
    ComponentStandInWorldTest::TearDown();
}

Component* ScriptStandInWorldTest::AddScript(GameObject& gameObject, FakeClass& klass, EngineString* error)
{
    return AddComponent(gameObject, StandInMonoBehaviour::GetClassType(), FakeScripting::Ref(&klass), error);
}

FakeClass* ScriptStandInWorldTest::ScriptClassOf(const Component& component)
{
    if (component.GetType() != StandInMonoBehaviour::GetClassType())
        return nullptr;
    return static_cast<const StandInMonoBehaviour&>(component).scriptClass;
}
} // namespace orvix::test
