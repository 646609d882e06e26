// First byte: bit 0 picks the reader (plain stream or reader with
// conversion); with the reader with conversion bit 1 puts an int field ahead
// of the name in the stored layout. The rest is the stored data. A bad
// length must leave the name alone and never read past the data.
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTree.h"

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
    if (!fieldAhead)
    {
        TypeTreeBuildTransfer builder(tree, "FuzzedAsset", 0);
        asset.VirtualTransfer(builder);
        return;
    }
    const int32_t root = tree.AddNode(-1, "FuzzedAsset", "Base", -1, 0);
    tree.AddNode(root, "int", "m_Ahead", 4, 0);
    const int32_t name = tree.AddNode(root, "string", "m_Name", -1, 1);
    const int32_t array = tree.AddNode(name, "Array", "Array", -1, 1 | kAlignBytesFlag);
    tree[array].isArray = true;
    tree.AddNode(array, "char", "data", 1, 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    CachedStreamReader reader(data + 1, size - 1);
    FuzzedAsset asset;
    asset.SetName("before");
    if ((mode & 1) == 0)
    {
        BinaryReadTransfer transfer(reader, 0);
        asset.VirtualTransfer(transfer);
    }
    else
    {
        TypeTree tree;
        BuildStoredLayout(tree, (mode & 2) != 0);
        SafeReadTransfer transfer(tree, reader, 0);
        asset.VirtualTransfer(transfer);
    }
    if (reader.GetPosition() > reader.GetSize())
        __builtin_trap();
    // The name is always a terminated text of its own.
    volatile size_t length = std::strlen(asset.GetName());
    (void)length;
    return 0;
}
