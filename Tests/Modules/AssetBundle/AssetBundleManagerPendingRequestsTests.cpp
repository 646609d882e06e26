#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/AssetBundle/AssetBundleRequest.h"
#include "Runtime/Assets/PreloadManager.h"
#include "Tests/Modules/AssetBundle/AssetBundleTestWorld.h"

namespace orvix::test
{
namespace
{
class AssetBundleManagerPendingRequestsTest : public AssetBundleWorldTest
{
protected:
    void SetUp() override
    {
        AssetBundleWorldTest::SetUp();
        CreateAssetBundleManager();
    }
    void TearDown() override
    {
        DestroyPreloadManager();
        DestroyAssetBundleManager();
        AssetBundleWorldTest::TearDown();
    }

    static std::vector<InstanceID> Held()
    {
        dynamic_array<InstanceID> ids(kMemTempAlloc);
        GetAssetBundleManager().GetPendingRequestObjects(ids);
        return ToVector(ids);
    }
};
} // namespace

TEST_F(AssetBundleManagerPendingRequestsTest, DoneRequestsKeepTheirObjectsUntilDestroyed)
{
    const std::string path = WriteObjects("bundle", {{1, kBundleTestTextureClassID},
                                                     {2, kBundleTestTextureClassID},
                                                     {3, kBundleTestMeshClassID},
                                                     {4, kBundleTestMeshClassID},
                                                     {5, kBundleTestMeshClassID}});
    const InstanceID loaded = IDOf(path, 1);
    ASSERT_NE(LoadObjectByInstanceID(loaded), nullptr);
    AssetBundle* bundle = NewBundle();
    // The loaded asset's run goes to the keep list, the other's to the load list.
    SetPreloadTable(*bundle, {IDOf(path, 5), IDOf(path, 3), IDOf(path, 4)});
    AddEntry(*bundle, "a", loaded, 0, 2);
    AddEntry(*bundle, "b", IDOf(path, 2), 1, 2);
    bundle->RebuildLookups();

    EXPECT_TRUE(Held().empty());
    AssetBundleLoadAssetOperation* all = CreateLoadAssetRequest(bundle, "", ManagedTypeOf(kManagedTextureClass), true);
    AssetBundleLoadAssetOperation* first =
        CreateLoadAssetRequest(bundle, "a", ManagedTypeOf(kManagedTextureClass), false);
    // Not done yet: nothing is held for them.
    EXPECT_TRUE(Held().empty());

    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    ASSERT_TRUE(all->IsDone());
    ASSERT_TRUE(first->IsDone());
    // Once each, ascending, over both requests' lists.
    std::vector<InstanceID> expected;
    for (const dynamic_array<InstanceID>* list :
         {&all->GetLoadList(), &all->GetKeepList(), &first->GetLoadList(), &first->GetKeepList()})
        expected.insert(expected.end(), list->begin(), list->end());
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected, Held());

    // The collection keeps them only while a request that lists them exists.
    all->Release();
    std::vector<InstanceID> firstOnly;
    for (const dynamic_array<InstanceID>* list : {&first->GetLoadList(), &first->GetKeepList()})
        firstOnly.insert(firstOnly.end(), list->begin(), list->end());
    std::sort(firstOnly.begin(), firstOnly.end());
    firstOnly.erase(std::unique(firstOnly.begin(), firstOnly.end()), firstOnly.end());
    EXPECT_EQ(firstOnly, Held());
    first->Release();
    EXPECT_TRUE(Held().empty());
}
} // namespace orvix::test
