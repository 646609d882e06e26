// First byte: bit 0 picks the reader (plain stream or reader with
// conversion); with the reader with conversion bit 1 picks the version-1
// layout (32 named layer fields) instead of the current one. The rest is the
// stored data. Bad counts and lengths must leave consistent tables: a
// "Default" sorting layer, 32 layer names, and never a read past the data.
#include "Fuzz/StoredObjectRead.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/TagManager.h"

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
    uint8_t mode = 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!stored_read::TakeInput(data, size, mode, bytes))
        return 0;
    TagManager manager(kMemBaseObject, kObjectCreateNormal);
    if ((mode & 1) == 0)
        stored_read::ReadBinary(manager, bytes, 0, kMemBaseObject);
    else
    {
        // The stored layouts do not change between inputs: built once.
        static TypeTree* const s_Layouts[2] = {MakeStoredLayout(false), MakeStoredLayout(true)};
        stored_read::ReadSafe(manager, *s_Layouts[(mode & 2) != 0 ? 1 : 0], "TagManager", bytes, 0);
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
