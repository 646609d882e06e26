// First byte: bit 0 picks the reader (plain stream or reader with
// conversion). The rest is the stored data. Counts past the end of the data
// size nothing; indices outside their tables are skipped when the lists run
// (no scripting runtime is installed, so no method is called).
#include "Fuzz/StoredObjectRead.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/RuntimeInitializeOnLoad/RuntimeInitializeOnLoadManager.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t mode = 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!stored_read::TakeInput(data, size, mode, bytes))
        return 0;
    RuntimeInitializeOnLoadManager manager(kMemBaseObject, kObjectCreateNormal);
    if ((mode & 1) == 0)
    {
        stored_read::ReadBinary(manager, bytes, 0, kMemBaseObject);
    }
    else
    {
        static TypeTree* const s_Layout = [] {
            TypeTree* tree = new (kMemTypeTree, alignof(TypeTree), __FILE__, __LINE__) TypeTree(kMemTypeTree);
            RuntimeInitializeOnLoadManager prototype(kMemBaseObject, kObjectCreateNormal);
            stored_read::BuildStoredLayout(*tree, prototype, "RuntimeInitializeOnLoadManager");
            return tree;
        }();
        stored_read::ReadSafe(manager, *s_Layout, "RuntimeInitializeOnLoadManager", bytes, 0);
    }
    manager.ExecuteLoadMethods(0);
    manager.ExecuteLoadMethods(1);
    return 0;
}
