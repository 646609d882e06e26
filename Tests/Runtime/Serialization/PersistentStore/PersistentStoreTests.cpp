#include "Runtime/Serialization/PersistentStore/PersistentStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cctype>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Serialization/PersistentStore/InstanceIDRemapper.h"
#include "Runtime/Serialization/PersistentStore/LoadProgress.h"
#include "Runtime/Serialization/TransferVisitor.h"
#include "Tests/Runtime/Serialization/PersistentStore/PersistentStoreTestWorld.h"
#include "Tests/Support/EngineMessageCapture.h"

using namespace orvix::test;

TEST_F(PersistentStoreTest, NamesFilesExactly)
{
    EXPECT_EQ(store->PathToFileIndex(Text("level0"), false), -1);
    EXPECT_EQ(store->PathToFileIndex(Text("level0"), true), 0);
    EXPECT_EQ(store->PathToFileIndex(Text("Level0"), true), 1);
    EXPECT_EQ(store->PathToFileIndex(Text("level0"), true), 0);
    EXPECT_STREQ(store->FileIndexToPath(1).c_str(), "Level0");
    ExternalFileReference reference = store->FileIndexToExternalReference(0);
    EXPECT_STREQ(reference.pathName.c_str(), "level0");
    EXPECT_EQ(reference.type, 0);
    EXPECT_EQ(reference.guid, GUID());
    reference.type = 5;
    reference.guid = GUID(1, 2, 3, 4);
    EXPECT_EQ(store->ExternalReferenceToFileIndex(reference, false), 0) << "only the path names a file";
}

TEST_F(PersistentStoreTest, ReferencesReadRelativeToTheActiveFile)
{
    const std::string b = Write("b.assets", AssetFile({{5, kFixtureAssetClassID, 1, 0, 0}}, {}));
    const std::string a = Write("a.assets", AssetFile({{1, kFixtureAssetClassID, 1, 0, 0}}, {b}));
    store->Lock();
    const int32_t indexA = store->PathToFileIndex(Text(a), true);
    ASSERT_NE(store->GetFileSlot(indexA)->file, nullptr);
    const int32_t indexB = store->PathToFileIndex(Text(b), false);
    ASSERT_NE(indexB, -1) << "opening named the external";
    struct Case
    {
        const char* name;
        int32_t fileID;
        int64_t local;
        int32_t file; // -1: reads as 0
    } cases[] = {{"same file", 0, 1, indexA},
                 {"external 1", 1, 5, indexB},
                 {"local 0", 0, 0, -1},
                 {"local 0 of an external", 1, 0, -1},
                 {"file ID not among the externals", 2, 5, -1},
                 {"negative file ID", -1, 5, -1}};
    int32_t out = -1;
    store->LocalReferenceToInstanceID(LocalReference{0, 1}, out);
    EXPECT_EQ(out, 0) << "no active read file";
    store->SetActiveFile(indexA, 0);
    for (const Case& c : cases)
    {
        store->LocalReferenceToInstanceID(LocalReference{c.fileID, c.local}, out);
        if (c.file == -1)
        {
            EXPECT_EQ(out, 0) << c.name;
            continue;
        }
        FileObjectKey key;
        ASSERT_TRUE(store->GetRemapper().InstanceIDToFileObjectKey(out, key)) << c.name;
        EXPECT_EQ(key.serializedFileIndex, c.file) << c.name;
        EXPECT_EQ(key.localIdentifier, c.local) << c.name;
    }
    store->ClearActiveFile(0);

    // Writing: a file not yet referenced becomes a new external of the written file.
    const int32_t indexC = store->PathToFileIndex(Text("c.assets"), true);
    const int32_t inC = store->GetRemapper().FileObjectKeyToInstanceID(FileObjectKey{indexC, 8});
    store->SetActiveFile(indexA, 1);
    LocalReference written;
    store->InstanceIDToLocalReference(inC, written);
    EXPECT_EQ(written.fileID, 2);
    EXPECT_EQ(written.localIdentifier, 8);
    store->InstanceIDToLocalReference(inC, written);
    EXPECT_EQ(written.fileID, 2) << "the second write finds the table entry";
    EXPECT_EQ(store->GetSerializedFileOfIndex(indexA)->GetExternalCount(), 2u);
    store->InstanceIDToLocalReference(12345, written);
    EXPECT_EQ(written.fileID, 0);
    EXPECT_EQ(written.localIdentifier, 0);
    store->ClearActiveFile(1);
    store->Unlock();
}

TEST_F(PersistentStoreTest, RedirectsAndTheBuiltinResources)
{
    const std::string builtin = Write("builtin.assets", AssetFile({{1, kFixtureAssetClassID, 3, 0, 0}}, {}));
    store->SetPathRedirect(Text("library/orvix default resources"), Text(builtin));
    store->SetPathRedirect(Text("LIBRARY/orvix default resources"), Text("elsewhere"));
    EXPECT_STREQ(store->ResolveRedirectedPath(Text("Library/Orvix Default Resources")).c_str(), builtin.c_str())
        << "a second redirect for one name is ignored; names match in any letter case";
    store->Lock();
    SerializedObjectFile* file = store->GetSerializedFile(Text("Library/Orvix Default Resources"));
    ASSERT_NE(file, nullptr);
    EXPECT_NE(file->GetReadFlags() & static_cast<int32_t>(kLoadingBuiltinResources), 0);
    store->Unlock();
    const int32_t id = store->GetInstanceIDOfPathID(Text("Library/Orvix Default Resources"), 1);
    Object* object = store->LoadObject(id);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetHideFlags(), 0x3Fu);

    store->SetPathRedirect(Text("library/orvix default resources"), Text(""));
    EXPECT_STRNE(store->ResolveRedirectedPath(Text("library/orvix default resources")).c_str(), builtin.c_str());
}

TEST_F(PersistentStoreTest, LoadErrorsAndMissingFiles)
{
    FixtureFile newer = AssetFile({}, {});
    newer.version = 18;
    const std::string newerPath = Write("newer.assets", newer);
    FixtureFile brokenFile = AssetFile({{1, kFixtureAssetClassID, 3, 0, 0}}, {});
    brokenFile.byteOrderOverride = 2;
    const std::string broken = Write("broken.assets", brokenFile);
    const std::string good = Write("good.assets", AssetFile({{1, kFixtureAssetClassID, 3, 0, 0}}, {}));
    const std::string fifo = folder.PathOf("pipe.assets");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case
    {
        const char* name;
        std::string path;
        bool loaded;
        std::string message;
    } cases[] = {
        {"missing", folder.PathOf("missing.assets"), false, ""},
        {"invalid", broken, false, "Unknown error occurred while loading '" + broken + "'."},
        {"newer", newerPath, false,
         "Failed to load '" + newerPath +
             "' because its serialized file version is higher than what this version of Orvix supports."},
        {"a FIFO", fifo, false, "Unknown error occurred while loading '" + fifo + "'."},
        {"good", good, true, ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(store->GetLoadErrorMessage(Text(c.path)).c_str(), c.message.c_str()) << c.name;
        EXPECT_EQ(store->IsFileLoaded(Text(c.path)), c.loaded) << c.name;
    }
    EXPECT_FALSE(store->IsFileLoaded(Text("never named")));
}

TEST_F(PersistentStoreTest, ExternalStreams)
{
    const std::string member = Write("member.assets", AssetFile({{1, kFixtureAssetClassID, 3, 0, 0}}, {}));
    EXPECT_FALSE(store->LoadExternalStream(Text("missing"), Text(folder.PathOf("missing")), 256, 0, -1));
    EXPECT_TRUE(store->LoadExternalStream(Text(member), Text(member), 256, 0, -1));
    EXPECT_TRUE(store->IsExternalStream(Text(member)));
    EngineMessageCapture capture;
    EXPECT_FALSE(store->LoadExternalStream(Text(member), Text(member), 256, 0, -1));
    EXPECT_EQ(capture.CountStartingWith("Tryng to load a stream which is already loaded."), 1);
    EXPECT_TRUE(store->IsFileLoaded(Text(member))) << "the first file stays open";
    store->UnloadUnusedFiles();
    EXPECT_TRUE(store->IsFileLoaded(Text(member))) << "streams stay through unused-file unloading";
    store->UnloadFile(Text(member), true);
    EXPECT_FALSE(store->IsFileLoaded(Text(member)));
    EXPECT_FALSE(store->IsExternalStream(Text(member)));
}

TEST_F(PersistentStoreTest, UnloadUnusedFilesKeepsFilesWithDestroyedObjects)
{
    {
        EngineMessageCapture capture;
        store->UnloadUnusedFiles();
        EXPECT_EQ(capture.CountConsoleLines("Unloading 0 Unused Serialized files (Serialized files now loaded: 0)\n"),
                  1);
    }
    const std::string kept =
        Write("kept.assets", AssetFile({{1, kFixtureAssetClassID, 1, 0, 0}, {2, kFixtureAssetClassID, 2, 0, 0}}, {}));
    const std::string dropped = Write("dropped.assets", AssetFile({{1, kFixtureAssetClassID, 1, 0, 0}}, {}));
    Object* destroyed = store->LoadObject(store->GetInstanceIDOfPathID(Text(kept), 1));
    ASSERT_NE(destroyed, nullptr);
    ASSERT_NE(store->LoadObject(store->GetInstanceIDOfPathID(Text(dropped), 1)), nullptr);
    EXPECT_TRUE(destroyed->IsPersistent());
    DestroySingleObject(destroyed);
    EngineMessageCapture capture;
    store->UnloadUnusedFiles();
    EXPECT_EQ(capture.CountConsoleLines("Unloading 1 Unused Serialized files (Serialized files now loaded: 1)\n"), 1);
    EXPECT_TRUE(store->IsFileLoaded(Text(kept)));
    EXPECT_FALSE(store->IsFileLoaded(Text(dropped)));
    dynamic_array<int64_t> locals(kMemTest);
    store->GetFileObjectLocalIDs(Text(kept), locals);
    ASSERT_EQ(locals.size(), 1u) << "whole-file loads skip the destroyed object";
    EXPECT_EQ(locals[0], 2);
    store->UnloadFile(Text(kept), true);
    locals.clear();
    store->GetFileObjectLocalIDs(Text(kept), locals);
    EXPECT_EQ(locals.size(), 2u) << "forgetting the destroyed objects makes them loadable again";
}

namespace
{
std::vector<InstanceID> AwokenIDs()
{
    std::vector<InstanceID> ids;
    for (const FixtureAwake& awake : FixtureAwakeLog())
    {
        EXPECT_EQ(awake.mode, 3);
        ids.push_back(awake.id);
    }
    return ids;
}
} // namespace

TEST_F(PersistentStoreTest, MainThreadLoadPullsInReferencesAndAwakesByClassGroupThenID)
{
    // a:1 refers to a:3 (a wide asset), which refers to b:5.
    const std::string b = Write("b.assets", AssetFile({{5, kFixtureAssetClassID, 50, 0, 0}}, {}));
    const std::string a = Write(
        "a.assets", AssetFile({{1, kFixtureAssetClassID, 10, 0, 3}, {3, kFixtureWideAssetClassID, 30, 1, 5}}, {b}));
    RegisterAwakeQueueBucket(FixtureWideAsset::GetClassType(), kAwakeBucketGameManager);
    SetFixturePullReferencesOnPrepare(true);
    const InstanceID first = store->GetInstanceIDOfPathID(Text(a), 1);
    ASSERT_EQ(first, 2);
    auto* loaded = static_cast<FixtureAsset*>(store->LoadObject(first));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_Value, 10);
    EXPECT_EQ(loaded->m_Ref.GetInstanceID(), 4);
    auto* wide = static_cast<FixtureWideAsset*>(FindInObjectRegistry(4));
    ASSERT_NE(wide, nullptr) << "what the object referenced is read and integrated in the same load";
    EXPECT_EQ(wide->m_Value, 30);
    EXPECT_EQ(wide->m_Extra, 7);
    auto* far = static_cast<FixtureAsset*>(FindInObjectRegistry(6));
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->m_Value, 50);
    EXPECT_EQ(AwokenIDs(), (std::vector<InstanceID>{4, 2, 6})) << "class group first, then ascending ID";
    for (FixtureAsset* object : {loaded, static_cast<FixtureAsset*>(wide), far})
    {
        EXPECT_EQ(object->awakeCount, 1);
        EXPECT_EQ(object->prepareCount, 1);
        EXPECT_TRUE(object->IsPersistent());
    }
    EXPECT_FALSE(store->HasPendingObjects());
    EXPECT_EQ(store->LoadObject(store->GetInstanceIDOfPathID(Text(a), 99)), nullptr) << "not in the file";
    EXPECT_EQ(store->LoadObject(12345), nullptr) << "unknown ID";
}

TEST_F(PersistentStoreTest, DereferenceWhileReadingIsRefused)
{
    const std::string a =
        Write("a.assets", AssetFile({{1, kFixtureAssetClassID, 10, 0, 0}, {2, kFixtureAssetClassID, 20, 0, 0}}, {}));
    const InstanceID first = store->GetInstanceIDOfPathID(Text(a), 1);
    const InstanceID second = store->GetInstanceIDOfPathID(Text(a), 2);
    SetFixtureDereferenceOnRead(second);
    EngineMessageCapture capture;
    auto* loaded = static_cast<FixtureAsset*>(store->LoadObject(first));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->dereferenced, nullptr);
    EXPECT_EQ(capture.CountStartingWith("Recursive Serialization is not supported. You can't dereference a PPtr while "
                                        "loading. (Constructors of C# classes may not load objects either. See "
                                        "stacktrace.)"),
              1);
    SetFixtureDereferenceOnRead(0);
    EXPECT_NE(store->LoadObject(second), nullptr) << "outside a read the same dereference loads";
}

TEST_F(PersistentStoreTest, ReloadFromDisk)
{
    const std::string a = Write("a.assets", AssetFile({{1, kFixtureAssetClassID, 10, 0, 0}}, {}));
    auto* loaded = static_cast<FixtureAsset*>(store->LoadObject(store->GetInstanceIDOfPathID(Text(a), 1)));
    ASSERT_NE(loaded, nullptr);
    loaded->m_Value = 99;
    EXPECT_TRUE(store->ReloadObjectFromDisk(*loaded));
    EXPECT_EQ(loaded->m_Value, 10);
    EXPECT_EQ(loaded->awakeCount, 2);
    Object* runtime =
        ProduceObject(Object::GetClassType(), FixtureAsset::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal);
    EngineMessageCapture capture;
    EXPECT_FALSE(store->ReloadObjectFromDisk(*runtime));
    ASSERT_EQ(capture.CountStartingWith("Trying to reload asset from disk that is not stored on disk"), 1);
    EXPECT_EQ(capture.Messages()[0].instanceID, runtime->GetInstanceID());
}

TEST_F(PersistentStoreTest, ProgressWithTotalZeroPublishesOne)
{
    const std::string a = Write("a.assets", AssetFile({{1, kFixtureAssetClassID, 10, 0, 0}}, {}));
    const InstanceID ids[] = {store->GetInstanceIDOfPathID(Text(a), 1), 0};
    LoadProgress progress;
    float published = -1;
    progress.output = &published;
    int handled = 0;
    progress.handlers.push_back(
        LoadProgressHandler{[](Object*, void* count) { ++*static_cast<int*>(count); }, &handled});
    store->LoadObjectsThreaded(ids, 2, progress, true);
    EXPECT_EQ(published, 1.0f);
    EXPECT_EQ(handled, 1);
    ASSERT_NE(store->FindReadPendingObject(ids[0]), nullptr);
    store->LoadObjectsThreaded(ids, 2, progress, true);
    EXPECT_EQ(handled, 1) << "a pending object is not read again";
    store->IntegrateAllPendingObjects();
    EXPECT_NE(FindInObjectRegistry(ids[0]), nullptr);
}

TEST_F(PersistentStoreTest, LoadingThreadReadsMainThreadIntegrates)
{
    std::vector<StoredAsset> sceneObjects;
    std::vector<StoredAsset> sharedObjects;
    for (int64_t local = 1; local <= 40; ++local)
    {
        sceneObjects.push_back({local, kFixtureAssetClassID, static_cast<int32_t>(local), 0, 0});
        sharedObjects.push_back({local, kFixtureAssetClassID, static_cast<int32_t>(100 + local), 0, 0});
    }
    const std::string scene = Write("level0", AssetFile(sceneObjects, {}));
    const std::string shared = Write("sharedassets0.assets", AssetFile(sharedObjects, {}));

    std::mutex published;
    std::vector<InstanceID> ids;
    std::atomic<bool> finished{false};
    std::thread loadingThread([&] {
        for (const std::string* path : {&scene, &shared})
        {
            LoadProgress progress;
            store->Lock();
            EXPECT_FALSE(store->LoadFileObjects(Text(*path), nullptr, nullptr, -1, path == &scene, progress));
            dynamic_array<uint8_t> stream(kMemTest);
            store->WritePendingInstanceIDs(stream);
            store->Unlock();
            std::lock_guard<std::mutex> lock(published);
            for (size_t i = 0; i + 4 <= stream.size(); i += 4)
            {
                InstanceID id;
                std::memcpy(&id, stream.data() + i, 4);
                ids.push_back(id);
            }
        }
        finished.store(true);
    });
    std::set<InstanceID> integrated;
    for (;;)
    {
        const bool done = finished.load();
        std::vector<InstanceID> batch;
        {
            std::lock_guard<std::mutex> lock(published);
            batch = ids;
        }
        for (InstanceID id : batch)
        {
            if (integrated.count(id) != 0 || !store->GetPendingLock().TryLock())
                continue;
            if (store->IntegratePendingObject(id) != nullptr)
                integrated.insert(id);
        }
        if (done && integrated.size() == 80)
            break;
        if (done && batch.size() == ids.size() && integrated.size() < 80 && !store->HasPendingObjects())
            break;
    }
    loadingThread.join();
    EXPECT_EQ(integrated.size(), 80u);
    EXPECT_FALSE(store->HasPendingObjects());
    for (const FixtureAwake& awake : FixtureAwakeLog())
        EXPECT_EQ(awake.mode, 3);
    EXPECT_EQ(FixtureAwakeLog().size(), 80u) << "every object is integrated once";
    // The scene's block is over: nothing maps its IDs back to the file.
    FileObjectKey key;
    EXPECT_FALSE(store->LockedInstanceIDToFileObjectKey(*integrated.begin(), key));
    EXPECT_EQ(store->GetRemapper().GetBlockFile(), -1);
}

TEST_F(PersistentStoreTest, ReservedBlockWithAnEmptyListReadsNothing)
{
    const std::string a = Write("a.assets", AssetFile({{1, kFixtureAssetClassID, 10, 0, 0}}, {}));
    LoadProgress progress;
    const int32_t before = store->GetRemapper().GetHighestID();
    EXPECT_FALSE(store->LoadFileObjects(Text(a), nullptr, nullptr, 0, true, progress));
    EXPECT_EQ(store->GetRemapper().GetHighestID(), before + 2) << "a block for local identifier 0";
    EXPECT_FALSE(store->HasPendingObjects());
    EXPECT_TRUE(store->LoadFileObjects(Text(folder.PathOf("missing")), nullptr, nullptr, -1, true, progress));
}

TEST_F(PersistentStoreTest, ManyRedirectsStaySortedThroughInsertionsAndRemovals)
{
    // Short names and names long enough to live on the heap, added out of order.
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
    {
        const int key = (i * 17) % 40;
        names.push_back(key % 3 == 0
                            ? "Redirected/" + std::string(60, static_cast<char>('a' + key % 26)) + std::to_string(key)
                            : "r" + std::to_string(key));
    }
    for (const std::string& name : names)
        store->SetPathRedirect(Text(name), Text("to:" + name));
    for (size_t i = 0; i < names.size(); i += 3)
        store->SetPathRedirect(Text(names[i]), Text(""));
    for (size_t i = 0; i < names.size(); ++i)
    {
        std::string upper = names[i];
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const EngineString resolved = store->ResolveRedirectedPath(Text(upper));
        if (i % 3 == 0)
            EXPECT_STRNE(resolved.c_str(), ("to:" + names[i]).c_str()) << names[i] << " was removed";
        else
            EXPECT_STREQ(resolved.c_str(), ("to:" + names[i]).c_str()) << names[i];
    }
}

TEST_F(PersistentStoreTest, TwoLoadingThreadReferencesToOneObjectShareItAndReadItOnce)
{
    // a:1 and a:2 both refer to a:3; only the first two are asked for.
    const std::string a = Write("a.assets", AssetFile({{1, kFixtureAssetClassID, 10, 0, 3},
                                                       {2, kFixtureAssetClassID, 20, 0, 3},
                                                       {3, kFixtureAssetClassID, 30, 0, 0}},
                                                      {}));
    SetFixturePullReferencesOnPrepare(true);
    const InstanceID ids[] = {store->GetInstanceIDOfPathID(Text(a), 1), store->GetInstanceIDOfPathID(Text(a), 2)};
    const InstanceID shared = store->GetInstanceIDOfPathID(Text(a), 3);
    std::thread loader([&] {
        LoadProgress progress;
        store->LoadObjectsThreaded(ids, 2, progress, true);
    });
    loader.join();
    auto* target = static_cast<FixtureAsset*>(store->FindReadPendingObject(shared));
    ASSERT_NE(target, nullptr) << "the object the reads pulled in is read before the load returns";
    EXPECT_EQ(target->m_Value, 30);
    EXPECT_EQ(target->prepareCount, 1) << "read once";
    for (InstanceID id : ids)
    {
        auto* referrer = static_cast<FixtureAsset*>(store->FindReadPendingObject(id));
        ASSERT_NE(referrer, nullptr);
        EXPECT_EQ(referrer->dereferenced, target);
    }
    store->IntegrateAllPendingObjects();
    EXPECT_EQ(target->awakeCount, 1);
    EXPECT_EQ(FindInObjectRegistry(shared), target);
}
