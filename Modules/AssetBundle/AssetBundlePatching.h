#pragma once
// Replacing the contents of loaded bundles by other bundle files while the
// game runs. The old bundles are unloaded with their files' instance-ID
// mappings kept, so the patch bundles' objects, whose files have the same
// paths, come back under the same instance IDs; while they are produced each
// new object is handed the managed wrapper of the object it replaces. Main
// thread only.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/ManagedHandle.h"
#include "Runtime/Objects/ObjectTypes.h"
#include "Runtime/Serialization/PersistentStore/StoreHashMap.h"

class AssetBundle;
class Object;
struct ScriptingWrapper;
struct TypeRecord;

// The seed of the script class-name hashes, as the bundle tables use.
inline constexpr uint32_t kPatchClassNameSeed = 0x8f37154b;

struct PatchObjectRecord
{
    int32_t bundleIndex = 0;
    int64_t localFileID = 0;
    InstanceID instanceID = 0;
    bool wasLoaded = false;
    ManagedHandle wrapper;
    const TypeRecord* type = nullptr;
    uint32_t classNameHash = 0;
    Object* newObject = nullptr;
};

struct PatchClassName
{
    uint32_t hash = 0;
    EngineString name;
};

class AssetBundlePatchContext
{
public:
    explicit AssetBundlePatchContext(MemoryLabel label);
    ~AssetBundlePatchContext();
    AssetBundlePatchContext(const AssetBundlePatchContext&) = delete;
    AssetBundlePatchContext& operator=(const AssetBundlePatchContext&) = delete;

    // Records every object of the bundles' serialized files. A null or
    // already unloaded bundle keeps its index with an empty name and no
    // records.
    void Build(const dynamic_array<AssetBundle*>& bundles);
    // Appends the record; the first record of an instance ID is the one
    // found. A script component's class name is kept under its hash.
    void AddRecord(PatchObjectRecord record, const EngineString& scriptClassName);
    PatchObjectRecord* FindRecord(InstanceID id);
    // Loaded-before objects that the patch load did not produce, asked for
    // once more by instance ID.
    void EnsureObjectsLoaded();
    // The internal name of the bundle at the index; empty when none.
    const EngineString& BundleNameOf(int32_t index) const;
    // The name stored under the hash; empty when none.
    const EngineString& ClassNameOf(uint32_t hash) const;

    dynamic_array<PatchObjectRecord>& GetRecords() { return m_Records; }
    const dynamic_array<EngineString>& GetBundleNames() const { return m_BundleNames; }
    // Frees the strong handles on the old wrappers.
    void ReleaseWrappers();

private:
    void StoreClassName(uint32_t hash, const EngineString& name);

    StoreHashMap<int32_t, int32_t, StoreIntKeyTraits> m_RecordIndexByInstanceID;
    dynamic_array<PatchObjectRecord> m_Records;
    dynamic_array<EngineString> m_BundleNames;
    dynamic_array<PatchClassName> m_ClassNameByHash;
};

// The persistent store's produced-object callback while a patch loads: the
// old wrapper for a new object that replaces a loaded one of the same type
// (and, for a script component, the same script class); else null.
ScriptingWrapper* OnPatchedObjectProduced(void* context, int32_t instanceID, const TypeRecord* type,
                                          Object* newObject);

// Patch file i must hold a bundle with bundle i's internal name. Counts that
// differ change nothing. Every failure is logged; nothing is raised.
void PatchAssetBundles(const dynamic_array<AssetBundle*>& bundles, const dynamic_array<EngineString>& paths);

// What the engine rebuilds once patched objects are in: the resource
// manager's tables, and the renderers, materials and the like awakened anew.
void RefreshAfterPatch();
// The loaded objects the refresh awakens before it waits for generation: of
// the refreshed classes, without procedural materials that have no loaded
// texture input.
void CollectObjectsToRefreshAfterPatch(dynamic_array<Object*>& out);
// The terrain colliders the refresh awakens last: those without a shape.
void CollectTerrainCollidersToRefreshAfterPatch(dynamic_array<Object*>& out);
