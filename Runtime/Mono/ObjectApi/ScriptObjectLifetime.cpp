#include "Runtime/Mono/ObjectApi/ScriptObjectLifetime.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ManagedWrapper.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviour/MonoScriptCache.h"
#include "Runtime/Mono/ObjectApi/ScriptMethods.h"
#include "Runtime/Mono/ScriptableObjects/ScriptableObjectCreation.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/RemoveComponent.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
constexpr uint32_t kHideFlagHideAndDontSave = 4;
// Below this many bytes the kept wrappers stay on the stack.
constexpr size_t kStackGatherBytes = 2000;

Object* ResolveLive(InstanceID id)
{
    if (id == 0)
        return nullptr;
    if (Object* object = FindInObjectRegistry(id))
        return object;
    return LoadObjectByInstanceID(id);
}

// The component count is read again after each call: disabling may run
// script code that changes the list.
void DisableBehaviours(GameObject& gameObject)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component != nullptr && component->IsDerivedFrom(Behaviour::GetClassType()))
            static_cast<Behaviour*>(component)->SetEnabled(false);
    }
}

void DisableBeforeDestroy(Object& object)
{
    if (object.IsDerivedFrom(Behaviour::GetClassType()))
    {
        static_cast<Behaviour&>(object).SetEnabled(false);
        return;
    }
    if (!object.IsDerivedFrom(GameObject::GetClassType()))
        return;
    GameObject& gameObject = static_cast<GameObject&>(object);
    const InstanceID id = gameObject.GetInstanceID();
    DisableBehaviours(gameObject);
    if (ResolveLive(id) != &gameObject)
        return;
    Transform* transform = gameObject.QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    dynamic_array<InstanceID> children(kMemTempAlloc);
    for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
        if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            children.push_back(child->GetInstanceID());
    for (InstanceID childID : children)
    {
        Object* child = ResolveLive(childID);
        if (child != nullptr && child->IsDerivedFrom(GameObject::GetClassType()))
            DisableBehaviours(*static_cast<GameObject*>(child));
    }
}

bool IsScriptableBehaviour(const Object& object)
{
    return object.IsDerivedFrom(MonoBehaviour::GetClassType()) &&
           static_cast<const MonoBehaviour&>(object).GetScriptKind() == kScriptKindScriptableObject;
}

bool KeptInMode(Object& object, int32_t mode)
{
    if ((object.GetHideFlags() & kHideFlagHideAndDontSave) != 0)
        return mode == kFindEverything;
    if (mode != kFindSceneObjects)
        return true;
    if (object.IsPersistent())
        return false;
    if (object.IsDerivedFrom(GameObject::GetClassType()))
        return static_cast<GameObject&>(object).IsActive();
    if (IsScriptableBehaviour(object))
        return true;
    if (object.IsDerivedFrom(Component::GetClassType()))
    {
        GameObject* owner = static_cast<Component&>(object).GetGameObjectPtr();
        return owner != nullptr && owner->IsActive();
    }
    return true;
}
} // namespace

void DestroyFromScript(int32_t instanceID, float delay)
{
    if (!IsPlayModeActive())
    {
        LogMessage("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you "
                   "really want to destroy something in edit mode. Since this will destroy objects permanently.",
                   0, "", __LINE__, kLogModeError, 0, 0, 0);
        return;
    }
    Object* object = ResolveLive(instanceID);
    if (object == nullptr)
        return;
    if (delay <= 0.0f)
        DisableBeforeDestroy(*object);
    object = ResolveLive(instanceID);
    if (object == nullptr || !CheckDestroyAllowed(object))
        return;
    DestroyObjectDelayed(object, delay);
}

void DestroyImmediateFromScript(Object* object)
{
    if (object == nullptr || !CheckDestroyAllowed(object))
        return;
    DestroyObjectWithChecks(object, false);
}

void UnloadAssetFromScript(Object* object)
{
    if (object == nullptr)
        return;
    if (!object->IsPersistent())
    {
        LogMessage("UnloadAsset can only be used on assets;", 0, "", __LINE__, kLogModeError, object->GetInstanceID(),
                   0, 0);
        return;
    }
    const TypeRecord* bundleType = FindTypeByName("AssetBundle", 0);
    const bool scriptable = IsScriptableBehaviour(*object);
    if (object->IsDerivedFrom(GameObject::GetClassType()) ||
        (bundleType != nullptr && object->IsDerivedFrom(bundleType)) ||
        (object->IsDerivedFrom(Component::GetClassType()) && !scriptable))
    {
        LogMessage("UnloadAsset may only be used on individual assets and can not be used on GameObject's / "
                   "Components or AssetBundles",
                   0, "", __LINE__, kLogModeError, object->GetInstanceID(), 0, 0);
        return;
    }
    if (object->IsDerivedFrom(MonoBehaviour::GetClassType()))
    {
        // A scriptable object hears OnDisable first; its script may destroy
        // it meanwhile.
        const InstanceID id = object->GetInstanceID();
        static_cast<MonoBehaviour*>(object)->CallScriptableObjectOnDisable();
        object = FindInObjectRegistry(id);
        if (object == nullptr)
            return;
    }
    // The file keeps its mapping, so the same ID loads the object again.
    DestroySingleObjectWithoutStore(object);
}

ScriptingArray* FindAllObjectsOfType(ManagedObjectRef type, int32_t mode)
{
    MonoClass* klass = ManagedClassFromTypeObject(type);
    if (type == nullptr || klass == nullptr)
    {
        LogMessage("FindAllObjectsOfType: Invalid Type", 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return nullptr;
    }
    const TypeRecord* engineType = EngineTypeForManagedClass(klass);
    if (engineType == nullptr)
    {
        const EngineString text = PrintfToString(
            "FindAllObjectsOfType: The type has to be derived from OrvixEngine.Object. Type is %s.",
            GetManagedClassName(klass));
        LogMessage(text.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return nullptr;
    }
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfType(engineType, objects, true);

    const size_t bytes = objects.size() * sizeof(ManagedObjectRef) + 7;
    ManagedObjectRef stackKept[kStackGatherBytes / sizeof(ManagedObjectRef)];
    dynamic_array<ManagedObjectRef> heapKept(kMemTempAlloc);
    ManagedObjectRef* kept = stackKept;
    if (bytes >= kStackGatherBytes)
    {
        if (!heapKept.resize_uninitialized(objects.size()))
            return nullptr;
        kept = heapKept.data();
    }
    size_t count = 0;
    for (Object* object : objects)
    {
        if (!KeptInMode(*object, mode))
            continue;
        ManagedObjectRef wrapper = GetManagedWrapper(object, object->GetManagedHandle());
        // Script components of other script classes drop out here.
        if (wrapper != nullptr && IsManagedSubclassOf(GetManagedObjectMonoClass(wrapper), klass))
            kept[count++] = wrapper;
    }
    ScriptingArray* array =
        NewManagedArray(reinterpret_cast<ScriptingClass*>(klass), int(sizeof(ManagedObjectRef)), int(count));
    for (size_t i = 0; array != nullptr && i < count; ++i)
        SetManagedArrayObject(array, int(i), kept[i]);
    return array;
}
