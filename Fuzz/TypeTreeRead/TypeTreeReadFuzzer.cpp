// First byte: bit 0 the byte order, bits 1-3 pick the format version (the
// blob form for 10 and 17, the nested form for the others). The rest is the
// stored tree. A tree that reads must survive a blob round trip unchanged
// and every walk over it.
#include <cstdint>
#include <cstring>

#include "Runtime/Core/CommonStrings.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
const int32_t kVersions[8] = {2, 3, 5, 9, 10, 11, 17, 22};

void Walk(const TypeTreeIterator& node, int depth)
{
    if (depth > 64)
        return;
    volatile size_t length = std::strlen(node.Type()) + std::strlen(node.Name());
    (void)length;
    (void)node.ByteOffset();
    (void)node.ArrayElement();
    (void)node.Parent();
    for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
        Walk(child, depth + 1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (GetCommonStringIndex() == nullptr)
        CreateCommonStringIndex();
    const bool swap = (data[0] & 1) != 0;
    const int32_t version = kVersions[(data[0] >> 1) & 7];
    const uint8_t* cursor = data + 1;
    const uint8_t* end = data + size;
    TypeTree tree;
    if (!ReadTypeTree(tree, cursor, end, version, swap))
        return 0;
    if (cursor < data + 1 || cursor > end)
        __builtin_trap();
    Walk(tree.Root(), 0);
    (void)tree.DebugText();
    (void)tree.Root().FindChildByPath("m_Name.Array.data");

    dynamic_array<uint8_t> blob(kMemTempAlloc);
    tree.WriteBlob(blob, swap);
    TypeTree copy;
    const uint8_t* blobCursor = blob.data();
    // Whatever was read, in either form, is a valid tree that a blob holds.
    if (!copy.ReadBlob(blobCursor, blob.data() + blob.size(), swap) || !copy.Root().IsEqualWithIndexes(tree.Root()))
        __builtin_trap();
    int32_t counter = 0;
    copy.RecomputeIndexesAndByteSizes(copy.Root(), counter);
    return 0;
}
