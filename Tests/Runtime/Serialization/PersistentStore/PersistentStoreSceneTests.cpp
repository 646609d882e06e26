// A scene-shaped file read through the store on either road: every
// reference between the objects resolves, the hierarchy is whole and every
// object is registered and awakened once, in class-group order.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "Runtime/Files/Archive/ArchiveWriter.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemBackend.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Serialization/PersistentStore/LoadProgress.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "Runtime/Serialization/ResourceImage.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileAccess.h"
#include "Runtime/Serialization/SerializedFile/SerializedObjectFile.h"
#include "Tests/Runtime/Serialization/SerializedFile/SerializedFileTestHelpers.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/SerializedFileWriter/FixtureScene.h"
#include "Tests/Support/TemporaryFolder.h"

namespace orvix::test
{
namespace
{
enum class Road
{
    MainThreadDereference,
    LoadingThreadFile,
};

struct SceneCase
{
    const char* name;
    Road road;
    bool inArchive;
};

constexpr const char* kCompanionKinds[] = {"resG", "res", "resS"};

std::string CompanionBytes(const std::string& kind)
{
    return "companion data of kind " + kind;
}

std::string ReadDiskFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteSceneArchive(const std::string& archivePath, const std::vector<std::pair<std::string, std::string>>& nodes)
{
    ArchiveWriter writer;
    if (!writer.Open(EngineString(archivePath.c_str()), true) || !writer.BeginBlock(kCompressionLZ4, 5, 4096))
        return false;
    for (const auto& node : nodes)
    {
        if (!writer.AppendNodeWithData(EngineString(node.first.c_str()), kArchiveNodeSerializedFile, node.second.data(),
                                       node.second.size()))
            return false;
    }
    return writer.Finalize(nullptr);
}

class PersistentStoreSceneTest : public ::testing::TestWithParam<SceneCase>
{
protected:
    void SetUp() override
    {
        SetUpFixtureSceneWorld();
        CreatePersistentStore();
        store = GetPersistentStore();
    }
    void TearDown() override
    {
        TearDownFixtureSceneWorld();
        DestroyPersistentStore();
        if (remountedFileSystem)
        {
            // The archive stays mounted for the file system's lifetime.
            DestroyFileSystem();
            CreateFileSystem();
        }
    }

    // Writes the scene and its external asset file to disk, or packs both
    // into the folder's "data.orvix3d" and mounts it; gives the scene's path.
    std::string PlaceFiles(bool inArchive)
    {
        const std::string assetsPath = folder.PathOf("shared.assets");
        const std::string scenePath = folder.PathOf("level0");
        EXPECT_TRUE(WriteFixtureToDisk(assetsPath, WriteSerializedFixture(AssetOnlyFile({{kSceneExternalLocal, 77}}))));
        EXPECT_TRUE(WriteFixtureToDisk(scenePath, WriteSerializedFixture(MakeFixtureSceneFile(assetsPath))));
        // Companion data blocks; the streamed one ("resS") is never loaded with the file.
        for (const char* kind : kCompanionKinds)
            folder.WriteFile(std::string("level0.") + kind, CompanionBytes(kind));
        if (!inArchive)
            return scenePath;
        const std::string archive = folder.PathOf("data.orvix3d");
        std::vector<std::pair<std::string, std::string>> nodes = {{"shared.assets", ReadDiskFile(assetsPath)},
                                                                  {"level0", ReadDiskFile(scenePath)}};
        for (const char* kind : kCompanionKinds)
        {
            const std::string name = std::string("level0.") + kind;
            nodes.emplace_back(name, CompanionBytes(kind));
            std::remove(folder.PathOf(name).c_str());
        }
        EXPECT_TRUE(WriteSceneArchive(archive, nodes));
        std::remove(assetsPath.c_str());
        std::remove(scenePath.c_str());
        DestroyFileSystem();
        CreateFileSystem();
        remountedFileSystem = true;
        EXPECT_TRUE(GetFileSystem()->MountPlayerDataArchive(EngineString(folder.Path().c_str()),
                                                            EngineString(archive.c_str())));
        return scenePath;
    }

    static FixtureFile AssetOnlyFile(const std::vector<std::pair<int64_t, int32_t>>& assets)
    {
        FixtureFile file;
        file.typeTreesEnabled = false;
        file.engineVersion = GetPlayerEngineVersionString();
        FixtureTypeEntry type;
        type.classID = kFixtureAssetClassID;
        file.types.push_back(type);
        for (const auto& [local, value] : assets)
        {
            FixtureObjectEntry object;
            object.localIdentifier = local;
            object.data = AssetData(false, "shared", value, 1.0f, 0, 0);
            file.objects.push_back(object);
        }
        return file;
    }

    InstanceID IDOf(const std::string& path, int64_t local)
    {
        return store->GetInstanceIDOfPathID(EngineString(path.c_str()), local);
    }

    TemporaryFolder folder;
    PersistentStore* store = nullptr;
    bool remountedFileSystem = false;
};

TEST_P(PersistentStoreSceneTest, EveryReferenceResolvesAndEveryObjectAwakesOnce)
{
    const SceneCase& c = GetParam();
    const std::string scene = PlaceFiles(c.inArchive);
    EngineMessageCapture capture;
    if (c.road == Road::MainThreadDereference)
    {
        Object* root = LoadObjectByInstanceID(IDOf(scene, kSceneRootObject));
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(root->IsDerivedFrom(GameObject::GetClassType()));
    }
    else
    {
        bool opened = false;
        std::thread loader([&] {
            LoadProgress progress;
            opened = !store->LoadFileObjects(EngineString(scene.c_str()), nullptr, nullptr, -1, false, progress);
        });
        loader.join();
        ASSERT_TRUE(opened);
        EXPECT_EQ(FindInObjectRegistry(IDOf(scene, kSceneRootObject)), nullptr) << "nothing integrated yet";
        store->IntegrateAllPendingObjects();
    }
    EXPECT_FALSE(store->HasPendingObjects());
    for (const CapturedMessage& message : capture.Messages())
        ADD_FAILURE() << "unexpected message: " << message.text;

    // Every object of the file is registered under the ID the store gave it.
    Transform* transforms[3] = {};
    for (size_t i = 0; i < FixtureSceneNodes().size(); ++i)
    {
        const FixtureSceneNode& node = FixtureSceneNodes()[i];
        auto* gameObject = static_cast<GameObject*>(FindInObjectRegistry(IDOf(scene, node.gameObject)));
        ASSERT_NE(gameObject, nullptr) << node.name;
        ASSERT_TRUE(gameObject->IsDerivedFrom(GameObject::GetClassType())) << node.name;
        EXPECT_STREQ(gameObject->GetName(), node.name);
        Object* transform = FindInObjectRegistry(IDOf(scene, node.transform));
        ASSERT_NE(transform, nullptr) << node.name;
        ASSERT_TRUE(transform->IsDerivedFrom(Transform::GetClassType())) << node.name;
        transforms[i] = static_cast<Transform*>(transform);
        EXPECT_EQ(gameObject->QueryComponent<Transform>(), transforms[i]) << node.name;
        EXPECT_EQ(transforms[i]->GetGameObjectPtr(), gameObject) << node.name;
        EXPECT_NE(transforms[i]->GetHierarchy(), nullptr) << node.name << " was not awakened";
        EXPECT_TRUE(transforms[i]->IsPersistent()) << node.name;
    }
    Transform& root = *transforms[0];
    EXPECT_EQ(root.GetParent(), nullptr);
    ASSERT_EQ(root.GetChildrenCount(), 2u);
    EXPECT_EQ(&root.GetChild(0), transforms[1]);
    EXPECT_EQ(&root.GetChild(1), transforms[2]);
    EXPECT_EQ(transforms[1]->GetParent(), &root);
    EXPECT_EQ(transforms[2]->GetParent(), &root);
    EXPECT_EQ(transforms[1]->GetHierarchy(), root.GetHierarchy()) << "one hierarchy for the whole tree";
    EXPECT_EQ(transforms[2]->GetHierarchy(), root.GetHierarchy());
    const Vector3f expected[3] = {Vector3f(1, 2, 3), Vector3f(21, 2, 3), Vector3f(1, 12, 3)};
    for (size_t i = 0; i < 3; ++i)
    {
        const Vector3f world = transforms[i]->GetPosition();
        EXPECT_FLOAT_EQ(world.x, expected[i].x) << FixtureSceneNodes()[i].name;
        EXPECT_FLOAT_EQ(world.y, expected[i].y) << FixtureSceneNodes()[i].name;
        EXPECT_FLOAT_EQ(world.z, expected[i].z) << FixtureSceneNodes()[i].name;
    }

    // The link component: attached, its inner reference to child B's
    // Transform and its outer reference to the asset of the second file.
    auto* link = static_cast<FixtureLink*>(FindInObjectRegistry(IDOf(scene, kSceneRootLink)));
    ASSERT_NE(link, nullptr);
    auto* rootObject = static_cast<GameObject*>(FindInObjectRegistry(IDOf(scene, kSceneRootObject)));
    ASSERT_EQ(rootObject->GetComponentCount(), 2);
    EXPECT_EQ(rootObject->GetComponentPtrAtIndex(1), link);
    EXPECT_EQ(link->GetGameObjectPtr(), rootObject);
    EXPECT_EQ(static_cast<Object*>(link->m_Target), transforms[2]);
    EXPECT_EQ(link->awakeCount, 1);
    EXPECT_TRUE(link->gameObjectRegisteredAtAwake);
    EXPECT_TRUE(link->transformBuiltAtAwake) << "Transforms awake before the other components";
    ASSERT_EQ(FixtureAwakeLog().size(), 1u);
    EXPECT_EQ(FixtureAwakeLog()[0].id, link->GetInstanceID());
    EXPECT_EQ(FixtureAwakeLog()[0].mode, 3);

    // The companions came with the file, from wherever the file came from.
    store->Lock();
    const SerializedObjectFile* file = store->GetSerializedFile(EngineString(scene.c_str()));
    ASSERT_NE(file, nullptr);
    for (int kind = 0; kind < 2; ++kind)
    {
        const ResourceImage* image = file->GetResourceImage(kind);
        ASSERT_NE(image, nullptr) << kCompanionKinds[kind];
        EXPECT_EQ(std::string(static_cast<const char*>(image->data), image->size),
                  CompanionBytes(kCompanionKinds[kind]));
    }
    EXPECT_EQ(file->GetResourceImage(2), nullptr) << "the streamed companion is not loaded";
    store->Unlock();

    const std::string assets = folder.PathOf("shared.assets");
    EXPECT_EQ(link->m_External.GetInstanceID(), IDOf(assets, kSceneExternalLocal));
    auto* external = static_cast<FixtureAsset*>(static_cast<Object*>(link->m_External));
    ASSERT_NE(external, nullptr) << "the external file opens on demand";
    EXPECT_EQ(external->m_Value, 77);
    EXPECT_EQ(external->awakeCount, 1);
}

// With the data archive mounted every path goes through the chain of
// handlers; a FIFO on the disk must still be refused rather than block.
TEST_F(PersistentStoreSceneTest, WithTheArchiveMountedAFifoOnTheDiskIsRefusedWithoutBlocking)
{
    PlaceFiles(true);
    ASSERT_STREQ(GetFileSystem()->GetDefaultHandler()->GetName(), "Chain");
    const std::string fifo = folder.PathOf("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    uint64_t length = 1;
    bool regular = true;
    EXPECT_TRUE(FinishesWithoutBlockingOnFifo(fifo, [&] {
        regular = IsRegularSerializedFile(EngineString(fifo.c_str()));
        SerializedFileHandle handle;
        length = handle.GetLength(EngineString(fifo.c_str()));
    }));
    EXPECT_FALSE(regular);
    EXPECT_EQ(length, 0u);
}

const SceneCase kSceneCases[] = {
    {"MainThreadFromDisk", Road::MainThreadDereference, false},
    {"LoadingThreadFromDisk", Road::LoadingThreadFile, false},
    {"MainThreadFromArchive", Road::MainThreadDereference, true},
    {"LoadingThreadFromArchive", Road::LoadingThreadFile, true},
};

INSTANTIATE_TEST_SUITE_P(Roads, PersistentStoreSceneTest, ::testing::ValuesIn(kSceneCases),
                         [](const ::testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.name); });
} // namespace
} // namespace orvix::test
