#include "Runtime/Objects/ObjectLookup.h"

#include <algorithm>
#include <cstdarg>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
const PersistentStoreCalls* Store()
{
    return GetPersistentStoreCalls();
}

bool InRange(const Object* object, const TypeRecord* type)
{
    return object != nullptr && object->GetCachedTypeIndex() - type->typeIndex < type->descendantCount;
}

void CollectTypes(dynamic_array<const TypeRecord*>& types, const TypeRecord* first, va_list arguments)
{
    for (const TypeRecord* type = first; type != nullptr; type = va_arg(arguments, const TypeRecord*))
        types.push_back(type);
}

// The first listed type whose range holds the object, or null.
const TypeRecord* FirstMatchingType(const dynamic_array<const TypeRecord*>& types, const Object* object)
{
    for (const TypeRecord* type : types)
    {
        if (InRange(object, type))
            return type;
    }
    return nullptr;
}
} // namespace

Object* LoadObjectByInstanceID(InstanceID id)
{
    if (id <= 0)
        return nullptr;
    const PersistentStoreCalls* store = Store();
    return store != nullptr ? store->loadObject(store->store, id) : nullptr;
}

Object* InstanceIDToObject(InstanceID id, bool isLoadingThread)
{
    if (isLoadingThread)
    {
        const PersistentStoreCalls* store = Store();
        return store != nullptr ? store->instanceIDToObjectThreadSafe(store->store, id) : nullptr;
    }
    if (id == 0)
        return nullptr;
    if (Object* object = FindInObjectRegistry(id))
        return object;
    if (id < 0)
        return nullptr;
    const PersistentStoreCalls* store = Store();
    return store != nullptr ? store->loadObject(store->store, id) : nullptr;
}

Object* InstanceIDToObjectThreadSafe(InstanceID id, bool takeLock)
{
    if (!takeLock)
        return InstanceIDToObject(id, false);
    LockObjectRegistry();
    Object* object = FindInObjectRegistry(id);
    UnlockObjectRegistry();
    if (object != nullptr)
        return object;
    const PersistentStoreCalls* store = Store();
    return store != nullptr ? store->findPendingObject(store->store, id) : nullptr;
}

bool IsObjectAvailable(InstanceID id)
{
    if (FindInObjectRegistry(id) != nullptr)
        return true;
    const PersistentStoreCalls* store = Store();
    return store != nullptr && store->isObjectAvailable(store->store, id);
}

void DropLoadedInstanceIDs(InstanceID* ids, int32_t count)
{
    const ObjectRegistry* registry = GetObjectRegistry();
    if (registry == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        if (registry->Contains(ids[i]))
            ids[i] = 0;
    }
}

void FindObjectsOfType(const TypeRecord* type, dynamic_array<Object*>& out, bool sort)
{
    const ObjectRegistry* registry = GetObjectRegistry();
    if (type == nullptr || registry == nullptr)
        return;
    const size_t first = out.size();
    registry->ForEachEntry([&](InstanceID, Object* object) {
        if (InRange(object, type))
            out.push_back(object);
    });
    if (sort)
        std::sort(out.begin() + first, out.end(),
                  [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
}

void FindObjectIDsOfType(const TypeRecord* type, dynamic_array<InstanceID>& out, bool sort)
{
    const ObjectRegistry* registry = GetObjectRegistry();
    if (type == nullptr || registry == nullptr)
        return;
    const size_t first = out.size();
    registry->ForEachEntry([&](InstanceID id, Object* object) {
        if (InRange(object, type))
            out.push_back(id);
    });
    if (sort)
        std::sort(out.begin() + first, out.end());
}

void FindObjectsOfTypes(dynamic_array<Object*>& out, const TypeRecord* first, ...)
{
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    va_list arguments;
    va_start(arguments, first);
    CollectTypes(types, first, arguments);
    va_end(arguments);
    const ObjectRegistry* registry = GetObjectRegistry();
    if (registry == nullptr)
        return;
    registry->ForEachEntry([&](InstanceID, Object* object) {
        if (FirstMatchingType(types, object) != nullptr)
            out.push_back(object);
    });
}

void FindObjectIDsOfTypes(dynamic_array<InstanceID>& out, const TypeRecord* first, ...)
{
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    va_list arguments;
    va_start(arguments, first);
    CollectTypes(types, first, arguments);
    va_end(arguments);
    const ObjectRegistry* registry = GetObjectRegistry();
    if (registry == nullptr)
        return;
    registry->ForEachEntry([&](InstanceID id, Object* object) {
        if (FirstMatchingType(types, object) != nullptr)
            out.push_back(id);
    });
}

void InstanceIDToFileIDAndPathID(InstanceID id, FileIDAndPathID& out)
{
    out = FileIDAndPathID{};
    const PersistentStoreCalls* store = Store();
    if (id != 0 && store != nullptr)
        store->instanceIDToFileIDAndPathID(store->store, id, out);
}

void FileIDAndPathIDToInstanceID(const FileIDAndPathID& pair, InstanceID& out)
{
    out = 0;
    const PersistentStoreCalls* store = Store();
    if (pair.pathID != 0 && store != nullptr)
        store->fileIDAndPathIDToInstanceID(store->store, pair, out);
}
