#include "Modules/AssetBundle/AssetBundleManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Runtime/Files/Archive/ArchiveReader.h"
#include "Runtime/Files/Archive/ArchiveWriter.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "Tests/Modules/AssetBundle/AssetBundleLoadTestWorld.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SerializedFileWriter/SerializedFileWriter.h"

using namespace orvix::test;

namespace
{
std::vector<InstanceID> IDsOf(const dynamic_array<InstanceID>& ids)
{
    return std::vector<InstanceID>(ids.begin(), ids.end());
}

void Assign(dynamic_array<InstanceID>& ids, const std::vector<InstanceID>& values)
{
    ids.clear();
    for (InstanceID id : values)
        ids.push_back(id);
}

class AssetBundleManagerTest : public BundleLoadTestWorld
{
protected:
    void TearDown() override
    {
        // Bundles do not release their archive themselves: unloading does.
        for (AssetBundle* bundle : bundles)
        {
            EngineString path;
            bool cached = false;
            if (ArchiveReader* reader = bundle->TakeArchive(path, cached))
                reader->Release();
        }
        BundleLoadTestWorld::TearDown();
    }

    AssetBundle* SceneBundle(const char* name, const std::vector<std::string>& scenePaths)
    {
        AssetBundle* bundle = NewBundle(name);
        bundle->m_IsStreamedSceneAssetBundle = true;
        for (const std::string& path : scenePaths)
            bundle->m_Container.Insert(EngineString(path.c_str()), AssetInfo());
        bundles.push_back(bundle);
        return bundle;
    }

    // An archive of one file, mounted under the given folder name.
    void GiveArchive(AssetBundle* bundle, const char* mountFolder)
    {
        const std::string path = folder.PathOf(std::string(mountFolder, std::strlen(mountFolder) - 1));
        ArchiveWriter writer;
        ASSERT_TRUE(writer.Open(EngineString(path.c_str()), true));
        ASSERT_TRUE(writer.BeginBlock(kCompressionNone, 0, 4096));
        ASSERT_TRUE(writer.AppendNodeWithData(EngineString("CAB"), kArchiveNodeSerializedFile, "data", 4));
        ASSERT_TRUE(writer.Finalize(nullptr));
        auto* reader = new (kMemFile, 16, __FILE__, __LINE__) ArchiveReader(kMemFile);
        ASSERT_EQ(0, reader->OpenPath(EngineString(path.c_str()), 0));
        reader->ReleaseFile();
        reader->SetName(EngineString(mountFolder));
        bundle->SetArchive(reader, EngineString(), false);
    }

    struct SceneFiles
    {
        bool found = false;
        std::string scenePath;
        std::string sceneFile;
        std::string sharedAssetsFile;
    };
    SceneFiles Find(const char* query)
    {
        EngineString scenePath;
        EngineString sceneFile;
        EngineString sharedAssetsFile;
        SceneFiles files;
        files.found =
            GetAssetBundleManager().FindSceneFiles(EngineString(query), scenePath, sceneFile, sharedAssetsFile);
        if (files.found)
        {
            files.scenePath = scenePath.c_str();
            files.sceneFile = sceneFile.c_str();
            files.sharedAssetsFile = sharedAssetsFile.c_str();
        }
        return files;
    }

    std::vector<std::string> LoadedNames()
    {
        dynamic_array<LoadedAssetBundle> loaded(kMemTempAlloc);
        GetAssetBundleManager().GetLoadedAssetBundles(loaded);
        std::vector<std::string> names;
        for (const LoadedAssetBundle& entry : loaded)
            names.push_back(entry.name.c_str());
        return names;
    }

    std::vector<AssetBundle*> bundles;
};
} // namespace

TEST_F(AssetBundleManagerTest, SceneFilesFollowTheMountFolderAndTheSceneHash)
{
    AssetBundle* bundle = SceneBundle("forest", {"Assets/Levels/Forest.orvix", "Assets/Levels/Lake.orvix"});
    GiveArchive(bundle, "CAB-1f2e/");
    bundle->m_SceneHashes.Insert(EngineString("Assets/Levels/Lake.orvix"), EngineString("9a0b"));
    GetAssetBundleManager().AddAssetBundle(*bundle);

    const SceneFiles forest = Find("Assets/Levels/Forest.orvix");
    ASSERT_TRUE(forest.found);
    EXPECT_EQ("Assets/Levels/Forest.orvix", forest.scenePath);
    EXPECT_EQ("archive:/CAB-1f2e/BuildPlayer-Forest", forest.sceneFile);
    EXPECT_EQ("archive:/CAB-1f2e/BuildPlayer-Forest.sharedAssets", forest.sharedAssetsFile);

    const SceneFiles lake = Find("Lake");
    ASSERT_TRUE(lake.found);
    EXPECT_EQ("archive:/CAB-1f2e/9a0b", lake.sceneFile);
    EXPECT_EQ("archive:/CAB-1f2e/CAB-1f2e.sharedAssets", lake.sharedAssetsFile);
}

TEST_F(AssetBundleManagerTest, SceneQueriesByPathAndByName)
{
    AssetBundle* bundle = SceneBundle("levels", {"Assets/Levels/Forest.orvix"});
    GiveArchive(bundle, "CAB-1f2e/");
    GetAssetBundleManager().AddAssetBundle(*bundle);

    struct Case
    {
        const char* query;
        bool found;
    };
    const Case cases[] = {
        // With a '/': made a full scene path, then looked up exactly.
        {"Levels/Forest", true},
        {"Levels/Forest.orvix", true},
        {"Assets/Levels/Forest.orvix", true},
        {"Levels/forest", false},
        // Without: the name table, whose keys are case-sensitive.
        {"Forest", true},
        {"forest", false},
        {"Desert", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        const SceneFiles files = Find(c.query);
        EXPECT_EQ(c.found, files.found) << c.query;
        if (c.found && files.found)
        {
            EXPECT_EQ("Assets/Levels/Forest.orvix", files.scenePath) << c.query;
        }
    }
}

TEST_F(AssetBundleManagerTest, SceneInTwoBundlesStaysWithTheFirst)
{
    AssetBundle* first = SceneBundle("first", {"Assets/Levels/Forest.orvix"});
    GiveArchive(first, "CAB-aaaa/");
    AssetBundle* second = SceneBundle("second", {"Assets/Levels/Forest.orvix", "Assets/Other/Forest.orvix"});
    GiveArchive(second, "CAB-bbbb/");
    GetAssetBundleManager().AddAssetBundle(*first);
    {
        LogCapture log;
        GetAssetBundleManager().AddAssetBundle(*second);
        EXPECT_TRUE(log.Contains("Scene 'Assets/Levels/Forest.orvix' from AssetBundle 'second' is already registered "
                                 "with another AssetBundle 'first'."))
            << log.Text();
    }
    EXPECT_EQ("archive:/CAB-aaaa/BuildPlayer-Forest", Find("Assets/Levels/Forest.orvix").sceneFile);
    // The same file name elsewhere: its own path finds its own bundle, the
    // name the bundle registered first.
    EXPECT_EQ("archive:/CAB-bbbb/BuildPlayer-Forest", Find("Other/Forest").sceneFile);
    EXPECT_EQ("archive:/CAB-aaaa/BuildPlayer-Forest", Find("Forest").sceneFile);

    // Removing the refused bundle leaves the first one's entries.
    GetAssetBundleManager().RemoveAssetBundle(second);
    EXPECT_EQ("archive:/CAB-aaaa/BuildPlayer-Forest", Find("Assets/Levels/Forest.orvix").sceneFile);
    EXPECT_EQ("archive:/CAB-aaaa/BuildPlayer-Forest", Find("Forest").sceneFile);
    EXPECT_FALSE(Find("Other/Forest").found);

    GetAssetBundleManager().RemoveAssetBundle(first);
    EXPECT_FALSE(Find("Forest").found);
    EXPECT_FALSE(Find("Levels/Forest").found);
}

TEST_F(AssetBundleManagerTest, SceneOfABundleWithoutArchiveIsNotFound)
{
    AssetBundle* bundle = SceneBundle("levels", {"Assets/Levels/Forest.orvix"});
    GetAssetBundleManager().AddAssetBundle(*bundle);
    EXPECT_FALSE(Find("Forest").found);
    EXPECT_FALSE(Find("Levels/Forest").found);
}

TEST_F(AssetBundleManagerTest, ReadersSeeWholeRegistrationsWhileAWriterChangesThem)
{
    AssetBundle* stays = SceneBundle("stays", {"Assets/Levels/Lake.orvix"});
    GiveArchive(stays, "CAB-aaaa/");
    AssetBundle* comesAndGoes = SceneBundle("comes", {"Assets/Levels/Forest.orvix"});
    GiveArchive(comesAndGoes, "CAB-bbbb/");
    AssetBundleManager& manager = GetAssetBundleManager();
    manager.AddAssetBundle(*stays);

    std::atomic<bool> done{false};
    std::atomic<int> wrongAnswers{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
    {
        readers.emplace_back([&] {
            while (!done.load())
            {
                EngineString scenePath;
                EngineString sceneFile;
                EngineString sharedFile;
                if (!manager.FindSceneFiles(EngineString("Lake"), scenePath, sceneFile, sharedFile) ||
                    std::strcmp(sceneFile.c_str(), "archive:/CAB-aaaa/BuildPlayer-Lake") != 0)
                    ++wrongAnswers;
                // Present or absent, never half registered.
                if (manager.FindSceneFiles(EngineString("Forest"), scenePath, sceneFile, sharedFile) &&
                    std::strcmp(sceneFile.c_str(), "archive:/CAB-bbbb/BuildPlayer-Forest") != 0)
                    ++wrongAnswers;
            }
        });
    }
    for (int i = 0; i < 500; ++i)
    {
        manager.AddAssetBundle(*comesAndGoes);
        manager.RemoveAssetBundle(comesAndGoes);
    }
    done.store(true);
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(0, wrongAnswers.load());
    EXPECT_EQ((std::vector<std::string>{}), LoadedNames());
}

TEST_F(AssetBundleManagerTest, BundlesByNameStaySortedAndSkipSceneBundles)
{
    AssetBundle* charlie = NewBundle("charlie");
    AssetBundle* alpha = NewBundle("alpha");
    AssetBundle* bravo = NewBundle("bravo");
    AssetBundle* alphaAgain = NewBundle("alpha");
    AssetBundle* scenes = SceneBundle("scenes", {"Assets/S.orvix"});
    AssetBundleManager& manager = GetAssetBundleManager();
    for (AssetBundle* bundle : {charlie, alpha, bravo, scenes})
        manager.AddAssetBundle(*bundle);
    EXPECT_EQ((std::vector<std::string>{"alpha", "bravo", "charlie"}), LoadedNames());

    // The same name again replaces the entry's bundle.
    manager.AddAssetBundle(*alphaAgain);
    dynamic_array<LoadedAssetBundle> loaded(kMemTempAlloc);
    manager.GetLoadedAssetBundles(loaded);
    ASSERT_EQ(3u, loaded.size());
    EXPECT_EQ(alphaAgain, loaded[0].bundle);

    // Removal goes by name, whatever bundle the entry points to.
    manager.RemoveAssetBundle(alpha);
    manager.RemoveAssetBundle(nullptr);
    EXPECT_EQ((std::vector<std::string>{"bravo", "charlie"}), LoadedNames());
    manager.RemoveAssetBundle(scenes);
    EXPECT_EQ((std::vector<std::string>{"bravo", "charlie"}), LoadedNames());
}

// Objects in two serialized files the store has open, for the closure.
class AssetBundleClosureTest : public AssetBundleManagerTest
{
protected:
    void SetUp() override
    {
        AssetBundleManagerTest::SetUp();
        first = OpenFile("first", {{1, kTestAssetClassID, "a1"},
                                   {2, kTestAssetClassID, "a2"},
                                   {3, kTestScriptClassID, "s3"},
                                   {9, kTestAssetClassID, "a9"}});
        second = OpenFile("second", {{1, kTestScriptClassID, "s1"}, {4, kTestAssetClassID, "b4"}});
    }

    std::string OpenFile(const std::string& name, const std::vector<TestBundleAsset>& assets)
    {
        TestBundleContents contents;
        contents.bundleLocalID = 0;
        contents.assets = assets;
        const std::string path = folder.PathOf(name);
        EXPECT_TRUE(WriteFixtureToDisk(path, WriteTestBundleSerializedFile(contents)));
        EXPECT_TRUE(GetPersistentStore()->LoadExternalStream(EngineString(path.c_str()), EngineString(path.c_str()),
                                                             256, 0, -1));
        return path;
    }
    InstanceID ID(const std::string& path, int64_t local)
    {
        return GetPersistentStore()->GetInstanceIDOfPathID(EngineString(path.c_str()), local);
    }
    // An entry for asset whose preload run is the given IDs.
    void AddAsset(AssetBundle* bundle, const char* key, InstanceID asset, const std::vector<InstanceID>& preload)
    {
        AssetInfo info;
        info.preloadIndex = static_cast<int32_t>(bundle->m_PreloadTable.size());
        info.preloadSize = static_cast<int32_t>(preload.size());
        info.asset = PPtr<Object>(asset);
        for (InstanceID id : preload)
            bundle->m_PreloadTable.push_back(PPtr<Object>(id));
        bundle->m_Container.Insert(EngineString(key), info);
        bundle->RebuildLookups();
    }

    std::string first;
    std::string second;
};

TEST_F(AssetBundleClosureTest, LoadingOrderPutsScriptsFirstThenFileThenLocalIdentifier)
{
    struct Case
    {
        const char* name;
        bool scriptsOnly;
        std::vector<std::pair<int, int64_t>> input;
        std::vector<std::pair<int, int64_t>> expected;
    };
    const Case cases[] = {
        {"mixed files",
         false,
         {{1, 4}, {0, 9}, {1, 1}, {0, 2}, {0, 3}, {0, 1}},
         {{0, 3}, {1, 1}, {0, 1}, {0, 2}, {0, 9}, {1, 4}}},
        {"scripts only", false, {{1, 1}, {0, 3}}, {{0, 3}, {1, 1}}},
        {"scripts-only flag drops the rest", true, {{1, 4}, {0, 9}, {1, 1}, {0, 3}}, {{0, 3}, {1, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string* files[] = {&first, &second};
        dynamic_array<InstanceID> ids(kMemTempAlloc);
        for (const auto& item : c.input)
            ids.push_back(ID(*files[item.first], item.second));
        std::vector<InstanceID> expected;
        for (const auto& item : c.expected)
            expected.push_back(ID(*files[item.first], item.second));
        SortInstanceIDsForLoading(ids, c.scriptsOnly);
        EXPECT_EQ(expected, IDsOf(ids));
    }
}

TEST_F(AssetBundleClosureTest, PreloadDataIsFollowedIntoDependencies)
{
    AssetBundle* own = NewBundle("own");
    own->m_Dependencies.push_back(SharedConstString());
    own->m_Dependencies.back().SetText("other");
    AssetBundle* other = NewBundle("other");
    const InstanceID a1 = ID(first, 1);
    const InstanceID a2 = ID(first, 2);
    const InstanceID s3 = ID(first, 3);
    const InstanceID a9 = ID(first, 9);
    const InstanceID s1 = ID(second, 1);
    const InstanceID b4 = ID(second, 4);
    // a1 needs a2 and b4; b4 is the other bundle's asset and needs s1.
    AddAsset(own, "a1", a1, {a1, a2, b4});
    AddAsset(own, "a9", a9, {a9, s3});
    AddAsset(other, "b4", b4, {b4, s1});
    GetAssetBundleManager().AddAssetBundle(*own);
    GetAssetBundleManager().AddAssetBundle(*other);

    dynamic_array<InstanceID> ids(kMemTempAlloc);
    Assign(ids, {a1, a1});
    GetAssetBundleManager().CollectDependencies(PPtr<AssetBundle>(own), ids, false);
    EXPECT_EQ((std::vector<InstanceID>{s1, a1, a2, b4}), IDsOf(ids));

    Assign(ids, {a9, a1});
    GetAssetBundleManager().CollectDependencies(PPtr<AssetBundle>(own), ids, true);
    EXPECT_EQ((std::vector<InstanceID>{s3, s1}), IDsOf(ids));

    // Without the dependency registered, b4's own needs are not found.
    GetAssetBundleManager().RemoveAssetBundle(other);
    Assign(ids, {a1});
    GetAssetBundleManager().CollectDependencies(PPtr<AssetBundle>(own), ids, false);
    EXPECT_EQ((std::vector<InstanceID>{a1, a2, b4}), IDsOf(ids));
}

TEST_F(AssetBundleClosureTest, ObjectsInMemoryAreNotFollowed)
{
    AssetBundle* own = NewBundle("own");
    const InstanceID a1 = ID(first, 1);
    const InstanceID a2 = ID(first, 2);
    const InstanceID a9 = ID(first, 9);
    AddAsset(own, "a1", a1, {a2});
    AddAsset(own, "a2", a2, {a9});
    GetAssetBundleManager().AddAssetBundle(*own);
    ASSERT_NE(nullptr, LoadObjectByInstanceID(a2));

    dynamic_array<InstanceID> ids(kMemTempAlloc);
    Assign(ids, {a1});
    GetAssetBundleManager().CollectDependencies(PPtr<AssetBundle>(own), ids, false);
    EXPECT_EQ((std::vector<InstanceID>{a1, a2}), IDsOf(ids));
}

TEST_F(AssetBundleClosureTest, ExplicitLayoutLeavesTheListAsItIs)
{
    AssetBundle* own = NewBundle("own");
    own->m_ExplicitDataLayout = true;
    const InstanceID a1 = ID(first, 1);
    const InstanceID a2 = ID(first, 2);
    AddAsset(own, "a1", a1, {a2});
    GetAssetBundleManager().AddAssetBundle(*own);
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    Assign(ids, {a2, a1, a2});
    GetAssetBundleManager().CollectDependencies(PPtr<AssetBundle>(own), ids, false);
    EXPECT_EQ((std::vector<InstanceID>{a2, a1, a2}), IDsOf(ids));
}

TEST_F(AssetBundleClosureTest, GoneBundleWarnsAndLeavesTheList)
{
    AssetBundle* gone = NewBundle("gone");
    const InstanceID goneID = gone->GetInstanceID();
    DestroySingleObject(gone);
    const InstanceID a1 = ID(first, 1);
    const InstanceID a9 = ID(first, 9);
    for (InstanceID bundleID : {InstanceID(0), goneID})
    {
        dynamic_array<InstanceID> ids(kMemTempAlloc);
        Assign(ids, {a9, a1, a9});
        LogCapture log;
        GetAssetBundleManager().CollectDependencies(PPtr<AssetBundle>(bundleID), ids, false);
        EXPECT_TRUE(log.Contains("Asset bundle was already unloaded.")) << bundleID;
        EXPECT_EQ((std::vector<InstanceID>{a9, a1, a9}), IDsOf(ids));
    }
}

TEST_F(AssetBundleClosureTest, ObjectThatIsNotABundleOnlyOrdersTheList)
{
    Object* thing =
        ProduceObject(TestThing::GetClassType(), TestThing::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal);
    const InstanceID a9 = ID(first, 9);
    const InstanceID s3 = ID(first, 3);
    const InstanceID b4 = ID(second, 4);
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    Assign(ids, {b4, a9, s3, a9});
    GetAssetBundleManager().CollectDependencies(PPtr<AssetBundle>(thing->GetInstanceID()), ids, false);
    EXPECT_EQ((std::vector<InstanceID>{s3, a9, b4}), IDsOf(ids));
}

TEST_F(AssetBundleClosureTest, LoadBundleObjectsLoadsTheClosureInOrder)
{
    AssetBundle* own = NewBundle("own");
    const InstanceID a1 = ID(first, 1);
    const InstanceID a2 = ID(first, 2);
    const InstanceID s3 = ID(first, 3);
    AddAsset(own, "a1", a1, {a2, s3});
    GetAssetBundleManager().AddAssetBundle(*own);
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    Assign(ids, {a1});
    GetAssetBundleManager().LoadBundleObjects(*own, ids, false);
    EXPECT_EQ((std::vector<InstanceID>{s3, a1, a2}), IDsOf(ids));
    for (InstanceID id : {a1, a2, s3})
        EXPECT_NE(nullptr, FindInObjectRegistry(id)) << id;
    EXPECT_STREQ("s3", FindInObjectRegistry(s3)->GetName());
}
