// First byte: bit 0 picks the reader (plain stream or reader with
// conversion); with the reader with conversion bit 1 picks the version-1
// layout (32 named layer fields) instead of the current one. The rest is the
// stored data. Bad counts and lengths must leave consistent tables: a
// "Default" sorting layer, 32 layer names, and never a read past the data.
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
struct VersionOneLayout
{
    template<class Visitor> void Transfer(Visitor& transfer)
    {
        transfer.SetVersion(1);
        dynamic_array<EngineString> tags(kMemTempAlloc);
        transfer.Transfer(tags, "tags");
        for (int32_t i = 0; i < kLayerCount; ++i)
        {
            char field[32];
            std::snprintf(field, sizeof field, i < 8 ? "Builtin Layer %d" : "User Layer %d", i);
            EngineString name(kMemString);
            transfer.Transfer(name, field);
        }
    }
};

TypeTree* MakeStoredLayout(bool versionOne)
{
    TypeTree* tree = new (kMemTypeTree, alignof(TypeTree), __FILE__, __LINE__) TypeTree(kMemTypeTree);
    TypeTreeBuildTransfer builder(*tree, 0, nullptr, 0);
    builder.BeginField("Base", "TagManager", nullptr, 0);
    if (versionOne)
    {
        VersionOneLayout layout;
        layout.Transfer(builder);
    }
    else
    {
        TagManager manager(kMemBaseObject, kObjectCreateNormal);
        manager.VirtualTransfer(builder);
    }
    builder.EndField();
    return tree;
}
} // namespace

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
    TagManager manager(kMemBaseObject, kObjectCreateNormal);
    if ((mode & 1) == 0)
    {
        BinaryReadTransfer transfer(0, kMemBaseObject);
        transfer.GetCachedReader().InitRead(cache, 0, bytes.size());
        manager.VirtualTransfer(transfer);
        transfer.GetCachedReader().End();
    }
    else
    {
        // The stored layouts do not change between inputs: built once.
        static TypeTree* const s_Layouts[2] = {MakeStoredLayout(false), MakeStoredLayout(true)};
        const TypeTree& tree = *s_Layouts[(mode & 2) != 0 ? 1 : 0];
        SafeReadTransfer transfer;
        transfer.Init(tree.Root(), 0, bytes.size(), 0, kMemBaseObject).InitRead(cache, 0, bytes.size());
        transfer.BeginField("Base", "TagManager", nullptr, true);
        manager.VirtualTransfer(transfer);
        transfer.EndField();
        transfer.GetCachedReader().End();
    }
    // Whatever was read, the tables stay whole.
    if (manager.GetSortingLayerCount() < 1 ||
        manager.GetSortingLayerUniqueID(manager.GetDefaultSortingLayerIndex()) != 0)
        std::abort();
    size_t total = 0;
    for (int32_t i = 0; i < kLayerCount; ++i)
        total += std::strlen(manager.LayerToName(i).c_str());
    volatile size_t sink = total;
    (void)sink;
    return 0;
}
