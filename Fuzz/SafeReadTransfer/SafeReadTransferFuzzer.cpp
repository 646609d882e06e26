// First byte: bit 0 the byte order of the data (flag 0x200). Then a 16-bit
// length L, L bytes of a stored type tree in blob form, and the object's
// data. The reader must never read outside the data, whatever the tree says.
#include <cstdint>
#include <cstring>

#include "Fuzz/SafeReadTransfer/FuzzedLayout.h"
#include "Runtime/Core/CommonStrings.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    if (GetCommonStringIndex() == nullptr)
        CreateCommonStringIndex();
    const bool swap = (data[0] & 1) != 0;
    const size_t treeLength = static_cast<size_t>(data[1]) | (static_cast<size_t>(data[2]) << 8);
    if (treeLength > size - 3)
        return 0;
    const uint8_t* cursor = data + 3;
    TypeTree tree;
    if (!tree.ReadBlob(cursor, data + 3 + treeLength, false))
        return 0;
    const size_t dataStart = 3 + treeLength;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!bytes.resize_uninitialized(size - dataStart))
        return 0;
    if (size > dataStart)
        std::memcpy(bytes.data(), data + dataStart, size - dataStart);
    MemoryCacheReader cache(bytes);
    SafeReadTransfer transfer;
    transfer.Init(tree.Root(), 0, bytes.size(), swap ? uint32_t(kSwapEndianess) : 0u, kMemTempAlloc)
        .InitRead(cache, 0, bytes.size());
    FuzzedLayout layout;
    if (transfer.BeginField("Base", "FuzzedLayout", nullptr, true) != kSafeReadFieldAbsent)
    {
        layout.Transfer(transfer);
        transfer.EndField();
    }
    transfer.GetCachedReader().End();
    volatile size_t length = std::strlen(layout.name.c_str());
    (void)length;
    return 0;
}
