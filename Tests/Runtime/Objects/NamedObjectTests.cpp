#include "Runtime/Objects/NamedObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"
#include "Tests/Support/LogCapture.h"

namespace orvix::test
{
namespace
{
using NamedObjectTest = ObjectWorldTest;

std::vector<uint8_t> WriteName(const char* name)
{
    TestAsset asset(kMemBaseObject, kObjectCreateNormal);
    asset.SetName(name);
    MemoryCacheWriter store(kMemTest);
    BinaryWriteTransfer writer(store, 0);
    asset.VirtualTransfer(writer);
    return std::vector<uint8_t>(store.GetData(), store.GetData() + store.GetLength());
}

TEST_F(NamedObjectTest, TheNameIsWrittenAsLengthBytesAndPadding)
{
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"abcd", {4, 0, 0, 0, 'a', 'b', 'c', 'd'}},
        {"abcde", {5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0}},
        {"", {0, 0, 0, 0}},
        {"a", {1, 0, 0, 0, 'a', 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WriteName(c.name), c.bytes);
    }
}

TEST_F(NamedObjectTest, AFreshAssetHasTheEmptyNameAndSettingItAgainKeepsTheText)
{
    TestAsset asset(kMemBaseObject, kObjectCreateNormal);
    ASSERT_NE(asset.GetName(), nullptr);
    EXPECT_STREQ(asset.GetName(), "");
    asset.SetName("Sword of many names");
    const char* shared = asset.GetSharedName().c_str();
    asset.SetName("Sword of many names");
    EXPECT_EQ(asset.GetSharedName().c_str(), shared) << "the same text is not replaced";
    asset.SetName("Shield");
    EXPECT_STREQ(asset.GetName(), "Shield");
}

TEST_F(NamedObjectTest, AStreamReadTakesTheNameAndABadLengthKeepsTheOldOne)
{
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* expected;
        bool refused;
    } cases[] = {
        {"well formed", {5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0}, "hello", false},
        {"negative length", {0xFF, 0xFF, 0xFF, 0xFF, 'x'}, "kept", true},
        {"beyond the data", {9, 0, 0, 0, 'a', 'b'}, "kept", true},
        {"huge length", {0xFF, 0xFF, 0xFF, 0x7F}, "kept", true},
        {"truncated length", {3, 0}, "kept", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestAsset asset(kMemBaseObject, kObjectCreateNormal);
        asset.SetName("kept");
        CachedStreamReader reader(c.bytes.data(), c.bytes.size());
        BinaryReadTransfer transfer(reader, 0);
        LogMessageRecorder recorder;
        asset.VirtualTransfer(transfer);
        EXPECT_STREQ(asset.GetName(), c.expected);
        EXPECT_EQ(transfer.IsFailed(), std::strcmp(c.expected, "kept") == 0);
        EXPECT_EQ(recorder.CountContaining("Serialized string length") == 1, c.refused);
    }
}

TEST_F(NamedObjectTest, TheTypeTreeDescribesOneStringField)
{
    TestAsset asset(kMemBaseObject, kObjectCreateNormal);
    TypeTree tree;
    TypeTreeBuildTransfer builder(tree, "TestAsset", 0);
    asset.VirtualTransfer(builder);
    ASSERT_EQ(tree.GetNodeCount(), 4);
    const int32_t name = tree.FindChild(0, "m_Name");
    ASSERT_EQ(name, 1);
    EXPECT_STREQ(tree[name].typeName, "string");
    EXPECT_EQ(tree[name].metaFlags & 1, 1);
    const int32_t array = tree.FindChild(name, "Array");
    ASSERT_NE(array, -1);
    EXPECT_TRUE(tree[array].isArray);
    EXPECT_EQ(tree[array].metaFlags & 1, 1);
    const int32_t data = tree.FindChild(array, "data");
    ASSERT_NE(data, -1);
    EXPECT_STREQ(tree[data].typeName, "char");
    EXPECT_EQ(tree[data].byteSize, 1);
    EXPECT_EQ(tree[data].metaFlags, 0);
}

// The stored layout with another field ahead of the name: the safe reader
// finds the name by its field name and steps over the rest.
TEST_F(NamedObjectTest, TheSafeReaderFindsTheNameAmongOtherFieldsOrLeavesItWhenAbsent)
{
    TypeTree stored;
    const int32_t root = stored.AddNode(-1, "TestAsset", "Base", -1, 0);
    stored.AddNode(root, "int", "m_Before", 4, 0);
    const int32_t name = stored.AddNode(root, "string", "m_Name", -1, 1);
    const int32_t array = stored.AddNode(name, "Array", "Array", -1, 1 | kAlignBytesFlag);
    stored[array].isArray = true;
    stored.AddNode(array, "char", "data", 1, 0);
    const std::vector<uint8_t> bytes = {7, 0, 0, 0, 3, 0, 0, 0, 'x', 'y', 'z', 0};

    TestAsset asset(kMemBaseObject, kObjectCreateNormal);
    CachedStreamReader reader(bytes.data(), bytes.size());
    SafeReadTransfer transfer(stored, reader, 0);
    asset.VirtualTransfer(transfer);
    EXPECT_STREQ(asset.GetName(), "xyz");
    EXPECT_FALSE(transfer.IsFailed());

    TypeTree nameless;
    const int32_t nameRoot = nameless.AddNode(-1, "TestAsset", "Base", -1, 0);
    nameless.AddNode(nameRoot, "int", "m_Before", 4, 0);
    TestAsset other(kMemBaseObject, kObjectCreateNormal);
    other.SetName("unchanged");
    CachedStreamReader shortReader(bytes.data(), 4);
    SafeReadTransfer absent(nameless, shortReader, 0);
    other.VirtualTransfer(absent);
    EXPECT_STREQ(other.GetName(), "unchanged");
}

TEST_F(NamedObjectTest, TheRegisteredClassesAreAbstractWithTheirIDs)
{
    const TypeRecord* named = FindTypeByPersistentTypeID(130);
    const TypeRecord* extension = FindTypeByPersistentTypeID(18);
    ASSERT_EQ(named, NamedObject::GetClassType());
    ASSERT_EQ(extension, EditorExtension::GetClassType());
    EXPECT_EQ(named->base, extension);
    EXPECT_EQ(extension->base, Object::GetClassType());
    EXPECT_EQ(named->isAbstract, 1);
    EXPECT_EQ(named->factory, nullptr);
    EXPECT_STREQ(named->module, "Core");
    EXPECT_TRUE(TestAsset::GetClassType()->IsDerivedFrom(named));
}

struct CountingRemap : InstanceIDRemapFunctor
{
    int calls = 0;
    int32_t GenerateInstanceID(int32_t id, TransferMetaFlags) override
    {
        ++calls;
        return id;
    }
};

TEST_F(NamedObjectTest, ANameHoldsNoReferences)
{
    TestAsset asset(kMemBaseObject, kObjectCreateNormal);
    asset.SetName("refless");
    CountingRemap remap;
    PPtrRemapTransfer transfer(remap, true, 0x4080);
    asset.VirtualTransfer(transfer);
    EXPECT_EQ(remap.calls, 0);
    EXPECT_STREQ(asset.GetName(), "refless");
}
} // namespace
} // namespace orvix::test
