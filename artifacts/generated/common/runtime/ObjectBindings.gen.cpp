#include "artifacts/generated/common/runtime/ObjectBindings.gen.h"

#include <atomic>
#include <cstddef>

#include "Runtime/Mono/ManagedErrors.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/ComponentQueries.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/MainThreadID.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "artifacts/generated/common/runtime/ScriptingObjectAccess.h"

namespace
{
// Managed code reads the InstanceID straight out of native objects at this
// offset. Object's fields are private, so its layout is pinned through a
// mirror of its header: the same size, the InstanceID right after the
// virtual-table pointer (the tests read it there from real objects).
constexpr int32_t kInstanceIDOffset = 8;
struct ObjectHeaderMirror
{
    void* virtualTable;
    InstanceID instanceID;
    uint32_t header;
    EventListNode* eventList;
    ManagedHandle managedHandle;
};
static_assert(offsetof(ObjectHeaderMirror, instanceID) == kInstanceIDOffset, "InstanceID follows the vtable pointer");
static_assert(sizeof(Object) == sizeof(ObjectHeaderMirror), "Object's header is the mirrored one");
static_assert(alignof(Object) == alignof(ObjectHeaderMirror), "Object's header is the mirrored one");

// Installed at start-up before any script runs; relaxed loads suffice.
std::atomic<ObjectBindings::DontDestroyOnLoadHandler> g_DontDestroyOnLoad{nullptr};

ScriptingArray* FindLiveObjects(ManagedObjectRef type, int32_t mode)
{
    return FindObjectsOfTypeForScripting(type, mode);
}
} // namespace

namespace ObjectBindings
{
ManagedObjectRef Internal_CloneSingle(ManagedObjectRef source)
{
    Object* original = NativeSelfOrRaise<Object>(source);
    return original != nullptr ? ManagedWrapperOf(CloneObject(*original)) : nullptr;
}

ManagedObjectRef Internal_CloneSingleWithParent(ManagedObjectRef source, ManagedObjectRef parent,
                                                uint8_t worldPositionStays)
{
    Transform* newParent = NativeSelfOrRaise<Transform>(parent);
    if (newParent == nullptr)
        return nullptr;
    Object* original = NativeSelfOrRaise<Object>(source);
    if (original == nullptr)
        return nullptr;
    return ManagedWrapperOf(CloneObjectWithParent(*original, newParent, worldPositionStays != 0));
}

ManagedObjectRef INTERNAL_CALL_Internal_InstantiateSingle(ManagedObjectRef source, const Vector3f& position,
                                                          const Quaternionf& rotation)
{
    Object* original = NativeSelfOrRaise<Object>(source);
    return original != nullptr ? ManagedWrapperOf(InstantiateObject(*original, position, rotation)) : nullptr;
}

ManagedObjectRef INTERNAL_CALL_Internal_InstantiateSingleWithParent(ManagedObjectRef source, ManagedObjectRef parent,
                                                                    const Vector3f& position,
                                                                    const Quaternionf& rotation)
{
    Transform* newParent = NativeSelfOrRaise<Transform>(parent);
    if (newParent == nullptr)
        return nullptr;
    Object* original = NativeSelfOrRaise<Object>(source);
    if (original == nullptr)
        return nullptr;
    return ManagedWrapperOf(InstantiateObjectWithParent(*original, newParent, position, rotation));
}

int32_t GetOffsetOfInstanceIDInCPlusPlusObject()
{
    return kInstanceIDOffset;
}

void EnsureRunningOnMainThread()
{
    if (!IsMainThread())
        RaiseInvalidOperationError("EnsureRunningOnMainThread can only be called from the main thread");
}

void Destroy(ManagedObjectRef object, float delay)
{
    Object* native = NativeObjectOf<Object>(object);
    DestroyObjectForScripting(native != nullptr ? native->GetInstanceID() : 0, delay);
}

void DestroyImmediate(ManagedObjectRef object, uint8_t allowDestroyingAssets)
{
    DestroyObjectImmediateForScripting(NativeObjectOf<Object>(object), allowDestroyingAssets != 0);
}

ScriptingArray* FindObjectsOfType(ManagedObjectRef type)
{
    return FindLiveObjects(type, 1);
}

ManagedStringRef get_name(ManagedObjectRef object)
{
    Object* native = NativeSelfOrRaise<Object>(object);
    return native != nullptr ? NewManagedString(native->GetName()) : nullptr;
}

void set_name(ManagedObjectRef object, ManagedStringRef name)
{
    if (Object* native = NativeSelfOrRaise<Object>(object))
        native->SetName(EngineStringFromManaged(name).c_str());
}

void DontDestroyOnLoad(ManagedObjectRef object)
{
    Object* native = NativeObjectOf<Object>(object);
    DontDestroyOnLoadHandler handler = g_DontDestroyOnLoad.load(std::memory_order_relaxed);
    if (native != nullptr && handler != nullptr)
        handler(*native);
}

int32_t get_hideFlags(ManagedObjectRef object)
{
    Object* native = NativeSelfOrRaise<Object>(object);
    return native != nullptr ? static_cast<int32_t>(native->GetHideFlags()) : 0;
}

void set_hideFlags(ManagedObjectRef object, int32_t flags)
{
    if (Object* native = NativeSelfOrRaise<Object>(object))
        native->SetHideFlags(static_cast<uint32_t>(flags));
}

void DestroyObject(ManagedObjectRef object, float delay)
{
    Destroy(object, delay);
}

ScriptingArray* FindSceneObjectsOfType(ManagedObjectRef type)
{
    return FindLiveObjects(type, 1);
}

ScriptingArray* FindObjectsOfTypeIncludingAssets(ManagedObjectRef type)
{
    return FindLiveObjects(type, 0);
}

ManagedStringRef ToString(ManagedObjectRef object)
{
    return NewManagedStringFrom(ObjectToDisplayString(NativeObjectOf<Object>(object)));
}

bool DoesObjectWithInstanceIDExist(int32_t instanceID)
{
    if (instanceID == 0)
        return false;
    // The store is asked outside the registry lock: it takes its own locks
    // first, and the lock order puts the store's before the registry's.
    LockObjectRegistry();
    const bool live = FindInObjectRegistry(instanceID) != nullptr;
    UnlockObjectRegistry();
    if (live)
        return true;
    PersistentStore* store = GetPersistentStore();
    return store != nullptr && store->IsObjectLoadableFromDisk(instanceID);
}

void SetDontDestroyOnLoadHandler(DontDestroyOnLoadHandler handler)
{
    g_DontDestroyOnLoad.store(handler, std::memory_order_relaxed);
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.Object::Internal_CloneSingle", InternalCallAddress(&Internal_CloneSingle)},
    {"OrvixEngine.Object::Internal_CloneSingleWithParent", InternalCallAddress(&Internal_CloneSingleWithParent)},
    {"OrvixEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
     InternalCallAddress(&INTERNAL_CALL_Internal_InstantiateSingle)},
    {"OrvixEngine.Object::INTERNAL_CALL_Internal_InstantiateSingleWithParent",
     InternalCallAddress(&INTERNAL_CALL_Internal_InstantiateSingleWithParent)},
    {"OrvixEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject",
     InternalCallAddress(&GetOffsetOfInstanceIDInCPlusPlusObject)},
    {"OrvixEngine.Object::EnsureRunningOnMainThread", InternalCallAddress(&EnsureRunningOnMainThread)},
    {"OrvixEngine.Object::Destroy", InternalCallAddress(&Destroy)},
    {"OrvixEngine.Object::DestroyImmediate", InternalCallAddress(&DestroyImmediate)},
    {"OrvixEngine.Object::FindObjectsOfType", InternalCallAddress(&FindObjectsOfType)},
    {"OrvixEngine.Object::get_name", InternalCallAddress(&get_name)},
    {"OrvixEngine.Object::set_name", InternalCallAddress(&set_name)},
    {"OrvixEngine.Object::DontDestroyOnLoad", InternalCallAddress(&DontDestroyOnLoad)},
    {"OrvixEngine.Object::get_hideFlags", InternalCallAddress(&get_hideFlags)},
    {"OrvixEngine.Object::set_hideFlags", InternalCallAddress(&set_hideFlags)},
    {"OrvixEngine.Object::DestroyObject", InternalCallAddress(&DestroyObject)},
    {"OrvixEngine.Object::FindSceneObjectsOfType", InternalCallAddress(&FindSceneObjectsOfType)},
    {"OrvixEngine.Object::FindObjectsOfTypeIncludingAssets", InternalCallAddress(&FindObjectsOfTypeIncludingAssets)},
    {"OrvixEngine.Object::ToString", InternalCallAddress(&ToString)},
    {"OrvixEngine.Object::DoesObjectWithInstanceIDExist", InternalCallAddress(&DoesObjectWithInstanceIDExist)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace ObjectBindings
