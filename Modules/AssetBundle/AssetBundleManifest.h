#pragma once
// The asset describing a whole build of asset bundles: every bundle's name,
// which bundles have variants, each bundle's content hash and its direct
// dependencies. Bundles are known by an index chosen at build time; indices
// need not be contiguous, and the name and info tables are separate.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineStringVector.h"
#include "Runtime/Core/Hash128.h"
#include "Runtime/Core/SharedConstString.h"
#include "Runtime/Objects/NamedObject.h"

inline constexpr int32_t kAssetBundleManifestClassID = 290;
inline constexpr uint32_t kAssetBundleManifestHideFlags = 61;

struct AssetBundleInfo
{
    AssetBundleInfo() = default;
    explicit AssetBundleInfo(MemoryLabel) {}
    AssetBundleInfo(const AssetBundleInfo& other);
    AssetBundleInfo& operator=(const AssetBundleInfo& other);

    Hash128 AssetBundleHash;
    dynamic_array<int32_t> AssetBundleDependencies;

    static const char* GetTypeString() { return "AssetBundleInfo"; }
    template<class Visitor> void Transfer(Visitor& transfer)
    {
        transfer.Transfer(AssetBundleHash, "AssetBundleHash");
        transfer.TransferContainer(AssetBundleDependencies, "AssetBundleDependencies", "set");
    }
};

struct AssetBundleInfoEntry
{
    AssetBundleInfoEntry() = default;
    explicit AssetBundleInfoEntry(MemoryLabel) {}

    int32_t first = 0;
    AssetBundleInfo second;

    static const char* GetTypeString() { return "pair"; }
    template<class Visitor> void Transfer(Visitor& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

struct AssetBundleNameEntry
{
    AssetBundleNameEntry() = default;
    explicit AssetBundleNameEntry(MemoryLabel) {}

    int32_t first = 0;
    SharedConstString second;
};

class AssetBundleManifest : public NamedObject
{
public:
    AssetBundleManifest(MemoryLabel label, ObjectCreationMode mode);
    ~AssetBundleManifest() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    // -1 when no stored name equals the name lowered (ASCII only) with '\' as '/'.
    int32_t GetAssetBundleIndex(const EngineString& name) const;
    // Every list comes back sorted by unsigned bytes, a prefix first.
    void GetAllAssetBundles(EngineStringVector& out) const;
    void GetAllAssetBundlesWithVariant(EngineStringVector& out);
    // The zero hash, with a warning, for an unknown name.
    Hash128 GetAssetBundleHash(const EngineString& name);
    void GetDirectDependencies(const EngineString& name, EngineStringVector& out);
    // Everything reachable through dependencies, each once, the bundle itself left out.
    void GetAllDependencies(const EngineString& name, EngineStringVector& out);

    // Building a manifest (the tables stay sorted by index).
    void SetAssetBundleName(int32_t index, const char* name);
    void SetAssetBundleInfo(int32_t index, const Hash128& hash, const int32_t* dependencies, size_t count);
    void AddAssetBundleWithVariant(int32_t index) { m_AssetBundlesWithVariant.push_back(index); }

    // Plain lookup: null for an index without an info.
    const AssetBundleInfo* FindInfo(int32_t index) const;
    const dynamic_array<AssetBundleNameEntry>& GetNameTable() const { return m_AssetBundleNames; }
    const dynamic_array<AssetBundleInfoEntry>& GetInfoTable() const { return m_AssetBundleInfos; }
    const dynamic_array<int32_t>& GetVariantList() const { return m_AssetBundlesWithVariant; }

    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualTransfer(SafeReadTransfer& transfer) override;

private:
    template<class Visitor> void TransferTables(Visitor& transfer);
    // Lookups that add a default entry for a missing index, as the queries do.
    const char* NameOf(int32_t index);
    AssetBundleInfo* InfoOf(int32_t index);

    dynamic_array<AssetBundleInfoEntry> m_AssetBundleInfos;
    dynamic_array<AssetBundleNameEntry> m_AssetBundleNames;
    dynamic_array<int32_t> m_AssetBundlesWithVariant;
};

void RegisterAssetBundleManifestClass();
