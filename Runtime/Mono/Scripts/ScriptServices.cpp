#include "Runtime/Mono/Scripts/ScriptServices.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviour/MonoScriptCache.h"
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

    MonoScript* FindScriptAsset(int32_t instanceID, bool load) override
    {
        if (instanceID == 0)
            return nullptr;
        Object* object = load ? InstanceIDToObject(instanceID, false) : FindInObjectRegistry(instanceID);
        return object != nullptr && object->IsDerivedFrom(MonoScript::GetClassType()) ? static_cast<MonoScript*>(object)
                                                                                       : nullptr;
    }
    MonoScriptCache* AcquireScriptCache(const MonoScript* script) override
    {
        if (script == nullptr)
            return nullptr;
        return AcquireMonoScriptCache(script->GetManagedClass(), script->IsEditorScript(), script,
                                      script->GetExecutionOrder());
    }
    int32_t GetScriptAssetInstanceID(const MonoScript* script) override
    {
        return script != nullptr ? script->GetInstanceID() : 0;
    }
    void GetScriptAssetFullName(const MonoScript* script, EngineString& out) override
    {
        if (script != nullptr)
            out.append(script->GetScriptFullClassName());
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
        if (MonoBehaviour* script = BehaviourOf(behaviour))
            out.append(script->GetScriptFullClassName());
    }
    void SetScript(Object& behaviour, MonoScript* script) override
    {
        MonoBehaviour* component = BehaviourOf(behaviour);
        if (component == nullptr || script == nullptr)
            return;
        component->SetScript(script->GetInstanceID(), nullptr);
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
        // The reference is set already: the file's data names the same script.
        component->RebuildMonoInstance(script != nullptr ? script->GetManagedClass() : nullptr, wrapper, script);
        if (wrapper != nullptr && component->GetInstance() == nullptr)
            component->SetManagedWrapper(wrapper);
    }
    void SetScriptClass(Object& behaviour, ScriptingClass* klass) override
    {
        MonoBehaviour* component = BehaviourOf(behaviour);
        if (component == nullptr)
            return;
        // A class added by type from script code gets a script of its own.
        if (klass != nullptr && FindMonoScriptForClass(klass) == nullptr)
            CreateMonoScriptForClass(klass);
        component->SetScriptFromClass(AsMonoClass(klass), nullptr);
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
