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

// The manager assets reach the store through the PreloadData stored as object
// 1 of the assets file: its list is loaded, then the rest of the file.
TEST_F(StoreGameManagerFileAccessTest, TheManagerAssetsLoadThroughTheirStoredPreloadList)
{
    InstallStoreGameManagerFileAccess();
    const std::string managers = Write("globalgamemanagers", AssetFile({{1, kFixtureAssetClassID, 1, 0, 0}}, {}));
    for (bool withPreload : {true, false})
    {
        SCOPED_TRACE(withPreload);
        FixtureFile file =
            AssetFile({{2, kFixtureAssetClassID, 20, 0, 0}, {3, kFixtureAssetClassID, 30, 0, 0}}, {});
        if (withPreload)
        {
            FixtureTypeEntry preloadType;
            preloadType.classID = PreloadData::kPersistentTypeID;
            file.types.push_back(preloadType);
            FixtureObjectEntry preload;
            preload.localIdentifier = 1;
            preload.typeKey = static_cast<int32_t>(file.types.size() - 1);
            // No name; two assets of this file (file index 0, local 3 then 2); one bundle name.
            const int32_t head[] = {0, 2, 0};
            const int64_t third = 3;
            const int32_t between = 0;
            const int64_t second = 2;
            const int32_t tail[] = {1, 3};
            const auto append = [&](const void* bytes, size_t size) {
                const auto* begin = static_cast<const uint8_t*>(bytes);
                preload.data.insert(preload.data.end(), begin, begin + size);
            };
            append(head, sizeof head);
            append(&third, sizeof third);
            append(&between, sizeof between);
            append(&second, sizeof second);
            append(tail, sizeof tail);
            append("abc", 4);
            file.objects.insert(file.objects.begin(), preload);
        }
        const std::string assets = Write(withPreload ? "with.assets" : "without.assets", file);
        const EngineString error = LoadGlobalGameManagers(managers.c_str(), assets.c_str(), 0);
        if (!withPreload)
        {
            EXPECT_STREQ(error.c_str(), "PreloadData is missing. It should always be there.");
            continue;
        }
        EXPECT_STREQ(error.c_str(), "");
        auto* preload = static_cast<PreloadData*>(FindInObjectRegistry(store->GetInstanceIDOfPathID(Text(assets), 1)));
        ASSERT_NE(preload, nullptr);
        dynamic_array<InstanceID> listed(kMemTempAlloc);
        preload->GetAssets(listed);
        EXPECT_EQ(std::vector<InstanceID>(listed.begin(), listed.end()),
                  (std::vector<InstanceID>{store->GetInstanceIDOfPathID(Text(assets), 3),
                                           store->GetInstanceIDOfPathID(Text(assets), 2)}));
        ASSERT_EQ(preload->GetDependencies().size(), 1u);
        EXPECT_STREQ(preload->GetDependencies()[0].c_str(), "abc");
        for (InstanceID id : listed)
            EXPECT_NE(FindInObjectRegistry(id), nullptr) << "loaded and integrated";
    }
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
