#pragma once
// The engine object of one loaded bundle archive. It is stored in the
// bundle's first serialized file and carries the table of contents: the
// named assets (container), the objects each asset needs (preload table),
// the main asset, the bundles it depends on and, for scene bundles, where
// each scene's files lie. From the container it builds run-time tables for
// finding assets by full path, by file name and by name without extension.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/SharedConstString.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Serialization/PersistentStore/StoreHashMap.h"

class ArchiveReader;
struct TypeRecord;

inline constexpr int32_t kAssetBundleClassID = 142;
inline constexpr uint32_t kAssetBundleHideFlags = 61;
inline constexpr int32_t kAssetBundleVersion = 3;

// m_PathFlags bits: which name tables are built besides the full paths.
inline constexpr int32_t kAssetBundleNamesWithoutExtension = 1;
inline constexpr int32_t kAssetBundleFileNames = 2;

// One asset of the bundle: its run of the preload table and the asset.
// 20 bytes stored: two int32 and the reference (int32 file, int64 path).
struct AssetInfo
{
    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    PPtr<Object> asset;

    static const char* GetTypeString() { return "AssetInfo"; }
    template<class Visitor> void Transfer(Visitor& transfer)
    {
        transfer.Transfer(preloadIndex, "preloadIndex");
        transfer.Transfer(preloadSize, "preloadSize");
        transfer.Transfer(asset, "asset");
    }
};

// One (key, asset) pair of a name table; stored as a "pair".
struct AssetBundleEntry
{
    EngineString first;
    AssetInfo second;

    static const char* GetTypeString() { return "pair"; }
    template<class Visitor> void Transfer(Visitor& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// A run of entries of one name table, in table order; empty when begin == end.
struct AssetBundleEntryRange
{
    const AssetBundleEntry* first = nullptr;
    const AssetBundleEntry* last = nullptr;

    const AssetBundleEntry* begin() const { return first; }
    const AssetBundleEntry* end() const { return last; }
    bool empty() const { return first == last; }
    size_t size() const { return static_cast<size_t>(last - first); }
};

// Keys in unsigned byte order (a proper prefix first); equal keys stay in
// the order they were added. A sorted array: lookups are binary searches and
// ranges are contiguous.
class AssetBundleNameTable
{
public:
    explicit AssetBundleNameTable(MemoryLabel label) : m_Entries(label) {}

    void Clear() { m_Entries.clear(); }
    void FreeStorage() { m_Entries.FreeStorage(); }
    // Replaces the table with the entries, ordered by key; equal keys keep
    // their order in the input.
    void Assign(dynamic_array<AssetBundleEntry>& entries);
    // Adds one entry after every entry of an equal key.
    bool Insert(const EngineString& key, const AssetInfo& info);

    AssetBundleEntryRange EqualRange(const char* key, size_t length) const;
    AssetBundleEntryRange All() const { return {m_Entries.begin(), m_Entries.end()}; }
    size_t size() const { return m_Entries.size(); }
    bool empty() const { return m_Entries.empty(); }
    dynamic_array<AssetBundleEntry>& GetEntries() { return m_Entries; }
    const dynamic_array<AssetBundleEntry>& GetEntries() const { return m_Entries; }

private:
    dynamic_array<AssetBundleEntry> m_Entries;
};

// Scene path to the name its files have in the archive: open addressing,
// xxHash32 of the path with the manager's seed, probing by 1, 2, 3...
// buckets, 64 buckets at the first growth, doubling at two thirds.
class AssetBundleSceneHashes
{
public:
    struct Bucket
    {
        uint32_t hash;
        EngineString key;
        EngineString value;
    };

    static constexpr uint32_t kSeed = 0x8f37154b;
    static constexpr uint32_t kInitialBuckets = 64;

    AssetBundleSceneHashes() = default;
    ~AssetBundleSceneHashes() { Clear(); }
    AssetBundleSceneHashes(const AssetBundleSceneHashes&) = delete;
    AssetBundleSceneHashes& operator=(const AssetBundleSceneHashes&) = delete;

    static uint32_t HashKey(const char* key, size_t length);

    // Frees the buckets with their texts.
    void Clear();
    // A key already present keeps its first value; false only when no
    // storage could be had.
    bool Insert(const EngineString& key, const EngineString& value);
    const EngineString* Find(const char* key, size_t length) const;
    uint32_t size() const { return m_Count; }
    uint32_t GetBucketCount() const { return m_BucketCount; }

    // Every entry in bucket order.
    template<typename Visit> void ForEach(Visit&& visit) const
    {
        for (uint32_t i = 0; i < m_BucketCount; ++i)
        {
            if (m_Buckets[i].hash < kDeletedHash)
                visit(m_Buckets[i].key, m_Buckets[i].value);
        }
    }

private:
    static constexpr uint32_t kEmptyHash = 0xFFFFFFFFu;
    static constexpr uint32_t kDeletedHash = 0xFFFFFFFEu;

    bool Grow();

    Bucket* m_Buckets = nullptr;
    uint32_t m_BucketCount = 0;
    uint32_t m_Count = 0;
    uint32_t m_Used = 0;
};

class AssetBundle : public NamedObject
{
public:
    using InstanceIDTypeMap = StoreHashMap<InstanceID, const TypeRecord*, StoreIntKeyTraits>;
    using InstanceIDAssetMap = StoreHashMap<InstanceID, const AssetInfo*, StoreIntKeyTraits>;

    AssetBundle(MemoryLabel label, ObjectCreationMode mode);
    ~AssetBundle() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
    // A loaded bundle stays until it is unloaded explicitly.
    bool IsExemptFromUnload() const override { return true; }

    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualTransfer(SafeReadTransfer& transfer) override;

    // Name lookups, any thread once the bundle is registered.
    AssetBundleEntryRange FindAssetsByName(const EngineString& name) const;
    AssetBundleEntryRange GetAllEntries() const { return m_Container.All(); }

    // Loading queries, main thread. managedType is the requested managed
    // System.Type object.
    Object* LoadAsset(const EngineString& name, ManagedObjectRef managedType);
    void LoadAssetWithSubAssets(const EngineString& name, ManagedObjectRef managedType, dynamic_array<Object*>& out);
    Object* GetMainAsset();
    // The main asset's ID (appended with its run to out); 0 and nothing
    // appended when the main asset is 0 with an empty run.
    InstanceID GetMainAssetPreload(dynamic_array<InstanceID>& out) const;

    void GetAllAssetNames(dynamic_array<EngineString>& out) const;
    void GetAllScenePaths(dynamic_array<EngineString>& out) const;
    bool GetSceneHash(const EngineString& scenePath, EngineString& out) const;
    bool GetPreloadDataForAsset(InstanceID asset, dynamic_array<InstanceID>& out) const;
    const TypeRecord* GetStoredTypeOfAsset(InstanceID asset) const;
    Object* FindLoadedAssetOfType(const EngineString& name, const TypeRecord* type) const;
    void DumpContainer() const;
    // Appends the run [index, index + size) of the preload table, only the
    // part of it that lies inside the table.
    void AppendPreloadRun(int32_t index, int32_t size, dynamic_array<InstanceID>& out) const;

    // The candidates among entries for a managed type: each entry whose
    // stored class is of the type (a match) or is a script component (its
    // managed class is known only once loaded). The runs of candidates not
    // loaded go to loadList, those of loaded ones to keepList. With
    // stopAtFirstMatch the walk ends after the first match.
    void CollectCandidateAssets(AssetBundleEntryRange entries, ManagedObjectRef managedType, bool stopAtFirstMatch,
                                dynamic_array<InstanceID>& candidates, dynamic_array<InstanceID>& loadList,
                                dynamic_array<InstanceID>& keepList) const;

    // Rebuilds the name and ID tables from the container; every transfer
    // ends with it.
    void RebuildLookups();

    // Compatibility with this player (see AssetBundleCompatibility.h).
    bool CheckRuntimeCompatibility(const EngineString& displayName, EngineString& message) const;

    // The archive that backs the bundle, owned; unloading takes it out.
    ArchiveReader* GetArchiveReader() const { return m_ArchiveReader; }
    // Takes over the reader and the converted copy's folder, with the hold on
    // the in-memory file system that a folder there was made under.
    void SetArchive(ArchiveReader* reader, const EngineString& archivePath, bool archivePathIsCached,
                    bool holdsMemoryFileSystem = false);
    // Hands the reader, the folder and the hold back to the caller (unloading).
    ArchiveReader* TakeArchive(EngineString& archivePath, bool& archivePathIsCached,
                               bool* holdsMemoryFileSystem = nullptr);
    const EngineString& GetArchivePath() const { return m_ArchivePath; }
    bool GetArchivePathIsCached() const { return m_ArchivePathIsCached; }

    // The run-time tables, rebuilt with the lookups.
    const AssetBundleNameTable& GetNameContainer() const { return m_NameContainer; }
    const AssetBundleNameTable& GetFileNameContainer() const { return m_FileNameContainer; }
    const InstanceIDAssetMap& GetAssetLookup() const { return m_AssetLookup; }
    const InstanceIDTypeMap& GetAssetTypeLookup() const { return m_AssetTypeLookup; }

private:
    template<class Visitor> void TransferStreamFields(Visitor& transfer);
    void SafeReadFields(SafeReadTransfer& transfer);
    void SafeReadVersion1(SafeReadTransfer& transfer);
    void LoadMatchingAssets(AssetBundleEntryRange entries, ManagedObjectRef managedType, bool firstOnly,
                            dynamic_array<Object*>& out);

    // Fields in their declaration order; the serialized ones are public for
    // the loader, the manager and the requests.
public:
    uint32_t m_RuntimeCompatibility;
    AssetInfo m_MainAsset;
    dynamic_array<PPtr<Object>> m_PreloadTable;
    AssetBundleNameTable m_Container;

private:
    AssetBundleNameTable m_NameContainer;
    AssetBundleNameTable m_FileNameContainer;
    InstanceIDAssetMap m_AssetLookup;
    InstanceIDTypeMap m_AssetTypeLookup;
    ArchiveReader* m_ArchiveReader;
    EngineString m_ArchivePath;
    bool m_ArchivePathIsCached;
    bool m_HoldsMemoryFileSystem;

public:
    SharedConstString m_AssetBundleName;
    dynamic_array<SharedConstString> m_Dependencies;
    bool m_IsStreamedSceneAssetBundle;
    bool m_ExplicitDataLayout;
    int32_t m_PathFlags;
    AssetBundleSceneHashes m_SceneHashes;
};

// The class registration (persistent type 142, module "Core").
void RegisterAssetBundleClass();
