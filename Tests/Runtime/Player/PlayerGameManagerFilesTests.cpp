#include "Runtime/Player/PlayerGameManagerFiles.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Assets/PreloadData.h"
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Tests/Runtime/Serialization/PersistentStore/PersistentStoreTestWorld.h"

namespace
{
using orvix::test::PersistentStoreTest;

class StoreGameManagerFileAccessTest : public PersistentStoreTest
{
protected:
    void SetUp() override
    {
        SetUpFixtureWorld(&RegisterPreloadDataClass);
        CreatePersistentStore();
        store = GetPersistentStore();
    }
    void TearDown() override
    {
        RemoveStoreGameManagerFileAccess();
        PersistentStoreTest::TearDown();
    }
    StoreGameManagerFileAccess access;
};

TEST_F(StoreGameManagerFileAccessTest, AnswersAndLoadsThroughTheStore)
{
    const std::string path = Write("globalgamemanagers.assets", AssetFile({{1, kFixtureAssetClassID, 10, 0, 0},
                                                                           {2, kFixtureAssetClassID, 20, 0, 0},
                                                                           {3, kFixtureAssetClassID, 30, 0, 0}},
                                                                          {}));
    const InstanceID second = access.GetInstanceIDForFileAndLocalID(path.c_str(), 2);
    EXPECT_EQ(second, store->GetInstanceIDOfPathID(Text(path), 2));
    EXPECT_NE(second, 0);

    dynamic_array<InstanceID> ids(kMemTempAlloc);
    ids.push_back(second);
    access.LoadObjects(ids);
    EXPECT_NE(FindInObjectRegistry(second), nullptr);
    EXPECT_EQ(FindInObjectRegistry(access.GetInstanceIDForFileAndLocalID(path.c_str(), 3)), nullptr);

    EXPECT_FALSE(access.LoadFileCompletely(path.c_str()));
    EXPECT_NE(FindInObjectRegistry(access.GetInstanceIDForFileAndLocalID(path.c_str(), 3)), nullptr);
    EXPECT_TRUE(access.LoadFileCompletely(folder.PathOf("absent").c_str())) << "true on failure, as the store says";

    dynamic_array<InstanceID> assets(kMemTempAlloc);
    EXPECT_FALSE(access.GetPreloadAssetInstanceIDs(*FindInObjectRegistry(second), assets)) << "no preload list";
    EXPECT_TRUE(assets.empty());
    auto* preload = static_cast<PreloadData*>(ProduceObject(PreloadData::GetClassType(), PreloadData::GetClassType(),
                                                            0, kMemBaseObject, kObjectCreateNormal));
    ASSERT_NE(preload, nullptr);
    preload->AddAsset(second);
    preload->AddAsset(77);
    ASSERT_TRUE(access.GetPreloadAssetInstanceIDs(*preload, assets));
    EXPECT_EQ(std::vector<InstanceID>(assets.begin(), assets.end()), (std::vector<InstanceID>{second, 77}));
}

TEST_F(StoreGameManagerFileAccessTest, WithoutAStoreNothingIsFound)
{
    const std::string path = Write("globalgamemanagers", AssetFile({{1, kFixtureAssetClassID, 10, 0, 0}}, {}));
    DestroyPersistentStore();
    EXPECT_EQ(access.GetInstanceIDForFileAndLocalID(path.c_str(), 1), 0);
    EXPECT_TRUE(access.LoadFileCompletely(path.c_str()));
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    ids.push_back(1);
    access.LoadObjects(ids);
}

TEST_F(StoreGameManagerFileAccessTest, TheProcessAccessIsInstalledAndRemovedOnlyByItsOwner)
{
    StoreGameManagerFileAccess other;
    SetGameManagerFileAccess(&other);
    RemoveStoreGameManagerFileAccess();
    EXPECT_EQ(GetGameManagerFileAccess(), &other) << "another access stays";
    InstallStoreGameManagerFileAccess();
    GameManagerFileAccess* installed = GetGameManagerFileAccess();
    EXPECT_NE(installed, nullptr);
    EXPECT_NE(installed, &other);
    RemoveStoreGameManagerFileAccess();
    EXPECT_EQ(GetGameManagerFileAccess(), nullptr);
}
} // namespace
