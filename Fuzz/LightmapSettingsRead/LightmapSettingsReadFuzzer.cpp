// First byte: bit 0 picks the reader (plain stream or reader with
// conversion). The rest is the stored data; a short stream leaves the
// settings it did not reach as they were.
#include "Fuzz/StoredObjectRead.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Rendering/LightmapSettings.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t mode = 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!stored_read::TakeInput(data, size, mode, bytes))
        return 0;
    LightmapSettings settings(kMemBaseObject, kObjectCreateNormal);
    if ((mode & 1) == 0)
    {
        stored_read::ReadBinary(settings, bytes, 0, kMemBaseObject);
    }
    else
    {
        static TypeTree* const s_Layout = [] {
            TypeTree* tree = new (kMemTypeTree, alignof(TypeTree), __FILE__, __LINE__) TypeTree(kMemTypeTree);
            LightmapSettings prototype(kMemBaseObject, kObjectCreateNormal);
            stored_read::BuildStoredLayout(*tree, prototype, "LightmapSettings");
            return tree;
        }();
        stored_read::ReadSafe(settings, *s_Layout, "LightmapSettings", bytes, 0);
    }
    return 0;
}
