// First byte: bit 0 picks the reader (plain stream or reader with conversion
// over the manager's own stored layout). The rest is the stored data. Bad
// counts, duplicate objects, cycles and keys with NULs must leave sorted
// tables, never a read past the data, and walks that end.
#include "Fuzz/StoredObjectRead.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/Resources/ResourceManager.h"

#include <cstdint>
#include <cstdlib>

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
    stored_read::BuildStoredLayout(*tree, layout, "ResourceManager");
    return tree;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t mode = 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!stored_read::TakeInput(data, size, mode, bytes))
        return 0;
    SetResourceObjectAccess(&kNoObjects);
    ResourceManager manager(kMemBaseObject, kObjectCreateNormal);
    if ((mode & 1) == 0)
        stored_read::ReadBinary(manager, bytes, 0, kMemBaseObject);
    else
    {
        // The stored layout does not change between inputs: built once.
        static TypeTree* const s_Layout = MakeStoredLayout();
        stored_read::ReadSafe(manager, *s_Layout, "ResourceManager", bytes, 0);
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
