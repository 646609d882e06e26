// A script object's fields read through a fuzzed stored type tree and fuzzed
// data. First byte: bit 0 the byte order (flag 0x200), the rest the class;
// then a 16-bit length L, L bytes of the tree in blob form, and the data.
#include "Fuzz/ManagedFields/ManagedFieldsFuzzWorld.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || !orvix::fuzz::ManagedFieldsWorldReady())
        return 0;
    const bool swap = (data[0] & 1) != 0;
    const size_t treeLength = static_cast<size_t>(data[1]) | (static_cast<size_t>(data[2]) << 8);
    if (treeLength > size - 3)
        return 0;
    const uint8_t* cursor = data + 3;
    TypeTree tree;
    if (!tree.ReadBlob(cursor, data + 3 + treeLength, false))
        return 0;
    MonoClass* klass = orvix::fuzz::FuzzedScriptClass(data[0]);
    ManagedObjectRef object = NewManagedObjectWithConstructor(klass);
    if (object == nullptr)
        return 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    orvix::fuzz::CopyInput(bytes, data + 3 + treeLength, size - 3 - treeLength);
    MemoryCacheReader cache(bytes);
    SafeReadTransfer transfer;
    transfer.Init(tree.Root(), 0, bytes.size(), swap ? uint32_t(kSwapEndianess) : 0u, kMemTempAlloc)
        .InitRead(cache, 0, bytes.size());
    if (transfer.BeginField("Base", "MonoBehaviour", nullptr, true) != kSafeReadFieldAbsent)
    {
        TransferManagedFields(transfer, object, klass, nullptr);
        transfer.EndField();
    }
    transfer.GetCachedReader().End();
    return 0;
}
