// First byte: bit 0 picks the reader (plain stream or reader with
// conversion). The rest is the stored manifest. Counts that cannot fit must
// be refused by the readers; every query must then answer from what was read.
#include "Fuzz/StoredObjectRead.h"
#include "Modules/AssetBundle/AssetBundleManifest.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t mode = 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!stored_read::TakeInput(data, size, mode, bytes))
        return 0;
    AssetBundleManifest manifest(kMemBaseObject, kObjectCreateNormal);
    if ((mode & 1) == 0)
        stored_read::ReadBinary(manifest, bytes, 0, kMemDefault);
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
        stored_read::ReadSafe(manifest, tree, "AssetBundleManifest", bytes, 0);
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
