#include "artifacts/generated/common/runtime/ComponentBindings.gen.h"

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "artifacts/generated/common/runtime/GameObjectBindings.gen.h"
#include "artifacts/generated/common/runtime/ScriptingObjectAccess.h"

namespace
{
// Null when the self check raised or the component is not attached.
GameObject* GameObjectOfSelf(ManagedObjectRef self)
{
    Component* component = NativeSelfOrRaise<Component>(self);
    return component != nullptr ? component->GetGameObjectPtr() : nullptr;
}
} // namespace

namespace ComponentBindings
{
ManagedObjectRef get_transform(ManagedObjectRef self)
{
    Component* component = NativeSelfOrRaise<Component>(self);
    if (component == nullptr)
        return nullptr;
    GameObject* gameObject = component->GetGameObjectPtr();
    if (gameObject == nullptr)
    {
        RaiseEngineException("The component is not attached to any game object!");
        return nullptr;
    }
    return GameObjectBindings::TransformWrapperOf(*gameObject);
}

ManagedObjectRef get_gameObject(ManagedObjectRef self)
{
    return ManagedWrapperOf(GameObjectOfSelf(self));
}

void GetComponentFastPath(ManagedObjectRef self, ManagedObjectRef type, void* slotEnd)
{
    ManagedObjectRef* slot = static_cast<ManagedObjectRef*>(slotEnd) - 1;
    Component* component = NativeObjectOf<Component>(self);
    GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr)
    {
        *slot = nullptr;
        RaiseNullReference(self);
        return;
    }
    *slot = GetComponentFastPathForScripting(gameObject, type);
}

ManagedObjectRef GetComponent(ManagedObjectRef self, ManagedStringRef className)
{
    GameObject* gameObject = GameObjectOfSelf(self);
    if (gameObject == nullptr)
        return nullptr;
    const EngineString name = EngineStringFromManaged(className);
    return GetComponentByNameForScripting(gameObject, name.c_str());
}

void GetComponentsForListInternal(ManagedObjectRef self, ManagedObjectRef searchType, ManagedObjectRef resultList)
{
    GameObject* gameObject = GameObjectOfSelf(self);
    if (gameObject == nullptr)
        return;
    ComponentSearchRequest request;
    request.gameObject = gameObject;
    request.managedType = searchType;
    request.resultList = resultList;
    request.recursive = 0;
    request.singleResult = 0;
    request.includeInactive = 1;
    request.direction = kComponentSearchChildren;
    request.typedResult = 0;
    request.firstFurtherFlag = 1;
    request.secondFurtherFlag = 1;
    FindComponentsForScripting(request);
}

void SendMessageUpwards(ManagedObjectRef self, ManagedStringRef methodName, ManagedObjectRef value, int32_t options)
{
    if (GameObject* gameObject = GameObjectOfSelf(self))
        SendMessageUpwardsForScripting(gameObject, EngineStringFromManaged(methodName).c_str(), value, options);
}

void SendMessage(ManagedObjectRef self, ManagedStringRef methodName, ManagedObjectRef value, int32_t options)
{
    if (GameObject* gameObject = GameObjectOfSelf(self))
        SendMessageForScripting(gameObject, EngineStringFromManaged(methodName).c_str(), value, options);
}

void BroadcastMessage(ManagedObjectRef self, ManagedStringRef methodName, ManagedObjectRef parameter, int32_t options)
{
    if (GameObject* gameObject = GameObjectOfSelf(self))
        BroadcastMessageForScripting(gameObject, EngineStringFromManaged(methodName).c_str(), parameter, options);
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.Component::get_transform", InternalCallAddress(&get_transform)},
    {"OrvixEngine.Component::get_gameObject", InternalCallAddress(&get_gameObject)},
    {"OrvixEngine.Component::GetComponentFastPath", InternalCallAddress(&GetComponentFastPath)},
    {"OrvixEngine.Component::GetComponent", InternalCallAddress(&GetComponent)},
    {"OrvixEngine.Component::GetComponentsForListInternal", InternalCallAddress(&GetComponentsForListInternal)},
    {"OrvixEngine.Component::SendMessageUpwards", InternalCallAddress(&SendMessageUpwards)},
    {"OrvixEngine.Component::SendMessage", InternalCallAddress(&SendMessage)},
    {"OrvixEngine.Component::BroadcastMessage", InternalCallAddress(&BroadcastMessage)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace ComponentBindings
