#include "artifacts/generated/common/runtime/GameObjectBindings.gen.h"

#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Objects/AddComponent.h"
#include "Runtime/Objects/ComponentQueries.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Primitives/PrimitiveCreation.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform.h"
#include "artifacts/generated/common/runtime/ScriptingObjectAccess.h"

namespace
{
GameObject* SelfOrRaise(ManagedObjectRef self)
{
    return NativeSelfOrRaise<GameObject>(self);
}

ComponentSearchRequest SearchRequest(GameObject& gameObject, ManagedObjectRef type)
{
    ComponentSearchRequest request;
    request.gameObject = &gameObject;
    request.managedType = type;
    request.firstFurtherFlag = 1;
    return request;
}

// Single-result searches give their component typed as the search type.
ManagedObjectRef FindSingle(ManagedObjectRef self, ManagedObjectRef type, bool recursive, bool includeInactive,
                            ComponentSearchDirection direction, bool secondFurtherFlag)
{
    GameObject* gameObject = SelfOrRaise(self);
    if (gameObject == nullptr)
        return nullptr;
    ComponentSearchRequest request = SearchRequest(*gameObject, type);
    request.recursive = recursive ? 1 : 0;
    request.singleResult = 1;
    request.includeInactive = includeInactive ? 1 : 0;
    request.direction = direction;
    request.typedResult = 1;
    request.secondFurtherFlag = secondFurtherFlag ? 1 : 0;
    return FindComponentsForScripting(request);
}
} // namespace

namespace GameObjectBindings
{
ManagedObjectRef TransformWrapperOf(GameObject& gameObject)
{
    if (gameObject.GetComponentCount() == 0)
        return nullptr;
    return ManagedWrapperOf(gameObject.GetComponentPtrAtIndex(0));
}

ManagedObjectRef CreatePrimitive(int32_t type)
{
    return ManagedWrapperOf(::CreatePrimitive(type));
}

ManagedObjectRef GetComponent(ManagedObjectRef self, ManagedObjectRef type)
{
    return FindSingle(self, type, false, true, kComponentSearchChildren, true);
}

void GetComponentFastPath(ManagedObjectRef self, ManagedObjectRef type, void* slotEnd)
{
    ManagedObjectRef* slot = static_cast<ManagedObjectRef*>(slotEnd) - 1;
    GameObject* gameObject = NativeObjectOf<GameObject>(self);
    if (gameObject == nullptr)
    {
        *slot = nullptr;
        RaiseNullReference(self);
        return;
    }
    *slot = GetComponentFastPathForScripting(gameObject, type);
}

ManagedObjectRef GetComponentByName(ManagedObjectRef self, ManagedStringRef className)
{
    GameObject* gameObject = SelfOrRaise(self);
    if (gameObject == nullptr)
        return nullptr;
    return GetComponentByNameForScripting(gameObject, EngineStringFromManaged(className).c_str());
}

ManagedObjectRef GetComponentInChildren(ManagedObjectRef self, ManagedObjectRef type, uint8_t includeInactive)
{
    return FindSingle(self, type, true, includeInactive != 0, kComponentSearchChildren, false);
}

ManagedObjectRef GetComponentInParent(ManagedObjectRef self, ManagedObjectRef type)
{
    return FindSingle(self, type, true, false, kComponentSearchParents, false);
}

ManagedObjectRef GetComponentsInternal(ManagedObjectRef self, ManagedObjectRef type, uint8_t typedResult,
                                       uint8_t recursive, uint8_t includeInactive, uint8_t reverse,
                                       ManagedObjectRef resultList)
{
    GameObject* gameObject = SelfOrRaise(self);
    if (gameObject == nullptr)
        return nullptr;
    ComponentSearchRequest request = SearchRequest(*gameObject, type);
    request.resultList = resultList;
    request.recursive = recursive != 0 ? 1 : 0;
    request.singleResult = 0;
    request.includeInactive = includeInactive != 0 ? 1 : 0;
    request.direction = reverse != 0 ? kComponentSearchParents : kComponentSearchChildren;
    request.typedResult = typedResult != 0 ? 1 : 0;
    request.secondFurtherFlag = 1;
    return FindComponentsForScripting(request);
}

ManagedObjectRef AddComponentInternal(ManagedObjectRef self, ManagedStringRef className)
{
    GameObject* gameObject = SelfOrRaise(self);
    if (gameObject == nullptr)
        return nullptr;
    return AddComponentByNameFromScript(*gameObject, EngineStringFromManaged(className).c_str());
}

ManagedObjectRef get_transform(ManagedObjectRef self)
{
    GameObject* gameObject = SelfOrRaise(self);
    return gameObject != nullptr ? TransformWrapperOf(*gameObject) : nullptr;
}

int32_t get_layer(ManagedObjectRef self)
{
    GameObject* gameObject = SelfOrRaise(self);
    return gameObject != nullptr ? static_cast<int32_t>(gameObject->GetLayer()) : 0;
}

void set_layer(ManagedObjectRef self, int32_t layer)
{
    // The GameObject refuses values outside 0-31 (tested unsigned) with its message.
    if (GameObject* gameObject = SelfOrRaise(self))
        gameObject->SetLayer(static_cast<uint32_t>(layer));
}

bool get_active(ManagedObjectRef self)
{
    GameObject* gameObject = SelfOrRaise(self);
    return gameObject != nullptr && gameObject->IsActive();
}

void set_active(ManagedObjectRef self, uint8_t value)
{
    if (GameObject* gameObject = SelfOrRaise(self))
        gameObject->SetActive(value != 0);
}

void SetActive(ManagedObjectRef self, uint8_t value)
{
    set_active(self, value);
}

bool get_activeSelf(ManagedObjectRef self)
{
    GameObject* gameObject = SelfOrRaise(self);
    return gameObject != nullptr && gameObject->IsSelfActive();
}

bool get_activeInHierarchy(ManagedObjectRef self)
{
    return get_active(self);
}

void SetActiveRecursively(ManagedObjectRef self, uint8_t value)
{
    if (GameObject* gameObject = SelfOrRaise(self))
        gameObject->SetActiveRecursively(value != 0);
}

bool get_isStatic(ManagedObjectRef self)
{
    GameObject* gameObject = SelfOrRaise(self);
    return gameObject != nullptr && gameObject->IsStatic();
}

void set_isStatic(ManagedObjectRef self, uint8_t value)
{
    if (GameObject* gameObject = SelfOrRaise(self))
        gameObject->SetIsStatic(value != 0);
}

bool get_isStaticBatchable(ManagedObjectRef self)
{
    GameObject* gameObject = SelfOrRaise(self);
    return gameObject != nullptr && gameObject->IsStaticBatchable();
}

ManagedStringRef get_tag(ManagedObjectRef self)
{
    GameObject* gameObject = SelfOrRaise(self);
    if (gameObject == nullptr)
        return nullptr;
    const TagManager* tags = GetTagManager();
    if (tags == nullptr || tags->TagToString(gameObject->GetTag()).empty())
    {
        RaiseEngineException("GameObject has undefined tag!");
        return nullptr;
    }
    return NewManagedStringFrom(tags->TagToString(gameObject->GetTag()));
}

void set_tag(ManagedObjectRef self, ManagedStringRef tagName)
{
    GameObject* context = NativeObjectOf<GameObject>(self);
    const int32_t tag = TagFromManagedStringOrLog(tagName, context);
    if (tag == -1)
        return;
    if (GameObject* gameObject = SelfOrRaise(self))
        gameObject->SetTag(static_cast<uint16_t>(tag));
}

bool CompareTag(ManagedObjectRef self, ManagedStringRef tagName)
{
    const int32_t tag = TagFromManagedStringOrLog(tagName, NativeObjectOf<GameObject>(self));
    if (tag == -1)
        return false;
    GameObject* gameObject = SelfOrRaise(self);
    return gameObject != nullptr && gameObject->GetTag() == static_cast<uint32_t>(tag);
}

ManagedObjectRef FindGameObjectWithTag(ManagedStringRef tagName)
{
    const int32_t tag = TagFromManagedStringOrThrow(tagName);
    if (tag == -1)
        return nullptr;
    return ManagedWrapperOf(::FindGameObjectWithTag(static_cast<uint32_t>(tag)));
}

ManagedObjectRef FindGameObjectsWithTag(ManagedStringRef tagName)
{
    const int32_t tag = TagFromManagedStringOrThrow(tagName);
    if (tag == -1)
        return nullptr;
    dynamic_array<GameObject*> found(kMemTempAlloc);
    if (ActiveGameObjectLists* lists = GetActiveGameObjectLists(); lists != nullptr && lists->tagged.next != nullptr)
    {
        for (GameObjectListLink* link = lists->tagged.next; link != &lists->tagged; link = link->next)
        {
            GameObject* gameObject = static_cast<ActiveGameObjectNode*>(link)->owner;
            if (gameObject->GetTag() == static_cast<uint32_t>(tag))
                found.push_back(gameObject);
        }
    }
    ManagedArrayRef array = NewManagedArray(GetManagedClassOfEngineType(GameObject::GetClassType()),
                                            static_cast<int>(sizeof(ManagedObjectRef)), static_cast<int>(found.size()));
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < found.size(); ++i)
        SetManagedArrayObject(array, static_cast<int>(i), ManagedWrapperOf(found[i]));
    return reinterpret_cast<ManagedObjectRef>(array);
}

void SendMessageUpwards(ManagedObjectRef self, ManagedStringRef methodName, ManagedObjectRef value, int32_t options)
{
    if (GameObject* gameObject = SelfOrRaise(self))
        SendMessageUpwardsForScripting(gameObject, EngineStringFromManaged(methodName).c_str(), value, options);
}

void SendMessage(ManagedObjectRef self, ManagedStringRef methodName, ManagedObjectRef value, int32_t options)
{
    if (GameObject* gameObject = SelfOrRaise(self))
        SendMessageForScripting(gameObject, EngineStringFromManaged(methodName).c_str(), value, options);
}

void BroadcastMessage(ManagedObjectRef self, ManagedStringRef methodName, ManagedObjectRef parameter, int32_t options)
{
    if (GameObject* gameObject = SelfOrRaise(self))
        BroadcastMessageForScripting(gameObject, EngineStringFromManaged(methodName).c_str(), parameter, options);
}

ManagedObjectRef Internal_AddComponentWithType(ManagedObjectRef self, ManagedObjectRef type)
{
    GameObject* gameObject = SelfOrRaise(self);
    return gameObject != nullptr ? AddComponentByTypeFromScript(*gameObject, type) : nullptr;
}

void Internal_CreateGameObject(ManagedObjectRef self, ManagedStringRef name)
{
    GameObject* gameObject =
        CreateGameObjectFromScript(name != nullptr ? EngineStringFromManaged(name).c_str() : nullptr);
    if (gameObject != nullptr)
        BindManagedWrapper(self, gameObject);
}

ManagedObjectRef Find(ManagedStringRef path)
{
    Transform* found = FindGameObjectByPath(EngineStringFromManaged(path).c_str());
    return found != nullptr ? ManagedWrapperOf(found->GetGameObjectPtr()) : nullptr;
}

void INTERNAL_get_scene(ManagedObjectRef self, int32_t* out)
{
    GameObject* gameObject = SelfOrRaise(self);
    *out = 0;
    if (gameObject == nullptr)
        return;
    Transform* transform = GetTransformOfObject(gameObject);
    if (transform == nullptr || transform->GetScene() == nullptr)
        return;
    const int32_t handle = gameObject->GetSceneHandle();
    *out = handle != -1 ? handle : 0;
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.GameObject::CreatePrimitive", InternalCallAddress(&CreatePrimitive)},
    {"OrvixEngine.GameObject::GetComponent", InternalCallAddress(&GetComponent)},
    {"OrvixEngine.GameObject::GetComponentFastPath", InternalCallAddress(&GetComponentFastPath)},
    {"OrvixEngine.GameObject::GetComponentByName", InternalCallAddress(&GetComponentByName)},
    {"OrvixEngine.GameObject::GetComponentInChildren", InternalCallAddress(&GetComponentInChildren)},
    {"OrvixEngine.GameObject::GetComponentInParent", InternalCallAddress(&GetComponentInParent)},
    {"OrvixEngine.GameObject::GetComponentsInternal", InternalCallAddress(&GetComponentsInternal)},
    {"OrvixEngine.GameObject::AddComponentInternal", InternalCallAddress(&AddComponentInternal)},
    {"OrvixEngine.GameObject::get_transform", InternalCallAddress(&get_transform)},
    {"OrvixEngine.GameObject::get_layer", InternalCallAddress(&get_layer)},
    {"OrvixEngine.GameObject::set_layer", InternalCallAddress(&set_layer)},
    {"OrvixEngine.GameObject::get_active", InternalCallAddress(&get_active)},
    {"OrvixEngine.GameObject::set_active", InternalCallAddress(&set_active)},
    {"OrvixEngine.GameObject::SetActive", InternalCallAddress(&SetActive)},
    {"OrvixEngine.GameObject::get_activeSelf", InternalCallAddress(&get_activeSelf)},
    {"OrvixEngine.GameObject::get_activeInHierarchy", InternalCallAddress(&get_activeInHierarchy)},
    {"OrvixEngine.GameObject::SetActiveRecursively", InternalCallAddress(&SetActiveRecursively)},
    {"OrvixEngine.GameObject::get_isStatic", InternalCallAddress(&get_isStatic)},
    {"OrvixEngine.GameObject::set_isStatic", InternalCallAddress(&set_isStatic)},
    {"OrvixEngine.GameObject::get_isStaticBatchable", InternalCallAddress(&get_isStaticBatchable)},
    {"OrvixEngine.GameObject::get_tag", InternalCallAddress(&get_tag)},
    {"OrvixEngine.GameObject::set_tag", InternalCallAddress(&set_tag)},
    {"OrvixEngine.GameObject::CompareTag", InternalCallAddress(&CompareTag)},
    {"OrvixEngine.GameObject::FindGameObjectWithTag", InternalCallAddress(&FindGameObjectWithTag)},
    {"OrvixEngine.GameObject::FindGameObjectsWithTag", InternalCallAddress(&FindGameObjectsWithTag)},
    {"OrvixEngine.GameObject::SendMessageUpwards", InternalCallAddress(&SendMessageUpwards)},
    {"OrvixEngine.GameObject::SendMessage", InternalCallAddress(&SendMessage)},
    {"OrvixEngine.GameObject::BroadcastMessage", InternalCallAddress(&BroadcastMessage)},
    {"OrvixEngine.GameObject::Internal_AddComponentWithType", InternalCallAddress(&Internal_AddComponentWithType)},
    {"OrvixEngine.GameObject::Internal_CreateGameObject", InternalCallAddress(&Internal_CreateGameObject)},
    {"OrvixEngine.GameObject::Find", InternalCallAddress(&Find)},
    {"OrvixEngine.GameObject::INTERNAL_get_scene", InternalCallAddress(&INTERNAL_get_scene)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace GameObjectBindings
