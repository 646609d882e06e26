// First byte: bit 0 picks the reader (plain stream or reader with
// conversion); with the reader with conversion bit 1 puts an int field ahead
// of the name in the stored layout. The rest is the stored data. A bad
// length must leave a terminated name and never read past the data.
#include "Fuzz/StoredObjectRead.h"
#include "Runtime/Objects/NamedObject.h"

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
    uint8_t mode = 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!stored_read::TakeInput(data, size, mode, bytes))
        return 0;
    FuzzedAsset asset;
    asset.SetName("before");
    if ((mode & 1) == 0)
        stored_read::ReadBinary(asset, bytes, 0, kMemDefault);
    else
    {
        TypeTree tree;
        BuildStoredLayout(tree, (mode & 2) != 0);
        stored_read::ReadSafe(asset, tree, "FuzzedAsset", bytes, 0);
    }
    // The name is always a terminated text of its own.
    volatile size_t length = std::strlen(asset.GetName());
    (void)length;
    return 0;
}
