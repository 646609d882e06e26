// First byte: bit 0 picks the reader (plain stream or reader with
// conversion); with the reader with conversion bit 1 puts an int field ahead
// of the name in the stored layout. The rest is the stored data. A bad
// length must leave a terminated name and never read past the data.
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

#include <cstdint>
#include <cstring>

namespace
{
class FuzzedAsset : public NamedObject
{
public:
    FuzzedAsset() : NamedObject(kMemBaseObject, kObjectCreateNormal) {}
};

void BuildStoredLayout(TypeTree& tree, bool fieldAhead)
{
    FuzzedAsset asset;
    TypeTreeBuildTransfer builder(tree, 0, &asset, static_cast<int32_t>(sizeof asset));
    builder.BeginField("Base", "FuzzedAsset", &asset, 0);
    if (fieldAhead)
    {
        int32_t ahead = 0;
        builder.Transfer(ahead, "m_Ahead");
    }
    asset.VirtualTransfer(builder);
    builder.EndField();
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
    FuzzedAsset asset;
    asset.SetName("before");
    uint64_t end = 0;
    if ((mode & 1) == 0)
    {
        BinaryReadTransfer transfer(0);
        transfer.GetCachedReader().InitRead(cache, 0, bytes.size());
        asset.VirtualTransfer(transfer);
        end = transfer.GetCachedReader().End();
    }
    else
    {
        TypeTree tree;
        BuildStoredLayout(tree, (mode & 2) != 0);
        SafeReadTransfer transfer;
        transfer.Init(tree.Root(), 0, bytes.size(), 0, kMemBaseObject).InitRead(cache, 0, bytes.size());
        transfer.BeginField("Base", "FuzzedAsset", nullptr, true);
        asset.VirtualTransfer(transfer);
        transfer.EndField();
        transfer.GetCachedReader().End();
    }
    (void)end;
    // The name is always a terminated text of its own.
    volatile size_t length = std::strlen(asset.GetName());
    (void)length;
    return 0;
}
