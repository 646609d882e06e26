#include "Runtime/Objects/RectTransform.h"

#include <gtest/gtest.h>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"
#include "Tests/Runtime/Objects/TransformTestWorld.h"

namespace orvix::test
{
namespace
{
// Rect transforms stored before the anchored position got its name.
struct OldRectTransformLayout
{
    Vector2f anchorMin{0.25f, 0.5f};
    Vector2f position{12.0f, -7.5f};
    Vector2f sizeDelta{40.0f, 30.0f};

    template<class V> void Transfer(V& transfer)
    {
        transfer.Transfer(anchorMin, "m_AnchorMin", kTransferAsCompoundValue);
        transfer.Transfer(position, "m_Position", kTransferAsCompoundValue);
        transfer.Transfer(sizeDelta, "m_SizeDelta", kTransferAsCompoundValue);
    }
};

class RectTransformSafeReadTest : public TransformWorldTest
{
protected:
    void ReadOld(OldRectTransformLayout& stored, RectTransform& target)
    {
        TypeTree tree;
        TypeTreeBuildTransfer builder(tree, 0, nullptr, 0);
        builder.BeginField("Base", "RectTransform", nullptr, 0);
        stored.Transfer(builder);
        builder.EndField();
        dynamic_array<uint8_t> bytes(kMemTest);
        MemoryCacheWriter writerCache(bytes);
        BinaryWriteTransfer writer(kReadWriteFromSerializedFile);
        writer.GetCachedWriter().InitWrite(writerCache);
        stored.Transfer(writer);
        writer.GetCachedWriter().CompleteWriting();

        MemoryCacheReader cache(bytes);
        SafeReadTransfer transfer;
        transfer.Init(tree.Root(), 0, bytes.size(), kReadWriteFromSerializedFile, kMemBaseObject)
            .InitRead(cache, 0, bytes.size());
        transfer.BeginField("Base", "RectTransform", nullptr, true);
        target.VirtualTransfer(transfer);
        transfer.EndField();
        EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
    }
};

TEST_F(RectTransformSafeReadTest, OldPositionFieldFillsTheAnchoredPosition)
{
    OldRectTransformLayout stored;
    RectTransform& target = NewRectTransform("Loaded");
    const Vector2f pivotBefore = target.GetPivot();
    ReadOld(stored, target);
    EXPECT_EQ(target.GetAnchoredPosition(), stored.position);
    EXPECT_EQ(target.GetAnchorMin(), stored.anchorMin);
    EXPECT_EQ(target.GetSizeDelta(), stored.sizeDelta);
    EXPECT_EQ(target.GetPivot(), pivotBefore) << "a field the data lacks keeps its value";
}
} // namespace
} // namespace orvix::test
