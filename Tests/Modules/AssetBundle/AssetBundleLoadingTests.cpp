#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Tests/Modules/AssetBundle/AssetBundleTestWorld.h"

namespace orvix::test
{
class AssetBundleLoadingTest : public AssetBundleWorldTest
{
protected:
    void SetUp() override
    {
        AssetBundleWorldTest::SetUp();
        CreateAssetBundleManager();
        path = WriteObjects("bundle", {{1, 114},
                                       {2, kBundleTestTextureClassID, 7},
                                       {3, kBundleTestTextureClassID, 8},
                                       {4, kBundleTestMeshClassID, 9},
                                       {5, kBundleTestMeshClassID, 10}});
        SetScriptClass(IDOf(path, 1), &kManagedScriptB);
        bundle = NewBundle();
        SetPreloadTable(*bundle, {IDOf(path, 4), IDOf(path, 5)});
        AddEntry(*bundle, "a/x", IDOf(path, 1));
        AddEntry(*bundle, "b/x", IDOf(path, 2), 0, 1);
        AddEntry(*bundle, "c/x", IDOf(path, 3), 1, 1);
        bundle->RebuildLookups();
    }
    void TearDown() override
    {
        DestroyAssetBundleManager();
        AssetBundleWorldTest::TearDown();
    }

    bool Loaded(int64_t local) { return FindInObjectRegistry(IDOf(path, local)) != nullptr; }

    std::string path;
    AssetBundle* bundle = nullptr;
};

TEST_F(AssetBundleLoadingTest, LoadAssetGivesTheFirstAssetOfTheTypeWithItsPreloadRun)
{
    for (bool explicitLayout : {false, true})
    {
        bundle->m_ExplicitDataLayout = explicitLayout;
        Object* asset = bundle->LoadAsset("x", ManagedTypeOf(kManagedTextureClass));
        ASSERT_NE(asset, nullptr) << explicitLayout;
        EXPECT_EQ(asset->GetInstanceID(), IDOf(path, 2));
        EXPECT_EQ(static_cast<BundleTestTexture*>(asset)->m_Value, 7);
        EXPECT_TRUE(Loaded(4)) << "the match's preload run";
        EXPECT_FALSE(Loaded(5)) << "the search stopped at the first match";
        EXPECT_FALSE(Loaded(3));
    }
}

TEST_F(AssetBundleLoadingTest, LoadAssetMissesGiveNull)
{
    struct Case
    {
        const char* name;
        const FakeManagedClass* type;
    } cases[] = {{"y", &kManagedTextureClass}, {"x", &kManagedScriptA}, {"b/x", &kManagedMeshClass}};
    for (const Case& c : cases)
        EXPECT_EQ(bundle->LoadAsset(c.name, ManagedTypeOf(*c.type)), nullptr) << c.name;
}

TEST_F(AssetBundleLoadingTest, SubAssetsOfAnEmptyNameAreEveryAssetOfTheType)
{
    struct Case
    {
        const char* name;
        const FakeManagedClass* type;
        std::vector<int64_t> locals;
    } cases[] = {{"", &kManagedObjectClass, {1, 2, 3}},
                 {"", &kManagedTextureClass, {2, 3}},
                 {"x", &kManagedScriptB, {1}},
                 {"c/x", &kManagedObjectClass, {3}},
                 {"", &kManagedMeshClass, {}}};
    for (const Case& c : cases)
    {
        dynamic_array<Object*> out(kMemTest);
        bundle->LoadAssetWithSubAssets(c.name, ManagedTypeOf(*c.type), out);
        std::vector<InstanceID> got;
        for (Object* object : out)
            got.push_back(object->GetInstanceID());
        std::vector<InstanceID> expected;
        for (int64_t local : c.locals)
            expected.push_back(IDOf(path, local));
        EXPECT_EQ(got, expected) << c.name << " " << c.type->name;
    }
    EXPECT_TRUE(Loaded(4) && Loaded(5)) << "the preload runs of the texture candidates";
}

TEST_F(AssetBundleLoadingTest, MainAssetLoadsWithItsRun)
{
    EXPECT_EQ(bundle->GetMainAsset(), nullptr) << "main asset 0";
    for (bool explicitLayout : {false, true})
    {
        AssetBundle* other = NewBundle();
        const std::string file = WriteObjects(explicitLayout ? "explicit" : "plain",
                                              {{1, kBundleTestTextureClassID, 3}, {2, kBundleTestMeshClassID}});
        SetPreloadTable(*other, {IDOf(file, 2)});
        other->m_MainAsset.preloadSize = 1;
        other->m_MainAsset.asset.SetInstanceID(IDOf(file, 1));
        other->m_ExplicitDataLayout = explicitLayout;
        other->RebuildLookups();
        Object* main = other->GetMainAsset();
        ASSERT_NE(main, nullptr) << explicitLayout;
        EXPECT_EQ(static_cast<BundleTestTexture*>(main)->m_Value, 3);
        EXPECT_NE(FindInObjectRegistry(IDOf(file, 2)), nullptr) << explicitLayout;
        EXPECT_EQ(other->GetMainAsset(), main) << "from the map the second time";
    }
}
} // namespace orvix::test
