// The serialized form of AssetBundle: eleven fields after the name, in the
// stored order. Stored version 1 held only the container (path to asset) and
// the main asset; version 2 lacks the compatibility marker. Every transfer
// ends by rebuilding the run-time tables.
#include <cstring>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace
{
// One stored entry of m_SceneHashes.
struct StoredScenePair
{
    EngineString first;
    EngineString second;

    static const char* GetTypeString() { return "pair"; }
    template<class Visitor> void Transfer(Visitor& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// One stored entry of a version-1 container: path and asset only.
struct StoredVersion1Pair
{
    EngineString first;
    PPtr<Object> second;

    static const char* GetTypeString() { return "pair"; }
    template<class Visitor> void Transfer(Visitor& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// A "map" node: an array of pairs without padding after it (its entries end
// aligned).
template<class Pair> void BuildMapTree(TypeTreeBuildTransfer& transfer, const char* name)
{
    transfer.BeginField(name, "map", nullptr, 0);
    transfer.BeginArray("Array", "Array", nullptr, 0);
    Pair element;
    transfer.Transfer(element, "data");
    transfer.EndArray();
    transfer.EndField();
}

void CopyDependencyNames(const dynamic_array<SharedConstString>& dependencies, dynamic_array<EngineString>& out)
{
    out.reserve(dependencies.size());
    for (const SharedConstString& dependency : dependencies)
        out.push_back(EngineString::Reference(dependency.c_str()));
}

void CopySceneHashes(const AssetBundleSceneHashes& hashes, dynamic_array<StoredScenePair>& out)
{
    out.reserve(hashes.size());
    hashes.ForEach([&out](const EngineString& key, const EngineString& value) {
        StoredScenePair pair;
        pair.first = EngineString::Reference(key.c_str());
        pair.second = EngineString::Reference(value.c_str());
        // A key or value holding a NUL would be cut by a reference: copy those.
        if (pair.first.size() != key.size())
            pair.first = key;
        if (pair.second.size() != value.size())
            pair.second = value;
        out.push_back(pair);
    });
}

void StoreDependencies(dynamic_array<SharedConstString>& dependencies, const dynamic_array<EngineString>& stored)
{
    for (SharedConstString& dependency : dependencies)
        dependency.Release();
    dependencies.clear();
    if (!dependencies.reserve(stored.size()))
        return;
    for (const EngineString& text : stored)
    {
        SharedConstString shared;
        shared.SetTextWithLabel(text.c_str(), kMemString);
        dependencies.push_back(shared);
    }
}

void StoreSceneHashes(AssetBundleSceneHashes& hashes, const dynamic_array<StoredScenePair>& stored)
{
    hashes.Clear();
    for (const StoredScenePair& pair : stored)
        hashes.Insert(pair.first, pair.second);
}

void StoreBundleName(SharedConstString& name, const EngineString& text)
{
    if (std::strcmp(name.c_str(), text.c_str()) != 0)
        name.SetTextWithLabel(text.c_str(), kMemString);
}
} // namespace

void AssetBundle::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    transfer.Transfer(m_PreloadTable, "m_PreloadTable");
    transfer.Transfer(m_Container.GetEntries(), "m_Container");
    transfer.Transfer(m_MainAsset, "m_MainAsset");
    transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
    EngineString bundleName = EngineString::Reference(m_AssetBundleName.c_str());
    transfer.Transfer(bundleName, "m_AssetBundleName");
    dynamic_array<EngineString> dependencies(kMemTempAlloc);
    CopyDependencyNames(m_Dependencies, dependencies);
    transfer.Transfer(dependencies, "m_Dependencies");
    transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
    transfer.Align();
    int32_t explicitLayout = m_ExplicitDataLayout ? 1 : 0;
    transfer.Transfer(explicitLayout, "m_ExplicitDataLayout");
    transfer.Transfer(m_PathFlags, "m_PathFlags");
    dynamic_array<StoredScenePair> sceneHashes(kMemTempAlloc);
    CopySceneHashes(m_SceneHashes, sceneHashes);
    transfer.Transfer(sceneHashes, "m_SceneHashes");
    RebuildLookups();
}

void AssetBundle::VirtualTransfer(BinaryReadTransfer& transfer)
{
    // Data written before these fields existed reads as these values.
    m_RuntimeCompatibility = 0;
    m_PathFlags = 3;
    NamedObject::VirtualTransfer(transfer);
    transfer.Transfer(m_PreloadTable, "m_PreloadTable");
    {
        dynamic_array<AssetBundleEntry> stored(kMemTempAlloc);
        transfer.Transfer(stored, "m_Container");
        m_Container.Assign(stored);
    }
    transfer.Transfer(m_MainAsset, "m_MainAsset");
    transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
    {
        EngineString bundleName(kMemString);
        transfer.Transfer(bundleName, "m_AssetBundleName");
        StoreBundleName(m_AssetBundleName, bundleName);
    }
    {
        dynamic_array<EngineString> dependencies(kMemTempAlloc);
        transfer.Transfer(dependencies, "m_Dependencies");
        StoreDependencies(m_Dependencies, dependencies);
    }
    transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
    transfer.Align();
    int32_t explicitLayout = 0;
    transfer.Transfer(explicitLayout, "m_ExplicitDataLayout");
    m_ExplicitDataLayout = explicitLayout != 0;
    transfer.Transfer(m_PathFlags, "m_PathFlags");
    {
        dynamic_array<StoredScenePair> sceneHashes(kMemTempAlloc);
        transfer.Transfer(sceneHashes, "m_SceneHashes");
        StoreSceneHashes(m_SceneHashes, sceneHashes);
    }
    RebuildLookups();
}

void AssetBundle::VirtualTransfer(PPtrRemapTransfer& transfer)
{
    NamedObject::VirtualTransfer(transfer);
    for (PPtr<Object>& entry : m_PreloadTable)
        transfer.Transfer(entry, "data");
    for (AssetBundleEntry& entry : m_Container.GetEntries())
        transfer.Transfer(entry.second.asset, "asset");
    transfer.Transfer(m_MainAsset.asset, "asset");
    RebuildLookups();
}

void AssetBundle::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    transfer.SetVersion(kAssetBundleVersion);
    NamedObject::VirtualTransfer(transfer);
    transfer.Transfer(m_PreloadTable, "m_PreloadTable");
    BuildMapTree<AssetBundleEntry>(transfer, "m_Container");
    transfer.Transfer(m_MainAsset, "m_MainAsset");
    transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
    transfer.TransferString(&m_AssetBundleName, "m_AssetBundleName", 0);
    dynamic_array<EngineString> dependencies(kMemTempAlloc);
    transfer.Transfer(dependencies, "m_Dependencies");
    transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
    transfer.Align();
    int32_t explicitLayout = 0;
    transfer.Transfer(explicitLayout, "m_ExplicitDataLayout");
    transfer.Transfer(m_PathFlags, "m_PathFlags");
    BuildMapTree<StoredScenePair>(transfer, "m_SceneHashes");
    RebuildLookups();
}

void AssetBundle::VirtualTransfer(SafeReadTransfer& transfer)
{
    m_RuntimeCompatibility = 0;
    m_PathFlags = 3;
    transfer.SetVersion(kAssetBundleVersion);
    NamedObject::VirtualTransfer(transfer);
    if (transfer.StoredVersionEquals(1))
        SafeReadVersion1(transfer);
    else
        SafeReadFields(transfer);
    RebuildLookups();
}

void AssetBundle::SafeReadVersion1(SafeReadTransfer& transfer)
{
    dynamic_array<StoredVersion1Pair> stored(kMemTempAlloc);
    transfer.Transfer(stored, "m_Container");
    if (transfer.DidReadLastProperty())
    {
        dynamic_array<AssetBundleEntry> entries(kMemTempAlloc);
        entries.reserve(stored.size());
        for (const StoredVersion1Pair& pair : stored)
        {
            AssetBundleEntry entry;
            entry.first = pair.first;
            entry.second.asset = pair.second;
            entries.push_back(entry);
        }
        m_Container.Assign(entries);
    }
    PPtr<Object> mainAsset = m_MainAsset.asset;
    transfer.Transfer(mainAsset, "m_MainAsset");
    if (transfer.DidReadLastProperty())
    {
        m_MainAsset = AssetInfo();
        m_MainAsset.asset = mainAsset;
    }
}

void AssetBundle::SafeReadFields(SafeReadTransfer& transfer)
{
    // A field the stored layout lacks keeps its value.
    transfer.Transfer(m_PreloadTable, "m_PreloadTable");
    {
        dynamic_array<AssetBundleEntry> stored(kMemTempAlloc);
        transfer.Transfer(stored, "m_Container");
        if (transfer.DidReadLastProperty())
            m_Container.Assign(stored);
    }
    transfer.Transfer(m_MainAsset, "m_MainAsset");
    if (!transfer.StoredVersionEquals(2))
        transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
    {
        EngineString bundleName(m_AssetBundleName.c_str(), std::strlen(m_AssetBundleName.c_str()), kMemString);
        transfer.Transfer(bundleName, "m_AssetBundleName");
        StoreBundleName(m_AssetBundleName, bundleName);
    }
    {
        dynamic_array<EngineString> dependencies(kMemTempAlloc);
        transfer.Transfer(dependencies, "m_Dependencies");
        if (transfer.DidReadLastProperty())
            StoreDependencies(m_Dependencies, dependencies);
    }
    transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
    int32_t explicitLayout = m_ExplicitDataLayout ? 1 : 0;
    transfer.Transfer(explicitLayout, "m_ExplicitDataLayout");
    m_ExplicitDataLayout = explicitLayout != 0;
    transfer.Transfer(m_PathFlags, "m_PathFlags");
    {
        dynamic_array<StoredScenePair> sceneHashes(kMemTempAlloc);
        transfer.Transfer(sceneHashes, "m_SceneHashes");
        if (transfer.DidReadLastProperty())
            StoreSceneHashes(m_SceneHashes, sceneHashes);
    }
}
