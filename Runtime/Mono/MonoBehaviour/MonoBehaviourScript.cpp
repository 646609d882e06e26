// How a script component takes its script: the script asset's class record,
// the method table copied from it, and the managed instance made (or adopted)
// for it; the class-name queries and the missing-script report.
#include <cstring>

#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviour/MonoScriptCache.h"
#include "Runtime/Mono/ScriptComponentServices.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"

namespace
{
constexpr const char* kScriptAssignmentFile = "Runtime/Mono/MonoBehaviour/MonoBehaviourScript";

MonoClass* ScriptClassOf(ScriptingClass* klass)
{
    return reinterpret_cast<MonoClass*>(klass);
}

ScriptingClass* ScriptingClassOf(MonoClass* klass)
{
    return reinterpret_cast<ScriptingClass*>(klass);
}

void LogScriptAssignment(const EngineString& text, LogModeFlags mode, InstanceID context)
{
    LogMessage(text.c_str(), 0, kScriptAssignmentFile, 0, mode, context, 0, 0);
}

bool IsScriptableObjectScriptKind(int32_t kind)
{
    return kind == kScriptKindScriptableObject || kind == kScriptKindOtherValid;
}

// The namespace and the name joined by a point; the name alone without one.
EngineString JoinedScriptClassName(MonoClass* klass)
{
    EngineString name(kMemString);
    const char* nameSpace = GetManagedClassNamespace(klass);
    if (nameSpace != nullptr && nameSpace[0] != '\0')
    {
        name.append(nameSpace);
        name.append(".");
    }
    name.append(GetManagedClassName(klass));
    return name;
}

// The script asset in the instance-ID map only, under the object lock.
MonoScript* LoadedScriptAssetOf(InstanceID id)
{
    LockObjectRegistry();
    MonoScript* script = GetScriptComponentServices().FindScriptAsset(id, false);
    UnlockObjectRegistry();
    return script;
}

bool SurvivedConstruction(ManagedObjectRef instance)
{
    return instance != nullptr && instance->cachedNativePointer != nullptr;
}
} // namespace

bool MonoBehaviour::CanAssignScript(InstanceID script) const
{
    if (script == 0 || !IsObjectAvailable(script))
        return true;
    ScriptComponentServices& scripts = GetScriptComponentServices();
    MonoScript* asset = scripts.FindScriptAsset(script, true);
    // An object of another class is never a script.
    if (asset == nullptr)
        return false;
    const int32_t kind = scripts.GetScriptCompileStatus(asset);
    const bool gameObjectRule = !IsScriptableObjectScriptKind(kind);
    if (GetGameObjectPtr() != nullptr)
        return gameObjectRule;
    if (m_Script == 0)
        return true;
    if (IsScriptableObjectScriptKind(GetScriptKind()))
        return kind != kScriptKindBehaviour;
    return gameObjectRule;
}

void MonoBehaviour::SetScript(InstanceID script, ManagedObjectRef instance)
{
    AssignScript(script, instance);
}

bool MonoBehaviour::AssignScript(InstanceID script, ManagedObjectRef instance)
{
    if (script == m_Script)
    {
        ReportMissingScript();
        return true;
    }
    // A refused script keeps its own record: other components may take it.
    m_Script = CanAssignScript(script) ? script : 0;
    ScriptComponentServices& scripts = GetScriptComponentServices();
    MonoScript* asset = m_Script != 0 ? scripts.FindScriptAsset(m_Script, true) : nullptr;
    MonoClass* klass = asset != nullptr ? ScriptClassOf(scripts.GetScriptManagedClass(asset)) : nullptr;
    return RebuildRegistered(klass, instance, asset);
}

void MonoBehaviour::SetScriptFromClass(MonoClass* klass, ManagedObjectRef instance)
{
    if (klass == nullptr)
    {
        ReportMissingScript();
        return;
    }
    ScriptComponentServices& scripts = GetScriptComponentServices();
    if (MonoScript* script = scripts.FindMonoScriptForClass(ScriptingClassOf(klass)))
    {
        const int32_t kind = scripts.GetScriptCompileStatus(script);
        const char* name = GetManagedClassName(klass);
        if (kind == kScriptKindAbstract)
        {
            LogScriptAssignment(PrintfToString("Can not create instance of abstract class '%s'.", name), kLogModeError, 0);
        }
        else if (!IsValidScriptKind(kind))
        {
            LogScriptAssignment(PrintfToString(
                    "Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.",
                    name),
                kLogModeError, 0);
        }
        else if (scripts.GetScriptManagedClass(script) != nullptr)
        {
            SetScript(scripts.GetScriptAssetInstanceID(script), instance);
            return;
        }
        else
        {
            LogScriptAssignment(PrintfToString("Instance of %s couldn't be created. All script needs to successfully compile first!",
                               name),
                kLogModeError, 0);
        }
    }
    SetClassAndInstance(klass, instance);
}

void MonoBehaviour::SetClassAndInstance(MonoClass* klass, ManagedObjectRef instance)
{
    MonoScript* script = m_Script != 0 ? GetScriptComponentServices().FindScriptAsset(m_Script, true) : nullptr;
    RebuildRegistered(klass, instance, script);
}

bool MonoBehaviour::RebuildRegistered(MonoClass* klass, ManagedObjectRef instance, MonoScript* script)
{
    const bool registered = IsRegisteredWithUpdateManager();
    if (registered)
        UnregisterFromUpdateManager();
    if (!Rebuild(klass, instance, script))
        return false;
    if (registered && IsRegisteredWithUpdateManager())
        RegisterWithUpdateManager();
    return true;
}

void MonoBehaviour::RebuildMonoInstance(MonoClass* klass, ManagedObjectRef instance, MonoScript* script)
{
    Rebuild(klass, instance, script);
}

void MonoBehaviour::RebuildMonoInstanceFromScript()
{
    ScriptComponentServices& scripts = GetScriptComponentServices();
    MonoScript* script = m_Script != 0 ? scripts.FindScriptAsset(m_Script, true) : nullptr;
    MonoClass* klass = script != nullptr ? ScriptClassOf(scripts.GetScriptManagedClass(script)) : nullptr;
    Rebuild(klass, nullptr, script);
}

bool MonoBehaviour::Rebuild(MonoClass* klass, ManagedObjectRef instance, MonoScript* script)
{
    ReleaseMonoInstance();
    // The record is acquired with its reference, which this component keeps.
    if (script != nullptr)
        m_ScriptCache = GetScriptComponentServices().AcquireScriptCache(script);
    else if (klass != nullptr)
        m_ScriptCache = AcquireMonoScriptCache(klass, false, nullptr, 0);
    if (m_ScriptCache == nullptr)
        return true;
    const int32_t kind = m_ScriptCache->m_ScriptKind;
    if (!IsValidScriptKind(kind))
    {
        if (IsPlayModeActive())
            LogScriptAssignment(GetScriptKindMessage(kind, GetScriptFullClassName().c_str()), kLogModeScriptWarning, GetInstanceID());
        return true;
    }
    m_Methods = m_ScriptCache->m_Methods.empty() ? nullptr : m_ScriptCache->m_Methods.data();
    if (instance != nullptr)
    {
        BindManagedWrapper(instance, this);
        return true;
    }
    const InstanceID id = GetInstanceID();
    // Bound first, so that the constructor finds its native object.
    ManagedObjectRef made = m_ScriptCache->m_Class != nullptr
                                ? BindManagedWrapper(NewManagedObject(m_ScriptCache->m_Class), this)
                                : nullptr;
    if (made == nullptr)
    {
        if (IsPlayModeActive())
            LogScriptAssignment(PrintfToString("The script behaviour '%s' could not be instantiated!",
                               GetScriptFullClassName().c_str()),
                kLogModeScriptWarning, id);
        return true;
    }
    ScriptingException* exception = nullptr;
    RunDefaultConstructor(made, &exception);
    if (exception != nullptr)
        LogManagedException(exception, id, nullptr, true);
    return SurvivedConstruction(made);
}

void MonoBehaviour::ReleaseMonoInstance()
{
    if (GetManagedHandle().handle != -1)
        SetManagedWrapper(nullptr);
    m_Methods = nullptr;
    MonoScriptCache* previous = m_ScriptCache;
    m_ScriptCache = nullptr;
    MonoScriptCache::Release(previous);
}

void MonoBehaviour::CopyScriptFrom(const MonoBehaviour& source)
{
    if (source.m_Script != 0 && IsObjectAvailable(source.m_Script))
    {
        SetScript(source.m_Script, nullptr);
        return;
    }
    SetScriptFromClass(source.GetScriptClass(), nullptr);
}

void MonoBehaviour::ReportMissingScript()
{
    if (!IsPlayModeActive() || (m_ScriptCache != nullptr && m_ScriptCache->m_Class != nullptr))
        return;
    GameObject* gameObject = GetGameObjectPtr();
    const char* name = gameObject != nullptr ? gameObject->GetName() : nullptr;
    LogScriptAssignment(PrintfToString("The referenced script on this Behaviour (Game Object '%s') is missing!",
                       name != nullptr ? name : "<null>"),
        kLogModeScriptWarning, GetInstanceID());
}

EngineString MonoBehaviour::GetScriptClassName() const
{
    ScriptComponentServices& scripts = GetScriptComponentServices();
    if (MonoScript* script = m_Script != 0 ? LoadedScriptAssetOf(m_Script) : nullptr)
    {
        const char* name = scripts.GetScriptName(script);
        return EngineString(name, std::strlen(name), kMemString);
    }
    MonoClass* klass = GetScriptClass();
    if (klass == nullptr)
        return EngineString(kMemString);
    const char* name = GetManagedClassName(klass);
    return EngineString(name, std::strlen(name), kMemString);
}

EngineString MonoBehaviour::GetScriptFullClassName() const
{
    EngineString name(kMemString);
    if (MonoScript* script = m_Script != 0 ? LoadedScriptAssetOf(m_Script) : nullptr)
    {
        GetScriptComponentServices().GetScriptAssetFullName(script, name);
        return name;
    }
    MonoClass* klass = GetScriptClass();
    return klass != nullptr ? JoinedScriptClassName(klass) : name;
}

EngineString MonoBehaviour::GetDebugDescription() const
{
    return PrintfToString("id:%d, script:%s", GetInstanceID(), GetScriptClassName().c_str());
}
