#include "Runtime/Objects/NamedObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"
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
    dynamic_array<uint8_t> bytes(kMemTest);
    MemoryCacheWriter store(bytes);
    BinaryWriteTransfer writer(0);
    writer.GetCachedWriter().InitWrite(store);
    asset.VirtualTransfer(writer);
    writer.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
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

dynamic_array<uint8_t> Bytes(const std::vector<uint8_t>& values)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    for (uint8_t value : values)
        bytes.push_back(value);
    return bytes;
}

// A corrupt length is refused before anything is allocated: the corrupted-data
// report and an empty name, never a read past the data.
TEST_F(NamedObjectTest, AStreamReadTakesTheNameAndABadLengthReadsAsEmpty)
{
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* expected;
        bool corrupt;
    } cases[] = {
        {"well formed", {5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0}, "hello", false},
        {"negative length", {0xFF, 0xFF, 0xFF, 0xFF, 'x'}, "", true},
        {"beyond the data", {9, 0, 0, 0, 'a', 'b'}, "", true},
        {"huge length", {0xFF, 0xFF, 0xFF, 0x7F}, "", true},
        {"truncated length", {3, 0}, "", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestAsset asset(kMemBaseObject, kObjectCreateNormal);
        asset.SetName("kept");
        dynamic_array<uint8_t> bytes = Bytes(c.bytes);
        MemoryCacheReader cache(bytes);
        BinaryReadTransfer transfer(0);
        transfer.GetCachedReader().InitRead(cache, 0, bytes.size());
        LogMessageRecorder recorder;
        asset.VirtualTransfer(transfer);
        transfer.GetCachedReader().End();
        EXPECT_STREQ(asset.GetName(), c.expected);
        EXPECT_EQ(transfer.GetCachedReader().IsOutOfBounds(), c.corrupt);
        EXPECT_EQ(recorder.CountContaining("is corrupted!") >= 1, c.corrupt);
    }
}

TEST_F(NamedObjectTest, TheTypeTreeDescribesOneStringField)
{
    TestAsset asset(kMemBaseObject, kObjectCreateNormal);
    TypeTree tree;
    TypeTreeBuildTransfer builder(tree, 0, &asset, static_cast<int32_t>(sizeof asset));
    builder.BeginField("Base", "TestAsset", &asset, 0);
    asset.VirtualTransfer(builder);
    builder.EndField();
    ASSERT_EQ(tree.GetNodeCount(), 5u);
    const TypeTreeIterator name = tree.Root().FindChildByPath("m_Name");
    ASSERT_FALSE(name.IsNull());
    EXPECT_STREQ(name.Type(), "string");
    EXPECT_EQ(name.GetNode().m_MetaFlag & 1, 1u);
    EXPECT_NE(name.ByteOffset(), kNoByteOffset) << "the name lies inside the object";
    const TypeTreeIterator array = name.FindChildByPath("Array");
    ASSERT_FALSE(array.IsNull());
    EXPECT_EQ(array.GetNode().m_IsArray, 1);
    EXPECT_EQ(array.GetNode().m_MetaFlag & 1, 1u);
    const TypeTreeIterator data = array.FindChildByPath("data");
    ASSERT_FALSE(data.IsNull());
    EXPECT_STREQ(data.Type(), "char");
    EXPECT_EQ(data.GetNode().m_ByteSize, 1);
}

struct StoredNameLayout
{
    int32_t before = 7;
    EngineString name{"xyz"};
    bool withName;
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(before, "m_Before");
        if (withName)
            transfer.Transfer(name, "m_Name", kHideInEditorMask);
    }
};

// The stored layout with another field ahead of the name: the safe reader
// finds the name by its field name and steps over the rest.
TEST_F(NamedObjectTest, TheSafeReaderFindsTheNameAmongOtherFieldsOrLeavesItWhenAbsent)
{
    for (bool withName : {true, false})
    {
        SCOPED_TRACE(withName);
        StoredNameLayout stored{7, EngineString("xyz"), withName};
        TypeTree tree;
        TypeTreeBuildTransfer builder(tree, 0, nullptr, 0);
        builder.BeginField("Base", "TestAsset", nullptr, 0);
        stored.Transfer(builder);
        builder.EndField();
        dynamic_array<uint8_t> bytes(kMemTest);
        MemoryCacheWriter writerCache(bytes);
        BinaryWriteTransfer writer(0);
        writer.GetCachedWriter().InitWrite(writerCache);
        stored.Transfer(writer);
        writer.GetCachedWriter().CompleteWriting();

        TestAsset asset(kMemBaseObject, kObjectCreateNormal);
        asset.SetName("unchanged");
        MemoryCacheReader cache(bytes);
        SafeReadTransfer transfer;
        transfer.Init(tree.Root(), 0, bytes.size(), 0, kMemBaseObject).InitRead(cache, 0, bytes.size());
        transfer.BeginField("Base", "TestAsset", nullptr, true);
        asset.VirtualTransfer(transfer);
        transfer.EndField();
        EXPECT_STREQ(asset.GetName(), withName ? "xyz" : "unchanged");
        EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
    }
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

struct CountingRemap : ReferenceRemapper
{
    int calls = 0;
    int32_t Remap(int32_t id, TransferMetaFlags) override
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
    PPtrRemapTransfer transfer(0x4080, true);
    transfer.SetRemapper(&remap);
    asset.VirtualTransfer(transfer);
    EXPECT_EQ(remap.calls, 0);
    EXPECT_STREQ(asset.GetName(), "refless");
}
} // namespace
} // namespace orvix::test
