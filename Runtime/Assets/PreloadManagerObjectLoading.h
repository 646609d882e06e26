#pragma once
// The loading-queue operations over the persistent store: loading a list of
// objects on the loading thread while the main thread integrates them in
// time slices, the asynchronous load of resources by path, and the queued
// collection of unused assets.
#include <cstdint>

#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Assets/PreloadManagerRingBuffer.h"
#include "Runtime/Objects/ObjectTypes.h"
#include "Runtime/Serialization/PersistentStore/LoadProgress.h"

class Object;

// An item of the upload queue: a texture whose upload was still pending when
// it was loaded. 24 bytes in the queue.
struct PendingUploadRecord
{
    const void* handle;
    int32_t fence;
    InstanceID instanceID;
    uint64_t reserved;
};
static_assert(sizeof(PendingUploadRecord) == 24, "the upload queue's item size");

class LoadObjectsOperation : public PreloadManagerOperation
{
public:
    static constexpr uint32_t kIntegrateBlockSize = 4096;
    static constexpr uint32_t kUploadBlockSize = 24576;

    explicit LoadObjectsOperation(MemoryLabel label);
    ~LoadObjectsOperation() override;

    void Perform() override { PerformLoadObjects(); }
    bool IntegrateTimeSliced(int32_t budgetMs) override { return IntegrateLoadedObjects(budgetMs); }
    void IntegrateMainThread() override { ReleaseBuffers(); }

    // Filled before queuing; emptied by the load.
    dynamic_array<InstanceID>& GetInstanceIDs() { return m_InstanceIDs; }
    // False lets the store sort the objects into file order first.
    void SetKeepRequestedOrder(bool keep) { m_KeepRequestedOrder = keep; }
    EngineString& GetName() { return m_Name; }

    // Loading thread writes, main thread reads.
    dynamic_ringbuffer& GetIntegrateIDs() { return m_IntegrateIDs; }
    dynamic_ringbuffer& GetUploadRecords() { return m_UploadRecords; }

protected:
    // Loading thread: loads the list with progress rising to 0.9, queues
    // every object awaiting integration, frees the list, progress 1.
    void PerformLoadObjects();
    // Main thread: integrates queued objects until the budget is spent, the
    // store is busy or a texture's upload is unfinished; true when nothing is
    // left and no procedural work is pending.
    bool IntegrateLoadedObjects(int32_t budgetMs);
    void ReleaseBuffers();
    // Loading thread: queues every object the store holds for integration,
    // in awake order.
    void QueuePendingIntegration();
    // The per-object handler of this operation's loads: progress, then
    // ClassifyLoadedObject.
    LoadProgressHandler GetProgressHandler() { return LoadProgressHandler{&OnObjectLoaded, this}; }
    float* GetLoadProgressTarget() { return &m_LoadProgress; }

private:
    static void OnObjectLoaded(Object* object, void* userData);

    dynamic_array<InstanceID> m_InstanceIDs;
    bool m_KeepRequestedOrder;
    dynamic_ringbuffer m_IntegrateIDs;
    dynamic_ringbuffer m_UploadRecords;
    // Loading thread only.
    float m_LoadProgress;
    EngineString m_Name;
};

// The per-object callback of every object load: textures with a pending
// upload go to the upload queue, the assets that are expensive to integrate
// to the ID queue, everything else waits for the end of the load.
void ClassifyLoadedObject(Object* object, LoadObjectsOperation* operation);

class ResourcesLoadAsyncOperation : public LoadObjectsOperation
{
public:
    ResourcesLoadAsyncOperation();
};

// Loads every entry of the resource container whose path is `path` (any
// ASCII case; every entry for an empty path) with its dependencies, each
// once. Queued; the caller keeps the creator's reference.
ResourcesLoadAsyncOperation* CreateResourcesLoadAsync(const EngineString& path);
// The same for a list the caller collected.
ResourcesLoadAsyncOperation* CreateResourcesLoadAsync(const InstanceID* ids, size_t count);

class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    explicit UnloadUnusedAssetsOperation(bool includeManaged);

    // Loading thread: closes the serialized files nothing is loaded from.
    void Perform() override;
    // Main thread: the unused-asset collection, then progress 1.
    void IntegrateMainThread() override;
    // Nothing else loads until the collection has run.
    bool AllowsConcurrentLoading() override { return false; }

private:
    bool m_IncludeManaged;
};

// Queued; the caller keeps the creator's reference.
UnloadUnusedAssetsOperation* UnloadUnusedAssetsAsync(bool includeManaged);
