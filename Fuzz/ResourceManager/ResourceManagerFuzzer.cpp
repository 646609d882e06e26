// First byte: bit 0 picks the reader (plain stream or reader with conversion
// over the manager's own stored layout). The rest is the stored data. Bad
// counts, duplicate objects, cycles and keys with NULs must leave sorted
// tables, never a read past the data, and walks that end.
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/Resources/ResourceManager.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// Nothing is live and nothing loads: the walks see only the tables.
Object* NoObject(InstanceID)
{
    return nullptr;
}
const TypeRecord* NoType(InstanceID)
{
    return nullptr;
}
const ResourceObjectAccess kNoObjects = {&NoObject, &NoType, &NoObject};

TypeTree* MakeStoredLayout()
{
    TypeTree* tree = new (kMemTypeTree, alignof(TypeTree), __FILE__, __LINE__) TypeTree(kMemTypeTree);
    ResourceManager layout(kMemBaseObject, kObjectCreateNormal);
    TypeTreeBuildTransfer builder(*tree, 0, nullptr, 0);
    builder.BeginField("Base", "ResourceManager", nullptr, 0);
    layout.VirtualTransfer(builder);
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
    SetResourceObjectAccess(&kNoObjects);
    MemoryCacheReader cache(bytes);
    ResourceManager manager(kMemBaseObject, kObjectCreateNormal);
    if ((mode & 1) == 0)
    {
        BinaryReadTransfer transfer(0, kMemBaseObject);
        transfer.GetCachedReader().InitRead(cache, 0, bytes.size());
        manager.VirtualTransfer(transfer);
        transfer.GetCachedReader().End();
    }
    else
    {
        // The stored layout does not change between inputs: built once.
        static TypeTree* const s_Layout = MakeStoredLayout();
        const TypeTree& tree = *s_Layout;
        SafeReadTransfer transfer;
        transfer.Init(tree.Root(), 0, bytes.size(), 0, kMemBaseObject).InitRead(cache, 0, bytes.size());
        transfer.BeginField("Base", "ResourceManager", nullptr, true);
        manager.VirtualTransfer(transfer);
        transfer.EndField();
        transfer.GetCachedReader().End();
    }

    const ResourceManager::DependentAssets& assets = manager.GetDependentAssets();
    for (size_t i = 1; i < assets.size(); ++i)
    {
        if (assets[i - 1].m_Object.GetInstanceID() > assets[i].m_Object.GetInstanceID())
            std::abort();
    }
    // Every walk ends; a collection holds each ID once.
    for (const ResourceManager_Dependency& entry : assets)
    {
        const InstanceID id = entry.m_Object.GetInstanceID();
        if (manager.FindDependencies(id) == nullptr)
            std::abort();
        manager.PreloadDependencies(id);
        dynamic_array<InstanceID> out(kMemTempAlloc);
        manager.CollectDependencies(id, out);
        if (out.empty() || out[0] != id)
            std::abort();
    }
    const ResourceManager::Range all = manager.GetAllEntries();
    for (auto it = all.first; it != all.second; ++it)
    {
        const ResourceManager::Range same = manager.GetPathRange(it->first);
        volatile bool found = same.first != same.second;
        (void)found;
    }
    SetResourceObjectAccess(nullptr);
    return 0;
}
