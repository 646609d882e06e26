#include "Runtime/Objects/Resources/ResourceLoading.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/ManagedArgumentErrors.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ManagedErrors.h"
#include "Runtime/Mono/ManagedWrapper.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Objects/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Resources/ResourceManager.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
// Set at start-up by the procedural-material system, read on the main thread.
ResourceLoadCompletion g_Completion = nullptr;

void FinishLoads()
{
    if (g_Completion != nullptr)
        g_Completion();
}

char FoldCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

EngineString ScriptText(ManagedStringRef text)
{
    EngineString converted(kMemTempAlloc);
    EngineStringFromManagedRef(converted, text);
    return converted;
}

EngineString ScriptPath(ManagedStringRef path)
{
    EngineString text(kMemTempAlloc);
    EngineStringFromManagedRef(text, path);
    if (char* chars = text.GetMutableData())
    {
        for (size_t i = 0; i < text.size(); ++i)
        {
            if (chars[i] == '\\')
                chars[i] = '/';
        }
    }
    return text;
}

ManagedObjectRef WrapperOf(Object* object)
{
    return object != nullptr ? GetManagedWrapper(object, object->GetManagedHandle()) : nullptr;
}

// The entry's object, loaded with what it needs; null when it cannot be had.
Object* LoadEntry(const ResourceManager& manager, InstanceID id)
{
    if (id == 0)
        return nullptr;
    const ResourceObjectAccess& access = GetResourceObjectAccess();
    Object* object = access.findLive(id);
    if (object == nullptr && access.load(id) == nullptr)
        return nullptr;
    manager.PreloadDependencies(id);
    // Loading what it needs may have dropped it: look again, loading if so.
    object = access.findLive(id);
    return object != nullptr ? object : access.load(id);
}

// The object's wrapper when it is of the class; for a prefab its first
// component of the class; else null.
ManagedObjectRef MatchingWrapper(Object& object, ManagedObjectRef type, ScriptingClass* requested)
{
    ManagedObjectRef wrapper = WrapperOf(&object);
    if (wrapper == nullptr)
        return nullptr;
    if (IsManagedSubclassOf(GetManagedObjectClass(wrapper), requested))
        return wrapper;
    if (object.IsDerivedFrom(GameObject::GetClassType()))
        return GetComponentFastPathForScripting(static_cast<GameObject*>(&object), type);
    return nullptr;
}
} // namespace

// The engine class nearest to a managed class: the one whose managed class
// is the most derived among those the class derives from; of engine classes
// sharing that managed class, the one that introduced it.
const TypeRecord* EngineTypeForManagedClass(ScriptingClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    const TypeTable& table = GetTypeTable();
    const TypeRecord* best = nullptr;
    ScriptingClass* bestClass = nullptr;
    for (uint32_t i = 0; i < table.count; ++i)
    {
        const TypeRecord* type = table.records[i];
        ScriptingClass* candidate = type != nullptr ? GetManagedClassOfEngineType(type) : nullptr;
        if (candidate == nullptr || !IsManagedSubclassOf(klass, candidate))
            continue;
        if (best == nullptr || (candidate != bestClass && IsManagedSubclassOf(candidate, bestClass)) ||
            (candidate == bestClass && best->IsDerivedFrom(type)))
        {
            best = type;
            bestClass = candidate;
        }
    }
    return best;
}

bool IsResourcePathInFolder(const char* key, size_t keySize, const char* folder, size_t folderSize)
{
    if (keySize < folderSize)
        return false;
    for (size_t i = 0; i < folderSize; ++i)
    {
        if (FoldCase(key[i]) != FoldCase(folder[i]))
            return false;
    }
    return folderSize == 0 || keySize == folderSize || key[folderSize] == '/' || folder[folderSize - 1] == '/';
}

void CollectResourceLoadList(const EngineString& path, dynamic_array<InstanceID>& out)
{
    const ResourceManager* manager = GetResourceManager();
    if (manager == nullptr)
        return;
    const ResourceManager::Range range = path.empty() ? manager->GetAllEntries() : manager->GetPathRange(path);
    for (auto it = range.first; it != range.second; ++it)
        manager->CollectDependencies(it->second.GetInstanceID(), out);
}

void SetResourceLoadCompletion(ResourceLoadCompletion completion)
{
    g_Completion = completion;
}

ManagedObjectRef LoadByPath(ManagedStringRef path, ManagedObjectRef type)
{
    if (type == nullptr)
    {
        RaiseNullReferenceError("(null)");
        return nullptr;
    }
    ScriptingClass* requested = ManagedClassFromType(type);
    const EngineString text = ScriptPath(path);
    ManagedObjectRef result = nullptr;
    if (const ResourceManager* manager = GetResourceManager())
    {
        const ResourceManager::Range range = manager->GetPathRange(text);
        for (auto it = range.first; it != range.second && result == nullptr; ++it)
        {
            if (Object* object = LoadEntry(*manager, it->second.GetInstanceID()))
                result = MatchingWrapper(*object, type, requested);
        }
    }
    FinishLoads();
    return result;
}

ManagedArrayRef LoadAllByPath(ManagedStringRef path, ManagedObjectRef type)
{
    if (path == nullptr)
    {
        RaiseArgumentError("Input path is null.");
        return nullptr;
    }
    if (type == nullptr)
    {
        RaiseNullReferenceError("(null)");
        return nullptr;
    }
    ScriptingClass* requested = ManagedClassFromType(type);
    const EngineString folder = ScriptPath(path);
    dynamic_array<InstanceID> found(kMemTempAlloc);
    if (const ResourceManager* manager = GetResourceManager())
    {
        const ResourceManager::Range all = manager->GetAllEntries();
        for (auto it = all.first; it != all.second; ++it)
        {
            if (!IsResourcePathInFolder(it->first.c_str(), it->first.size(), folder.c_str(), folder.size()))
                continue;
            Object* object = LoadEntry(*manager, it->second.GetInstanceID());
            if (object == nullptr)
                continue;
            ManagedObjectRef wrapper = MatchingWrapper(*object, type, requested);
            if (wrapper == nullptr)
                continue;
            const Object* native = static_cast<const Object*>(GetNativeObjectPointer(wrapper));
            found.push_back(native != nullptr ? native->GetInstanceID() : 0);
        }
    }
    FinishLoads();

    ScriptingClass* objectClass = GetManagedClassOfEngineType(Object::GetClassType());
    ManagedArrayRef array =
        NewManagedArray(objectClass, static_cast<int>(sizeof(ManagedObjectRef)), static_cast<int>(found.size()));
    if (array == nullptr)
        return nullptr;
    const ResourceObjectAccess& access = GetResourceObjectAccess();
    for (size_t i = 0; i < found.size(); ++i)
    {
        Object* object = found[i] != 0 ? access.findLive(found[i]) : nullptr;
        SetManagedArrayObject(array, static_cast<int>(i), WrapperOf(object));
    }
    return array;
}

ManagedObjectRef LoadBuiltinResource(BuiltinResourceManager* manager, ManagedObjectRef type, ManagedStringRef path)
{
    if (type == nullptr)
    {
        RaiseNullReferenceError("(null)");
        return nullptr;
    }
    const EngineString name = ScriptText(path);
    if (name.empty())
    {
        RaiseArgumentError("Invalid path");
        return nullptr;
    }
    ScriptingClass* requested = ManagedClassFromType(type);
    const TypeRecord* engineType = EngineTypeForManagedClass(requested);
    Object* resource = manager != nullptr ? manager->GetResource(engineType, name) : nullptr;
    ManagedObjectRef wrapper = WrapperOf(resource);
    return wrapper != nullptr && IsManagedSubclassOf(GetManagedObjectClass(wrapper), requested) ? wrapper : nullptr;
}
