#include "Runtime/Objects/ComponentQueries.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ManagedEngineErrors.h"
#include "Runtime/Mono/ManagedInstance.h"
#include "Runtime/Mono/ScriptComponentServices.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ScriptComponentAccess.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform.h"

namespace
{
constexpr uint32_t kMainCameraTag = 5;

bool IsOfClass(int32_t typeIndex, const TypeRecord* type)
{
    return static_cast<uint32_t>(typeIndex) - type->typeIndex < type->descendantCount;
}

bool IsOfExactClass(int32_t typeIndex, const TypeRecord* type)
{
    return static_cast<uint32_t>(typeIndex) == type->typeIndex;
}

Transform* TransformOf(const GameObject& gameObject)
{
    return static_cast<Transform*>(gameObject.QueryComponentByType(Transform::GetClassType()));
}

template<typename Match> Component* FirstInParents(GameObject* gameObject, const TypeRecord* type, Match match)
{
    if (gameObject == nullptr)
        return nullptr;
    for (Transform* transform = TransformOf(*gameObject); transform != nullptr; transform = transform->GetParent())
    {
        const GameObject* owner = transform->GetGameObjectPtr();
        if (owner == nullptr)
            continue;
        for (int i = 0; i < owner->GetComponentCount(); ++i)
        {
            if (match(owner->GetComponentTypeIndexAtIndex(i), type))
                return owner->GetComponentPtrAtIndex(i);
        }
    }
    return nullptr;
}

// The activity test, when asked for, is each GameObject's own.
template<typename Match>
void CollectInChildren(const GameObject& gameObject, bool testActivity, const TypeRecord* type,
                       dynamic_array<Component*>& out, Match match)
{
    if (!testActivity || gameObject.IsActive())
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (match(gameObject.GetComponentTypeIndexAtIndex(i), type))
                out.push_back(gameObject.GetComponentPtrAtIndex(i));
        }
    }
    const Transform* transform = TransformOf(gameObject);
    if (transform == nullptr)
        return;
    for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
    {
        if (const GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            CollectInChildren(*child, testActivity, type, out, match);
    }
}

template<typename Visit> void ForEachActiveTagged(Visit visit)
{
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (lists == nullptr || lists->tagged.next == nullptr)
        return;
    for (GameObjectListLink* link = lists->tagged.next; link != &lists->tagged; link = link->next)
    {
        if (!visit(*static_cast<ActiveGameObjectNode*>(link)->owner))
            return;
    }
}
} // namespace

Component* GetComponentInParents(GameObject* gameObject, const TypeRecord* type)
{
    return FirstInParents(gameObject, type, &IsOfClass);
}

Component* GetComponentExactInParents(GameObject* gameObject, const TypeRecord* type)
{
    return FirstInParents(gameObject, type, &IsOfExactClass);
}

void GetComponentsInChildren(GameObject& gameObject, bool includeInactive, const TypeRecord* type,
                             dynamic_array<Component*>& out)
{
    CollectInChildren(gameObject, !includeInactive, type, out, &IsOfClass);
}

void GetComponentsDerivedInChildren(GameObject* gameObject, const TypeRecord* type, dynamic_array<Component*>& out)
{
    if (gameObject != nullptr)
        CollectInChildren(*gameObject, false, type, out, &IsOfClass);
}

void GetComponentsExactInChildren(GameObject* gameObject, const TypeRecord* type, dynamic_array<Component*>& out)
{
    if (gameObject != nullptr)
        CollectInChildren(*gameObject, false, type, out, &IsOfExactClass);
}

int CountComponentsOfType(const GameObject* gameObject, const TypeRecord* type)
{
    if (gameObject == nullptr)
        return 0;
    int count = 0;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        if (IsOfClass(gameObject->GetComponentTypeIndexAtIndex(i), type))
            ++count;
    }
    return count;
}

Transform* GetTransformOfObject(Object* object)
{
    if (object == nullptr)
        return nullptr;
    const TypeRecord* type = object->GetType();
    if (type->IsDerivedFrom(GameObject::GetClassType()))
        return TransformOf(*static_cast<GameObject*>(object));
    if (type->IsDerivedFrom(Component::GetClassType()))
    {
        const GameObject* owner = static_cast<Component*>(object)->GetGameObjectPtr();
        return owner != nullptr ? TransformOf(*owner) : nullptr;
    }
    return nullptr;
}

void SendMessageToAllActiveGameObjects(const MessageDescriptor& message, MessageData& data)
{
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    FindObjectIDsOfType(GameObject::GetClassType(), ids, false);
    for (InstanceID id : ids)
    {
        Object* object = FindInObjectRegistry(id);
        if (object == nullptr || !object->GetType()->IsDerivedFrom(GameObject::GetClassType()))
            continue;
        auto* gameObject = static_cast<GameObject*>(object);
        if (gameObject->IsActive())
            gameObject->SendMessage(message, data);
    }
}

GameObject* FindGameObjectWithTag(uint32_t tag)
{
    GameObject* found = nullptr;
    ForEachActiveTagged([&](GameObject& gameObject) {
        if (gameObject.GetTag() != tag)
            return true;
        found = &gameObject;
        return false;
    });
    return found;
}

Component* FindMainCamera()
{
    // Camera belongs to a later subsystem; until it registers nothing is found.
    const TypeRecord* cameraType = FindTypeByName("Camera", 0);
    if (cameraType == nullptr)
        return nullptr;
    Component* found = nullptr;
    ForEachActiveTagged([&](GameObject& gameObject) {
        if (gameObject.GetTag() != kMainCameraTag)
            return true;
        Component* camera = gameObject.QueryComponentByType(cameraType);
        if (camera == nullptr || !camera->GetEnabled())
            return true;
        found = camera;
        return false;
    });
    return found;
}

EngineString GetHierarchyPath(Object* object)
{
    return CalculateTransformPath(GetTransformOfObject(object), nullptr);
}

EngineString GetHierarchyPathForMessage(Object* object)
{
    EngineString path = GetHierarchyPath(object);
    EngineString text(kMemString);
    if (path.size() == 0)
        return text;
    text.append("Scene hierarchy path \"");
    text.append(path);
    text.append("\"");
    return text;
}

EngineString ObjectToDisplayString(const Object* object)
{
    EngineString text(kMemString);
    if (object == nullptr)
    {
        text.append("null");
        return text;
    }
    text.append(object->GetName());
    const TypeRecord* type = object->GetType();
    if (type != nullptr && type == GetMonoBehaviourType())
    {
        EngineString className(kMemString);
        GetScriptComponentServices().GetScriptFullClassName(*object, className);
        text.append(" (");
        text.append(className);
    }
    else
    {
        text.append(" (OrvixEngine.");
        text.append(type->className);
    }
    text.append(")");
    return text;
}

Component* GetComponentOfTypeOrScript(GameObject* gameObject, const TypeRecord* type, const MonoScript* script)
{
    if (gameObject == nullptr || type == nullptr)
        return nullptr;
    const TypeRecord* monoBehaviour = GetMonoBehaviourType();
    if (type != monoBehaviour)
        return gameObject->QueryComponentByType(type);
    if (script == nullptr)
        return nullptr;
    ScriptComponentServices& scripts = GetScriptComponentServices();
    ScriptingClass* scriptClass = scripts.GetScriptManagedClass(script);
    if (scriptClass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        if (!IsOfClass(gameObject->GetComponentTypeIndexAtIndex(i), monoBehaviour))
            continue;
        Component* component = gameObject->GetComponentPtrAtIndex(i);
        if (component == nullptr)
            continue;
        ScriptingWrapper* instance = GetManagedInstance(component->GetManagedHandle());
        if (instance == nullptr)
            continue;
        if (IsManagedSubclassOf(GetManagedObjectClass(instance), scriptClass))
            return component;
    }
    return nullptr;
}

void CollectHierarchyObjectsByHideFlags(GameObject* gameObject, uint32_t mask, dynamic_array<Object*>& out)
{
    if (gameObject == nullptr || (gameObject->GetHideFlags() & mask) != 0)
        return;
    out.push_back(gameObject);
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component* component = gameObject->GetComponentPtrAtIndex(i);
        if (component != nullptr && (component->GetHideFlags() & mask) == 0)
            out.push_back(component);
    }
    const Transform* transform = TransformOf(*gameObject);
    if (transform == nullptr)
        return;
    for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
    {
        const Transform& child = transform->GetChild(i);
        if ((child.GetHideFlags() & mask) == 0)
            CollectHierarchyObjectsByHideFlags(child.GetGameObjectPtr(), mask, out);
    }
}

void ResetAndAwakeObject(Object& object)
{
    object.Reset();
    object.AdjustDefaultsAfterReset();
    object.AwakeAfterLoad(kAwakeDefault);
}

void InitializeNewObject(Object& object, const char* name)
{
    object.Reset();
    object.SetName(name);
    object.AwakeAfterLoad(kAwakeFromAddComponent);
}

void InitializeNewGameObject(GameObject& gameObject, const char* name)
{
    InitializeNewObject(gameObject, name);
    gameObject.Activate();
}

int32_t TagFromManagedStringOrLog(ScriptingString* name, const Object* context)
{
    const int32_t contextID = context != nullptr ? context->GetInstanceID() : 0;
    EngineString text(kMemString);
    EngineStringFromManagedRef(text, name);
    if (name == nullptr || text.empty())
    {
        LogMessage("Tag: tag name is null or empty.", 0, "", __LINE__, kLogModeError, contextID, 0, 0);
        return -1;
    }
    const TagManager* tags = GetTagManager();
    const int32_t tag = tags != nullptr ? tags->StringToTag(text) : -1;
    if (tag == -1)
    {
        EngineString message(kMemString);
        message.append("Tag: ");
        message.append(text);
        message.append(" is not defined.");
        LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, contextID, 0, 0);
    }
    return tag;
}

namespace
{
void (*g_TagArgumentRaiser)(const char* message) = nullptr;
}

void SetTagArgumentExceptionRaiser(void (*raiser)(const char* message))
{
    g_TagArgumentRaiser = raiser;
}

int32_t TagFromManagedStringOrThrow(ScriptingString* name)
{
    EngineString text(kMemString);
    EngineStringFromManagedRef(text, name);
    if (name == nullptr || text.empty())
    {
        constexpr const char* kMessage = "Tag: tag name is null or empty.";
        if (g_TagArgumentRaiser != nullptr)
            g_TagArgumentRaiser(kMessage);
        else
            LogMessage(kMessage, 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return -1;
    }
    const TagManager* tags = GetTagManager();
    const int32_t tag = tags != nullptr ? tags->StringToTag(text) : -1;
    if (tag == -1)
        RaiseEngineException("Tag: %s is not defined.", text.c_str());
    return tag;
}
