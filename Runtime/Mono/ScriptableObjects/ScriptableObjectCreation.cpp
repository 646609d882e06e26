#include "Runtime/Mono/ScriptableObjects/ScriptableObjectCreation.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ManagedEngineErrors.h"
#include "Runtime/Mono/ManagedInstance.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
// Written by the main thread between assembly loads, when no managed code runs.
ScriptBaseClasses g_BaseClasses;
ManagedScriptFinder g_ScriptFinder = nullptr;

void LogNamedError(const char* format, const char* name, LogModeFlags mode)
{
    char message[1024];
    std::snprintf(message, sizeof message, format, name);
    LogMessage(message, 0, "", __LINE__, mode, 0, 0, 0);
}

MonoBehaviour* NewScriptableObject()
{
    Object* object = ProduceObject(MonoBehaviour::GetClassType(), MonoBehaviour::GetClassType(), 0, kMemBaseObject,
                                   kObjectCreateNormal);
    return object != nullptr ? static_cast<MonoBehaviour*>(object) : nullptr;
}

void FinishScriptableObject(MonoBehaviour& behaviour, bool awake)
{
    behaviour.Reset();
    behaviour.AdjustDefaultsAfterReset();
    if (awake)
        behaviour.AwakeAfterLoad(4);
}

ManagedObjectRef InstanceOf(const MonoBehaviour& behaviour)
{
    return GetManagedInstance(behaviour.GetManagedHandle());
}

ManagedObjectRef CreateInstanceFromTypeBinding(ManagedObjectRef typeObject)
{
    return CreateScriptableObjectFromType(typeObject, true);
}

ManagedObjectRef CreateInstanceBinding(ManagedStringRef className)
{
    EngineString name(kMemString);
    EngineStringFromManagedRef(name, className);
    return CreateScriptableObjectByName(name);
}

void InternalCreateScriptableObjectBinding(ManagedObjectRef self)
{
    CreateScriptableObjectForConstructor(self);
}
// The player keeps no dirty state: only the null-self check remains.
void SetDirtyBinding(ManagedObjectRef self)
{
    if (GetNativeObjectPointer(self) == nullptr)
        RaiseNullReference(self);
}
} // namespace

void SetScriptBaseClasses(const ScriptBaseClasses& classes)
{
    g_BaseClasses = classes;
}

const ScriptBaseClasses& GetScriptBaseClasses()
{
    return g_BaseClasses;
}

void SetManagedScriptFinder(ManagedScriptFinder finder)
{
    g_ScriptFinder = finder;
}

bool FindMonoScriptByClassName(const char* name, ManagedScriptRecord& script)
{
    script = ManagedScriptRecord();
    if (name == nullptr || g_ScriptFinder == nullptr)
        return false;
    const char* dot = std::strrchr(name, '.');
    const EngineString nameSpace = dot != nullptr ? EngineString(name, size_t(dot - name)) : EngineString();
    return g_ScriptFinder(nameSpace.c_str(), dot != nullptr ? dot + 1 : name, script);
}

ManagedObjectRef CreateScriptableObjectFromType(ManagedObjectRef typeObject, bool resetAndAwake)
{
    MonoClass* klass = ManagedClassFromTypeObject(typeObject);
    if (klass == nullptr)
        return nullptr;
    MonoBehaviour* behaviour = NewScriptableObject();
    if (behaviour == nullptr)
        return nullptr;
    behaviour->SetScriptClass(klass, nullptr);
    if (resetAndAwake)
        FinishScriptableObject(*behaviour, true);
    return InstanceOf(*behaviour);
}

ManagedObjectRef CreateScriptableObjectByName(const EngineString& name)
{
    ManagedScriptRecord script;
    if (!FindMonoScriptByClassName(name.c_str(), script))
    {
        LogNamedError("Instance of %s couldn't be created because there is no script with that name.", name.c_str(),
                      kLogModeError);
        return nullptr;
    }
    if (script.kind != 1)
    {
        LogNamedError("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.",
                      name.c_str(), kLogModeError);
        return nullptr;
    }
    if (script.klass == nullptr)
    {
        LogNamedError("Instance of %s couldn't be created. All script needs to successfully compile first!",
                      name.c_str(), kLogModeError);
        return nullptr;
    }
    MonoBehaviour* behaviour = NewScriptableObject();
    if (behaviour == nullptr)
        return nullptr;
    behaviour->SetScriptClass(script.klass, nullptr);
    FinishScriptableObject(*behaviour, true);
    return InstanceOf(*behaviour);
}

void CreateScriptableObjectForConstructor(ManagedObjectRef instance)
{
    if (instance == nullptr || GetNativeObjectPointer(instance) != nullptr)
        return;
    MonoClass* klass = GetManagedObjectMonoClass(instance);
    const char* nameSpace = GetManagedClassNamespace(klass);
    const char* name = GetManagedClassName(klass);
    char message[1024];
    std::snprintf(message, sizeof message,
                  "%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
                  nameSpace, nameSpace[0] != '\0' ? "." : "", name, name);
    LogMessage(message, 0, "", __LINE__, kLogModeScriptWarning, 0, 0, 0);
    MonoBehaviour* behaviour = NewScriptableObject();
    if (behaviour == nullptr)
        return;
    behaviour->SetScriptClass(klass, instance);
    FinishScriptableObject(*behaviour, true);
}

const TypeRecord* EngineTypeForManagedClass(MonoClass* klass)
{
    const ScriptBaseClasses& bases = g_BaseClasses;
    if (!IsManagedSubclassOfNoInterfaces(klass, bases.object))
        return nullptr;
    const bool script = IsManagedSubclassOfNoInterfaces(klass, bases.monoBehaviour) ||
                        IsManagedSubclassOfNoInterfaces(klass, bases.scriptableObject);
    const TypeRecord* behaviourType = MonoBehaviour::GetClassType();
    for (; klass != nullptr; klass = GetManagedClassParent(klass))
    {
        const char* name = GetManagedClassName(klass);
        if (std::strcmp(name, "ScriptableObject") == 0 &&
            std::strcmp(GetManagedClassNamespace(klass), "OrvixEngine") == 0)
            name = "MonoBehaviour";
        const TypeRecord* type = FindTypeByName(name, 0);
        if (type != nullptr && type->IsDerivedFrom(behaviourType) == script)
            return type;
    }
    return nullptr;
}

void RegisterScriptableObjectBindings()
{
    RegisterInternalCall("OrvixEngine.ScriptableObject::CreateInstanceFromType",
                         reinterpret_cast<const void*>(&CreateInstanceFromTypeBinding));
    RegisterInternalCall("OrvixEngine.ScriptableObject::CreateInstance",
                         reinterpret_cast<const void*>(&CreateInstanceBinding));
    RegisterInternalCall("OrvixEngine.ScriptableObject::Internal_CreateScriptableObject",
                         reinterpret_cast<const void*>(&InternalCreateScriptableObjectBinding));
    RegisterInternalCall("OrvixEngine.ScriptableObject::INTERNAL_CALL_SetDirty",
                         reinterpret_cast<const void*>(&SetDirtyBinding));
}
