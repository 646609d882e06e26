#include "Runtime/Assets/PreloadManagerObjectLoading.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "Runtime/Assets/PreloadManagerFrameCalls.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Threading/SleepSeconds.h"
#include "Tests/Runtime/Serialization/PersistentStore/PersistentStoreTestWorld.h"
#include "Tests/Support/EngineMessageCapture.h"

namespace orvix::test
{
namespace
{
constexpr int32_t kFixtureTextureClassID = 9790;
constexpr int32_t kFixtureMeshClassID = 9791;

TypeRecord s_TextureType;
TypeRecord s_MeshType;

// Stored like a FixtureAsset; only the class names matter to the loading queue.
class FixtureTexture : public FixtureAsset
{
public:
    FixtureTexture(MemoryLabel label, ObjectCreationMode mode) : FixtureAsset(label, mode) {}
    const TypeRecord* GetType() const override { return &s_TextureType; }
};
class FixtureMesh : public FixtureAsset
{
public:
    FixtureMesh(MemoryLabel label, ObjectCreationMode mode) : FixtureAsset(label, mode) {}
    const TypeRecord* GetType() const override { return &s_MeshType; }
};

void RegisterLoadingClasses()
{
    RegisterFixtureClass(s_TextureType, FixtureAsset::GetClassType(), &ProduceObjectOfClass<FixtureTexture>, "Texture",
                         kFixtureTextureClassID, static_cast<int32_t>(sizeof(FixtureTexture)));
    RegisterFixtureClass(s_MeshType, FixtureAsset::GetClassType(), &ProduceObjectOfClass<FixtureMesh>, "Mesh",
                         kFixtureMeshClassID, static_cast<int32_t>(sizeof(FixtureMesh)));
}

// The uploads as the texture owner reports them: one texture is pending
// until the test completes its upload.
struct UploadState
{
    std::atomic<InstanceID> pendingTexture{0};
    std::atomic<int32_t> currentFence{7};
    std::atomic<int> frameSteps{0};
};
UploadState* g_Uploads = nullptr;

const PreloadUploadCalls kUploads = {
    [] { ++g_Uploads->frameSteps; },
    [](Object& object, PendingUpload& out) {
        if (object.GetInstanceID() != g_Uploads->pendingTexture.load())
            return false;
        out.handle = &g_Uploads->currentFence;
        out.fence = 7;
        return true;
    },
    [](const void* handle, int32_t fence) {
        return static_cast<const std::atomic<int32_t>*>(handle)->load() != fence;
    },
};

std::vector<InstanceID> Drain(dynamic_ringbuffer& buffer)
{
    std::vector<InstanceID> ids;
    while (const void* item = buffer.Peek(4))
    {
        InstanceID id = 0;
        std::memcpy(&id, item, 4);
        ids.push_back(id);
        buffer.Pop(4);
    }
    return ids;
}
} // namespace

class LoadObjectsOperationTest : public PersistentStoreTest
{
protected:
    void SetUp() override
    {
        SetUpFixtureWorld(&RegisterLoadingClasses);
        CreatePersistentStore();
        store = GetPersistentStore();
        g_Uploads = &uploads;
        previousUploads = GetPreloadUploadCalls();
        SetPreloadUploadCalls(&kUploads);
    }
    void TearDown() override
    {
        manager.Stop();
        SetPreloadUploadCalls(previousUploads);
        g_Uploads = nullptr;
        PersistentStoreTest::TearDown();
    }
    InstanceID IDOf(const std::string& path, int64_t local) { return store->GetInstanceIDOfPathID(Text(path), local); }

    // Object 1 a plain asset, 2 a texture, 3 a mesh, 4 a plain asset.
    std::string WriteMixedFile()
    {
        FixtureFile file = AssetFile({{1, kFixtureAssetClassID, 10, 0, 0},
                                      {2, kFixtureAssetClassID, 20, 0, 0},
                                      {3, kFixtureAssetClassID, 30, 0, 0},
                                      {4, kFixtureAssetClassID, 40, 0, 0}},
                                     {});
        FixtureTypeEntry texture;
        texture.classID = kFixtureTextureClassID;
        FixtureTypeEntry mesh;
        mesh.classID = kFixtureMeshClassID;
        file.types.push_back(texture);
        file.types.push_back(mesh);
        file.objects[1].typeKey = 2;
        file.objects[2].typeKey = 3;
        return Write("mixed.assets", file);
    }
    FixtureAsset* Integrated(InstanceID id) { return static_cast<FixtureAsset*>(FindInObjectRegistry(id)); }

    UploadState uploads;
    const PreloadUploadCalls* previousUploads = nullptr;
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
            FixtureAsset* asset = Integrated(id);
            ASSERT_NE(asset, nullptr) << keepOrder;
            EXPECT_EQ(asset->awakeCount, 1) << "integrated once";
        }
        EXPECT_EQ(Integrated(third)->m_Value, 30);
        EXPECT_EQ(FindInObjectRegistry(IDOf(path, 2)), nullptr) << "not in the list";
        for (InstanceID id : {third, first})
            DestroyObjectByInstanceID(id, false);
    }
}

TEST_F(LoadObjectsOperationTest, ClassificationSendsPendingUploadsAndExpensiveAssetsAheadOfTheRest)
{
    const std::string path = WriteMixedFile();
    const InstanceID asset = IDOf(path, 1);
    const InstanceID texture = IDOf(path, 2);
    const InstanceID mesh = IDOf(path, 3);
    const InstanceID other = IDOf(path, 4);
    uploads.pendingTexture = texture;
    LoadObjectsOperation operation(kMemTest);
    for (InstanceID id : {asset, texture, mesh, other})
        operation.GetInstanceIDs().push_back(id);
    operation.Perform();

    dynamic_ringbuffer& records = operation.GetUploadRecords();
    EXPECT_EQ(records.GetSize(), 24u) << "one 24-byte upload record";
    const void* item = records.Peek(sizeof(PendingUploadRecord));
    ASSERT_NE(item, nullptr);
    PendingUploadRecord record;
    std::memcpy(&record, item, sizeof record);
    EXPECT_EQ(record.instanceID, texture);
    EXPECT_EQ(record.fence, 7);
    EXPECT_EQ(record.handle, &uploads.currentFence);

    const std::vector<InstanceID> ids = Drain(operation.GetIntegrateIDs());
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids[0], mesh) << "the mesh was queued as it was read";
    for (InstanceID id : {asset, other, texture})
        EXPECT_NE(std::find(ids.begin() + 1, ids.end(), id), ids.end()) << "handed over at the end: " << id;
    EXPECT_TRUE(store->HasPendingObjects()) << "nothing was integrated on the loading side";
    // Integrate what the drain took out of the queue, so the world ends clean.
    store->IntegrateAllPendingObjects();
}

TEST_F(LoadObjectsOperationTest, IntegrationGivesUpWithoutWaiting)
{
    struct Case
    {
        const char* name;
        bool queueID;
        bool queueUpload;
        bool holdMutex;
        int32_t budgetMs;
        bool finished;
    };
    const Case cases[] = {
        {"empty buffers with no budget finish at once", false, false, false, 0, true},
        {"a budget of 0 integrates nothing", true, false, false, 0, false},
        {"a held integration mutex", true, false, true, 1000, false},
        {"an unfinished upload", false, true, false, 1000, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoadObjectsOperation operation(kMemTest);
        const InstanceID id = 12345;
        if (c.queueID)
            operation.GetIntegrateIDs().Push(&id, sizeof id);
        if (c.queueUpload)
        {
            const PendingUploadRecord record = {&uploads.currentFence, uploads.currentFence.load(), id, 0};
            operation.GetUploadRecords().Push(&record, sizeof record);
        }
        std::atomic<int> holder{0};
        std::thread owner;
        if (c.holdMutex)
        {
            owner = std::thread([&] {
                store->GetPendingLock().Lock();
                holder = 1;
                while (holder.load() != 2)
                    SleepSeconds(0.001);
                store->GetPendingLock().Unlock();
            });
            while (holder.load() != 1)
                SleepSeconds(0.001);
        }
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(operation.IntegrateTimeSliced(c.budgetMs), c.finished);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << "no waiting";
        if (c.holdMutex)
        {
            holder = 2;
            owner.join();
            EXPECT_TRUE(operation.IntegrateTimeSliced(1000)) << "the next slice goes on";
        }
    }
}

TEST_F(LoadObjectsOperationTest, WithoutAStoreQueuedIDsAreDroppedRatherThanHeldForever)
{
    LoadObjectsOperation operation(kMemTest);
    const InstanceID id = 4321;
    operation.GetIntegrateIDs().Push(&id, sizeof id);
    const PendingUploadRecord record = {&uploads.currentFence, uploads.currentFence.load(), id, 0};
    operation.GetUploadRecords().Push(&record, sizeof record);
    DestroyPersistentStore();
    EXPECT_TRUE(operation.IntegrateTimeSliced(10));
    EXPECT_EQ(operation.GetIntegrateIDs().GetSize(), 0u);
    EXPECT_EQ(operation.GetUploadRecords().GetSize(), 0u);
    CreatePersistentStore();
    store = GetPersistentStore();
}

// The road: files from the project's writer, loaded through the store on the
// loading thread, integrated frame by frame by the per-frame step.
TEST_F(LoadObjectsOperationTest, FramesIntegrateWhatTheLoadingThreadLoadsAndATextureOnlyAfterItsUpload)
{
    const std::string path = WriteMixedFile();
    const InstanceID texture = IDOf(path, 2);
    uploads.pendingTexture = texture;
    LoadObjectsOperation operation(kMemTest);
    for (int64_t local : {1, 2, 3, 4})
        operation.GetInstanceIDs().push_back(IDOf(path, local));
    manager.AddToQueue(&operation);
    for (int frame = 0; frame < 2000 && operation.GetProgress() < 1.0f; ++frame)
    {
        manager.UpdatePreloading();
        SleepSeconds(0.001);
    }
    for (int frame = 0; frame < 20; ++frame)
        manager.UpdatePreloading();
    EXPECT_FALSE(operation.IsDone()) << "the texture's upload is still running";
    EXPECT_EQ(Integrated(texture), nullptr);
    EXPECT_GT(uploads.frameSteps.load(), 20) << "every step runs the upload step";

    uploads.currentFence = 0; // the upload reached the device
    for (int frame = 0; frame < 2000 && !operation.IsDone(); ++frame)
    {
        manager.UpdatePreloading();
        SleepSeconds(0.001);
    }
    ASSERT_TRUE(operation.IsDone());
    for (int64_t local : {1, 2, 3, 4})
    {
        FixtureAsset* loaded = Integrated(IDOf(path, local));
        ASSERT_NE(loaded, nullptr) << local;
        EXPECT_EQ(loaded->awakeCount, 1) << local;
        EXPECT_EQ(loaded->m_Value, 10 * local);
    }
    EXPECT_EQ(operation.GetIntegrateIDs().GetTotalCapacity(), 0u) << "the buffers are freed at the end";
    EXPECT_FALSE(store->HasPendingObjects());
}

// Loads after the collection: records what it found when its loading began.
class ProbeOperation : public LoadObjectsOperation
{
public:
    explicit ProbeOperation(PreloadManagerOperation& unload) : LoadObjectsOperation(kMemTest), m_Unload(unload) {}
    void Perform() override
    {
        unloadCollectedFirst = m_Unload.GetProgress() == 1.0f;
        PerformLoadObjects();
    }
    bool unloadCollectedFirst = false;

private:
    PreloadManagerOperation& m_Unload;
};

TEST_F(LoadObjectsOperationTest, UnloadingUnusedAssetsHoldsTheLoadingThreadUntilTheCollectionRan)
{
    const std::string path = Write("b.assets", AssetFile({{1, kFixtureAssetClassID, 10, 0, 0}}, {}));
    const InstanceID id = IDOf(path, 1);
    ASSERT_NE(LoadObjectByInstanceID(id), nullptr);

    EngineMessageCapture capture;
    UnloadUnusedAssetsOperation* unload = UnloadUnusedAssetsAsync(false);
    ASSERT_NE(unload, nullptr);
    EXPECT_EQ(unload->GetMemoryLabel(), kMemDefault);
    EXPECT_FALSE(unload->AllowsConcurrentLoading());
    ProbeOperation probe(*unload);
    GetPreloadManager().AddToQueue(&probe);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(unload->IsDone());
    EXPECT_FLOAT_EQ(unload->GetProgress(), 1.0f);
    EXPECT_TRUE(probe.unloadCollectedFirst) << "nothing else was taken up in between";
    EXPECT_EQ(FindInObjectRegistry(id), nullptr) << "the unreferenced asset was collected";
    bool logged = false;
    for (const std::string& line : capture.ConsoleLines())
        logged = logged || line.rfind("Unloading ", 0) == 0;
    for (const CapturedMessage& message : capture.Messages())
        logged = logged || message.text.rfind("Unloading ", 0) == 0;
    EXPECT_TRUE(logged);
    unload->Release();
    DestroyPreloadManager();
}

TEST_F(LoadObjectsOperationTest, AResourceLoadIsQueuedUnderTheFileLabelInStoreOrder)
{
    const std::string path = Write("c.assets", AssetFile({{1, kFixtureAssetClassID, 10, 0, 0},
                                                          {2, kFixtureAssetClassID, 20, 0, 0}},
                                                         {}));
    const InstanceID ids[] = {IDOf(path, 2), IDOf(path, 1)};
    ResourcesLoadAsyncOperation* operation = CreateResourcesLoadAsync(ids, 2);
    ASSERT_NE(operation, nullptr);
    EXPECT_EQ(operation->GetMemoryLabel(), kMemFile);
    EXPECT_EQ(operation->GetReferenceCount(), 2) << "the caller's and the queue's";
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(operation->IsDone());
    for (InstanceID id : ids)
        EXPECT_NE(Integrated(id), nullptr);
    operation->Release();
    ResourcesLoadAsyncOperation* none = CreateResourcesLoadAsync(EngineString("missing"));
    ASSERT_NE(none, nullptr) << "no resource manager: an empty load";
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(none->IsDone());
    none->Release();
    DestroyPreloadManager();
}
} // namespace orvix::test
