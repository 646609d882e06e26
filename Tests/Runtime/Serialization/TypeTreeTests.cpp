#include "Runtime/Serialization/TypeTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/CommonStrings.h"
#include "Tests/Runtime/Serialization/SerializationTestSupport.h"
#include "Tests/Support/EngineMessageCapture.h"

namespace orvix::test
{
namespace
{
const char kHeaderInvalid[] = "Fatal error while reading file. Header is invalid!";

class TypeTreeTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureSerializationRuntime(); }

    static TypeTreeIterator Add(TypeTree& tree, const TypeTreeIterator& parent, const char* type, const char* name,
                                int32_t size, uint32_t meta = 0, uint8_t isArray = 0)
    {
        const TypeTreeIterator node = tree.AddChild(parent);
        tree.SetNodeType(node, type);
        tree.SetNodeName(node, name);
        TypeTreeNode& record = tree.GetNode(node);
        record.m_ByteSize = size;
        record.m_MetaFlag = meta;
        record.m_IsArray = isArray;
        return node;
    }

    // A class with an int, a string and a custom-named float.
    static void FillSample(TypeTree& tree)
    {
        tree.SetNodeType(tree.Root(), "Sample");
        tree.SetNodeName(tree.Root(), "Base");
        Add(tree, tree.Root(), "int", "m_Count", 4);
        const TypeTreeIterator text = Add(tree, tree.Root(), "string", "m_Text", -1, 0x8000);
        const TypeTreeIterator array = Add(tree, text, "Array", "Array", -1, 0x4001, 1);
        Add(tree, array, "int", "size", 4, 1);
        Add(tree, array, "char", "data", 1, 1);
        Add(tree, tree.Root(), "float", "my own field", 4);
        int32_t counter = 0;
        tree.RecomputeIndexesAndByteSizes(tree.Root(), counter);
    }
};

// The old nested form, as files of format versions below 10 and 11 store it.
void WriteOldNode(const TypeTreeIterator& node, int32_t version, std::vector<uint8_t>& out, const char* typeOverride,
                  uint32_t childCountOverride = UINT32_MAX)
{
    auto put = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const char* type = typeOverride != nullptr ? typeOverride : node.Type();
    out.insert(out.end(), type, type + std::strlen(type) + 1);
    out.insert(out.end(), node.Name(), node.Name() + std::strlen(node.Name()) + 1);
    const TypeTreeNode& record = node.GetNode();
    put(static_cast<uint32_t>(record.m_ByteSize));
    if (version == 2)
        put(0);
    if (version != 3)
        put(static_cast<uint32_t>(record.m_Index));
    put(record.m_IsArray);
    put(static_cast<uint32_t>(record.m_Version));
    if (version != 3)
        put(record.m_MetaFlag);
    put(childCountOverride != UINT32_MAX ? childCountOverride : static_cast<uint32_t>(node.ChildCount()));
    if (childCountOverride != UINT32_MAX)
        return;
    for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
        WriteOldNode(child, version, out, nullptr);
}

std::vector<uint8_t> WriteOld(const TypeTree& tree, int32_t version)
{
    std::vector<uint8_t> out;
    WriteOldNode(tree.Root(), version, out, nullptr);
    return out;
}

bool Read(TypeTree& tree, const std::vector<uint8_t>& bytes, int32_t version, bool swap = false)
{
    const uint8_t* cursor = bytes.data();
    return ReadTypeTree(tree, cursor, bytes.data() + bytes.size(), version, swap);
}

TEST_F(TypeTreeTest, TheBuiltinNamesAre104NamesAtTheirFileFormatOffsets)
{
    int count = 0;
    for (const char* name = kBuiltinNameTable; *name != 0; name += std::strlen(name) + 1)
        ++count;
    EXPECT_EQ(count, 104);
    EXPECT_EQ(kBuiltinNameTableSize, 1094u);
    const struct
    {
        const char* name;
        uint32_t offset;
    } cases[] = {{"AABB", 0},     {"Array", 49},         {"int", 222},       {"SInt32", 807},
                 {"UInt32", 914}, {"unsigned int", 934}, {"BoundsInt", 1083}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(kBuiltinNameTable + c.offset, c.name);
        EXPECT_EQ(FindCommonString(GetCommonStringIndex(), c.name), kBuiltinNameTable + c.offset);
    }
}

TEST_F(TypeTreeTest, InterningUsesTheBuiltinNamesFirstAndStoresANewTextOnce)
{
    TypeTree tree;
    EXPECT_EQ(tree.InternString("int"), 0x800000DEu);
    EXPECT_TRUE(tree.GetStringBuffer().empty());
    const uint32_t first = tree.InternString("m_Custom");
    const uint32_t again = tree.InternString("m_Custom");
    const uint32_t other = tree.InternString("m_Other");
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(again, first);
    EXPECT_EQ(other, 9u);
    EXPECT_EQ(tree.GetStringBuffer().size(), 17u);
    EXPECT_STREQ(tree.GetString(other), "m_Other");
    EXPECT_EQ(tree.GetString(0x800000DEu), kBuiltinNameTable + 222) << "a built-in name reads as the table's address";
}

TEST_F(TypeTreeTest, BlobsRoundTripInBothByteOrders)
{
    TypeTree tree;
    FillSample(tree);
    tree.GetNode(2).m_Version = 3;
    for (bool swap : {false, true})
    {
        SCOPED_TRACE(swap);
        dynamic_array<uint8_t> blob(kMemTest);
        tree.WriteBlob(blob, swap);
        EXPECT_EQ(blob.size(), 8 + 24 * tree.GetNodeCount() + tree.GetStringBuffer().size());
        const uint8_t expectedCount[4] = {7, 0, 0, 0};
        const uint8_t swappedCount[4] = {0, 0, 0, 7};
        EXPECT_EQ(std::memcmp(blob.data(), swap ? swappedCount : expectedCount, 4), 0);
        TypeTree read;
        const uint8_t* cursor = blob.data();
        ASSERT_TRUE(read.ReadBlob(cursor, blob.data() + blob.size(), swap));
        EXPECT_EQ(cursor, blob.data() + blob.size());
        EXPECT_TRUE(read.Root().IsEqualWithIndexes(tree.Root()));
        EXPECT_EQ(read.GetNode(2).m_Version, 3);
        EXPECT_STREQ(read.At(6).Name(), "my own field");
    }
}

TEST_F(TypeTreeTest, TheFormatVersionChoosesTheStoredForm)
{
    TypeTree tree;
    FillSample(tree);
    dynamic_array<uint8_t> blob(kMemTest);
    tree.WriteBlob(blob, false);
    const std::vector<uint8_t> blobBytes = ToVector(blob);
    const std::vector<uint8_t> oldBytes = WriteOld(tree, 11);
    const struct
    {
        int32_t version;
        const std::vector<uint8_t>* bytes;
        bool reads;
    } cases[] = {{10, &blobBytes, true}, {12, &blobBytes, true},  {11, &oldBytes, true},
                 {9, &oldBytes, true},   {11, &blobBytes, false}, {10, &oldBytes, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        EngineMessageCapture capture;
        TypeTree read;
        const bool ok = Read(read, *c.bytes, c.version);
        EXPECT_EQ(ok, c.reads);
        if (c.reads)
        {
            EXPECT_TRUE(read.Root().IsEqualWithIndexes(tree.Root()));
        }
    }
}

TEST_F(TypeTreeTest, OldFormDepthAndChildCountLimits)
{
    const struct
    {
        const char* name;
        int depth;
        uint32_t children;
        bool reads;
    } cases[] = {{"level 49", 49, 0, true},
                 {"level 50", 50, 0, false},
                 {"5000 children", 0, 5000, true},
                 {"5001 children", 0, 5001, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TypeTree tree;
        tree.SetNodeType(tree.Root(), "Deep");
        tree.SetNodeName(tree.Root(), "Base");
        TypeTreeIterator node = tree.Root();
        for (int level = 0; level < c.depth; ++level)
            node = Add(tree, node, "Deep", "child", -1);
        for (uint32_t i = 0; i < c.children; ++i)
            Add(tree, tree.Root(), "int", "x", 4);
        const std::vector<uint8_t> bytes = WriteOld(tree, 9);
        EngineMessageCapture capture;
        TypeTree read;
        EXPECT_EQ(Read(read, bytes, 9), c.reads);
        EXPECT_EQ(capture.CountStartingWith(kHeaderInvalid), c.reads ? 0 : 1);
        if (c.reads)
        {
            EXPECT_EQ(read.GetNodeCount(), tree.GetNodeCount());
        }
    }
}

TEST_F(TypeTreeTest, OldFormTypeNamesOfThirtyTwoBitsReadAsTheirCurrentNames)
{
    const struct
    {
        const char* stored;
        const char* read;
    } cases[] = {{"SInt32", "int"}, {"UInt32", "unsigned int"}, {"SInt16", "SInt16"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        TypeTree tree;
        tree.SetNodeName(tree.Root(), "Base");
        std::vector<uint8_t> bytes;
        WriteOldNode(tree.Root(), 9, bytes, c.stored);
        TypeTree read;
        ASSERT_TRUE(Read(read, bytes, 9));
        EXPECT_EQ(read.Root().Type(), FindCommonString(GetCommonStringIndex(), c.read));
    }
}

TEST_F(TypeTreeTest, VersionThreeStoresNoIndexOrMetaFlags)
{
    TypeTree tree;
    FillSample(tree);
    TypeTree read;
    ASSERT_TRUE(Read(read, WriteOld(tree, 3), 3));
    ASSERT_EQ(read.GetNodeCount(), tree.GetNodeCount());
    for (uint32_t i = 0; i < read.GetNodeCount(); ++i)
    {
        EXPECT_EQ(read.GetNode(i).m_Index, -1);
        EXPECT_EQ(read.GetNode(i).m_MetaFlag, 0u);
    }
    TypeTree two;
    ASSERT_TRUE(Read(two, WriteOld(tree, 2), 2));
    EXPECT_TRUE(two.Root().IsEqualWithIndexes(tree.Root()));
}

TEST_F(TypeTreeTest, EqualityIgnoresArrayMarksIndexesAndTheDescendantAlignBit)
{
    const struct
    {
        const char* name;
        void (*change)(TypeTree&);
        bool equal;
    } cases[] = {
        {"is array", [](TypeTree& t) { t.GetNode(1).m_IsArray = 1; }, true},
        {"index", [](TypeTree& t) { t.GetNode(1).m_Index = 77; }, true},
        {"0x8000", [](TypeTree& t) { t.GetNode(2).m_MetaFlag ^= 0x8000u; }, true},
        {"other meta bit", [](TypeTree& t) { t.GetNode(1).m_MetaFlag |= 0x40u; }, true},
        {"0x4000", [](TypeTree& t) { t.GetNode(3).m_MetaFlag ^= 0x4000u; }, false},
        {"byte size", [](TypeTree& t) { t.GetNode(1).m_ByteSize = 8; }, false},
        {"version", [](TypeTree& t) { t.GetNode(6).m_Version = 2; }, false},
        {"name", [](TypeTree& t) { t.SetNodeName(t.At(6), "other field"); }, false},
        {"type", [](TypeTree& t) { t.SetNodeType(t.At(1), "float"); }, false},
        {"one child more", [](TypeTree& t) { Add(t, t.At(6), "int", "extra", 4); }, false},
        {"one field more", [](TypeTree& t) { Add(t, t.Root(), "int", "extra", 4); }, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TypeTree a;
        TypeTree b;
        FillSample(a);
        FillSample(b);
        c.change(b);
        EXPECT_EQ(a.Root().IsEqual(b.Root()), c.equal);
        EXPECT_EQ(b.Root().IsEqual(a.Root()), c.equal);
    }
}

TEST_F(TypeTreeTest, TheDumpOfAOneIntClass)
{
    TypeTree tree;
    tree.SetNodeType(tree.Root(), "C");
    tree.SetNodeName(tree.Root(), "Base");
    Add(tree, tree.Root(), "int", "f", 4);
    int32_t counter = 0;
    tree.RecomputeIndexesAndByteSizes(tree.Root(), counter);
    const char expected[] = "Base Type:C ByteSize:4 MetaFlag:0 (node index: 0)\n"
                            "\tf Type:int ByteSize:4 MetaFlag:0 (node index: 1)\n";
    EXPECT_STREQ(tree.DebugText().c_str(), expected);
    EngineMessageCapture capture;
    tree.DebugPrint();
    ASSERT_EQ(capture.ConsoleLines().size(), 1u);
    EXPECT_EQ(capture.ConsoleLines()[0], std::string(expected) + "\n");
}

TEST_F(TypeTreeTest, RenumberingSumsFixedChildrenAndMarksVariableOnes)
{
    TypeTree tree;
    Add(tree, tree.Root(), "int", "a", 4);
    Add(tree, tree.Root(), "float", "b", 4);
    int32_t counter = 0;
    tree.RecomputeIndexesAndByteSizes(tree.Root(), counter);
    EXPECT_EQ(tree.GetNode(0).m_ByteSize, 8);
    EXPECT_EQ(counter, 3);
    const TypeTreeIterator list = Add(tree, tree.Root(), "vector", "list", -1);
    const TypeTreeIterator array = Add(tree, list, "Array", "Array", -1, 0, 1);
    Add(tree, array, "int", "size", 4);
    Add(tree, array, "int", "data", 4);
    counter = 0;
    tree.RecomputeIndexesAndByteSizes(tree.Root(), counter);
    EXPECT_EQ(tree.GetNode(0).m_ByteSize, -1);
    EXPECT_EQ(tree.GetNode(array.GetPosition()).m_ByteSize, -1);
    EXPECT_EQ(tree.GetNode(6).m_Index, 6);
}

TEST_F(TypeTreeTest, NavigationPathsOffsetsAndReferenceClassNames)
{
    TypeTree tree;
    FillSample(tree);
    EXPECT_STREQ(tree.Root().FindChildByPath("m_Text.Array.data").Type(), "char");
    EXPECT_TRUE(tree.Root().FindChildByPath("m_Te").IsNull()) << "a prefix is not a name";
    EXPECT_TRUE(tree.Root().FindChildByPath("m_Count.x").IsNull());
    EXPECT_EQ(tree.At(1).ByteOffset(), kNoByteOffset);
    tree.SetByteOffset(tree.At(3), 12);
    EXPECT_EQ(tree.At(3).ByteOffset(), 12u);
    EXPECT_EQ(tree.At(1).ByteOffset(), kNoByteOffset);
    EXPECT_EQ(tree.At(6).ByteOffset(), kNoByteOffset);
    EXPECT_EQ(tree.At(2).ArrayElement().GetPosition(), 5u);
    EXPECT_EQ(tree.At(4).Parent().GetPosition(), 3u);
    EXPECT_EQ(tree.At(3).Parent().GetPosition(), 2u);
    EXPECT_EQ(tree.At(1).NextSibling().GetPosition(), 2u);
    EXPECT_EQ(tree.At(2).NextSibling().GetPosition(), 6u);
    EXPECT_EQ(tree.At(1).LastSibling().GetPosition(), 6u);
    EXPECT_TRUE(tree.At(6).NextSibling().IsNull());
    EXPECT_TRUE(tree.Root().Parent().IsNull());
    EXPECT_EQ(tree.Root().ChildCount(), 3);
    const struct
    {
        const char* type;
        const char* pptr;
        const char* script;
    } cases[] = {{"PPtr<Texture2D>", "Texture2D", ""},
                 {"PPtr<$MyScript>", "", "MyScript"},
                 {"int", "", ""},
                 {"PPtr<", "", ""},
                 {"PPtr<$", "", ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        TypeTree one;
        one.SetNodeType(one.Root(), c.type);
        EXPECT_STREQ(GetPPtrClassName(one.Root()).c_str(), c.pptr);
        EXPECT_STREQ(GetScriptPPtrClassName(one.Root()).c_str(), c.script);
    }
}

TEST_F(TypeTreeTest, CopiesKeepNamesAndRenumber)
{
    TypeTree source;
    FillSample(source);
    TypeTree whole;
    whole.CopyChildRange(source.Root(), 0, 100, true);
    EXPECT_TRUE(whole.Root().IsEqualWithIndexes(source.Root()));
    TypeTree part;
    part.CopyChildRange(source.Root(), 1, 2, false);
    ASSERT_EQ(part.Root().ChildCount(), 1);
    EXPECT_STREQ(part.At(1).Name(), "m_Text");
    EXPECT_EQ(part.GetNode(0).m_ByteSize, -1);
    EXPECT_EQ(part.GetNode(4).m_Index, 4);
}

// Blobs and nested trees come from files: every malformed one is refused.
TEST_F(TypeTreeTest, MalformedBlobsAreRefused)
{
    TypeTree good;
    FillSample(good);
    dynamic_array<uint8_t> blob(kMemTest);
    good.WriteBlob(blob, false);
    const std::vector<uint8_t> base = ToVector(blob);
    auto withWord = [&base](size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = base;
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    auto withByte = [&base](size_t at, uint8_t value) {
        std::vector<uint8_t> bytes = base;
        bytes[at] = value;
        return bytes;
    };
    const size_t node1 = 8 + 24;
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"no nodes", withWord(0, 0)},
        {"count past the data", withWord(0, 8)},
        {"count that overflows", withWord(0, 0xFFFFFFFFu)},
        {"strings past the data", withWord(4, 0xFFFFFFF0u)},
        {"truncated", std::vector<uint8_t>(base.begin(), base.end() - 1)},
        {"header only", std::vector<uint8_t>(base.begin(), base.begin() + 6)},
        {"first level not 0", withByte(8 + 2, 1)},
        {"level jump", withByte(node1 + 2, 2)},
        {"second root", withByte(node1 + 2, 0)},
        {"name outside the buffer", withWord(node1 + 8, 5000)},
        {"name outside the built-in names", withWord(node1 + 8, 0x80000000u | 1094u)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TypeTree tree;
        EXPECT_FALSE(Read(tree, c.bytes, 17));
        EXPECT_EQ(tree.GetNodeCount(), 1u) << "a refused blob leaves the tree as it was";
    }
}

TEST_F(TypeTreeTest, TruncatedNestedTreesAreRefused)
{
    TypeTree good;
    FillSample(good);
    const std::vector<uint8_t> bytes = WriteOld(good, 9);
    for (size_t cut = 0; cut < bytes.size(); ++cut)
    {
        TypeTree tree;
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        ASSERT_FALSE(Read(tree, part, 9)) << cut;
    }
    TypeTree empty;
    const uint8_t* cursor = nullptr;
    EXPECT_FALSE(ReadTypeTreeWithVersion(empty, cursor, nullptr, false));
    EXPECT_EQ(empty.GetNodeCount(), 1u);
}
} // namespace
} // namespace orvix::test
