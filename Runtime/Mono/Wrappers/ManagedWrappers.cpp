#include "Runtime/Mono/Wrappers/ManagedWrappers.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ManagedHandle.h"
#include "Runtime/Mono/ManagedInstance.h"
#include "Runtime/Mono/ManagedWrapper.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
ManagedObjectRef WrapperOf(const Object& object)
{
    return GetManagedInstance(object.GetManagedHandle());
}
} // namespace

MonoClass* FindWrapperClassForEngineType(const TypeRecord* type)
{
    const TypeRecord* root = Object::GetClassType();
    for (; type != nullptr && type != root; type = type->base)
    {
        if (ScriptingClass* klass = GetManagedClassOfEngineType(type))
            return reinterpret_cast<MonoClass*>(klass);
    }
    return nullptr;
}

ManagedObjectRef NewManagedObjectForEngineType(const TypeRecord* type)
{
    return NewManagedObject(FindWrapperClassForEngineType(type));
}

ManagedObjectRef GetOrCreateManagedWrapper(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (ManagedObjectRef existing = WrapperOf(*object))
        return existing;
    if (object->IsManagedScriptObject())
        return nullptr;
    ManagedObjectRef wrapper = NewManagedObjectForEngineType(GetTypeByRuntimeIndex(object->GetCachedTypeIndex()));
    return wrapper != nullptr ? BindManagedWrapperToObject(wrapper, object) : nullptr;
}

ManagedObjectRef BindManagedWrapperToObject(ManagedObjectRef wrapper, Object* object)
{
    if (wrapper == nullptr || object == nullptr)
        return nullptr;
    // The object lock serialises binds: the first thread in binds, a later
    // one finds that wrapper and leaves its own to the collector.
    LockObjectRegistry();
    ManagedObjectRef bound = WrapperOf(*object);
    if (bound == nullptr)
    {
        wrapper->cachedNativePointer = object;
        object->SetManagedWrapper(wrapper);
        bound = wrapper;
    }
    UnlockObjectRegistry();
    return bound;
}

int32_t GetInstanceIDFromManagedWrapper(ManagedObjectRef wrapper)
{
    const auto* object = static_cast<const Object*>(GetNativeObjectPointer(wrapper));
    return object != nullptr ? object->GetInstanceID() : 0;
}

ManagedObjectRef InstanceIDToManagedWrapper(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return GetOrCreateManagedWrapper(InstanceIDToObject(instanceID, false));
}

ManagedObjectRef InstanceIDToManagedWrapperThreaded(int32_t instanceID, uint32_t transferOptions)
{
    if ((transferOptions & kTransferLoadingThread) == 0)
        return InstanceIDToManagedWrapper(instanceID);
    if (instanceID == 0)
        return nullptr;
    // Recursive: the bind inside takes the lock again.
    LockObjectRegistry();
    if (Object* object = FindInObjectRegistry(instanceID))
    {
        ManagedObjectRef wrapper = GetOrCreateManagedWrapper(object);
        UnlockObjectRegistry();
        return wrapper;
    }
    UnlockObjectRegistry();
    return GetOrCreateManagedWrapper(InstanceIDToObjectThreadSafe(instanceID, true));
}

ManagedObjectRef GetOrCreateHandleWrapper(ManagedHandle* record, MonoClass* klass)
{
    if (record == nullptr)
        return nullptr;
    if (record->handle != -1)
    {
        if (ManagedObjectRef live = GetManagedInstance(*record))
            return live;
        FreeManagedHandle(*record);
    }
    ManagedObjectRef wrapper = NewManagedObject(klass);
    if (wrapper == nullptr)
        return nullptr;
    NewStrongManagedHandle(*record, wrapper);
    wrapper->cachedNativePointer = record;
    return wrapper;
}

ManagedObjectRef CreateManagedWrapperForObject(void* object)
{
    return GetOrCreateManagedWrapper(static_cast<Object*>(object));
}

ScriptingArray* ObjectArrayToManaged(const dynamic_array<Object*>& objects, const TypeRecord* type)
{
    // The root Object type's own class counts here: asset lists are Object[].
    ScriptingClass* ownClass = type != nullptr ? GetManagedClassOfEngineType(type) : nullptr;
    MonoClass* elementClass =
        ownClass != nullptr ? reinterpret_cast<MonoClass*>(ownClass) : FindWrapperClassForEngineType(type);
    if (elementClass == nullptr)
        return nullptr;
    const int count = static_cast<int>(objects.size());
    ScriptingArray* array =
        NewManagedArray(reinterpret_cast<ScriptingClass*>(elementClass), static_cast<int>(sizeof(void*)), count);
    if (array == nullptr)
        return nullptr;
    for (int i = 0; i < count; ++i)
    {
        Object* object = objects[size_t(i)];
        if (object != nullptr)
            SetManagedArrayObject(array, i, GetManagedWrapper(object, object->GetManagedHandle()));
    }
    return array;
}
