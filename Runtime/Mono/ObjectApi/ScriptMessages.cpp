#include "Runtime/Mono/ObjectApi/ScriptMessages.h"

#include <cmath>
#include <cstring>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/ManagedEngineErrors.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/MonoBehaviour/LazyMethodCache.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/ObjectApi/ScriptMethods.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
// The object of an ID as the map holds it, loading it when it is persistent.
Object* Resolve(InstanceID id)
{
    if (id == 0)
        return nullptr;
    if (Object* object = FindInObjectRegistry(id))
        return object;
    return LoadObjectByInstanceID(id);
}

// Steps 2 to 4 of a send on one game object; `destroyed` tells the caller
// that a receiver took the game object away.
bool DeliverToComponents(GameObject& gameObject, const char* name, ManagedObjectRef argument, bool& destroyed)
{
    destroyed = false;
    if ((GetObjectOperationRestrictions() & kObjectRestrictionSendMessageFlagged) != 0)
        LogMessage("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate.", 0, "", __LINE__,
                   kLogModeScriptWarning, gameObject.GetInstanceID(), 0, 0);
    const InstanceID id = gameObject.GetInstanceID();
    const uint32_t behaviourIndex = MonoBehaviour::GetClassType()->typeIndex;
    bool received = false;
    // Receivers may add or remove components: the count is read every time.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (uint32_t(gameObject.GetComponentTypeIndexAtIndex(i)) != behaviourIndex)
            continue;
        MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        if (behaviour.GetInstance() == nullptr)
            continue;
        MonoMethod* method = FindMethodCached(behaviour.GetScriptClass(), name);
        if (method == nullptr)
            continue;
        InvokeMessageMethod(behaviour, method, argument);
        if (Resolve(id) == nullptr)
        {
            destroyed = true;
            return true;
        }
        received = true;
    }
    return received;
}

bool BroadcastFrom(GameObject& gameObject, const char* name, ManagedObjectRef argument)
{
    // The children are taken before anyone receives, so that a child a
    // receiver adds (on this object or below) gets nothing of this broadcast.
    dynamic_array<InstanceID> children(kMemTempAlloc);
    if (Transform* transform = gameObject.QueryComponent<Transform>())
    {
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
        {
            GameObject* child = transform->GetChild(i).GetGameObjectPtr();
            children.push_back(child != nullptr ? child->GetInstanceID() : 0);
        }
    }
    bool received = SendScriptMessage(gameObject, name, argument);
    for (InstanceID childID : children)
    {
        Object* child = Resolve(childID);
        if (child != nullptr && child->IsDerivedFrom(GameObject::GetClassType()))
            received |= BroadcastFrom(*static_cast<GameObject*>(child), name, argument);
    }
    return received;
}

// The method name of an invoke: the runtime's own UTF-8 copy, freed by it.
char* InvokeNameCopy(ManagedStringRef name)
{
    if (name == nullptr || !IsMonoApiTableLoaded())
        return nullptr;
    return GetMonoApi().mono_string_to_utf8(reinterpret_cast<MonoString*>(name));
}

void FreeInvokeName(void* name)
{
    if (name != nullptr)
        GetMonoApi().mono_orvix_g_free(name);
}

int32_t InvokeCallback(Object* object, void* userData)
{
    if (object != nullptr && object->IsDerivedFrom(MonoBehaviour::GetClassType()) && userData != nullptr)
        CallInvokedMethod(*static_cast<MonoBehaviour*>(object), static_cast<const char*>(userData));
    // A single call is done: its name can go.
    return 1;
}

bool SameInvokeName(void* userData, void* name)
{
    return userData != nullptr && name != nullptr &&
           std::strcmp(static_cast<const char*>(userData), static_cast<const char*>(name)) == 0;
}

InstanceID IDOf(const MonoBehaviour* behaviour)
{
    return behaviour != nullptr ? behaviour->GetInstanceID() : 0;
}

} // namespace

bool SendScriptMessage(GameObject& gameObject, const char* name, ManagedObjectRef argument)
{
    if (!gameObject.IsActive())
        return false;
    bool destroyed = false;
    return DeliverToComponents(gameObject, name, argument, destroyed);
}

bool SendScriptMessage(GameObject& gameObject, const EngineString& name, ManagedObjectRef argument)
{
    return SendScriptMessage(gameObject, name.c_str(), argument);
}

bool SendScriptMessageUpwards(GameObject& gameObject, const char* name, ManagedObjectRef argument)
{
    bool received = false;
    GameObject* current = &gameObject;
    while (current != nullptr)
    {
        bool destroyed = false;
        if (current->IsActive())
            received |= DeliverToComponents(*current, name, argument, destroyed);
        if (destroyed)
            break;
        Transform* transform = current->QueryComponent<Transform>();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        current = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return received;
}

bool SendScriptMessageUpwards(GameObject& gameObject, const EngineString& name, ManagedObjectRef argument)
{
    return SendScriptMessageUpwards(gameObject, name.c_str(), argument);
}

bool BroadcastScriptMessage(GameObject& gameObject, const char* name, ManagedObjectRef argument)
{
    return BroadcastFrom(gameObject, name, argument);
}

bool BroadcastScriptMessage(GameObject& gameObject, const EngineString& name, ManagedObjectRef argument)
{
    return BroadcastFrom(gameObject, name.c_str(), argument);
}

void InvokeScriptMethod(MonoBehaviour* behaviour, ManagedStringRef name, float delay, float repeatRate)
{
    // NaN fails both tests.
    if (!(repeatRate > 0.00001f || repeatRate == 0.0f))
    {
        RaiseEngineException("Invoke repeat rate has to be larger than 0.00001F)");
        return;
    }
    DelayedCallManager* manager = GetDelayedCallManager();
    char* copy = InvokeNameCopy(name);
    if (manager == nullptr)
    {
        FreeInvokeName(copy);
        return;
    }
    manager->CallDelayed(&InvokeCallback, IDOf(behaviour), copy, &FreeInvokeName, kRunFixedStep | kRunFrame, delay,
                         repeatRate);
}

void CancelInvoke(MonoBehaviour* behaviour, ManagedStringRef name)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    char* copy = InvokeNameCopy(name);
    if (manager != nullptr && copy != nullptr)
        manager->CancelCallDelayed(IDOf(behaviour), &InvokeCallback, &SameInvokeName, copy);
    FreeInvokeName(copy);
}

void CancelAllInvokes(MonoBehaviour* behaviour)
{
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->CancelCallDelayed(IDOf(behaviour), &InvokeCallback, nullptr, nullptr);
}

bool IsInvoking(MonoBehaviour* behaviour, ManagedStringRef name)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    char* copy = InvokeNameCopy(name);
    const bool found =
        manager != nullptr && copy != nullptr && manager->HasDelayedCall(IDOf(behaviour), &InvokeCallback,
                                                                         &SameInvokeName, copy);
    FreeInvokeName(copy);
    return found;
}

bool IsInvokingAny(MonoBehaviour* behaviour)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    return manager != nullptr && manager->HasDelayedCall(IDOf(behaviour), &InvokeCallback, nullptr, nullptr);
}
