#include "Runtime/Objects/AddComponent.h"

#include <cstring>

#include "Runtime/Core/StringComparison.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ManagedWrapper.h"
#include "Runtime/Mono/ScriptComponentServices.h"

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Objects/ComponentQueries.h"
#include "Runtime/Objects/ComponentRequirements.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/ScriptComponentAccess.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
constexpr uint32_t kHideFlagNotEditable = 8;

void SetError(EngineString* error, const EngineString& text)
{
    if (error != nullptr)
        *error = text;
}

bool HoldsComponentDerivedFrom(const GameObject& gameObject, const TypeRecord* type)
{
    return gameObject.QueryComponentByType(type) != nullptr;
}

bool IsPendingDerivedFrom(const ComponentAddList& pending, const TypeRecord* type)
{
    for (const ComponentToAdd& entry : pending)
    {
        if (entry.type->IsDerivedFrom(type))
            return true;
    }
    return false;
}

const TypeRecord* PendingConflict(const ComponentAddList& pending, const TypeRecord* type)
{
    const ComponentClassList& conflicts = GetConflictingComponentClasses(type);
    for (const ComponentToAdd& entry : pending)
    {
        for (const TypeRecord* conflict : conflicts)
        {
            if (entry.type->IsDerivedFrom(conflict))
                return conflict;
        }
    }
    return nullptr;
}

// "'A' or 'B'": the concrete classes that can meet an abstract requirement.
EngineString ConcreteClassNames(const TypeRecord* type)
{
    dynamic_array<const TypeRecord*> derived(kMemTempAlloc);
    FindDerivedClasses(type, derived, 1);
    EngineString names(kMemTempAlloc);
    for (size_t i = 0; i < derived.size(); ++i)
    {
        if (i != 0)
            names.append(" or ");
        names.append("'");
        names.append(derived[i]->className);
        names.append("'");
    }
    return names;
}

// The class a pending entry stands for: its script class, else the managed
// class of its engine type.
ScriptingClass* PendingManagedClass(const ComponentToAdd& entry)
{
    if (entry.scriptClass != nullptr)
        return entry.scriptClass;
    return GetManagedClassOfEngineType(entry.type);
}

bool IsScriptRequirementMet(const GameObject& gameObject, const ComponentAddList& pending, ScriptingClass* required)
{
    for (const ComponentToAdd& entry : pending)
    {
        if (IsManagedSubclassOf(PendingManagedClass(entry), required))
            return true;
    }
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        const Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component != nullptr && IsManagedSubclassOf(GetComponentManagedClass(*component), required))
            return true;
    }
    return false;
}

bool IsEngineNamespace(const char* name)
{
    static const char kEngineNamespace[] = "OrvixEngine";
    if (name == nullptr)
        return false;
    return CompareNoCase(name, kEngineNamespace) == 0 ||
           std::strncmp(name, "OrvixEngine.", sizeof(kEngineNamespace)) == 0;
}

// The type (and script class) that meets a script's requirement; false when
// the class is neither an engine component class nor a known script.
bool ResolveScriptRequirement(ScriptingClass* required, ComponentToAdd& resolved)
{
    ScriptComponentServices& scripts = GetScriptComponentServices();
    if (IsEngineNamespace(scripts.GetManagedClassNamespace(required)))
    {
        const TypeRecord* type = FindTypeByName(scripts.GetManagedClassName(required), 0);
        if (type != nullptr && type->IsDerivedFrom(Component::GetClassType()))
        {
            resolved = ComponentToAdd{type, nullptr};
            return true;
        }
    }
    const TypeRecord* monoBehaviour = GetMonoBehaviourType();
    if (monoBehaviour != nullptr && scripts.FindMonoScriptForClass(required) != nullptr)
    {
        resolved = ComponentToAdd{monoBehaviour, required};
        return true;
    }
    return false;
}

// Null when the script may be added, else the refusal's format.
const char* ScriptValidationFormat(MonoScript* script)
{
    ScriptComponentServices& scripts = GetScriptComponentServices();
    const int32_t status = scripts.GetScriptCompileStatus(script);
    if (status == kScriptValidBehaviour)
        return nullptr;
    if (status == kScriptClassNameMismatch)
        return "Can't add script behaviour %s. The scripts file name does not match the name of the class defined in "
               "the script!";
    if (scripts.IsEditorScript(script))
        return "Can't add script behaviour %s because it is an editor script. To attach a script it needs to be "
               "outside the 'Editor' folder.";
    switch (status)
    {
    case kScriptNotCompiled:
        return "Script %s has not finished compilation yet. Please wait until compilation of the script has finished "
               "and try again.";
    case kScriptClassAbstract:
        return "Can't add script behaviour %s. The script class can't be abstract!";
    case kScriptClassInterface:
        return "Can't add script behaviour %s. The script can't be an interface!";
    case kScriptClassGeneric:
        return "Can't add script behaviour %s. Generic MonoBehaviours are not supported!";
    default:
        return "Can't add script behaviour %s. The script needs to derive from MonoBehaviour!";
    }
}

bool CheckDisallowedMultipleScript(const GameObject& gameObject, ScriptingClass* scriptClass, EngineString* error)
{
    ScriptComponentServices& scripts = GetScriptComponentServices();
    ScriptingClass* single = scripts.CallGetParentTypeDisallowingMultipleInclusion(scriptClass);
    if (single == nullptr)
        return true;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        const Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component == nullptr || !IsScriptComponent(*component))
            continue;
        ScriptingClass* existing = scripts.GetScriptClass(*component);
        if (existing == nullptr || !IsManagedSubclassOf(existing, single))
            continue;
        const char* newName = scripts.GetManagedClassName(scriptClass);
        const char* singleName = scripts.GetManagedClassName(single);
        if (existing == single)
            SetError(error, PrintfToString("Can't add '%s' to %s because a '%s' is already added to the game object!",
                                           newName, gameObject.GetName(), singleName));
        else
            SetError(error,
                     PrintfToString("Can't add '%s' to %s because a '%s' is already added to the game "
                                    "object!\nA GameObject can only contain one '%s' component.",
                                    newName, gameObject.GetName(), scripts.GetManagedClassName(existing), singleName));
        return false;
    }
    return true;
}

bool PlanScriptRules(GameObject& gameObject, ScriptingClass* scriptClass, ComponentAddList& addList,
                     ComponentAddList& pending, EngineString* error)
{
    if (scriptClass == nullptr)
        return true;
    ScriptComponentServices& scripts = GetScriptComponentServices();
    if (MonoScript* script = scripts.FindMonoScriptForClass(scriptClass))
    {
        if (const char* format = ScriptValidationFormat(script))
        {
            SetError(error, PrintfToString(format, scripts.GetScriptName(script)));
            return false;
        }
    }
    if (!CheckDisallowedMultipleScript(gameObject, scriptClass, error))
        return false;
    dynamic_array<ScriptingClass*> required(kMemTempAlloc);
    scripts.CallGetRequiredComponents(scriptClass, required);
    for (ScriptingClass* requiredClass : required)
    {
        if (requiredClass == nullptr || IsScriptRequirementMet(gameObject, pending, requiredClass))
            continue;
        ComponentToAdd resolved{nullptr, nullptr};
        if (!ResolveScriptRequirement(requiredClass, resolved))
            continue;
        if (resolved.type->isAbstract)
        {
            CanAutoAddRequiredComponent(gameObject, resolved.type, error);
            return false;
        }
        if (!FindComponentsToAdd(gameObject, resolved.type, resolved.scriptClass, addList, pending, error))
            return false;
    }
    return true;
}

Component* ProduceComponent(const TypeRecord* type, EngineString* error)
{
    Object* object = ProduceObject(Component::GetClassType(), type, 0, kMemBaseObject, kObjectCreateNormal);
    if (object == nullptr)
    {
        SetError(error, PrintfToString("Failure to create component of type '%s' (0x%08X)", type->className,
                                       static_cast<uint32_t>(type->persistentTypeID)));
        return nullptr;
    }
    return static_cast<Component*>(object);
}

// The script's own code may destroy the component while it is assigned.
bool AssignScriptAndSurvive(Component& component, ScriptingClass* scriptClass, MonoScript* script)
{
    const InstanceID id = component.GetInstanceID();
    ScriptComponentServices& scripts = GetScriptComponentServices();
    if (script != nullptr)
        scripts.SetScript(component, script);
    else
        scripts.SetScriptClass(component, scriptClass);
    return InstanceIDToObject(id, false) == &component;
}

void LogWithGameObject(const EngineString& text, LogModeFlags mode, InstanceID id)
{
    LogMessage(text.c_str(), 0, "", __LINE__, mode, id, 0, 0);
}

ManagedObjectRef WrapperOf(Component* component)
{
    if (component == nullptr)
        return nullptr;
    return GetManagedWrapper(component, component->GetManagedHandle());
}
} // namespace

bool CanAddComponent(const GameObject& gameObject, const TypeRecord* type)
{
    if (type == nullptr)
        return false;
    if (HoldsComponentDerivedFrom(gameObject, type) && !IsMultipleComponentAllowed(type))
        return false;
    return FindConflictingComponent(gameObject, type) == nullptr;
}

Component* FindConflictingComponent(const GameObject& gameObject, const TypeRecord* type)
{
    const ComponentClassList& conflicts = GetConflictingComponentClasses(type);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        const uint32_t index = static_cast<uint32_t>(gameObject.GetComponentTypeIndexAtIndex(i));
        for (const TypeRecord* conflict : conflicts)
        {
            if (index - conflict->typeIndex < conflict->descendantCount)
                return gameObject.GetComponentPtrAtIndex(i);
        }
    }
    return nullptr;
}

bool CanAutoAddRequiredComponent(const GameObject& gameObject, const TypeRecord* requiredType, EngineString* error)
{
    if (!requiredType->isAbstract)
        return true;
    if (error != nullptr)
        *error =
            PrintfToString("Adding component failed. Add required component of type %s to the game object '%s' first.",
                           ConcreteClassNames(requiredType).c_str(), gameObject.GetName());
    return false;
}

bool FindComponentsToAdd(GameObject& gameObject, const TypeRecord* type, ScriptingClass* scriptClass,
                         ComponentAddList& addList, ComponentAddList& pending, EngineString* error)
{
    const char* name = gameObject.GetName();
    if (gameObject.IsBeingDestroyed())
    {
        SetError(error, "Can't add component to object that is being destroyed.");
        return false;
    }
    if (!type->IsDerivedFrom(Component::GetClassType()))
    {
        SetError(error,
                 PrintfToString("Can't add component because '%s' is not derived from Component.", type->className));
        return false;
    }
    if (Component* existing = FindConflictingComponent(gameObject, type))
    {
        SetError(error,
                 PrintfToString(
                     "Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
                     type->className, name, existing->GetType()->className));
        return false;
    }
    if (const TypeRecord* conflict = PendingConflict(pending, type))
    {
        SetError(error,
                 PrintfToString("Can't add component '%s' to %s because it conflicts with the '%s' derived component!",
                                type->className, name, conflict->className));
        return false;
    }
    if (!CanAddComponent(gameObject, type))
    {
        SetError(error,
                 PrintfToString(
                     "Can't add component '%s' to %s because such a component is already added to the game object!",
                     type->className, name));
        return false;
    }
    if (gameObject.IsPersistent() && (gameObject.GetHideFlags() & kHideFlagNotEditable) != 0)
    {
        SetError(error, PrintfToString("Can't add component '%s' to %s because the game object is a generated prefab "
                                       "and can only be modified through an AssetPostprocessor.",
                                       type->className, name));
        return false;
    }
    if (type->isAbstract)
    {
        SetError(error, PrintfToString("Cannot add component of type '%s' because it is abstract. Add component of "
                                       "type that is derived from '%s' instead.",
                                       type->className, type->className));
        return false;
    }
    pending.push_back(ComponentToAdd{type, scriptClass});
    // The list may grow while planning recursively: walk it by index.
    const ComponentClassList& required = GetRequiredComponentClasses(type);
    for (size_t i = 0; i < required.size(); ++i)
    {
        const TypeRecord* requirement = required[i];
        if (HoldsComponentDerivedFrom(gameObject, requirement) || IsPendingDerivedFrom(pending, requirement))
            continue;
        if (!CanAutoAddRequiredComponent(gameObject, requirement, error))
            return false;
        if (!FindComponentsToAdd(gameObject, requirement, nullptr, addList, pending, error))
            return false;
    }
    if (type == GetMonoBehaviourType() && !PlanScriptRules(gameObject, scriptClass, addList, pending, error))
        return false;
    addList.push_back(ComponentToAdd{type, scriptClass});
    return true;
}

bool WouldAddingAddTransform(GameObject& gameObject, const TypeRecord* type, ScriptingClass* scriptClass)
{
    if (type == nullptr)
        return false;
    ComponentAddList addList(kMemTempAlloc);
    ComponentAddList pending(kMemTempAlloc);
    if (!FindComponentsToAdd(gameObject, type, scriptClass, addList, pending, nullptr))
        return false;
    for (const ComponentToAdd& entry : addList)
    {
        if (entry.type->IsDerivedFrom(Transform::GetClassType()))
            return true;
    }
    return false;
}

Component* CreateAndAttachComponent(GameObject& gameObject, const TypeRecord* type, ScriptingClass* scriptClass,
                                    MonoScript* script, EngineString* error)
{
    if (type == nullptr)
        return nullptr;
    const TypeRecord* transformType = Transform::GetClassType();
    if (type == transformType && gameObject.QueryComponentOfExactClass(transformType) != nullptr)
    {
        SetError(error, PrintfToString("Can't add a %s component because one is already added.", type->className));
        return nullptr;
    }
    Component* component = ProduceComponent(type, error);
    if (component == nullptr)
        return nullptr;
    component->Reset();
    if (!type->IsDerivedFrom(transformType))
    {
        gameObject.AppendComponent(*component);
        if (IsScriptComponentType(type) && !AssignScriptAndSurvive(*component, scriptClass, script))
            return nullptr;
        component->Reset();
        component->AdjustDefaultsAfterReset();
    }
    else if (gameObject.QueryComponentByType(transformType) != nullptr)
    {
        gameObject.ReplaceTransformComponent(*component);
        static_cast<Transform*>(component)->ResetExtendedTransformData();
    }
    else
    {
        gameObject.InsertComponentAtFront(*component);
        component->Reset();
        component->AdjustDefaultsAfterReset();
    }
    MessageData data;
    data.type = Component::GetClassType();
    data.data = reinterpret_cast<intptr_t>(component);
    gameObject.SendMessage(kDidAddComponentMessage, data);
    component->AwakeAfterLoad(kAwakeFromAddComponent);
    return component;
}

Component* CreateAndAttachComponentWithScript(GameObject& gameObject, const TypeRecord* type, MonoScript* script,
                                              EngineString* error)
{
    ScriptingClass* scriptClass =
        script != nullptr ? GetScriptComponentServices().GetScriptManagedClass(script) : nullptr;
    return CreateAndAttachComponent(gameObject, type, scriptClass, script, error);
}

Component* CreateAndAttachComponentWithClass(GameObject& gameObject, const TypeRecord* type,
                                             ScriptingClass* scriptClass, EngineString* error)
{
    MonoScript* script =
        scriptClass != nullptr ? GetScriptComponentServices().FindMonoScriptForClass(scriptClass) : nullptr;
    return CreateAndAttachComponent(gameObject, type, scriptClass, script, error);
}

Component* AttachNewComponentUnchecked(GameObject& gameObject, const TypeRecord* type)
{
    if (type == nullptr)
        return nullptr;
    Component* component = ProduceComponent(type, nullptr);
    if (component == nullptr)
        return nullptr;
    component->Reset();
    gameObject.AppendComponent(*component);
    component->Reset();
    component->AdjustDefaultsAfterReset();
    component->AwakeAfterLoad(kAwakeFromAddComponent);
    return component;
}

Component* ReplaceTransformWithNew(GameObject& gameObject, const TypeRecord* transformType)
{
    const TypeRecord* baseTransform = Transform::GetClassType();
    if (transformType == nullptr || !transformType->IsDerivedFrom(baseTransform))
        return nullptr;
    Component* component = ProduceComponent(transformType, nullptr);
    if (component == nullptr)
        return nullptr;
    component->Reset();
    if (gameObject.QueryComponentByType(baseTransform) != nullptr)
        gameObject.ReplaceTransformComponent(*component);
    else
        gameObject.InsertComponentAtFront(*component);
    static_cast<Transform*>(component)->ResetExtendedTransformData();
    component->AwakeAfterLoad(kAwakeFromAddComponent);
    return component;
}

Component* CreateFreeComponent(const TypeRecord* type, MonoScript* script, EngineString* error)
{
    if (type == nullptr)
        return nullptr;
    Component* component = ProduceComponent(type, error);
    if (component == nullptr)
        return nullptr;
    component->Reset();
    if (IsScriptComponentType(type))
    {
        ScriptingClass* scriptClass =
            script != nullptr ? GetScriptComponentServices().GetScriptManagedClass(script) : nullptr;
        if (!AssignScriptAndSurvive(*component, scriptClass, script))
            return nullptr;
    }
    component->Reset();
    component->AdjustDefaultsAfterReset();
    component->AwakeAfterLoad(kAwakeFromAddComponent);
    return component;
}

Component* AddComponent(GameObject& gameObject, const TypeRecord* type, ScriptingClass* scriptClass,
                        EngineString* error)
{
    if (type == nullptr)
        return nullptr;
    ComponentAddList addList(kMemTempAlloc);
    ComponentAddList pending(kMemTempAlloc);
    if (!FindComponentsToAdd(gameObject, type, scriptClass, addList, pending, error) || addList.empty())
        return nullptr;
    ScriptComponentServices& scripts = GetScriptComponentServices();
    Component* last = nullptr;
    for (const ComponentToAdd& entry : addList)
    {
        MonoScript* script = entry.scriptClass != nullptr ? scripts.FindMonoScriptForClass(entry.scriptClass) : nullptr;
        EngineString stepError(kMemTempAlloc);
        last = CreateAndAttachComponent(gameObject, entry.type, entry.scriptClass, script,
                                        error != nullptr ? &stepError : nullptr);
        if (error != nullptr)
            error->append(stepError);
    }
    return last;
}

Component* AddComponentByName(GameObject& gameObject, const char* className, EngineString* error)
{
    if (className == nullptr)
        className = "";
    static const char kPrefix[] = "OrvixEngine.";
    if (std::strncmp(className, kPrefix, sizeof(kPrefix) - 1) == 0)
        className += sizeof(kPrefix) - 1;
    const TypeRecord* type = FindTypeByName(className, 0);
    if (type != nullptr && type->IsDerivedFrom(Component::GetClassType()))
        return AddComponent(gameObject, type, nullptr, error);
    ScriptComponentServices& scripts = GetScriptComponentServices();
    const TypeRecord* monoBehaviour = GetMonoBehaviourType();
    if (monoBehaviour != nullptr)
    {
        if (MonoScript* script = scripts.FindMonoScriptByClassName(className))
            return AddComponent(gameObject, monoBehaviour, scripts.GetScriptManagedClass(script), error);
    }
    if (type != nullptr)
        SetError(error, PrintfToString("Can't add component because '%s' is not derived from Component.", className));
    else
        SetError(error, PrintfToString("Can't add component because class '%s' doesn't exist!", className));
    return nullptr;
}

void AddComponentsByNamesV(GameObject& gameObject, const char* firstName, va_list names)
{
    for (const char* name = firstName; name != nullptr; name = va_arg(names, const char*))
    {
        EngineString error(kMemTempAlloc);
        if (AddComponentByName(gameObject, name, &error) == nullptr && !error.empty())
            LogMessage(error.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
    }
}

void AddComponentsByNames(GameObject& gameObject, const char* firstName, ...)
{
    va_list names;
    va_start(names, firstName);
    AddComponentsByNamesV(gameObject, firstName, names);
    va_end(names);
}

namespace
{
GameObject* NewRegisteredGameObject()
{
    ObjectFactory factory = GameObject::GetClassType()->factory;
    if (factory == nullptr)
        return nullptr;
    Object* object = factory(kMemBaseObject, kObjectCreateNormal);
    if (object == nullptr)
        return nullptr;
    AssignInstanceIDAndRegister(object);
    return static_cast<GameObject*>(object);
}
} // namespace

GameObject* CreateGameObjectV(const char* name, const char* firstComponent, va_list components)
{
    GameObject* gameObject = NewRegisteredGameObject();
    if (gameObject == nullptr)
        return nullptr;
    InitializeNewGameObject(*gameObject, name != nullptr ? name : "");
    AddComponentsByNamesV(*gameObject, firstComponent, components);
    return gameObject;
}

GameObject* CreateGameObject(const char* name, const char* firstComponent, ...)
{
    va_list components;
    va_start(components, firstComponent);
    GameObject* gameObject = CreateGameObjectV(name, firstComponent, components);
    va_end(components);
    return gameObject;
}

GameObject* CreateGameObjectWithComponents(const char* name, bool activate, uint32_t hideFlags,
                                           const char* firstComponent, ...)
{
    GameObject* gameObject = NewRegisteredGameObject();
    if (gameObject == nullptr)
        return nullptr;
    gameObject->SetHideFlags(hideFlags);
    InitializeNewObject(*gameObject, name != nullptr ? name : "");
    if (activate)
        gameObject->Activate();
    va_list components;
    va_start(components, firstComponent);
    AddComponentsByNamesV(*gameObject, firstComponent, components);
    va_end(components);
    return gameObject;
}

GameObject* CreateGameObjectFromScript(const char* name)
{
    return CreateGameObject(name != nullptr ? name : "New Game Object", "Transform", nullptr);
}

ManagedObjectRef AddComponentByNameFromScript(GameObject& gameObject, const char* className)
{
    EngineString error(kMemTempAlloc);
    Component* component = AddComponentByName(gameObject, className, &error);
    if (!error.empty())
        LogWithGameObject(error, kLogModeLog, gameObject.GetInstanceID());
    return WrapperOf(component);
}

ManagedObjectRef AddComponentByTypeFromScript(GameObject& gameObject, ManagedObjectRef systemType)
{
    ScriptComponentServices& scripts = GetScriptComponentServices();
    const InstanceID id = gameObject.GetInstanceID();
    ScriptingClass* klass = ManagedClassFromType(systemType);
    if (klass == nullptr)
    {
        LogWithGameObject("AddComponent asking for invalid type", kLogModeScriptWarning, id);
        return nullptr;
    }
    ScriptingClass* monoBehaviourClass = scripts.GetMonoBehaviourClass();
    const TypeRecord* type = nullptr;
    ScriptingClass* scriptClass = nullptr;
    if (klass == monoBehaviourClass)
    {
        LogWithGameObject("AddComponent with MonoBehaviour is not allowed. Create a class that derives from "
                          "MonoBehaviour and add it instead.",
                          kLogModeError, id);
        return nullptr;
    }
    if (monoBehaviourClass != nullptr && IsManagedSubclassOf(klass, monoBehaviourClass))
    {
        if (scripts.FindMonoScriptForClass(klass) == nullptr)
            scripts.CreateMonoScriptForClass(klass);
        type = GetMonoBehaviourType();
        scriptClass = klass;
    }
    else
    {
        const char* className = scripts.GetManagedClassName(klass);
        type = FindTypeByName(className, 0);
        if (type == nullptr)
        {
            LogWithGameObject(
                PrintfToString("AddComponent asking for \"%s\" which is not a Orvix engine type.", className),
                kLogModeScriptWarning, id);
            return nullptr;
        }
    }
    EngineString error(kMemTempAlloc);
    Component* component = AddComponent(gameObject, type, scriptClass, &error);
    if (component != nullptr)
        return WrapperOf(component);
    if (!error.empty())
        LogWithGameObject(error, kLogModeLog, FindInObjectRegistry(id) != nullptr ? id : 0);
    return nullptr;
}
