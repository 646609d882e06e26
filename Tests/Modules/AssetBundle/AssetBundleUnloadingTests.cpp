#include "Modules/AssetBundle/AssetBundleUnloading.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleLoadFromAsyncOperation.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Runtime/Assets/Cache/CacheFileOperations.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Files/Archive/ArchiveRedirectFileSystemBackend.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/AddComponent.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "Tests/Modules/AssetBundle/AssetBundleLoadTestWorld.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Support/LogCapture.h"

using namespace orvix::test;

namespace
{
constexpr int32_t kRunTimeComponentClassID = 9071;
TypeRecord s_RunTimeComponent = ORVIX_UNREGISTERED_TYPE_RECORD;
InstanceID g_WatchedGameObject = 0;
std::vector<std::string> g_Destructions;

// Notes, when it goes, whether its GameObject was still there.
class RunTimeComponent : public Component
{
public:
    RunTimeComponent(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    ~RunTimeComponent() override
    {
        g_Destructions.push_back(FindInObjectRegistry(g_WatchedGameObject) != nullptr ? "component, object alive"
                                                                                      : "component, object gone");
    }
    const TypeRecord* GetType() const override { return &s_RunTimeComponent; }
};

std::vector<std::string> g_ClosedFiles;
std::vector<std::string> g_PendingUploads;
void RecordUploadClose(const EngineString& path)
{
    for (const std::string& pending : g_PendingUploads)
    {
        if (pending == path.c_str())
        {
            const EngineString message = PrintfToString("AsyncUploadManager: Failed to close file %s. Ensure all async "
                                                        "operations are complete before unloading bundles.",
                                                        path.c_str());
            LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
            return;
        }
    }
    g_ClosedFiles.push_back(path.c_str());
}

std::vector<std::string> g_ReleasedVersions;
void RecordCachedRelease(const EngineString& folder)
{
    g_ReleasedVersions.push_back(folder.c_str());
}

TestBundleArchive NamedBundle(const char* bundleName, const char* fileName)
{
    TestBundleArchive archive;
    archive.fileName = fileName;
    archive.contents.bundleName = bundleName;
    archive.contents.assets = {{2, kTestAssetClassID, "rock"}};
    archive.contents.preloadTable = {2};
    archive.contents.entries = {{"assets/rock.png", 2, 0, 1}};
    return archive;
}

class AssetBundleUnloadingTest : public BundleLoadTestWorld
{
protected:
    void SetUp() override
    {
        BundleLoadTestWorld::SetUp();
        g_Destructions.clear();
        g_ClosedFiles.clear();
        g_PendingUploads.clear();
        g_ReleasedVersions.clear();
        g_WatchedGameObject = 0;
        SetAssetBundleUploadFileClose(&RecordUploadClose);
        SetAssetBundleCachedVersionRelease(&RecordCachedRelease);
        const EngineString root(folder.Path().c_str());
        SetCacheFileRoots(&root, 1);
    }
    void TearDown() override
    {
        UnloadAllAssetBundles(true);
        SetCacheFileRoots(nullptr, 0);
        SetAssetBundleUploadFileClose(nullptr);
        SetAssetBundleCachedVersionRelease(nullptr);
        BundleLoadTestWorld::TearDown();
    }
    void RegisterMoreClasses() override
    {
        BundleLoadTestWorld::RegisterMoreClasses();
        RegisterComponentClass();
        RegisterGameObjectClass();
        RegisterTestClass(s_RunTimeComponent, "RunTimeComponent", kRunTimeComponentClassID, Component::GetClassType(),
                          &ProduceObjectOfClass<RunTimeComponent>);
    }

    AssetBundle* Load(const std::string& path)
    {
        auto* operation = new (kMemFile, 16, __FILE__, __LINE__) AssetBundleLoadFromAsyncOperation(kMemFile);
        operation->SetDisplayName(EngineString("bundle"));
        EXPECT_EQ(0, operation->OpenArchiveFromPath(EngineString(path.c_str()), 0));
        operation->FinishSynchronously();
        const InstanceID id = operation->GetAssetBundleInstanceID();
        operation->Release();
        return id != 0 ? static_cast<AssetBundle*>(FindInObjectRegistry(id)) : nullptr;
    }
    static Object* Rock(AssetBundle* bundle)
    {
        const AssetBundleEntryRange found = bundle->FindAssetsByName(EngineString("rock"));
        return found.empty() ? nullptr : static_cast<Object*>(found.begin()->second.asset);
    }
    static bool Mounted(const char* file) { return GetPersistentStore()->IsFileLoaded(EngineString(file)); }
    // A bundle's data file, as a converted copy would leave it.
    void GiveDataPath(AssetBundle* bundle, const std::string& path, bool cached, bool holdsMemory = false)
    {
        EngineString oldPath;
        bool oldCached = false;
        ArchiveReader* reader = bundle->TakeArchive(oldPath, oldCached);
        bundle->SetArchive(reader, EngineString(path.c_str()), cached, holdsMemory);
    }
};
} // namespace

TEST_F(AssetBundleUnloadingTest, LoadedObjectsFollowTheUnloadFlags)
{
    struct Case
    {
        const char* name;
        bool unloadObjects;
        bool forget;
        bool objectSurvives;
        bool reloadGivesTheSameObject;
    };
    const Case cases[] = {
        {"keep objects, forget", false, true, true, false},
        {"keep objects, remember", false, false, true, true},
        {"unload objects", true, true, false, false},
    };
    const std::string path = WriteBundle("textures.bundle", NamedBundle("textures", "CAB-0a1b"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AssetBundle* bundle = Load(path);
        ASSERT_NE(nullptr, bundle);
        Object* rock = Rock(bundle);
        ASSERT_NE(nullptr, rock);
        const InstanceID rockID = rock->GetInstanceID();
        const InstanceID bundleID = bundle->GetInstanceID();

        UnloadAssetBundle(bundle, c.unloadObjects, c.forget);
        EXPECT_EQ(nullptr, FindInObjectRegistry(bundleID));
        EXPECT_FALSE(Mounted("archive:/CAB-0a1b/CAB-0a1b"));
        EXPECT_FALSE(GetArchiveRedirectFileSystem()->IsRegistered());
        EXPECT_EQ(c.objectSurvives, FindInObjectRegistry(rockID) != nullptr);
        dynamic_array<LoadedAssetBundle> loaded(kMemTempAlloc);
        GetAllLoadedAssetBundles(loaded);
        EXPECT_TRUE(loaded.empty());

        // The same bundle again.
        AssetBundle* again = Load(path);
        ASSERT_NE(nullptr, again);
        Object* rockAgain = Rock(again);
        ASSERT_NE(nullptr, rockAgain);
        EXPECT_EQ(c.reloadGivesTheSameObject, rockAgain->GetInstanceID() == rockID);
        UnloadAssetBundle(again, true, true);
        if (Object* left = FindInObjectRegistry(rockID))
            DestroySingleObject(left);
    }
}

TEST_F(AssetBundleUnloadingTest, RunTimeComponentGoesBeforeItsGameObject)
{
    AssetBundle* bundle = Load(WriteBundle("textures.bundle", NamedBundle("textures", "CAB-0a1b")));
    ASSERT_NE(nullptr, bundle);
    // A GameObject of the bundle's file, as loading it would have made it.
    const InstanceID id = GetPersistentStore()->GetInstanceIDOfPathID(EngineString("archive:/CAB-0a1b/CAB-0a1b"), 40);
    auto* gameObject = static_cast<GameObject*>(
        ProduceObject(GameObject::GetClassType(), GameObject::GetClassType(), id, kMemBaseObject, kObjectCreateNormal));
    ASSERT_NE(nullptr, gameObject);
    gameObject->SetIsPersistent(true);
    g_WatchedGameObject = id;
    Component* added = AttachNewComponentUnchecked(*gameObject, &s_RunTimeComponent);
    ASSERT_NE(nullptr, added);
    const InstanceID addedID = added->GetInstanceID();

    UnloadAssetBundle(bundle, true, true);
    EXPECT_EQ(std::vector<std::string>{"component, object alive"}, g_Destructions);
    EXPECT_EQ(nullptr, FindInObjectRegistry(id));
    EXPECT_EQ(nullptr, FindInObjectRegistry(addedID));
}

TEST_F(AssetBundleUnloadingTest, BundleWithoutArchiveLogsAndLeavesTheRegistry)
{
    AssetBundle* bundle = NewBundle("bare");
    GetAssetBundleManager().AddAssetBundle(*bundle);
    LogCapture log;
    UnloadAssetBundle(bundle, true, true);
    EXPECT_TRUE(log.Contains("Resource file has already been unloaded.")) << log.Text();
    dynamic_array<LoadedAssetBundle> loaded(kMemTempAlloc);
    GetAllLoadedAssetBundles(loaded);
    EXPECT_TRUE(loaded.empty());
    // Nothing else happens: the object stays.
    EXPECT_NE(nullptr, FindInObjectRegistry(bundle->GetInstanceID()));

    // Unloading it again logs again.
    log.Clear();
    UnloadAssetBundle(bundle, false, false);
    EXPECT_TRUE(log.Contains("Resource file has already been unloaded.")) << log.Text();
}

TEST_F(AssetBundleUnloadingTest, PendingUploadIsReportedAndTheUnloadGoesOn)
{
    AssetBundle* bundle = Load(WriteBundle("textures.bundle", NamedBundle("textures", "CAB-0a1b")));
    ASSERT_NE(nullptr, bundle);
    g_PendingUploads = {"archive:/CAB-0a1b/CAB-0a1b.resS"};
    LogCapture log;
    UnloadAssetBundle(bundle, true, true);
    EXPECT_TRUE(log.Contains("AsyncUploadManager: Failed to close file archive:/CAB-0a1b/CAB-0a1b.resS. Ensure all "
                             "async operations are complete before unloading bundles."))
        << log.Text();
    // Every entry was offered, and the rest of the unload happened.
    EXPECT_EQ(std::vector<std::string>{"archive:/CAB-0a1b/CAB-0a1b"}, g_ClosedFiles);
    EXPECT_FALSE(Mounted("archive:/CAB-0a1b/CAB-0a1b"));
    EXPECT_FALSE(GetArchiveRedirectFileSystem()->IsRegistered());
}

TEST_F(AssetBundleUnloadingTest, DataFileIsKeptWhenCachedAndDeletedWhenTheEngineMadeIt)
{
    struct Case
    {
        const char* name;
        bool cached;
        bool deleted;
    };
    const Case cases[] = {
        {"cache entry", true, false},
        {"temporary copy", false, true},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string cab = "CAB-000" + std::to_string(index);
        AssetBundle* bundle = Load(WriteBundle("b" + std::to_string(index), NamedBundle(cab.c_str(), cab.c_str())));
        ASSERT_NE(nullptr, bundle);
        const std::string dataFolder = folder.PathOf("data" + std::to_string(index++));
        ASSERT_TRUE(CreateDirectory(EngineString(dataFolder.c_str())));
        folder.WriteFile("data" + std::to_string(index - 1) + "/__data", "bytes");
        GiveDataPath(bundle, dataFolder, c.cached);
        UnloadAssetBundle(bundle, true, true);
        EXPECT_EQ(!c.deleted, PathExists(EngineString(dataFolder.c_str())));
        EXPECT_EQ(c.cached ? std::vector<std::string>{dataFolder} : std::vector<std::string>{}, g_ReleasedVersions);
        g_ReleasedVersions.clear();
    }
}

TEST_F(AssetBundleUnloadingTest, OnlyACopyRecordedAsHoldingTheMemoryFileSystemGivesItBack)
{
    FileSystem* fileSystem = GetFileSystem();
    // Somebody else's hold, with a folder of theirs.
    fileSystem->AcquireMemoryFileSystem();
    ASSERT_TRUE(CreateDirectory(EngineString("mem:/theirs")));

    AssetBundle* onDisk = Load(WriteBundle("disk", NamedBundle("CAB-0d15", "CAB-0d15")));
    ASSERT_NE(nullptr, onDisk);
    const std::string diskCopy = folder.PathOf("copy");
    ASSERT_TRUE(CreateDirectory(EngineString(diskCopy.c_str())));
    GiveDataPath(onDisk, diskCopy, false);
    UnloadAssetBundle(onDisk, true, true);
    EXPECT_FALSE(PathExists(EngineString(diskCopy.c_str())));
    EXPECT_TRUE(PathExists(EngineString("mem:/theirs"))) << "a copy on disk took no hold";

    AssetBundle* inMemory = Load(WriteBundle("memory", NamedBundle("CAB-0e33", "CAB-0e33")));
    ASSERT_NE(nullptr, inMemory);
    fileSystem->AcquireMemoryFileSystem();
    ASSERT_TRUE(CreateDirectory(EngineString("mem:/copy")));
    GiveDataPath(inMemory, "mem:/copy", false, true);
    UnloadAssetBundle(inMemory, true, true);
    EXPECT_FALSE(PathExists(EngineString("mem:/copy")));
    EXPECT_TRUE(PathExists(EngineString("mem:/theirs"))) << "exactly the copy's own hold went";

    DeletePathRecursive(EngineString("mem:/theirs"));
    fileSystem->ReleaseMemoryFileSystem();
}

TEST_F(AssetBundleUnloadingTest, DataPathsOutsideTheEngineFoldersAreRefused)
{
    TemporaryFolder outside;
    const std::string outsideFile = outside.WriteFile("precious", "keep me");
    const std::string target = folder.WriteFile("target", "keep me too");
    const std::string link = folder.PathOf("link");
    ASSERT_EQ(0, symlink(outside.Path().c_str(), link.c_str()));
    const std::string insideFile = folder.WriteFile("inside", "x");
    const std::string dotDot = folder.Path() + "/sub/../inside";

    struct Case
    {
        const char* name;
        std::string path;
        std::string mustSurvive;
    };
    const Case cases[] = {
        {"outside the folders", outsideFile, outsideFile},
        {"names a parent folder", dotDot, insideFile},
        {"through a symbolic link", link + "/precious", outsideFile},
        {"a symbolic link itself", link, outsideFile},
        {"in-memory copy naming a parent folder", "mem:/bundle/../other", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_FALSE(DisposeAssetBundleDataPath(EngineString(c.path.c_str()), false));
        EXPECT_TRUE(log.Contains(c.path)) << log.Text();
        if (!c.mustSurvive.empty())
        {
            EXPECT_TRUE(PathExists(EngineString(c.mustSurvive.c_str())));
        }
    }
    EXPECT_TRUE(PathExists(EngineString(target.c_str())));
    EXPECT_TRUE(IsSymbolicLink(EngineString(link.c_str())));

    // An unload with such a path leaves it and still unloads the bundle.
    AssetBundle* bundle = Load(WriteBundle("textures.bundle", NamedBundle("textures", "CAB-0a1b")));
    ASSERT_NE(nullptr, bundle);
    GiveDataPath(bundle, outsideFile, false);
    LogCapture log;
    UnloadAssetBundle(bundle, true, true);
    EXPECT_TRUE(log.Contains(outsideFile)) << log.Text();
    EXPECT_EQ("keep me", TemporaryFolder::ReadFile(outsideFile));
    EXPECT_FALSE(Mounted("archive:/CAB-0a1b/CAB-0a1b"));
}

TEST_F(AssetBundleUnloadingTest, UnloadAllGoesInRegistryOrder)
{
    Load(WriteBundle("b", NamedBundle("bravo", "CAB-bbbb")));
    Load(WriteBundle("c", NamedBundle("charlie", "CAB-cccc")));
    Load(WriteBundle("a", NamedBundle("alpha", "CAB-aaaa")));
    dynamic_array<LoadedAssetBundle> loaded(kMemTempAlloc);
    GetAllLoadedAssetBundles(loaded);
    ASSERT_EQ(3u, loaded.size());
    EXPECT_STREQ("alpha", loaded[0].name.c_str());

    UnloadAllAssetBundles(false);
    EXPECT_EQ((std::vector<std::string>{"archive:/CAB-aaaa/CAB-aaaa", "archive:/CAB-aaaa/CAB-aaaa.resS",
                                        "archive:/CAB-bbbb/CAB-bbbb", "archive:/CAB-bbbb/CAB-bbbb.resS",
                                        "archive:/CAB-cccc/CAB-cccc", "archive:/CAB-cccc/CAB-cccc.resS"}),
              g_ClosedFiles);
    GetAllLoadedAssetBundles(loaded);
    EXPECT_TRUE(loaded.empty());
    EXPECT_FALSE(GetArchiveRedirectFileSystem()->IsRegistered());
}
