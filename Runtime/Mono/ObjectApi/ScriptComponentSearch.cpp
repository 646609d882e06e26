#include "Runtime/Mono/ObjectApi/ScriptComponentSearch.h"

#include <cstring>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/ManagedArgumentErrors.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ManagedWrapper.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/ObjectApi/ScriptMethods.h"
#include "Runtime/Mono/ScriptComponentServices.h"
#include "Runtime/Mono/ScriptableObjects/ScriptableObjectCreation.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "artifacts/generated/common/runtime/ManagedListFields.h"

namespace
{
enum MatchKind
{
    kMatchEngineType = 0,
    kMatchScriptClass = 1,
    kMatchInterface = 2,
};

// Decided once per query; the engine-type kind then needs no runtime call.
struct Matcher
{
    MatchKind kind;
    MonoClass* klass;
    const TypeRecord* type;
    uint32_t behaviourIndex;

    bool Matches(const GameObject& gameObject, int index) const
    {
        const uint32_t typeIndex = uint32_t(gameObject.GetComponentTypeIndexAtIndex(index));
        switch (kind)
        {
        case kMatchEngineType:
            return typeIndex - type->typeIndex < type->descendantCount;
        case kMatchScriptClass:
        {
            if (typeIndex != behaviourIndex)
                return false;
            MonoClass* script =
                static_cast<const MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(index))->GetScriptClass();
            return script != nullptr && IsManagedSubclassOfNoInterfaces(script, klass);
        }
        case kMatchInterface:
        {
            Component* component = gameObject.GetComponentPtrAtIndex(index);
            MonoClass* own = nullptr;
            if (typeIndex == behaviourIndex)
                own = static_cast<const MonoBehaviour*>(component)->GetScriptClass();
            else
            {
                // The wrapper class bound to the exact engine type; a class
                // inherited from a base type does not count.
                const TypeRecord* exact = component->GetType();
                own = reinterpret_cast<MonoClass*>(GetManagedClassOfEngineType(exact));
                if (own != nullptr && GetManagedClassUserData(own) != exact)
                    own = nullptr;
            }
            return own != nullptr && IsManagedSubclassOf(own, klass);
        }
        }
        return false;
    }
};

Matcher MakeMatcher(MonoClass* klass)
{
    Matcher matcher{kMatchScriptClass, klass, nullptr, MonoBehaviour::GetClassType()->typeIndex};
    if (const TypeRecord* type = static_cast<const TypeRecord*>(GetManagedClassUserData(klass)))
    {
        matcher.kind = kMatchEngineType;
        matcher.type = type;
    }
    else if (IsManagedInterface(klass))
    {
        matcher.kind = kMatchInterface;
    }
    return matcher;
}

GameObject* GameObjectOf(Transform& transform)
{
    return transform.GetGameObjectPtr();
}

// The per-object step: first or all matches on one game object.
bool SearchObject(const GameObject& gameObject, const Matcher& matcher, bool single, dynamic_array<Component*>& out)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!matcher.Matches(gameObject, i))
            continue;
        out.push_back(gameObject.GetComponentPtrAtIndex(i));
        if (single)
            return true;
    }
    return false;
}

// Down: the object itself always, then each child entered when inactive ones
// are asked for or its own flag is set.
bool SearchChildren(GameObject& gameObject, const Matcher& matcher, bool single, bool includeInactive,
                    dynamic_array<Component*>& out)
{
    if (SearchObject(gameObject, matcher, single, out))
        return true;
    Transform* transform = gameObject.QueryComponent<Transform>();
    if (transform == nullptr)
        return false;
    for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
    {
        GameObject* child = GameObjectOf(transform->GetChild(i));
        if (child == nullptr || (!includeInactive && !child->IsSelfActive()))
            continue;
        if (SearchChildren(*child, matcher, single, includeInactive, out))
            return true;
    }
    return false;
}

// Up: inactive objects are passed over and the walk goes on to their parents.
bool SearchParents(GameObject& gameObject, const Matcher& matcher, bool single, bool includeInactive,
                   dynamic_array<Component*>& out)
{
    for (GameObject* current = &gameObject; current != nullptr;)
    {
        if ((includeInactive || current->IsActive()) && SearchObject(*current, matcher, single, out))
            return true;
        Transform* transform = current->QueryComponent<Transform>();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        current = parent != nullptr ? GameObjectOf(*parent) : nullptr;
    }
    return false;
}

ManagedObjectRef WrapperOf(Component* component)
{
    return component != nullptr ? GetManagedWrapper(component, component->GetManagedHandle()) : nullptr;
}

void FillList(ManagedObjectRef list, const dynamic_array<Component*>& found)
{
    const ManagedListFields* fields = ManagedListFields::Of(list);
    if (fields == nullptr)
        return;
    const int32_t count = int32_t(found.size());
    ScriptingArray* items = fields->GetItems(list);
    if (items == nullptr || GetManagedArrayLength(items) < count)
        items = fields->ReplaceItems(list, count);
    if (items == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i)
        SetManagedArrayObject(items, i, WrapperOf(found[size_t(i)]));
    fields->SetCount(list, count);
    fields->BumpVersion(list);
}
} // namespace

ManagedObjectRef RunComponentQuery(const ComponentSearchRequest& query)
{
    MonoClass* klass = query.managedType != nullptr ? ManagedClassFromTypeObject(query.managedType) : nullptr;
    if (klass == nullptr)
    {
        RaiseArgumentError("Type cannot be null.");
        return nullptr;
    }
    if (query.gameObject == nullptr)
        return nullptr;
    const Matcher matcher = MakeMatcher(klass);
    const bool single = query.singleResult != 0;
    const bool includeInactive = query.includeInactive != 0;
    dynamic_array<Component*> found(kMemTempAlloc);
    if (query.recursive == 0)
        SearchObject(*query.gameObject, matcher, single, found);
    else if (query.direction == kComponentSearchParents)
        SearchParents(*query.gameObject, matcher, single, includeInactive, found);
    else
        SearchChildren(*query.gameObject, matcher, single, includeInactive, found);

    if (single)
        return found.empty() ? nullptr : WrapperOf(found[0]);
    if (query.resultList != nullptr)
    {
        FillList(query.resultList, found);
        return nullptr;
    }
    MonoClass* elementClass = query.typedResult != 0
                                  ? klass
                                  : reinterpret_cast<MonoClass*>(GetManagedClassOfEngineType(Component::GetClassType()));
    ScriptingArray* array =
        NewManagedArray(reinterpret_cast<ScriptingClass*>(elementClass), int(sizeof(ManagedObjectRef)), int(found.size()));
    for (size_t i = 0; array != nullptr && i < found.size(); ++i)
        SetManagedArrayObject(array, int(i), WrapperOf(found[i]));
    return reinterpret_cast<ManagedObjectRef>(array);
}

ManagedObjectRef GetComponentFastPath(GameObject& gameObject, ManagedObjectRef type)
{
    MonoClass* klass = type != nullptr ? ManagedClassFromTypeObject(type) : nullptr;
    if (klass == nullptr)
    {
        RaiseArgumentError("Type cannot be null.");
        return nullptr;
    }
    if (const TypeRecord* engineType = static_cast<const TypeRecord*>(GetManagedClassUserData(klass)))
        return WrapperOf(gameObject.QueryComponentByType(engineType));
    ComponentSearchRequest query;
    query.gameObject = &gameObject;
    query.managedType = type;
    query.singleResult = 1;
    query.includeInactive = 1;
    query.direction = kComponentSearchChildren;
    return RunComponentQuery(query);
}

ManagedObjectRef GetComponentByName(GameObject& gameObject, const char* name)
{
    if (name == nullptr)
        return nullptr;
    const TypeRecord* type = FindTypeByName(name, 0);
    if (type != nullptr && type->IsDerivedFrom(Component::GetClassType()))
        return WrapperOf(gameObject.QueryComponentByType(type));

    const TypeRecord* behaviourType = MonoBehaviour::GetClassType();
    ManagedScriptRecord script;
    MonoClass* klass = FindMonoScriptByClassName(name, script) ? script.klass : nullptr;
    if (klass == nullptr)
    {
        if (name[0] == '\0')
            return nullptr;
        // Without a script asset of the name, the behaviours' own scripts
        // decide; the last one of that name wins.
        ScriptComponentServices& scripts = GetScriptComponentServices();
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Component* component = gameObject.GetComponentPtrAtIndex(i);
            if (!component->IsDerivedFrom(behaviourType))
                continue;
            EngineString fullName(kMemTempAlloc);
            scripts.GetScriptFullClassName(*component, fullName);
            if (std::strcmp(fullName.c_str(), name) == 0)
                klass = static_cast<MonoBehaviour*>(component)->GetScriptClass();
        }
        if (klass == nullptr)
            return nullptr;
    }
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (!component->IsDerivedFrom(behaviourType))
            continue;
        ManagedObjectRef instance = static_cast<MonoBehaviour*>(component)->GetInstance();
        if (instance != nullptr && IsManagedSubclassOf(GetManagedObjectMonoClass(instance), klass))
            return instance;
    }
    return nullptr;
}

ScriptingArray* NewManagedArrayFromObjects(const ManagedObjectRef* objects, int32_t count, MonoClass* elementClass)
{
    ScriptingArray* array =
        NewManagedArray(reinterpret_cast<ScriptingClass*>(elementClass), int(sizeof(ManagedObjectRef)), count);
    for (int32_t i = 0; array != nullptr && i < count; ++i)
        SetManagedArrayObject(array, i, objects[i]);
    return array;
}
