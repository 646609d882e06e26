#include "Runtime/Objects/AddComponent.h"

#include <cstring>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Objects/ComponentRequirements.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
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

bool FindComponentsToAdd(GameObject& gameObject, const TypeRecord* type, ComponentAddList& addList,
                         ComponentAddList& pending, EngineString* error)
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
    pending.push_back(ComponentToAdd{type, nullptr});
    // The list may grow while planning recursively: walk it by index.
    const ComponentClassList& required = GetRequiredComponentClasses(type);
    for (size_t i = 0; i < required.size(); ++i)
    {
        const TypeRecord* requirement = required[i];
        if (HoldsComponentDerivedFrom(gameObject, requirement) || IsPendingDerivedFrom(pending, requirement))
            continue;
        if (!CanAutoAddRequiredComponent(gameObject, requirement, error))
            return false;
        if (!FindComponentsToAdd(gameObject, requirement, addList, pending, error))
            return false;
    }
    addList.push_back(ComponentToAdd{type, nullptr});
    return true;
}

bool WouldAddingAddTransform(GameObject& gameObject, const TypeRecord* type)
{
    if (type == nullptr)
        return false;
    ComponentAddList addList(kMemTempAlloc);
    ComponentAddList pending(kMemTempAlloc);
    if (!FindComponentsToAdd(gameObject, type, addList, pending, nullptr))
        return false;
    for (const ComponentToAdd& entry : addList)
    {
        if (entry.type->IsDerivedFrom(Transform::GetClassType()))
            return true;
    }
    return false;
}

Component* CreateAndAttachComponent(GameObject& gameObject, const TypeRecord* type, EngineString* error)
{
    if (type == nullptr)
        return nullptr;
    const TypeRecord* transformType = Transform::GetClassType();
    if (type == transformType && gameObject.QueryComponentOfExactClass(transformType) != nullptr)
    {
        SetError(error, PrintfToString("Can't add a %s component because one is already added.", type->className));
        return nullptr;
    }
    Object* object = ProduceObject(Component::GetClassType(), type, 0, kMemBaseObject, kObjectCreateNormal);
    if (object == nullptr)
    {
        SetError(error, PrintfToString("Failure to create component of type '%s' (0x%08X)", type->className,
                                       static_cast<uint32_t>(type->persistentTypeID)));
        return nullptr;
    }
    auto* component = static_cast<Component*>(object);
    component->Reset();
    if (!type->IsDerivedFrom(transformType))
    {
        gameObject.AppendComponent(*component);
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

Component* AddComponent(GameObject& gameObject, const TypeRecord* type, EngineString* error)
{
    if (type == nullptr)
        return nullptr;
    ComponentAddList addList(kMemTempAlloc);
    ComponentAddList pending(kMemTempAlloc);
    if (!FindComponentsToAdd(gameObject, type, addList, pending, error) || addList.empty())
        return nullptr;
    Component* last = nullptr;
    for (const ComponentToAdd& entry : addList)
    {
        EngineString stepError(kMemTempAlloc);
        last = CreateAndAttachComponent(gameObject, entry.type, error != nullptr ? &stepError : nullptr);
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
        return AddComponent(gameObject, type, error);
    // Script classes are looked up here once the script layer provides them.
    if (type != nullptr)
        SetError(error, PrintfToString("Can't add component because '%s' is not derived from Component.", className));
    else
        SetError(error, PrintfToString("Can't add component because class '%s' doesn't exist!", className));
    return nullptr;
}
