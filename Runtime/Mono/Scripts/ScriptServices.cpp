#include "Runtime/Mono/Scripts/ScriptServices.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/MonoManager/ManagedLookup.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/ScriptComponentServices.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/ObjectLookup.h"

namespace
{
MonoClass* AsMonoClass(ScriptingClass* klass)
{
    return reinterpret_cast<MonoClass*>(klass);
}

ScriptingClass* AsScriptingClass(MonoClass* klass)
{
    return reinterpret_cast<ScriptingClass*>(klass);
}

MonoBehaviour* BehaviourOf(const Object& object)
{
    if (!object.IsDerivedFrom(MonoBehaviour::GetClassType()))
        return nullptr;
    return const_cast<MonoBehaviour*>(static_cast<const MonoBehaviour*>(&object));
}

MonoScript* AttachedScript(const MonoBehaviour& behaviour)
{
    Object* object = FindInObjectRegistry(behaviour.GetScriptInstanceID());
    return object != nullptr && object->IsDerivedFrom(MonoScript::GetClassType()) ? static_cast<MonoScript*>(object)
                                                                                   : nullptr;
}

class ScriptServices final : public ScriptComponentServices
{
public:
    ScriptingClass* GetMonoBehaviourClass() override { return GetCoreManagedClasses().monoBehaviour; }
    const char* GetManagedClassName(ScriptingClass* klass) override
    {
        return klass != nullptr ? ::GetManagedClassName(AsMonoClass(klass)) : "";
    }
    const char* GetManagedClassNamespace(ScriptingClass* klass) override
    {
        return klass != nullptr ? ::GetManagedClassNamespace(AsMonoClass(klass)) : "";
    }

    ScriptingClass* CallGetParentTypeDisallowingMultipleInclusion(ScriptingClass* klass) override
    {
        return AsScriptingClass(GetParentTypeDisallowingMultipleInclusion(AsMonoClass(klass)));
    }
    void CallGetRequiredComponents(ScriptingClass* klass, dynamic_array<ScriptingClass*>& out) override
    {
        auto* types = reinterpret_cast<ManagedArrayRef>(GetRequiredComponents(AsMonoClass(klass)));
        if (types == nullptr)
            return;
        const int count = GetManagedArrayLength(types);
        for (int i = 0; i < count; ++i)
        {
            auto* type = *static_cast<ManagedObjectRef*>(ManagedArrayElementAddress(types, i, sizeof(void*)));
            out.push_back(type != nullptr ? ManagedClassFromType(type) : nullptr);
        }
    }

    ScriptingClass* GetScriptManagedClass(const MonoScript* script) override
    {
        return script != nullptr ? AsScriptingClass(script->GetManagedClass()) : nullptr;
    }
    int32_t GetScriptCompileStatus(const MonoScript* script) override
    {
        return script != nullptr ? script->GetScriptKind() : kScriptNotCompiled;
    }
    bool IsEditorScript(const MonoScript* script) override { return script != nullptr && script->IsEditorScript(); }
    const char* GetScriptName(const MonoScript* script) override
    {
        return script != nullptr ? script->GetScriptClassName().c_str() : "";
    }
    MonoScript* FindMonoScriptForClass(ScriptingClass* klass) override
    {
        MonoManager* manager = GetMonoManager();
        return manager != nullptr ? ::FindMonoScriptForClass(manager->m_Scripts, AsMonoClass(klass)) : nullptr;
    }
    MonoScript* FindMonoScriptByClassName(const char* name) override
    {
        MonoManager* manager = GetMonoManager();
        return manager != nullptr ? ::FindMonoScriptByName(manager->m_Scripts, name) : nullptr;
    }
    MonoScript* CreateMonoScriptForClass(ScriptingClass* klass) override
    {
        return ::CreateMonoScriptForClass(AsMonoClass(klass));
    }

    ScriptingClass* GetScriptClass(const Object& behaviour) override
    {
        MonoBehaviour* script = BehaviourOf(behaviour);
        return script != nullptr ? AsScriptingClass(script->GetScriptClass()) : nullptr;
    }
    void GetScriptFullClassName(const Object& behaviour, EngineString& out) override
    {
        MonoBehaviour* script = BehaviourOf(behaviour);
        if (script == nullptr)
            return;
        // The attached script asset names the class; a class attached
        // without one names itself.
        if (MonoScript* asset = AttachedScript(*script))
        {
            out.append(asset->GetScriptFullClassName().c_str());
            return;
        }
        MonoClass* klass = script->GetScriptClass();
        if (klass == nullptr)
            return;
        const char* nameSpace = ::GetManagedClassNamespace(klass);
        if (nameSpace != nullptr && nameSpace[0] != '\0')
        {
            out.append(nameSpace);
            out.append(".");
        }
        out.append(::GetManagedClassName(klass));
    }
    void SetScript(Object& behaviour, MonoScript* script) override
    {
        MonoBehaviour* component = BehaviourOf(behaviour);
        if (component == nullptr || script == nullptr)
            return;
        component->SetScriptInstanceID(script->GetInstanceID());
        component->SetScriptCache(script->GetScriptCache());
        component->SetScriptClass(script->GetManagedClass(), nullptr);
    }
    void SetScriptReference(Object& behaviour, int32_t scriptID) override
    {
        if (MonoBehaviour* component = BehaviourOf(behaviour))
            component->SetScriptInstanceID(scriptID);
    }
    void AttachLoadedScript(Object& behaviour, Object* asset, ScriptingWrapper* wrapper) override
    {
        MonoBehaviour* component = BehaviourOf(behaviour);
        if (component == nullptr)
            return;
        MonoScript* script = asset != nullptr && asset->IsDerivedFrom(MonoScript::GetClassType())
                                 ? static_cast<MonoScript*>(asset)
                                 : nullptr;
        MonoClass* klass = script != nullptr ? script->GetManagedClass() : nullptr;
        if (script != nullptr)
            component->SetScriptCache(script->GetScriptCache());
        if (klass != nullptr)
            component->SetScriptClass(klass, wrapper);
        else if (wrapper != nullptr)
            component->SetManagedWrapper(wrapper);
    }
    void SetScriptClass(Object& behaviour, ScriptingClass* klass) override
    {
        MonoBehaviour* component = BehaviourOf(behaviour);
        if (component == nullptr)
            return;
        MonoScript* script = FindMonoScriptForClass(klass);
        if (script == nullptr)
            script = CreateMonoScriptForClass(klass);
        if (script != nullptr)
            SetScript(behaviour, script);
    }
};

ScriptServices g_ScriptServices;
ScriptComponentServices* g_Previous = nullptr;
bool g_Installed = false;
} // namespace

void InstallScriptServices()
{
    if (g_Installed)
        return;
    g_Previous = SetScriptComponentServices(&g_ScriptServices);
    g_Installed = true;
}

void UninstallScriptServices()
{
    if (!g_Installed)
        return;
    SetScriptComponentServices(g_Previous);
    g_Previous = nullptr;
    g_Installed = false;
}
