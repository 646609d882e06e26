#include "Runtime/Objects/DestroyObject.h"

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/ScriptComponentServices.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectDeleteBatch.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/PersistentStoreCalls.h"
#include "Runtime/Objects/RemoveComponent.h"
#include "Runtime/Objects/ScriptComponentAccess.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
constexpr int32_t kDeactivateForComponentRemoval = 1;
constexpr int32_t kDeactivateForHierarchyDestruction = 2;

const char kDestroyedMultipleTimes[] =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char kGameObjectBusy[] = "Cannot destroy GameObject while it is being activated or deactivated.";

void LogDestroyError(const char* message, const Object* context)
{
    LogMessage(message, 0, "", __LINE__, kLogModeError, context != nullptr ? context->GetInstanceID() : 0, 0, 0);
}

bool ImmediateDestroyForbidden()
{
    return (GetObjectOperationRestrictions() & kObjectRestrictionNoImmediateDestroy) != 0;
}

// A callback may have destroyed the component: the map must still give it.
bool StillExists(InstanceID id, const Component& component)
{
    return InstanceIDToObject(id, false) == &component;
}

void ReportDestroyedToStore(Object& object)
{
    if (!object.IsPersistent())
        return;
    const PersistentStoreCalls* calls = GetPersistentStoreCalls();
    if (calls != nullptr && calls->makeObjectUnpersistent != nullptr)
        calls->makeObjectUnpersistent(calls->store, object.GetInstanceID(), 1);
}

Transform* TransformOf(const GameObject& gameObject)
{
    const TypeRecord* transformType = Transform::GetClassType();
    if (transformType->typeIndex == kNoTypeIndex)
        return nullptr;
    return static_cast<Transform*>(gameObject.QueryComponentByType(transformType));
}

bool IsAssetBundle(const Object& object)
{
    const TypeRecord* bundleType = FindTypeByName("AssetBundle", 0);
    return bundleType != nullptr && bundleType->typeIndex != kNoTypeIndex && object.IsDerivedFrom(bundleType);
}

void DestroyComponentWithChecks(Component& component, bool skipDependencyCheck)
{
    if (IsScriptComponent(component) && GetScriptComponentServices().IsBeingDestroyed(component))
    {
        LogDestroyError(kDestroyedMultipleTimes, nullptr);
        return;
    }
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr)
    {
        component.WillRemoveFromGameObject();
        DestroySingleObject(&component);
        return;
    }
    if (ImmediateDestroyForbidden())
    {
        LogDestroyError("Destroying components immediately is not permitted during physics trigger/contact, animation "
                        "event callbacks or OnValidate. You must use Destroy instead.",
                        &component);
        return;
    }
    if (gameObject->IsBeingDestroyed())
    {
        LogDestroyError(kDestroyedMultipleTimes, nullptr);
        return;
    }
    if (gameObject->IsActivationBusy())
    {
        LogDestroyError("Cannot destroy Component while GameObject is being activated or deactivated.", gameObject);
        return;
    }
    if (!skipDependencyCheck)
    {
        EngineString error(kMemTempAlloc);
        if (!CanRemoveComponentNoReplacement(component, &error))
        {
            LogDestroyError(error.c_str(), &component);
            return;
        }
    }
    if (component.IsDerivedFrom(Transform::GetClassType()))
    {
        const char* className = component.GetType()->className;
        const EngineString message =
            PrintfToString("Can't destroy %s component of '%s'. If you want to destroy the game object, please call "
                           "'Destroy' on the game object instead. Destroying the %s component is not allowed.",
                           className, gameObject->GetName(), className);
        LogDestroyError(message.c_str(), &component);
        return;
    }

    const InstanceID id = component.GetInstanceID();
    if (gameObject->IsActive())
    {
        component.Deactivate(kDeactivateForComponentRemoval);
        if (!StillExists(id, component))
            return;
    }
    component.WillRemoveFromGameObject();
    if (!StillExists(id, component))
        return;

    const int index = gameObject->GetComponentIndex(&component);
    if (index < 0)
        LogDestroyError("Component Removing internal failure", nullptr);
    else
        gameObject->RemoveComponentAtIndex(index);
    DestroySingleObject(&component);
}

void DestroyGameObjectWithChecks(GameObject& gameObject)
{
    if (ImmediateDestroyForbidden())
    {
        LogDestroyError("Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                        "animation event callbacks or OnValidate. You must use Destroy instead.",
                        &gameObject);
        return;
    }
    if (gameObject.IsBeingDestroyed())
    {
        LogDestroyError(kDestroyedMultipleTimes, nullptr);
        return;
    }
    if (gameObject.IsActivationBusy())
    {
        LogDestroyError(kGameObjectBusy, &gameObject);
        return;
    }
    if (Transform* transform = TransformOf(gameObject))
    {
        Transform* parent = transform->GetParent();
        GameObject* parentObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
        // Only the walking phases refuse: the parent is iterating its children.
        if (parentObject != nullptr &&
            (parentObject->GetActivationState() & (kActivationWalkingActive | kActivationWalkingInactive)) != 0)
        {
            LogDestroyError("Cannot destroy GameObject while it's parent is being activated or deactivated.",
                            &gameObject);
            return;
        }
    }
    DestroyGameObjectHierarchy(gameObject);
}
} // namespace

void DestroyObjectWithChecks(Object* object, bool skipDependencyCheck)
{
    if (object == nullptr)
        return;
    if (object->IsDerivedFrom(Component::GetClassType()))
    {
        DestroyComponentWithChecks(*static_cast<Component*>(object), skipDependencyCheck);
        return;
    }
    if (object->IsDerivedFrom(GameObject::GetClassType()))
    {
        DestroyGameObjectWithChecks(*static_cast<GameObject*>(object));
        return;
    }
    if (IsAssetBundle(*object))
    {
        LogDestroyError("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an "
                        "AssetBundle.",
                        object);
        return;
    }
    DestroySingleObject(object);
}

void DestroyGameObjectHierarchy(GameObject& gameObject)
{
    gameObject.Deactivate(kDeactivateForHierarchyDestruction);
    size_t count = 0;
    MarkHierarchyForDestruction(gameObject, count);
    if (Transform* transform = TransformOf(gameObject))
        transform->DetachOnDestroy();
    if (count == 0)
        return;
    ObjectDeleteBatch batch(count);
    CollectHierarchyForDeletion(gameObject, batch);
    batch.DeleteAll();
}

void MarkHierarchyForDestruction(GameObject& gameObject, size_t& count)
{
    if (gameObject.IsActivationBusy())
    {
        LogDestroyError(kGameObjectBusy, &gameObject);
        return;
    }
    InvokeGameObjectDestroyHook(&gameObject);
    gameObject.MarkBeingDestroyed();
    count += static_cast<size_t>(gameObject.GetComponentCount()) + 1;
    if (Transform* transform = TransformOf(gameObject))
    {
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
        {
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                MarkHierarchyForDestruction(*child, count);
        }
    }
}

void CollectHierarchyForDeletion(GameObject& gameObject, ObjectDeleteBatch& batch)
{
    if (Transform* transform = TransformOf(gameObject))
    {
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
        {
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                CollectHierarchyForDeletion(*child, batch);
        }
    }
    if (gameObject.IsActivationBusy())
    {
        LogDestroyError(kGameObjectBusy, &gameObject);
        return;
    }
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (Component* component = gameObject.GetComponentPtrAtIndex(i))
        {
            ReportDestroyedToStore(*component);
            batch.Add(component);
        }
    }
    ReportDestroyedToStore(gameObject);
    batch.Add(&gameObject);
}

void DeleteObjectsByInstanceID(const InstanceID* ids, size_t count)
{
    if (ids == nullptr)
        return;
    Object* chunk[ObjectDeleteBatch::kMaxObjects];
    InstanceID chunkIDs[ObjectDeleteBatch::kMaxObjects];
    for (size_t start = 0; start < count; start += ObjectDeleteBatch::kMaxObjects)
    {
        const size_t end =
            count - start < ObjectDeleteBatch::kMaxObjects ? count : start + ObjectDeleteBatch::kMaxObjects;
        size_t resolved = 0;
        for (size_t i = start; i < end; ++i)
        {
            if (Object* object = FindInObjectRegistry(ids[i]))
            {
                chunkIDs[resolved] = ids[i];
                chunk[resolved++] = object;
            }
        }
        if (resolved == 0)
            continue;
        LockObjectRegistry();
        for (size_t i = 0; i < resolved; ++i)
        {
            // An ID listed twice resolved twice: only its first deletion finds it.
            if (FindInObjectRegistry(chunkIDs[i]) == chunk[i])
                DestroySingleObjectNoLock(chunk[i]);
        }
        UnlockObjectRegistry();
    }
}

void DeleteGameObjectImmediate(GameObject& gameObject)
{
    LockObjectRegistry();
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        DestroySingleObjectNoLock(gameObject.GetComponentPtrAtIndex(i));
    DestroySingleObjectNoLock(&gameObject);
    UnlockObjectRegistry();
}

void DeleteHierarchyImmediate(GameObject& gameObject)
{
    LockObjectRegistry();
    if (Transform* transform = TransformOf(gameObject))
    {
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
        {
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                DeleteHierarchyImmediate(*child);
        }
    }
    DeleteGameObjectImmediate(gameObject);
    UnlockObjectRegistry();
}
