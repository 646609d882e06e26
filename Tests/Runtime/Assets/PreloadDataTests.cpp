#include "Runtime/Assets/PreloadData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/UnusedAssets/NotScannedForUnloadAttribute.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"
#include "Tests/Runtime/Objects/DelayedCallTestWorld.h"
#include "Tests/Support/SerializedFileWriter/FixtureAsset.h"
#include "Tests/Support/StoredForms.h"

namespace orvix::test
{
namespace
{
class PreloadDataTest : public ::testing::Test
{
protected:
    void SetUp() override { SetUpFixtureWorld(&RegisterPreloadDataClass); }
    void TearDown() override
    {
        SetPPtrStreamCalls(previousCalls);
        TearDownFixtureWorld();
    }

    PreloadData& Make(const char* name = "")
    {
        Object* object = ProduceObject(PreloadData::GetClassType(), PreloadData::GetClassType(), 0, kMemBaseObject,
                                       kObjectCreateNormal);
        auto& preload = *static_cast<PreloadData*>(object);
        preload.SetName(name);
        return preload;
    }
    static std::vector<uint8_t> Write(PreloadData& source, uint32_t flags)
    {
        return orvix::test::WriteStoredForm(source, flags);
    }
    // False when the reader left the data's range.
    static bool Read(PreloadData& target, const std::vector<uint8_t>& stored, uint32_t flags)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        for (uint8_t b : stored)
            bytes.push_back(b);
        MemoryCacheReader cache(bytes);
        BinaryReadTransfer transfer(flags, kMemBaseObject);
        transfer.GetCachedReader().InitRead(cache, 0, bytes.size());
        target.VirtualTransfer(transfer);
        const bool inside = !transfer.GetCachedReader().IsOutOfBounds();
        transfer.GetCachedReader().End();
        return inside;
    }
    static std::vector<InstanceID> Assets(const PreloadData& preload)
    {
        dynamic_array<InstanceID> ids(kMemTest);
        preload.GetAssets(ids);
        return std::vector<InstanceID>(ids.begin(), ids.end());
    }
    static std::vector<std::string> Dependencies(const PreloadData& preload)
    {
        std::vector<std::string> names;
        for (const SharedConstString& name : preload.GetDependencies())
            names.emplace_back(name.c_str());
        return names;
    }

    const PPtrStreamCalls* previousCalls = GetPPtrStreamCalls();
};

std::vector<uint8_t> Int32(int32_t value)
{
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}
std::vector<uint8_t> Int64(int64_t value)
{
    std::vector<uint8_t> bytes(8);
    std::memcpy(bytes.data(), &value, 8);
    return bytes;
}
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t>& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST_F(PreloadDataTest, IsRegisteredAsANamedObjectWhoseReferencesTheCollectionSkips)
{
    const TypeRecord* type = FindTypeByName("PreloadData", 0);
    ASSERT_EQ(type, PreloadData::GetClassType());
    EXPECT_EQ(type->persistentTypeID, 150);
    EXPECT_EQ(type->base, NamedObject::GetClassType());
    EXPECT_STREQ(type->module, "Core");
    EXPECT_TRUE(IsNotScannedForUnload(type->typeIndex));
    EXPECT_TRUE(Make().SkipsReferenceScan());
}

TEST_F(PreloadDataTest, BinaryLayoutAfterTheName)
{
    struct Case
    {
        const char* name;
        std::vector<InstanceID> assets;
        std::vector<std::string> dependencies;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"empty: two zero counts", {}, {}, Join({Int32(0), Int32(0)})},
        {"an element without the file flag: the ID, then 8 zero bytes",
         {77, -3},
         {},
         Join({Int32(2), Int32(77), Int64(0), Int32(-3), Int64(0), Int32(0)})},
        {"a 5-character name: length, bytes, 3 bytes of alignment",
         {},
         {"abcde"},
         Join({Int32(0), Int32(1), Int32(5), {'a', 'b', 'c', 'd', 'e', 0, 0, 0}})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PreloadData& preload = Make("ab");
        for (InstanceID id : c.assets)
            preload.AddAsset(id);
        for (const std::string& name : c.dependencies)
            preload.AddDependency(name.c_str());
        const std::vector<uint8_t> bytes = Write(preload, 0);
        const std::vector<uint8_t> name = Join({Int32(2), {'a', 'b', 0, 0}});
        ASSERT_GE(bytes.size(), name.size());
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(name.size())), name);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + long(name.size()), bytes.end()), c.expected);

        PreloadData& back = Make();
        back.AddAsset(999);
        back.AddDependency("stale");
        ASSERT_TRUE(Read(back, bytes, 0));
        EXPECT_STREQ(back.GetName(), "ab");
        EXPECT_EQ(Assets(back), c.assets);
        EXPECT_EQ(Dependencies(back), c.dependencies);
    }
}

TEST_F(PreloadDataTest, InASerializedFileElementsAreAFileIndexAndAPathIdentifier)
{
    static const PPtrStreamCalls calls = {
        [](int32_t id, TransferVisitor&, int32_t& fileID, int64_t& pathID) {
            fileID = 3;
            pathID = int64_t(id) * 1000;
        },
        [](int32_t fileID, int64_t pathID, TransferVisitor&) { return fileID == 3 ? int32_t(pathID / 1000) : 0; },
    };
    SetPPtrStreamCalls(&calls);
    PreloadData& preload = Make();
    preload.AddAsset(12);
    const std::vector<uint8_t> bytes = Write(preload, kReadWriteFromSerializedFile);
    EXPECT_EQ(bytes, Join({Int32(0), Int32(1), Int32(3), Int64(12000), Int32(0)}));
    PreloadData& back = Make();
    ASSERT_TRUE(Read(back, bytes, kReadWriteFromSerializedFile));
    EXPECT_EQ(Assets(back), std::vector<InstanceID>{12});
    PreloadData& inMemory = Make();
    ASSERT_TRUE(Read(inMemory, Join({Int32(0), Int32(1), Int32(44), Int64(123456), Int32(0)}), 0));
    EXPECT_EQ(Assets(inMemory), std::vector<InstanceID>{44}) << "the path bytes are skipped";
}

TEST_F(PreloadDataTest, ACountPastTheDataTakesTheCorruptedFilePath)
{
    const std::vector<uint8_t> cases[] = {
        Join({Int32(0), Int32(0x7fffffff)}),
        Join({Int32(0), Int32(2), Int32(5), Int64(0)}),
        Join({Int32(0), Int32(0), Int32(1000)}),
        Join({Int32(0), Int32(-1)}),
    };
    for (const std::vector<uint8_t>& bytes : cases)
    {
        PreloadData& preload = Make();
        EXPECT_FALSE(Read(preload, bytes, 0)) << "reported as leaving the data";
        EXPECT_TRUE(Assets(preload).empty()) << "nothing sized";
        EXPECT_TRUE(Dependencies(preload).empty());
    }
}

TEST_F(PreloadDataTest, SafeReadAndRemapKeepTheList)
{
    PreloadData& preload = Make("list");
    preload.AddAsset(5);
    preload.AddAsset(6);
    preload.AddDependency("bundle");
    TypeTree tree;
    TypeTreeBuildTransfer builder(tree, 0, nullptr, 0);
    builder.BeginField("Base", "PreloadData", nullptr, 0);
    preload.VirtualTransfer(builder);
    builder.EndField();
    // Converting reads are of stored files: references are stored pairs.
    const std::vector<uint8_t> stored = Write(preload, kReadWriteFromSerializedFile);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    for (uint8_t b : stored)
        bytes.push_back(b);
    MemoryCacheReader cache(bytes);
    PreloadData& back = Make();
    SafeReadTransfer transfer;
    transfer.Init(tree.Root(), 0, bytes.size(), kReadWriteFromSerializedFile, kMemBaseObject)
        .InitRead(cache, 0, bytes.size());
    transfer.BeginField("Base", "PreloadData", nullptr, true);
    back.VirtualTransfer(transfer);
    transfer.EndField();
    EXPECT_STREQ(back.GetName(), "list");
    EXPECT_EQ(Assets(back), (std::vector<InstanceID>{5, 6}));
    EXPECT_EQ(Dependencies(back), std::vector<std::string>{"bundle"});

    struct Shift : ReferenceRemapper
    {
        int32_t Remap(int32_t id, TransferMetaFlags) override { return id + 100; }
    } shift;
    PPtrRemapTransfer remap(0, true);
    remap.SetRemapper(&shift);
    back.VirtualTransfer(remap);
    EXPECT_EQ(Assets(back), (std::vector<InstanceID>{105, 106}));
}

TEST_F(PreloadDataTest, GetAssetsSizesTheArrayAndOwnsStorageWhenTheBorrowedIsTooSmall)
{
    PreloadData& preload = Make();
    for (InstanceID id : {5, -2, 9})
        preload.AddAsset(id);
    InstanceID small[2] = {0, 0};
    dynamic_array<InstanceID> borrowed(kMemTest);
    borrowed.AssignExternal(small, 2);
    preload.GetAssets(borrowed);
    EXPECT_EQ(std::vector<InstanceID>(borrowed.begin(), borrowed.end()), (std::vector<InstanceID>{5, -2, 9}));
    EXPECT_TRUE(borrowed.IsOwned());
    EXPECT_EQ(small[0], 0) << "the borrowed storage was left alone";

    InstanceID large[8] = {};
    dynamic_array<InstanceID> roomy(kMemTest);
    roomy.AssignExternal(large, 8);
    preload.GetAssets(roomy);
    EXPECT_EQ(roomy.size(), 3u);
    EXPECT_EQ(roomy.data(), large) << "large enough: reused";
    EXPECT_EQ(large[2], 9);
}

int g_AfterSceneLoadRuns = 0;
int g_FrameRuns = 0;

int32_t CountAfterSceneLoad(Object*, void*)
{
    ++g_AfterSceneLoadRuns;
    return 0;
}

int32_t CountFrame(Object*, void*)
{
    ++g_FrameRuns;
    return 0;
}

// A delayed-call manager with one call due after a scene load and one due
// on a frame pass, both owned by a live object.
class SceneIntegrationTest : public DelayedCallWorldTest
{
protected:
    void SetUp() override
    {
        g_AfterSceneLoadRuns = 0;
        g_FrameRuns = 0;
        DelayedCallWorldTest::SetUp();
        if (HasFatalFailure())
            return;
        Object* owner = ProduceObject(TestThing::GetClassType(), TestThing::GetClassType(), 0, kMemBaseObject,
                                      kObjectCreateNormal);
        ASSERT_NE(owner, nullptr);
        manager->CallDelayed(&CountAfterSceneLoad, owner->GetInstanceID(), nullptr, nullptr, kRunAfterSceneLoad,
                             0.0f, 0.0f);
        manager->CallDelayed(&CountFrame, owner->GetInstanceID(), nullptr, nullptr, kRunFrame, 0.0f, 0.0f);
    }
};

TEST_F(SceneIntegrationTest, FinishSceneIntegrationRunsOnlyTheAfterSceneLoadCalls)
{
    FinishSceneIntegration();
    EXPECT_EQ(g_AfterSceneLoadRuns, 1);
    EXPECT_EQ(g_FrameRuns, 0);
    EXPECT_EQ(manager->GetQueuedCallCount(), 1u);
}

TEST_F(SceneIntegrationTest, FinishSceneIntegrationWithoutADelayedCallManagerDoesNothing)
{
    SetGameManagerByIndex(kDelayedCallManager, nullptr);
    ASSERT_EQ(GetDelayedCallManager(), nullptr);
    FinishSceneIntegration();
    EXPECT_EQ(g_AfterSceneLoadRuns, 0);
    EXPECT_EQ(g_FrameRuns, 0);
    EXPECT_EQ(manager->GetQueuedCallCount(), 2u);
}
} // namespace
} // namespace orvix::test
