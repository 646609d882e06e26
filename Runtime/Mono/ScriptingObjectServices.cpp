#include "Runtime/Mono/ScriptingObjectServices.h"

#include <atomic>
#include <cstring>

#include "Runtime/Mono/ManagedArrays.h"

namespace
{
// Installed during start-up before any script runs; relaxed loads suffice.
std::atomic<const ScriptingObjectServiceCalls*> g_Calls{nullptr};

const ScriptingObjectServiceCalls* Calls()
{
    return g_Calls.load(std::memory_order_relaxed);
}
} // namespace

const ScriptingObjectServiceCalls* SetScriptingObjectServiceCalls(const ScriptingObjectServiceCalls* calls)
{
    return g_Calls.exchange(calls, std::memory_order_relaxed);
}

ManagedObjectRef FindComponentsForScripting(const ComponentSearchRequest& request)
{
    const ScriptingObjectServiceCalls* calls = Calls();
    return calls != nullptr && calls->findComponents != nullptr ? calls->findComponents(request) : nullptr;
}

ManagedObjectRef GetComponentFastPathForScripting(GameObject* gameObject, ManagedObjectRef managedType)
{
    const ScriptingObjectServiceCalls* calls = Calls();
    return calls != nullptr && calls->getComponentFastPath != nullptr
               ? calls->getComponentFastPath(gameObject, managedType)
               : nullptr;
}

ManagedObjectRef GetComponentByNameForScripting(GameObject* gameObject, const char* className)
{
    const ScriptingObjectServiceCalls* calls = Calls();
    return calls != nullptr && calls->getComponentByName != nullptr ? calls->getComponentByName(gameObject, className)
                                                                    : nullptr;
}

void SendMessageUpwardsForScripting(GameObject* gameObject, const char* method, ManagedObjectRef value, int32_t options)
{
    const ScriptingObjectServiceCalls* calls = Calls();
    if (calls != nullptr && calls->sendMessageUpwards != nullptr)
        calls->sendMessageUpwards(gameObject, method, value, options);
}

void SendMessageForScripting(GameObject* gameObject, const char* method, ManagedObjectRef value, int32_t options)
{
    const ScriptingObjectServiceCalls* calls = Calls();
    if (calls != nullptr && calls->sendMessage != nullptr)
        calls->sendMessage(gameObject, method, value, options);
}

void BroadcastMessageForScripting(GameObject* gameObject, const char* method, ManagedObjectRef value, int32_t options)
{
    const ScriptingObjectServiceCalls* calls = Calls();
    if (calls != nullptr && calls->broadcastMessage != nullptr)
        calls->broadcastMessage(gameObject, method, value, options);
}

ScriptingArray* FindObjectsOfTypeForScripting(ManagedObjectRef managedType, int32_t mode)
{
    const ScriptingObjectServiceCalls* calls = Calls();
    return calls != nullptr && calls->findObjectsOfType != nullptr ? calls->findObjectsOfType(managedType, mode)
                                                                   : nullptr;
}

void DestroyObjectForScripting(int32_t instanceID, float seconds)
{
    if (instanceID == 0)
        return;
    const ScriptingObjectServiceCalls* calls = Calls();
    if (calls != nullptr && calls->destroyObject != nullptr)
        calls->destroyObject(instanceID, seconds);
}

void DestroyObjectImmediateForScripting(Object* object, bool allowDestroyingAssets)
{
    const ScriptingObjectServiceCalls* calls = Calls();
    if (calls != nullptr && calls->destroyObjectImmediate != nullptr)
        calls->destroyObjectImmediate(object, allowDestroyingAssets);
}

void UnloadAssetForScripting(Object* object)
{
    const ScriptingObjectServiceCalls* calls = Calls();
    if (calls != nullptr && calls->unloadAsset != nullptr)
        calls->unloadAsset(object);
}

ManagedObjectRef BindManagedWrapper(ManagedObjectRef wrapper, Object* object)
{
    const ScriptingObjectServiceCalls* calls = Calls();
    return calls != nullptr && calls->bindManagedWrapper != nullptr ? calls->bindManagedWrapper(wrapper, object)
                                                                    : nullptr;
}

ManagedStringRef NewManagedString(const char* text)
{
    return NewManagedStringLen(text, text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0);
}

ManagedStringRef NewManagedStringLen(const char* text, int32_t byteLength)
{
    const ScriptingObjectServiceCalls* calls = Calls();
    if (calls == nullptr || calls->newString == nullptr || byteLength < 0)
        return nullptr;
    return calls->newString(text != nullptr ? text : "", text != nullptr ? byteLength : 0);
}

ScriptingClass* GetManagedInt32Class()
{
    const ScriptingObjectServiceCalls* calls = Calls();
    return calls != nullptr && calls->int32Class != nullptr ? calls->int32Class() : nullptr;
}

ScriptingClass* GetManagedStringClass()
{
    const ScriptingObjectServiceCalls* calls = Calls();
    return calls != nullptr && calls->stringClass != nullptr ? calls->stringClass() : nullptr;
}

void SetManagedArrayObject(ScriptingArray* array, int index, ManagedObjectRef value)
{
    if (array == nullptr || index < 0 || index >= GetManagedArrayLength(array))
        return;
    const ScriptingObjectServiceCalls* calls = Calls();
    if (calls != nullptr && calls->setArrayObject != nullptr)
        calls->setArrayObject(array, index, value);
    else
        *static_cast<ManagedObjectRef*>(ManagedArrayElementAddress(array, index, int(sizeof(ManagedObjectRef)))) =
            value;
}

int32_t GetManagedAssemblySlotCount()
{
    const ScriptingObjectServiceCalls* calls = Calls();
    return calls != nullptr && calls->assemblySlotCount != nullptr ? calls->assemblySlotCount() : 0;
}

void GetManagedAssemblySlot(int32_t index, const char*& name, int32_t& kind)
{
    name = "";
    kind = 0;
    const ScriptingObjectServiceCalls* calls = Calls();
    if (calls == nullptr || calls->assemblySlot == nullptr || index < 0 || index >= GetManagedAssemblySlotCount())
        return;
    calls->assemblySlot(index, name, kind);
    if (name == nullptr)
        name = "";
}
