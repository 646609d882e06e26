#include "Modules/AssetBundle/AssetBundleRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Tests/Modules/AssetBundle/AssetBundleTestWorld.h"
#include "Tests/Support/LogCapture.h"

namespace orvix::test
{
class AssetBundleRequestTest : public AssetBundleWorldTest
{
protected:
    void SetUp() override
    {
        AssetBundleWorldTest::SetUp();
        CreateAssetBundleManager();
    }
    void TearDown() override
    {
        for (AssetBundleLoadAssetOperation* request : requests)
            request->Release();
        DestroyPreloadManager();
        DestroyAssetBundleManager();
        AssetBundleWorldTest::TearDown();
    }

    AssetBundleLoadAssetOperation* Request(AssetBundle* bundle, const char* name, const FakeManagedClass& type,
                                           bool withSubAssets)
    {
        AssetBundleLoadAssetOperation* request =
            CreateLoadAssetRequest(bundle, name, ManagedTypeOf(type), withSubAssets);
        requests.push_back(request);
        return request;
    }

    std::vector<AssetBundleLoadAssetOperation*> requests;
};

TEST_F(AssetBundleRequestTest, ScriptEntryBeforeAMatchIsACandidateAndTheSearchStopsAtTheMatch)
{
    const std::string path = WriteObjects(
        "bundle",
        {{1, 114}, {2, kBundleTestTextureClassID, 7}, {3, kBundleTestTextureClassID, 8}, {4, kBundleTestMeshClassID}});
    const InstanceID script = IDOf(path, 1);
    const InstanceID first = IDOf(path, 2);
    const InstanceID second = IDOf(path, 3);
    SetScriptClass(script, &kManagedScriptB);
    AssetBundle* bundle = NewBundle();
    AddEntry(*bundle, "a/x", script);
    AddEntry(*bundle, "b/x", first);
    AddEntry(*bundle, "c/x", second);
    AddEntry(*bundle, "d/x", IDOf(path, 4));
    bundle->RebuildLookups();

    AssetBundleLoadAssetOperation* request = Request(bundle, "x", kManagedTextureClass, false);
    EXPECT_EQ(ToVector(request->GetCandidates()), (std::vector<InstanceID>{script, first}));
    Object* asset = request->GetAsset();
    EXPECT_TRUE(request->IsDone());
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->GetInstanceID(), first);
    EXPECT_EQ(static_cast<BundleTestTexture*>(asset)->m_Value, 7);
    EXPECT_NE(FindInObjectRegistry(script), nullptr) << "the script candidate was loaded, then failed the class test";
    dynamic_array<Object*> all(kMemTest);
    request->GetAllAssets(all);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], asset);
}

TEST_F(AssetBundleRequestTest, EmptyNameWithABaseTypeAndSubAssetsListsEveryAsset)
{
    const std::string path = WriteObjects(
        "bundle", {{1, 114}, {2, kBundleTestTextureClassID}, {3, kBundleTestMeshClassID}, {4, kBundleTestMeshClassID}});
    SetScriptClass(IDOf(path, 1), &kManagedScriptA);
    AssetBundle* bundle = NewBundle();
    AddEntry(*bundle, "s", IDOf(path, 1));
    AddEntry(*bundle, "t", IDOf(path, 2));
    AddEntry(*bundle, "m", IDOf(path, 3));
    AddEntry(*bundle, "n", IDOf(path, 4));
    bundle->RebuildLookups();
    struct Case
    {
        const FakeManagedClass* type;
        std::vector<int64_t> locals;
    } cases[] = {{&kManagedObjectClass, {3, 4, 1, 2}},
                 {&kManagedMeshClass, {3, 4}},
                 {&kManagedScriptA, {1}},
                 {&kManagedScriptB, {}}};
    for (const Case& c : cases)
    {
        AssetBundleLoadAssetOperation* request = Request(bundle, "", *c.type, true);
        dynamic_array<Object*> all(kMemTest);
        request->GetAllAssets(all);
        std::vector<InstanceID> got;
        for (Object* object : all)
            got.push_back(object->GetInstanceID());
        std::vector<InstanceID> expected;
        for (int64_t local : c.locals)
            expected.push_back(IDOf(path, local));
        EXPECT_EQ(got, expected) << c.type->name << " (container order: m, n, s, t)";
    }
}

TEST_F(AssetBundleRequestTest, ReadingBeforeDoneFinishesEveryQueuedLoad)
{
    const std::string path = WriteObjects("bundle", {{1, kBundleTestTextureClassID}, {2, kBundleTestMeshClassID}});
    AssetBundle* bundle = NewBundle();
    AddEntry(*bundle, "t", IDOf(path, 1));
    AddEntry(*bundle, "m", IDOf(path, 2));
    bundle->RebuildLookups();
    AssetBundleLoadAssetOperation* first = Request(bundle, "t", kManagedTextureClass, false);
    AssetBundleLoadAssetOperation* second = Request(bundle, "m", kManagedMeshClass, false);
    EXPECT_FALSE(first->IsDone());
    EXPECT_FALSE(second->IsDone());
    EXPECT_NE(first->GetAsset(), nullptr);
    EXPECT_TRUE(first->IsDone());
    EXPECT_TRUE(second->IsDone()) << "the other queued load finished too";
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
    EXPECT_FLOAT_EQ(second->GetProgress(), 1.0f);
}

TEST_F(AssetBundleRequestTest, LoadListIsSortedUnlessTheLayoutIsExplicit)
{
    const std::string path = WriteObjects("bundle", {{1, kBundleTestTextureClassID},
                                                     {2, kBundleTestTextureClassID},
                                                     {5, kBundleTestMeshClassID},
                                                     {6, kBundleTestMeshClassID}});
    const InstanceID a = IDOf(path, 1);
    const InstanceID b = IDOf(path, 2);
    const InstanceID late = IDOf(path, 6);
    const InstanceID early = IDOf(path, 5);
    ASSERT_LT(late, early) << "IDs are handed out in asking order";
    struct Case
    {
        bool explicitLayout;
        std::vector<InstanceID> atCreation;
    } cases[] = {{true, {early, late, late, early}}, {false, {late, early}}};
    for (const Case& c : cases)
    {
        AssetBundle* bundle = NewBundle();
        SetPreloadTable(*bundle, {early, late, early});
        AddEntry(*bundle, "a", a, 0, 2);
        AddEntry(*bundle, "b", b, 1, 2);
        bundle->m_ExplicitDataLayout = c.explicitLayout;
        bundle->RebuildLookups();
        AssetBundleLoadAssetOperation* request = Request(bundle, "", kManagedTextureClass, true);
        EXPECT_EQ(ToVector(request->GetLoadList()), c.atCreation) << c.explicitLayout;
        EXPECT_TRUE(request->GetKeepList().empty());
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        if (c.explicitLayout)
        {
            EXPECT_EQ(ToVector(request->GetLoadList()), c.atCreation) << "the closure leaves it as it is";
        }
        EXPECT_NE(FindInObjectRegistry(early), nullptr) << c.explicitLayout;
        EXPECT_NE(FindInObjectRegistry(late), nullptr) << c.explicitLayout;
        // The next request's lists are read at creation: no loading thread
        // may be running then.
        StopPreloadManager();
    }
}

TEST_F(AssetBundleRequestTest, RunsOfLoadedCandidatesGoToTheKeepList)
{
    const std::string path = WriteObjects("bundle", {{1, kBundleTestTextureClassID},
                                                     {2, kBundleTestTextureClassID},
                                                     {3, kBundleTestMeshClassID},
                                                     {4, kBundleTestMeshClassID}});
    const InstanceID loaded = IDOf(path, 1);
    ASSERT_NE(LoadObjectByInstanceID(loaded), nullptr);
    AssetBundle* bundle = NewBundle();
    SetPreloadTable(*bundle, {IDOf(path, 3), IDOf(path, 4)});
    AddEntry(*bundle, "a", loaded, 0, 1);
    AddEntry(*bundle, "b", IDOf(path, 2), 1, 1);
    bundle->RebuildLookups();
    AssetBundleLoadAssetOperation* request = Request(bundle, "", kManagedTextureClass, true);
    EXPECT_EQ(ToVector(request->GetKeepList()), (std::vector<InstanceID>{IDOf(path, 3)}));
    EXPECT_EQ(ToVector(request->GetLoadList()), (std::vector<InstanceID>{IDOf(path, 4)}));
}

TEST_F(AssetBundleRequestTest, GoneBundleWarnsAndCompletesWithNothing)
{
    const std::string path = WriteObjects("bundle", {{1, kBundleTestTextureClassID}});
    // A bundle object that the instance-ID map does not hold (as one being
    // unloaded): its name is still readable.
    Object* unregistered = AssetBundle::GetClassType()->factory(kMemBaseObject, kObjectCreateNormal);
    auto* gone = static_cast<AssetBundle*>(unregistered);
    gone->m_AssetBundleName.SetText("textures");
    AddEntry(*gone, "t", IDOf(path, 1));
    gone->RebuildLookups();
    struct Case
    {
        AssetBundle* bundle;
        const char* warning;
    } cases[] = {{gone, "AssetBundleRequest won't complete. Asset bundle textures was already unloaded."},
                 {nullptr, "AssetBundleRequest won't complete. Asset bundle  was already unloaded."}};
    for (const Case& c : cases)
    {
        LogCapture log;
        AssetBundleLoadAssetOperation* request = Request(c.bundle, "t", kManagedTextureClass, false);
        EXPECT_TRUE(log.Contains(c.warning)) << log.Text();
        EXPECT_TRUE(request->GetCandidates().empty());
        EXPECT_EQ(request->GetAsset(), nullptr);
        EXPECT_TRUE(request->IsDone()) << "it completes all the same";
        dynamic_array<Object*> all(kMemTest);
        request->GetAllAssets(all);
        EXPECT_TRUE(all.empty());
        EXPECT_TRUE(log.Contains("Asset bundle was already unloaded.")) << log.Text();
    }
    DeleteObjectUnregistered(unregistered);
}

TEST_F(AssetBundleRequestTest, BundleUnloadedWhileTheRequestRunsLoadsWhatItsListsName)
{
    const std::string path = WriteObjects("bundle", {{1, kBundleTestTextureClassID}, {2, kBundleTestMeshClassID}});
    AssetBundle* bundle = NewBundle();
    SetPreloadTable(*bundle, {IDOf(path, 2)});
    AddEntry(*bundle, "t", IDOf(path, 1), 0, 1);
    bundle->RebuildLookups();
    LogCapture log;
    AssetBundleLoadAssetOperation* request = Request(bundle, "t", kManagedTextureClass, false);
    EXPECT_FALSE(log.Contains("won't complete"));
    DestroySingleObjectWithoutStore(bundle);
    Object* asset = request->GetAsset();
    EXPECT_TRUE(log.Contains("Asset bundle was already unloaded.")) << "the loading thread found it gone";
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->GetInstanceID(), IDOf(path, 1));
    EXPECT_NE(FindInObjectRegistry(IDOf(path, 2)), nullptr) << "the preload entry was loaded";
}
} // namespace orvix::test

namespace orvix::test
{
TEST_F(AssetBundleRequestTest, DoneRequestKeepsItsObjectsListedUntilDestroyed)
{
    const std::string path = WriteObjects("bundle", {{1, kBundleTestTextureClassID},
                                                     {2, kBundleTestTextureClassID},
                                                     {3, kBundleTestMeshClassID},
                                                     {4, kBundleTestMeshClassID}});
    ASSERT_NE(LoadObjectByInstanceID(IDOf(path, 1)), nullptr);
    AssetBundle* bundle = NewBundle();
    SetPreloadTable(*bundle, {IDOf(path, 4), IDOf(path, 3)});
    AddEntry(*bundle, "a", IDOf(path, 1), 0, 1);
    AddEntry(*bundle, "b", IDOf(path, 2), 1, 1);
    bundle->RebuildLookups();
    AssetBundleLoadAssetOperation* request =
        CreateLoadAssetRequest(bundle, "", ManagedTypeOf(kManagedTextureClass), true);
    dynamic_array<InstanceID> held(kMemTest);
    GetAssetBundleManager().GetPendingRequestObjects(held);
    EXPECT_TRUE(held.empty()) << "not done yet";
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    ASSERT_TRUE(request->IsDone());
    GetAssetBundleManager().GetPendingRequestObjects(held);
    // Mesh 4 was asked for first, so it has the lower ID.
    EXPECT_EQ(ToVector(held), (std::vector<InstanceID>{IDOf(path, 4), IDOf(path, 3)}))
        << "the keep list (mesh 4) and the load list (mesh 3), ascending";
    request->Release();
    held.clear();
    GetAssetBundleManager().GetPendingRequestObjects(held);
    EXPECT_TRUE(held.empty()) << "a destroyed request holds nothing";
}
} // namespace orvix::test
