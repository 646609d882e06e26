#include "Modules/AssetBundle/AssetBundlePatching.h"

#include <xxhash.h>

#include <cstring>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleLoadRequests.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/AssetBundle/AssetBundleNames.h"
#include "Modules/AssetBundle/AssetBundleUnloading.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/TerrainPhysicsModuleInterface.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Files/Archive/ArchiveReader.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/ManagedInstance.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/ScriptComponentServices.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/Resources/ResourceManager.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/ProceduralMaterial/ProceduralMaterial.h"
#include "Runtime/ProceduralMaterial/SubstanceSystem.h"
#include "Runtime/Serialization/PersistentStore/LoadProgress.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"

namespace
{
void LogPatchError(const EngineString& message)
{
    LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
}

uint32_t HashClassName(const EngineString& name)
{
    return XXH32(name.c_str(), name.size(), kPatchClassNameSeed);
}

EngineString ScriptClassNameOf(const Object& behaviour)
{
    EngineString name(kMemString);
    GetScriptComponentServices().GetScriptFullClassName(behaviour, name);
    return name;
}

bool IsUsableBundle(const AssetBundle* bundle)
{
    return bundle != nullptr && bundle->GetArchiveReader() != nullptr;
}

// The patch file's bundle, or null when its load failed (the load reported
// why).
AssetBundle* LoadPatchBundle(const EngineString& path)
{
    auto* operation = new (kMemTempAlloc, 16, __FILE__, __LINE__) AssetBundleLoadFromFileAsyncOperation(kMemTempAlloc);
    if (operation == nullptr)
        return nullptr;
    operation->SetPath(path);
    operation->LoadNow();
    const InstanceID id = operation->GetAssetBundleInstanceID();
    operation->Release();
    return id != 0 ? static_cast<AssetBundle*>(InstanceIDToObject(id, false)) : nullptr;
}

// The script a patched behaviour names: a live script asset, else the
// object that replaced the script of that ID in this patch.
const MonoScript* FindPatchedScript(AssetBundlePatchContext& context, InstanceID scriptID)
{
    if (scriptID == 0)
        return nullptr;
    LockObjectRegistry();
    Object* live = FindInObjectRegistry(scriptID);
    UnlockObjectRegistry();
    if (live != nullptr && live->IsDerivedFrom(MonoScript::GetClassType()))
        return static_cast<MonoScript*>(live);
    Object* object = InstanceIDToObject(scriptID, false);
    const PatchObjectRecord* record = object != nullptr ? context.FindRecord(object->GetInstanceID()) : nullptr;
    if (record == nullptr || record->newObject == nullptr || record->newObject->GetType() != MonoScript::GetClassType())
        return nullptr;
    return static_cast<MonoScript*>(record->newObject);
}

} // namespace

AssetBundlePatchContext::AssetBundlePatchContext(MemoryLabel label)
    : m_RecordIndexByInstanceID(kMemHashMap), m_Records(label), m_BundleNames(label), m_ClassNameByHash(label)
{
}

AssetBundlePatchContext::~AssetBundlePatchContext()
{
    ReleaseWrappers();
    m_Records.FreeStorage();
    m_BundleNames.FreeStorage();
    m_ClassNameByHash.FreeStorage();
    m_RecordIndexByInstanceID.Clear();
}

void AssetBundlePatchContext::ReleaseWrappers()
{
    for (PatchObjectRecord& record : m_Records)
        FreeManagedHandle(record.wrapper);
}

void AssetBundlePatchContext::StoreClassName(uint32_t hash, const EngineString& name)
{
    for (PatchClassName& entry : m_ClassNameByHash)
    {
        if (entry.hash == hash)
        {
            entry.name = name;
            return;
        }
    }
    PatchClassName entry;
    entry.hash = hash;
    entry.name = name;
    m_ClassNameByHash.push_back(entry);
}

const EngineString& AssetBundlePatchContext::BundleNameOf(int32_t index) const
{
    static const EngineString kNone;
    return index >= 0 && static_cast<size_t>(index) < m_BundleNames.size() ? m_BundleNames[size_t(index)] : kNone;
}

const EngineString& AssetBundlePatchContext::ClassNameOf(uint32_t hash) const
{
    for (const PatchClassName& entry : m_ClassNameByHash)
    {
        if (entry.hash == hash)
            return entry.name;
    }
    static const EngineString kNone;
    return kNone;
}

void AssetBundlePatchContext::Build(const dynamic_array<AssetBundle*>& bundles)
{
    PersistentStore* store = GetPersistentStore();
    const TypeRecord* behaviourType = MonoBehaviour::GetClassType();
    for (size_t i = 0; i < bundles.size(); ++i)
    {
        AssetBundle* bundle = bundles[i];
        if (!IsUsableBundle(bundle) || store == nullptr)
        {
            m_BundleNames.push_back(EngineString(kMemString));
            continue;
        }
        m_BundleNames.push_back(EngineString(bundle->GetName()));
        const dynamic_array<ArchiveNode>& nodes = bundle->GetArchiveReader()->GetNodes();
        const EngineString folder = GetArchiveMountPath(nodes.empty() ? EngineString() : nodes[0].path);
        for (const ArchiveNode& node : nodes)
        {
            if ((node.flags & kArchiveNodeSerializedFile) == 0)
                continue;
            const EngineString path = JoinPath(folder, node.path);
            dynamic_array<int64_t> localIDs(kMemTempAlloc);
            store->GetFileObjectLocalIDs(path, localIDs);
            for (int64_t localID : localIDs)
            {
                PatchObjectRecord record;
                record.bundleIndex = static_cast<int32_t>(i);
                record.localFileID = localID;
                record.instanceID = store->GetInstanceIDOfPathID(path, localID);
                EngineString scriptClassName(kMemString);
                if (Object* object = FindInObjectRegistry(record.instanceID))
                {
                    record.wasLoaded = true;
                    record.type = object->GetType();
                    if (ScriptingWrapper* wrapper = GetManagedInstance(object->GetManagedHandle()))
                        NewStrongManagedHandle(record.wrapper, wrapper);
                    if (record.type == behaviourType)
                        scriptClassName = ScriptClassNameOf(*object);
                }
                AddRecord(record, scriptClassName);
            }
        }
    }
}

void AssetBundlePatchContext::AddRecord(PatchObjectRecord record, const EngineString& scriptClassName)
{
    if (record.wasLoaded && record.type == MonoBehaviour::GetClassType())
    {
        record.classNameHash = HashClassName(scriptClassName);
        StoreClassName(record.classNameHash, scriptClassName);
    }
    if (!m_Records.push_back(record))
    {
        FreeManagedHandle(record.wrapper);
        return;
    }
    m_RecordIndexByInstanceID.Insert(record.instanceID, static_cast<int32_t>(m_Records.size() - 1));
}

PatchObjectRecord* AssetBundlePatchContext::FindRecord(InstanceID id)
{
    const int32_t* index = m_RecordIndexByInstanceID.Find(id);
    return index != nullptr ? &m_Records[static_cast<size_t>(*index)] : nullptr;
}

void AssetBundlePatchContext::EnsureObjectsLoaded()
{
    for (const PatchObjectRecord& record : m_Records)
    {
        if (record.wasLoaded && record.instanceID != 0)
            InstanceIDToObject(record.instanceID, false);
    }
}

ScriptingWrapper* OnPatchedObjectProduced(void* userData, int32_t instanceID, const TypeRecord* type,
                                          Object* newObject)
{
    auto& context = *static_cast<AssetBundlePatchContext*>(userData);
    PatchObjectRecord* record = context.FindRecord(instanceID);
    if (record == nullptr || !record->wasLoaded || newObject == nullptr)
        return nullptr;
    const EngineString& bundleName = context.BundleNameOf(record->bundleIndex);
    const int32_t localID = static_cast<int32_t>(record->localFileID);
    if (type != record->type)
    {
        LogPatchError(PrintfToString("Object at local file identifier %d in asset bundle with internal name '%s' was "
                                     "of type '%s', but in the patch asset bundle is of type '%s'",
                                     localID, bundleName.c_str(), record->type->className,
                                     type != nullptr ? type->className : ""));
        return nullptr;
    }
    if (type == MonoBehaviour::GetClassType())
    {
        // A wrapper of one script class must never stand for another. The
        // store has set the script reference, not yet read the script.
        const EngineString& expected = context.ClassNameOf(record->classNameHash);
        const MonoScript* script =
            FindPatchedScript(context, static_cast<MonoBehaviour*>(newObject)->GetScriptInstanceID());
        if (script == nullptr)
        {
            LogPatchError(PrintfToString("Could not find MonoScript for MonoBehavior or ScriptableObject at local file "
                                         "identifier %d in asset bundle with internal name '%s'. Expected MonoScript "
                                         "of type '%s'",
                                         localID, bundleName.c_str(), expected.c_str()));
            return nullptr;
        }
        const EngineString found = script->GetScriptFullClassName();
        if (found.size() != expected.size() || std::memcmp(found.c_str(), expected.c_str(), found.size()) != 0)
        {
            LogPatchError(PrintfToString("Object at local file identifier %d in asset bundle with internal name '%s' "
                                         "was of type '%s', but in the patch asset bundle is of type '%s'",
                                         localID, bundleName.c_str(), expected.c_str(), found.c_str()));
            return nullptr;
        }
    }
    record->newObject = newObject;
    ScriptingWrapper* wrapper = GetManagedInstance(record->wrapper);
    // Every managed reference to the old object now reaches the new one.
    if (wrapper != nullptr)
        wrapper->cachedNativePointer = newObject;
    return wrapper;
}

void PatchAssetBundles(const dynamic_array<AssetBundle*>& bundles, const dynamic_array<EngineString>& paths)
{
    if (bundles.size() != paths.size())
    {
        LogPatchError(PrintfToString("Incorrect number of patch bundles. %d asset bundles were provided, but %d patch "
                                     "bundles were",
                                     static_cast<int>(bundles.size()), static_cast<int>(paths.size())));
        return;
    }
    AssetBundlePatchContext context(kMemTempAlloc);
    context.Build(bundles);
    // Unloading destroys the bundle objects: which entries take part is
    // decided before.
    dynamic_array<uint8_t> patched(kMemTempAlloc);
    if (!patched.ResizeInitialized(bundles.size()))
        return;
    for (size_t i = 0; i < bundles.size(); ++i)
    {
        if (!IsUsableBundle(bundles[i]))
            continue;
        patched[i] = 1;
        UnloadAssetBundle(bundles[i], true, false);
    }

    PersistentStore* store = GetPersistentStore();
    if (store != nullptr)
        store->SetProduceCallback(&OnPatchedObjectProduced, &context);
    for (size_t i = 0; i < paths.size(); ++i)
    {
        // A null or already unloaded bundle has nothing to patch.
        if (patched[i] == 0)
            continue;
        AssetBundle* patch = LoadPatchBundle(paths[i]);
        if (patch == nullptr)
            continue;
        const EngineString& expected = context.GetBundleNames()[i];
        const char* name = patch->GetName();
        if (std::strlen(name) == expected.size() && std::memcmp(name, expected.c_str(), expected.size()) == 0)
            continue;
        LogPatchError(PrintfToString("Bundle at index %d has internal name '%s', but patch bundle has internal name "
                                     "'%s'",
                                     static_cast<int>(i), expected.c_str(), name));
        UnloadAssetBundle(patch, true, true);
    }

    dynamic_array<InstanceID> ids(kMemTempAlloc);
    for (const PatchObjectRecord& record : context.GetRecords())
    {
        if (record.wasLoaded)
            ids.push_back(record.instanceID);
    }
    SortInstanceIDsForLoading(ids, false);
    if (store != nullptr && !ids.empty())
    {
        LoadProgress progress;
        store->LoadObjectsThreaded(ids.data(), static_cast<int32_t>(ids.size()), progress, false);
    }
    context.EnsureObjectsLoaded();
    if (store != nullptr)
        store->SetProduceCallback(nullptr, nullptr);

    RefreshAfterPatch();
    ids.FreeStorage();
    patched.FreeStorage();
}

void RefreshAfterPatch()
{
    if (ResourceManager* resources = GetResourceManager())
        resources->SetNeedsRebuild(true);

    dynamic_array<Object*> objects(kMemTempAlloc);
    CollectObjectsToRefreshAfterPatch(objects);
    for (Object* object : objects)
        object->AwakeAfterLoad(0);

    if (SubstanceSystem* procedural = GetSubstanceSystem())
        procedural->WaitForAllGenerations(true);

    if (IsGfxDeviceCreated())
    {
        if (GfxDevice* device = GetGfxDeviceForThread())
            device->FinishRendering();
    }

    objects.clear();
    CollectTerrainCollidersToRefreshAfterPatch(objects);
    for (Object* object : objects)
        object->AwakeAfterLoad(0);
    objects.FreeStorage();
}

void CollectObjectsToRefreshAfterPatch(dynamic_array<Object*>& out)
{
    static const char* const kRefreshedTypes[] = {"Renderer", "Material", "LightmapSettings",
                                                  "GUITexture", "ParticleSystem", "Font"};
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    for (const char* typeName : kRefreshedTypes)
    {
        if (const TypeRecord* type = FindTypeByName(typeName, 0))
            FindObjectIDsOfType(type, ids, false);
    }
    const TypeRecord* procedural = ProceduralMaterial::GetClassType();
    for (InstanceID id : ids)
    {
        // Only what is loaded now: a refresh never loads.
        Object* object = FindInObjectRegistry(id);
        if (object == nullptr)
            continue;
        // A procedural material regenerates only when a texture input of its
        // own came with the patch.
        if (object->GetType() == procedural && !static_cast<ProceduralMaterial*>(object)->HasLoadedTextureInput())
            continue;
        out.push_back(object);
    }
    ids.FreeStorage();
}

void CollectTerrainCollidersToRefreshAfterPatch(dynamic_array<Object*>& out)
{
    const TypeRecord* type = FindTypeByName("TerrainCollider", 0);
    if (type == nullptr)
        return;
    dynamic_array<Object*> colliders(kMemTempAlloc);
    FindObjectsOfType(type, colliders, false);
    // Without the terrain-physics module no collider can have built a shape.
    const TerrainPhysicsModuleInterface* terrainPhysics = GetTerrainPhysicsInterface();
    for (Object* collider : colliders)
    {
        if (terrainPhysics == nullptr || !terrainPhysics->TerrainColliderHasPhysicsShape(*collider))
            out.push_back(collider);
    }
    colliders.FreeStorage();
}
