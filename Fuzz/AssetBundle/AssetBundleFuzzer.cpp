// First byte: the reader (0 stream, 1 converting over the current layout,
// 2 converting over the layout stored as version 2, 3 converting over the
// version-1 layout). The rest is the stored bundle. Whatever was read, the
// lookups must stay inside the preload table and the name tables, and the
// bundle must write itself back.
#include <cstdint>

#include "Fuzz/StoredObjectRead.h"
#include "Modules/AssetBundle/AssetBundle.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
// The version-1 layout: container of path to asset, then the main asset.
struct Version1Layout
{
    struct Pair
    {
        EngineString first;
        PPtr<Object> second;
        static const char* GetTypeString() { return "pair"; }
        template<class V> void Transfer(V& transfer)
        {
            transfer.Transfer(first, "first");
            transfer.Transfer(second, "second");
        }
    };

    void Build(TypeTreeBuildTransfer& builder)
    {
        EngineString name;
        builder.Transfer(name, "m_Name");
        builder.BeginField("m_Container", "map", nullptr, 0);
        builder.BeginArray("Array", "Array", nullptr, 0);
        Pair element;
        builder.Transfer(element, "data");
        builder.EndArray();
        builder.EndField();
        PPtr<Object> mainAsset;
        builder.Transfer(mainAsset, "m_MainAsset");
    }
};

void BuildStoredLayout(TypeTree& tree, uint8_t mode)
{
    AssetBundle prototype(kMemBaseObject, kObjectCreateNormal);
    TypeTreeBuildTransfer builder(tree, 0, &prototype, static_cast<int32_t>(sizeof prototype));
    builder.BeginField("Base", "AssetBundle", &prototype, 0);
    if (mode == 3)
    {
        builder.SetVersion(1);
        Version1Layout().Build(builder);
    }
    else
    {
        prototype.VirtualTransfer(builder);
        if (mode == 2)
            builder.SetVersion(2);
    }
    builder.EndField();
}

void Exercise(AssetBundle& bundle)
{
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    for (const AssetBundleEntry& entry : bundle.GetAllEntries())
    {
        bundle.GetPreloadDataForAsset(entry.second.asset.GetInstanceID(), ids);
        volatile size_t found = bundle.FindAssetsByName(entry.first).size();
        (void)found;
    }
    for (const char* name : {"", "a", "A/B.png", "b\\c", "x.y"})
        (void)bundle.FindAssetsByName(name);
    bundle.GetMainAssetPreload(ids);
    for (InstanceID id : ids)
    {
        volatile InstanceID seen = id;
        (void)seen;
    }
    dynamic_array<EngineString> names(kMemTempAlloc);
    bundle.GetAllAssetNames(names);
    bundle.GetAllScenePaths(names);
    EngineString hash;
    for (const EngineString& name : names)
        bundle.GetSceneHash(name, hash);

    dynamic_array<uint8_t> written(kMemTempAlloc);
    MemoryCacheWriter cache(written);
    BinaryWriteTransfer writer(kTransferInMemory);
    writer.GetCachedWriter().InitWrite(cache);
    bundle.VirtualTransfer(writer);
    writer.GetCachedWriter().CompleteWriting();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t first = 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!stored_read::TakeInput(data, size, first, bytes))
        return 0;
    const uint8_t mode = first & 3;
    AssetBundle bundle(kMemBaseObject, kObjectCreateNormal);
    if (mode == 0)
        stored_read::ReadBinary(bundle, bytes, kTransferInMemory, kMemDefault);
    else
    {
        TypeTree tree;
        BuildStoredLayout(tree, mode);
        stored_read::ReadSafe(bundle, tree, "AssetBundle", bytes, kTransferInMemory);
    }
    Exercise(bundle);
    return 0;
}
