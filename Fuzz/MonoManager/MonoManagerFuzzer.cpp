// First byte: bit 0 picks the reader (plain stream or reader with conversion
// over the manager's own stored layout). The rest is the stored data. Counts
// past the data's end must size nothing, and no read may pass the data.
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

#include <cstdint>
#include <cstdlib>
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
    MonoManager manager(kMemBaseObject, kObjectCreateNormal);
    if ((mode & 1) == 0)
    {
        BinaryReadTransfer transfer(0, kMemBaseObject);
        transfer.GetCachedReader().InitRead(cache, 0, bytes.size());
        manager.VirtualTransfer(transfer);
        transfer.GetCachedReader().End();
    }
    else
    {
        TypeTree tree;
        {
            TypeTreeBuildTransfer builder(tree, 0, nullptr, 0);
            builder.BeginField("Base", "MonoManager", nullptr, 0);
            manager.VirtualTransfer(builder);
            builder.EndField();
        }
        SafeReadTransfer transfer;
        transfer.Init(tree.Root(), 0, bytes.size(), 0, kMemBaseObject).InitRead(cache, 0, bytes.size());
        transfer.BeginField("Base", "MonoManager", nullptr, true);
        manager.VirtualTransfer(transfer);
        transfer.EndField();
        transfer.GetCachedReader().End();
    }
    // Each stored element takes at least four bytes.
    const size_t elements = manager.m_Scripts.size() + manager.m_AssemblyNames.size() + manager.m_AssemblyTypes.size();
    if (elements * 4 > bytes.size())
        std::abort();
    size_t characters = 0;
    for (const EngineString& name : manager.m_AssemblyNames)
        characters += name.size();
    if (characters > bytes.size())
        std::abort();
    return 0;
}
