#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

#include <gtest/gtest.h>

#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Vector3f.h"
#include "Tests/Runtime/Serialization/SerializationTestSupport.h"

namespace orvix::test
{
namespace
{
class TypeTreeBuildTransferTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureSerializationRuntime(); }
};

struct OneInt
{
    int32_t f = 0;
    template<class T> void Transfer(T& transfer) { transfer.Transfer(f, "f"); }
};

struct WithString
{
    EngineString text;
    template<class T> void Transfer(T& transfer) { transfer.Transfer(text, "m_Text"); }
};

struct WithValues
{
    Vector3f position;
    ColorRGBA color;
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(position, "m_Position");
        transfer.Transfer(color, "m_Color");
    }
};

struct WithDebugField
{
    int32_t a = 0;
    int32_t debug = 0;
    int32_t b = 0;
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(debug, "debug", kDebugPropertyMask);
        transfer.Transfer(b, "b");
    }
};

struct WithInheritedFlags
{
    Vector3f hidden;
    EngineString name;
    int32_t after = 0;
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(hidden, "hidden", kHideInEditorMask);
        transfer.Transfer(name, "name");
        transfer.Transfer(after, "after");
    }
};

TEST_F(TypeTreeBuildTransferTest, AOneIntClassIsARootAndOneNumberedField)
{
    OneInt value;
    TypeTree tree;
    BuildTree(tree, value, "C");
    ASSERT_EQ(tree.GetNodeCount(), 2u);
    EXPECT_STREQ(tree.Root().Name(), "Base");
    EXPECT_STREQ(tree.Root().Type(), "C");
    EXPECT_EQ(tree.GetNode(0).m_ByteSize, 4);
    EXPECT_EQ(tree.GetNode(0).m_Index, 0);
    EXPECT_STREQ(tree.At(1).Type(), "int");
    EXPECT_EQ(tree.GetNode(1).m_Index, 1);
    EXPECT_EQ(tree.GetNode(1).m_Level, 1);
    EXPECT_EQ(tree.At(1).ByteOffset(), 0u);
    EXPECT_EQ(tree.Root().ByteOffset(), 0u);
}

TEST_F(TypeTreeBuildTransferTest, AStringFieldIsVariableAndMarksItsAlignment)
{
    WithString value;
    TypeTree tree;
    BuildTree(tree, value, "S");
    const TypeTreeIterator text = tree.Root().FindChildByPath("m_Text");
    const TypeTreeIterator array = text.FindChildByPath("Array");
    ASSERT_FALSE(array.IsNull());
    EXPECT_EQ(text.GetNode().m_ByteSize, -1);
    EXPECT_EQ(text.GetNode().m_MetaFlag, 0x8000u);
    EXPECT_EQ(array.GetNode().m_MetaFlag, 0x4001u);
    EXPECT_EQ(array.GetNode().m_IsArray, 1);
    EXPECT_EQ(array.FindChildByPath("size").GetNode().m_ByteSize, 4);
    EXPECT_EQ(array.FindChildByPath("size").GetNode().m_MetaFlag, 1u) << "inherited from the array";
    EXPECT_STREQ(array.FindChildByPath("data").Type(), "char");
    EXPECT_EQ(tree.GetNode(0).m_ByteSize, -1);
    EXPECT_EQ(tree.GetNode(0).m_MetaFlag, 0x8000u);
}

TEST_F(TypeTreeBuildTransferTest, CompoundValuesAreFixedSizeAndFlagged)
{
    WithValues value;
    TypeTree tree;
    BuildTree(tree, value, "V");
    const struct
    {
        const char* path;
        const char* type;
        int32_t size;
        uint32_t offset;
    } cases[] = {{"m_Position", "Vector3f", 12, 0}, {"m_Color", "ColorRGBA", 16, 12}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        const TypeTreeIterator node = tree.Root().FindChildByPath(c.path);
        ASSERT_FALSE(node.IsNull());
        EXPECT_STREQ(node.Type(), c.type);
        EXPECT_EQ(node.GetNode().m_ByteSize, c.size);
        EXPECT_EQ(node.GetNode().m_MetaFlag & 0x200000u, 0x200000u);
        EXPECT_EQ(node.ByteOffset(), c.offset);
    }
    EXPECT_EQ(tree.GetNode(0).m_ByteSize, 28);
    EXPECT_EQ(tree.Root().FindChildByPath("m_Position.z").ByteOffset(), 8u);
}

TEST_F(TypeTreeBuildTransferTest, DebugFieldsGetNoIndexOnlyWhenAsked)
{
    const struct
    {
        uint32_t flags;
        int32_t debugIndex;
        int32_t nextIndex;
    } cases[] = {{kIgnoreDebugPropertiesForIndex, -1, 2}, {0, 2, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flags);
        WithDebugField value;
        TypeTree tree;
        BuildTree(tree, value, "D", c.flags);
        EXPECT_EQ(tree.Root().FindChildByPath("debug").GetNode().m_Index, c.debugIndex);
        EXPECT_EQ(tree.Root().FindChildByPath("b").GetNode().m_Index, c.nextIndex);
    }
}

TEST_F(TypeTreeBuildTransferTest, MetaFlagsAreInheritedButTheAlignMarkOnlyRises)
{
    WithInheritedFlags value;
    TypeTree tree;
    BuildTree(tree, value, "I");
    EXPECT_EQ(tree.Root().FindChildByPath("hidden.y").GetNode().m_MetaFlag & 1u, 1u);
    EXPECT_EQ(tree.Root().FindChildByPath("name.Array.data").GetNode().m_MetaFlag & 0x8000u, 0u);
    EXPECT_EQ(tree.Root().FindChildByPath("after").GetNode().m_MetaFlag, 0u);
    EXPECT_EQ(tree.GetNode(0).m_MetaFlag & 0x8000u, 0x8000u);
}

TEST_F(TypeTreeBuildTransferTest, ByteOffsetsComeFromTheObjectOrTheSecondRange)
{
    struct Native
    {
        int32_t first;
        int32_t second;
    } native{};
    int32_t managed[4] = {};
    int32_t local = 0;
    TypeTree tree;
    TypeTreeBuildTransfer builder(tree, 0, &native, static_cast<int32_t>(sizeof native));
    builder.SetSecondRange(managed, static_cast<int32_t>(sizeof managed));
    builder.BeginField("Base", "N", &native, 0);
    builder.Transfer(native.second, "second");
    builder.Transfer(managed[2], "managed");
    builder.Transfer(local, "local");
    builder.Align();
    builder.EndField();
    EXPECT_EQ(tree.Root().FindChildByPath("second").ByteOffset(), 4u);
    EXPECT_EQ(tree.Root().FindChildByPath("managed").ByteOffset(), 0x80000008u);
    EXPECT_EQ(tree.Root().FindChildByPath("local").ByteOffset(), kNoByteOffset);
    EXPECT_EQ(tree.Root().FindChildByPath("local").GetNode().m_MetaFlag, 0x4000u) << "align marks the last child";
    EXPECT_EQ(tree.GetNode(0).m_MetaFlag, 0x8000u);
}

TEST_F(TypeTreeBuildTransferTest, AlignWithoutChildrenChangesNothing)
{
    TypeTree tree;
    TypeTreeBuildTransfer builder(tree, 0, nullptr, 0);
    builder.BeginField("Base", "Empty", nullptr, 0);
    builder.Align();
    builder.EndField();
    EXPECT_EQ(tree.GetNode(0).m_MetaFlag, 0u);
    EXPECT_EQ(tree.GetNode(0).m_ByteSize, 0);
}

struct Mixed
{
    dynamic_array<float> values{kMemTest};
    int32_t blobSize = 0;
    StreamingInfo info;
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(values, "m_Values");
        transfer.TransferTypelessDataSize(&blobSize, "m_Blob", 0);
        transfer.TransferTypelessData(static_cast<uint32_t>(blobSize), nullptr, 0);
        transfer.Transfer(info, "m_Stream");
    }
};

TEST_F(TypeTreeBuildTransferTest, ArraysTypelessDataAndStreamingInfo)
{
    Mixed value;
    TypeTree tree;
    BuildTree(tree, value, "M");
    const TypeTreeIterator values = tree.Root().FindChildByPath("m_Values");
    EXPECT_STREQ(values.Type(), "vector");
    EXPECT_STREQ(values.ArrayElement().Type(), "float");
    EXPECT_EQ(values.FindChildByPath("Array").GetNode().m_MetaFlag, 0x4000u);
    const TypeTreeIterator blob = tree.Root().FindChildByPath("m_Blob");
    EXPECT_STREQ(blob.Type(), "TypelessData");
    EXPECT_EQ(blob.GetNode().m_IsArray, 1);
    EXPECT_STREQ(blob.FindChildByPath("data").Type(), "UInt8");
    EXPECT_EQ(blob.GetNode().m_MetaFlag & 0x4000u, 0x4000u);
    const TypeTreeIterator stream = tree.Root().FindChildByPath("m_Stream");
    EXPECT_STREQ(stream.Type(), "StreamingInfo");
    EXPECT_EQ(stream.GetNode().m_ByteSize, -1);
    EXPECT_EQ(stream.FindChildByPath("path").GetNode().m_MetaFlag, 0x8000u);
    EXPECT_EQ(stream.FindChildByPath("path.Array").GetNode().m_MetaFlag, 0x4001u);
    EXPECT_EQ(stream.FindChildByPath("size").ByteOffset(),
              static_cast<uint32_t>(reinterpret_cast<char*>(&value.info.size) - reinterpret_cast<char*>(&value)));
}
} // namespace
} // namespace orvix::test
