#include "Runtime/Objects/RemoveComponent.h"

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Objects/ComponentRequirements.h"
#include "Runtime/Objects/GameObject.h"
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
} // namespace

bool CanRemoveComponent(const Component& component, const TypeRecord* replacement, EngineString* error)
{
    // Script requirements (and with them the replacement type) join here once
    // script components can name their required classes.
    (void)replacement;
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
    EngineString dependents(kMemTempAlloc);
    int sameClassCount = 0;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        const Component* entry = gameObject->GetComponentPtrAtIndex(i);
        if (entry == nullptr)
            continue;
        const TypeRecord* entryType = entry->GetType();
        // Exact membership: a filter needing the abstract audio base does not
        // pin the audio source that meets it.
        if (ListsExactClass(GetRequiredComponentClasses(entryType), type))
        {
            if (!dependents.empty())
                dependents.append(", ");
            dependents.append(entryType->className);
        }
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
        *error = PrintfToString("Can't remove %s because %s depends on it", type->className, dependents.c_str());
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
