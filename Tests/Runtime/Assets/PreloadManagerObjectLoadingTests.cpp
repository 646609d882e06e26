#include "Runtime/Assets/PreloadManagerObjectLoading.h"

#include <gtest/gtest.h>

#include "Runtime/Objects/ObjectLookup.h"
#include "Tests/Runtime/Serialization/PersistentStore/PersistentStoreTestWorld.h"

namespace orvix::test
{
class LoadObjectsOperationTest : public PersistentStoreTest
{
protected:
    void TearDown() override
    {
        manager.Stop();
        PersistentStoreTest::TearDown();
    }
    InstanceID IDOf(const std::string& path, int64_t local) { return store->GetInstanceIDOfPathID(Text(path), local); }

    PreloadManager manager;
};

TEST_F(LoadObjectsOperationTest, LoadsTheListOnTheLoadingThreadAndIntegratesIt)
{
    const std::string path = Write("a.assets", AssetFile({{1, kFixtureAssetClassID, 10, 0, 0},
                                                          {2, kFixtureAssetClassID, 20, 0, 0},
                                                          {3, kFixtureAssetClassID, 30, 0, 0}},
                                                         {}));
    for (bool keepOrder : {true, false})
    {
        LoadObjectsOperation operation(kMemTest);
        operation.SetKeepRequestedOrder(keepOrder);
        const InstanceID third = IDOf(path, 3);
        const InstanceID first = IDOf(path, 1);
        operation.GetInstanceIDs().push_back(third);
        operation.GetInstanceIDs().push_back(first);
        manager.AddToQueue(&operation);
        manager.WaitForAllAsyncOperationsToComplete();
        EXPECT_TRUE(operation.IsDone());
        EXPECT_FLOAT_EQ(operation.GetProgress(), 1.0f);
        EXPECT_TRUE(operation.GetInstanceIDs().empty()) << "the list is freed after loading";
        for (InstanceID id : {third, first})
        {
            auto* asset = static_cast<FixtureAsset*>(FindInObjectRegistry(id));
            ASSERT_NE(asset, nullptr) << keepOrder;
            EXPECT_EQ(asset->awakeCount, 1) << "integrated once";
        }
        EXPECT_EQ(static_cast<FixtureAsset*>(FindInObjectRegistry(third))->m_Value, 30);
        EXPECT_EQ(FindInObjectRegistry(IDOf(path, 2)), nullptr) << "not in the list";
        for (InstanceID id : {third, first})
            DestroyObjectByInstanceID(id, false);
    }
}

TEST_F(LoadObjectsOperationTest, EmptyListFinishesAtOnce)
{
    LoadObjectsOperation operation(kMemTest);
    EXPECT_TRUE(operation.IntegrateTimeSliced(0)) << "nothing queued: finished before Perform ran";
    operation.Perform();
    EXPECT_FLOAT_EQ(operation.GetProgress(), 1.0f);
    EXPECT_TRUE(operation.IntegrateTimeSliced(0));
}
} // namespace orvix::test
