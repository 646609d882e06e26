// First byte: bit 0 picks the reader (plain stream or reader with conversion
// over the manager's own stored layout). The rest is the stored data. Counts
// past the data's end must size nothing, and no read may pass the data.
#include "Fuzz/StoredObjectRead.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t mode = 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!stored_read::TakeInput(data, size, mode, bytes))
        return 0;
    MonoManager manager(kMemBaseObject, kObjectCreateNormal);
    if ((mode & 1) == 0)
        stored_read::ReadBinary(manager, bytes, 0, kMemBaseObject);
    else
    {
        TypeTree tree;
        stored_read::BuildStoredLayout(tree, manager, "MonoManager");
        stored_read::ReadSafe(manager, tree, "MonoManager", bytes, 0);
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
