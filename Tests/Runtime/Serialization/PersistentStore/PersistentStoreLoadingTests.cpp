// Loading a list of objects and a whole file on the main thread.
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"

#include <gtest/gtest.h>

#include "Runtime/Objects/ObjectRegistry.h"
#include "Tests/Runtime/Serialization/PersistentStore/PersistentStoreTestWorld.h"

using namespace orvix::test;

TEST_F(PersistentStoreTest, LoadObjectsReadsAndAwakesEveryListedObjectOnce)
{
    const std::string a = Write("a.assets", AssetFile({{1, kFixtureAssetClassID, 10, 0, 0},
                                                       {2, kFixtureAssetClassID, 20, 0, 0},
                                                       {3, kFixtureAssetClassID, 30, 0, 0}},
                                                      {}));
    const InstanceID first = store->GetInstanceIDOfPathID(Text(a), 1);
    const InstanceID third = store->GetInstanceIDOfPathID(Text(a), 3);
    const InstanceID missing = store->GetInstanceIDOfPathID(Text(a), 99);
    // A second mention, an object already loaded, an ID of no file and 0 are all harmless.
    ASSERT_NE(store->LoadObject(first), nullptr);
    dynamic_array<int32_t> ids(kMemTempAlloc);
    for (InstanceID id : {third, first, missing, third, InstanceID(0), InstanceID(123456)})
        ids.push_back(id);
    store->LoadObjects(ids);

    auto* loadedFirst = static_cast<FixtureAsset*>(FindInObjectRegistry(first));
    auto* loadedThird = static_cast<FixtureAsset*>(FindInObjectRegistry(third));
    ASSERT_NE(loadedFirst, nullptr);
    ASSERT_NE(loadedThird, nullptr);
    EXPECT_EQ(loadedThird->m_Value, 30);
    EXPECT_EQ(loadedFirst->awakeCount, 1) << "a loaded object is not read again";
    EXPECT_EQ(loadedThird->awakeCount, 1);
    EXPECT_EQ(FindInObjectRegistry(store->GetInstanceIDOfPathID(Text(a), 2)), nullptr) << "only the list is loaded";
    EXPECT_EQ(FindInObjectRegistry(missing), nullptr);
    EXPECT_FALSE(store->HasPendingObjects());
}

TEST_F(PersistentStoreTest, LoadAllObjectsOfFileLoadsEveryObjectOrReportsAFileThatDoesNotOpen)
{
    const std::string a = Write("a.assets", AssetFile({{4, kFixtureAssetClassID, 40, 0, 0},
                                                       {7, kFixtureAssetClassID, 70, 0, 0}},
                                                      {}));
    EXPECT_FALSE(store->LoadAllObjectsOfFile(Text(a)));
    for (int64_t local : {4, 7})
    {
        auto* object = static_cast<FixtureAsset*>(FindInObjectRegistry(store->GetInstanceIDOfPathID(Text(a), local)));
        ASSERT_NE(object, nullptr) << local;
        EXPECT_EQ(object->m_Value, local * 10);
        EXPECT_EQ(object->awakeCount, 1);
    }
    EXPECT_TRUE(store->LoadAllObjectsOfFile(Text(folder.PathOf("absent.assets"))));
}
