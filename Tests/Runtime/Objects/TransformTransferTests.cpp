#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/PPtrStreamCalls.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"
#include "Tests/Runtime/Objects/TransformTestWorld.h"

namespace orvix::test
{
namespace
{
using Bytes = std::vector<uint8_t>;

std::vector<std::pair<int32_t, int64_t>>* g_Files = nullptr;

void ToFile(int32_t id, TransferVisitor&, int32_t& fileID, int64_t& pathID)
{
    fileID = 0;
    pathID = 0;
    for (const auto& entry : *g_Files)
    {
        if (entry.first == id)
            pathID = entry.second;
    }
}

int32_t FromFile(int32_t fileID, int64_t pathID, TransferVisitor&)
{
    for (const auto& entry : *g_Files)
    {
        if (fileID == 0 && entry.second == pathID && pathID != 0)
            return entry.first;
    }
    return 0;
}

const PPtrStreamCalls kFileCalls = {&ToFile, &FromFile};

class TransformTransferTest : public TransformWorldTest
{
protected:
    void SetUp() override
    {
        TransformWorldTest::SetUp();
        g_Files = &files;
        previous = SetPPtrStreamCalls(&kFileCalls);
    }
    void TearDown() override
    {
        SetPPtrStreamCalls(previous);
        g_Files = nullptr;
        TransformWorldTest::TearDown();
    }
    static Bytes Write(Object& object, uint32_t flags)
    {
        dynamic_array<uint8_t> bytes(kMemTest);
        MemoryCacheWriter store(bytes);
        BinaryWriteTransfer writer(flags);
        writer.GetCachedWriter().InitWrite(store);
        object.VirtualTransfer(writer);
        writer.GetCachedWriter().CompleteWriting();
        return Bytes(bytes.begin(), bytes.end());
    }
    static void Read(Object& object, const Bytes& data, uint32_t flags)
    {
        dynamic_array<uint8_t> bytes(kMemTest);
        for (uint8_t b : data)
            bytes.push_back(b);
        MemoryCacheReader cache(bytes);
        BinaryReadTransfer reader(flags);
        reader.GetCachedReader().InitRead(cache, 0, bytes.size());
        object.VirtualTransfer(reader);
        reader.GetCachedReader().End();
    }
    std::vector<std::pair<int32_t, int64_t>> files;
    const PPtrStreamCalls* previous = nullptr;
};

void Describe(const TypeTreeIterator& node, int depth, std::vector<std::string>& out)
{
    const TypeTreeNode& n = node.GetNode();
    const uint32_t flags = n.m_MetaFlag & ~(uint32_t(kAlignBytesFlag) | kAnyChildUsesAlignBytesFlag | 0x800000u);
    out.push_back(std::string(depth, ' ') + node.Name() + " " + node.Type() + " " + std::to_string(flags));
    for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
        Describe(child, depth + 1, out);
}

std::vector<std::string> TopFieldsOf(Object& object, const char* className, uint32_t flags)
{
    TypeTree tree;
    TypeTreeBuildTransfer builder(tree, flags, &object, 0);
    builder.BeginField("Base", className, &object, 0);
    object.VirtualTransfer(builder);
    builder.EndField();
    std::vector<std::string> out;
    for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
    {
        const TypeTreeNode& n = child.GetNode();
        const uint32_t metaFlags = n.m_MetaFlag & ~(uint32_t(kAlignBytesFlag) | kAnyChildUsesAlignBytesFlag | 0x800000u);
        out.push_back(std::string(child.Name()) + " " + child.Type() + " " + std::to_string(metaFlags));
    }
    return out;
}

Bytes FloatBytes(std::initializer_list<float> values)
{
    Bytes out;
    for (float f : values)
    {
        uint8_t b[4];
        std::memcpy(b, &f, 4);
        out.insert(out.end(), b, b + 4);
    }
    return out;
}

TEST_F(TransformTransferTest, TypeTreeDeclaresTheLayout)
{
    Transform& t = NewTransform("t");
    struct Case
    {
        uint32_t flags;
        std::vector<std::string> fields;
    } cases[] = {
        {kReadWriteFromSerializedFile,
         {"m_GameObject PPtr<GameObject> 65", "m_LocalRotation Quaternionf 2097152", "m_LocalPosition Vector3f 2097152",
          "m_LocalScale Vector3f 2097152", "m_Children vector 65", "m_Father PPtr<Transform> 1"}},
        {kTransferInMemory,
         {"m_LocalRotation Quaternionf 2097152", "m_LocalPosition Vector3f 2097152", "m_LocalScale Vector3f 2097152"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TopFieldsOf(t, "Transform", c.flags), c.fields) << c.flags;
    RectTransform& r = NewRectTransform("r");
    const std::vector<std::string> rect = TopFieldsOf(r, "RectTransform", kTransferInMemory);
    EXPECT_EQ(std::vector<std::string>(rect.begin() + 3, rect.end()),
              (std::vector<std::string>{"m_AnchorMin Vector2f 2097152", "m_AnchorMax Vector2f 2097152",
                                        "m_AnchoredPosition Vector2f 2097152", "m_SizeDelta Vector2f 2097152",
                                        "m_Pivot Vector2f 2097152"}));
}

TEST_F(TransformTransferTest, WriteTakesTheHierarchysValuesAndInMemoryLeavesOutTheLinks)
{
    Transform& t = NewTransform("t");
    t.SetSerializedLocalValues(Vector3f(9, 9, 9), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    t.SetLocalPosition(Vector3f(1, 2, 3));
    const Bytes values = FloatBytes({0, 0, 0, 1, 1, 2, 3, 1, 1, 1});
    EXPECT_EQ(Write(t, kTransferInMemory), values) << "no count, children or father";
    const Bytes full = Write(t, kReadWriteFromSerializedFile);
    ASSERT_EQ(full.size(), 12u + 40u + 4u + 12u);
    EXPECT_EQ(Bytes(full.begin() + 12, full.begin() + 52), values);
}

TEST_F(TransformTransferTest, ChildReferencesResolveOnlyToTransforms)
{
    Transform& parent = NewTransform("P");
    Transform& child = NewTransform("C", &parent);
    files = {{child.GetInstanceID(), 5}, {child.GetGameObject().GetInstanceID(), 6},
             {parent.GetInstanceID(), 8}};
    const Bytes written = Write(parent, kReadWriteFromSerializedFile);
    Transform& copy = NewTransform("copy");
    Read(copy, written, kReadWriteFromSerializedFile);
    ASSERT_EQ(copy.GetChildrenCount(), 1u);
    EXPECT_EQ(&copy.GetChild(0), &child);
    // The same stream with the child's path ID swapped for its GameObject's.
    Bytes wrong = written;
    const size_t childPathAt = 12 + 40 + 4 + 4;
    wrong[childPathAt] = 6;
    Transform& other = NewTransform("other");
    Read(other, wrong, kReadWriteFromSerializedFile);
    ASSERT_EQ(other.GetChildrenCount(), 1u);
    EXPECT_EQ(other.GetChildrenInternal()[0], nullptr) << "a GameObject reads as null";
    other.GetChildrenInternal().clear();
    copy.GetChildrenInternal().clear();
}

TEST_F(TransformTransferTest, AwakeningWithTheDefaultModeBuildsAOneNodeHierarchy)
{
    struct Case
    {
        bool persistent;
        bool joinsScene;
    } cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases)
    {
        Transform& t = *static_cast<Transform*>(
            ProduceObject(Transform::GetClassType(), Transform::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
        EXPECT_EQ(t.GetHierarchy(), nullptr);
        EXPECT_EQ(t.GetNodeIndex(), static_cast<uint32_t>(-1));
        EXPECT_EQ(t.GetChildrenCount(), 0u);
        EXPECT_EQ(t.GetParent(), nullptr);
        t.SetIsPersistent(c.persistent);
        t.AwakeAfterLoad(0);
        ASSERT_NE(t.GetHierarchy(), nullptr);
        EXPECT_EQ(t.GetHierarchy()->capacity, 1u);
        const bool inScene =
            std::find(activeScene.roots.begin(), activeScene.roots.end(), &t) != activeScene.roots.end();
        EXPECT_EQ(inScene, c.joinsScene);
    }
}

TEST_F(TransformTransferTest, RectTransformReadMarksTheRectDirty)
{
    RectTransform& r = NewRectTransform("r");
    r.GetRect();
    ASSERT_FALSE(r.IsRectDirty());
    Bytes data = FloatBytes({0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 7, 8, 10, 20, 0, 0});
    Read(r, data, kTransferInMemory);
    EXPECT_TRUE(r.IsRectDirty());
    EXPECT_EQ(r.GetStoredAnchoredPosition(), Vector2f(7, 8));
}
} // namespace
} // namespace orvix::test
