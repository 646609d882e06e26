#include "Runtime/Objects/RemoveComponent.h"

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ScriptComponentServices.h"
#include "Runtime/Objects/ComponentRequirements.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ScriptComponentAccess.h"
#include "Runtime/Objects/Transform.h"

namespace
{
constexpr uint32_t kHideFlagDontDestroyFromScript = 64;

bool ListsExactClass(const ComponentClassList& classes, const TypeRecord* type)
{
    for (const TypeRecord* member : classes)
    {
        if (member == type)
            return true;
    }
    return false;
}

void AppendDependent(EngineString& dependents, const char* name, const char* suffix)
{
    if (!dependents.empty())
        dependents.append(", ");
    dependents.append(name);
    dependents.append(suffix);
}

// Whether a component other than the removed one and the dependent itself,
// or the replacement type, provides the required class.
bool IsRequirementMetOtherwise(const GameObject& gameObject, const Component& removed, const Component& dependent,
                               const TypeRecord* replacement, ScriptingClass* required)
{
    if (replacement != nullptr && IsManagedSubclassOf(GetManagedClassOfEngineType(replacement), required))
        return true;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        const Component* other = gameObject.GetComponentPtrAtIndex(i);
        if (other == nullptr || other == &removed || other == &dependent)
            continue;
        if (IsManagedSubclassOf(GetComponentManagedClass(*other), required))
            return true;
    }
    return false;
}

bool ScriptDependsOn(const GameObject& gameObject, const Component& script, ScriptingClass* scriptClass,
                     const Component& removed, const TypeRecord* replacement)
{
    ScriptComponentServices& scripts = GetScriptComponentServices();
    ScriptingClass* removedClass = GetComponentManagedClass(removed);
    if (removedClass == nullptr)
        return false;
    dynamic_array<ScriptingClass*> required(kMemTempAlloc);
    scripts.CallGetRequiredComponents(scriptClass, required);
    for (ScriptingClass* requiredClass : required)
    {
        // A requirement of a base class pins every component derived from it.
        if (requiredClass == nullptr || !IsManagedSubclassOf(removedClass, requiredClass))
            continue;
        if (!IsRequirementMetOtherwise(gameObject, removed, script, replacement, requiredClass))
            return true;
    }
    return false;
}
} // namespace

bool CanRemoveComponent(const Component& component, const TypeRecord* replacement, EngineString* error)
{
    const GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) < 0)
        return false;
    const TypeRecord* type = component.GetType();
    if (type == Transform::GetClassType())
    {
        if (error != nullptr)
            *error = PrintfToString(
                "Can't destroy Transform component of '%s'. If you want to destroy the game object, please call "
                "'Destroy' on the game object instead. Destroying the transform component is not allowed.",
                gameObject->GetName());
        return false;
    }
    ScriptComponentServices& scripts = GetScriptComponentServices();
    EngineString dependents(kMemTempAlloc);
    int sameClassCount = 0;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        const Component* entry = gameObject->GetComponentPtrAtIndex(i);
        if (entry == nullptr)
            continue;
        if (IsScriptComponent(*entry))
        {
            ScriptingClass* scriptClass = scripts.GetScriptClass(*entry);
            if (scriptClass != nullptr && ScriptDependsOn(*gameObject, *entry, scriptClass, component, replacement))
                AppendDependent(dependents, scripts.GetManagedClassName(scriptClass), " (Script)");
            continue;
        }
        const TypeRecord* entryType = entry->GetType();
        // Exact membership: a filter needing the abstract audio base does not
        // pin the audio source that meets it.
        if (ListsExactClass(GetRequiredComponentClasses(entryType), type))
            AppendDependent(dependents, entryType->className, "");
        if (entryType == type)
            ++sameClassCount;
    }
    if (dependents.empty() || sameClassCount > 1)
    {
        if (error != nullptr)
            *error = EngineString();
        return true;
    }
    if (error != nullptr)
    {
        EngineString removedName(kMemTempAlloc);
        if (IsScriptComponent(component))
        {
            removedName = scripts.GetManagedClassName(scripts.GetScriptClass(component));
            removedName.append(" (Script)");
        }
        else
        {
            removedName = type->className;
        }
        *error = PrintfToString("Can't remove %s because %s depends on it", removedName.c_str(), dependents.c_str());
    }
    return false;
}

bool CanRemoveComponentNoReplacement(const Component& component, EngineString* error)
{
    return CanRemoveComponent(component, nullptr, error);
}

bool CheckDestroyAllowed(const Object* object)
{
    if (object == nullptr || (object->GetHideFlags() & kHideFlagDontDestroyFromScript) == 0)
        return true;
    const EngineString message =
        PrintfToString("Destroying object \"%s\" is not allowed at this time.", object->GetName());
    LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, object->GetInstanceID(), 0, 0);
    return false;
}
