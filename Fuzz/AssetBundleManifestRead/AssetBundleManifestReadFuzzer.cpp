// First byte: bit 0 picks the reader (plain stream or reader with
// conversion). The rest is the stored manifest. Counts that cannot fit must
// be refused by the readers; every query must then answer from what was read.
#include "Modules/AssetBundle/AssetBundleManifest.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!bytes.resize_uninitialized(size - 1))
        return 0;
    if (size > 1)
        std::memcpy(bytes.data(), data + 1, size - 1);
    MemoryCacheReader cache(bytes);
    AssetBundleManifest manifest(kMemBaseObject, kObjectCreateNormal);
    if ((mode & 1) == 0)
    {
        BinaryReadTransfer transfer(0);
        transfer.GetCachedReader().InitRead(cache, 0, bytes.size());
        manifest.VirtualTransfer(transfer);
        transfer.GetCachedReader().End();
    }
    else
    {
        TypeTree tree;
        {
            AssetBundleManifest layout(kMemBaseObject, kObjectCreateNormal);
            TypeTreeBuildTransfer builder(tree, 0, &layout, static_cast<int32_t>(sizeof layout));
            builder.BeginField("Base", "AssetBundleManifest", &layout, 0);
            layout.VirtualTransfer(builder);
            builder.EndField();
        }
        SafeReadTransfer transfer;
        transfer.Init(tree.Root(), 0, bytes.size(), 0, kMemBaseObject).InitRead(cache, 0, bytes.size());
        transfer.BeginField("Base", "AssetBundleManifest", nullptr, true);
        manifest.VirtualTransfer(transfer);
        transfer.EndField();
        transfer.GetCachedReader().End();
    }
    // Every stored name is asked for; the walks must end whatever the dependencies.
    EngineStringVector names;
    manifest.GetAllAssetBundles(names);
    EngineStringVector out;
    for (size_t i = 0; i < names.size() && i < 64; ++i)
    {
        manifest.GetDirectDependencies(names[i], out);
        manifest.GetAllDependencies(names[i], out);
        manifest.GetAssetBundleHash(names[i]);
    }
    manifest.GetAllAssetBundlesWithVariant(out);
    return 0;
}
