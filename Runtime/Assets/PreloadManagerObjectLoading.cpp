#include "Runtime/Assets/PreloadManagerObjectLoading.h"

#include <time.h>

#include <cstring>
#include <new>

#include "Runtime/Assets/PreloadManagerFrameCalls.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/Resources/ResourceLoading.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Objects/UnusedAssets/UnusedAssetCollection.h"
#include "Runtime/Serialization/PersistentStore/LoadProgress.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"

namespace
{
// Milliseconds of a clock that never jumps.
int64_t NowMilliseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The classes whose integration is expensive enough to run while loading
// goes on.
const char* const kEarlyIntegratedClasses[] = {"AnimationClip", "Texture", "AudioClip", "Mesh"};

bool IsIntegratedEarly(const Object& object)
{
    for (const char* name : kEarlyIntegratedClasses)
    {
        const TypeRecord* type = FindTypeByName(name, 0);
        if (type != nullptr && object.IsDerivedFrom(type))
            return true;
    }
    return false;
}

bool HasPendingProceduralWork()
{
    const PreloadProceduralMaterialCalls* procedural = GetPreloadProceduralMaterialCalls();
    return procedural != nullptr && procedural->isProcessing();
}

template<typename T> T* NewOperation(MemoryLabel label)
{
    void* storage = AllocateMemory(sizeof(T), 16, label, kAllocateOptionNone, __FILE__, __LINE__);
    return storage != nullptr ? ::new (storage) T() : nullptr;
}
} // namespace

LoadObjectsOperation::LoadObjectsOperation(MemoryLabel label)
    : PreloadManagerOperation(label), m_InstanceIDs(label), m_KeepRequestedOrder(true),
      m_IntegrateIDs(kIntegrateBlockSize, kMemSerialization), m_UploadRecords(kUploadBlockSize, kMemSerialization),
      m_LoadProgress(0.0f), m_Name(kMemString)
{
}

LoadObjectsOperation::~LoadObjectsOperation()
{
    m_InstanceIDs.FreeStorage();
    ReleaseBuffers();
}

void ClassifyLoadedObject(Object* object, LoadObjectsOperation* operation)
{
    if (object == nullptr || operation == nullptr)
        return;
    const InstanceID id = object->GetInstanceID();
    PendingUpload upload;
    const PreloadUploadCalls* uploads = GetPreloadUploadCalls();
    if (uploads != nullptr && uploads->getPendingUpload(*object, upload))
    {
        const PendingUploadRecord record = {upload.handle, upload.fence, id, 0};
        operation->GetUploadRecords().Push(&record, sizeof record);
        return;
    }
    if (IsIntegratedEarly(*object))
        operation->GetIntegrateIDs().Push(&id, sizeof id);
}

void LoadObjectsOperation::OnObjectLoaded(Object* object, void* userData)
{
    auto* operation = static_cast<LoadObjectsOperation*>(userData);
    operation->SetProgress(operation->m_LoadProgress);
    ClassifyLoadedObject(object, operation);
}

void LoadObjectsOperation::PerformLoadObjects()
{
    if (const PreloadProceduralMaterialCalls* procedural = GetPreloadProceduralMaterialCalls())
        procedural->countLoad();
    if (PersistentStore* store = GetPersistentStore())
    {
        LoadProgress progress;
        // The store writes a plain float; the handler publishes it after each
        // object so that other threads read it whole.
        progress.output = &m_LoadProgress;
        progress.scale = 0.9f;
        progress.total = static_cast<float>(m_InstanceIDs.size());
        LoadProgressHandler handler;
        handler.function = &LoadObjectsOperation::OnObjectLoaded;
        handler.userData = this;
        progress.handlers.push_back(handler);
        if (!m_InstanceIDs.empty())
            store->LoadObjectsThreaded(m_InstanceIDs.data(), static_cast<int32_t>(m_InstanceIDs.size()), progress,
                                       !m_KeepRequestedOrder);
        QueuePendingIntegration();
    }
    m_InstanceIDs.FreeStorage();
    SetProgress(1.0f);
}

void LoadObjectsOperation::QueuePendingIntegration()
{
    PersistentStore* store = GetPersistentStore();
    if (store == nullptr)
        return;
    dynamic_array<uint8_t> pending(kMemTempAlloc);
    store->WritePendingInstanceIDs(pending);
    for (size_t i = 0; i + sizeof(InstanceID) <= pending.size(); i += sizeof(InstanceID))
        m_IntegrateIDs.Push(pending.data() + i, sizeof(InstanceID));
}

bool LoadObjectsOperation::IntegrateLoadedObjects(int32_t budgetMs)
{
    if (m_IntegrateIDs.GetSize() != 0 || m_UploadRecords.GetSize() != 0)
    {
        PersistentStore* store = GetPersistentStore();
        if (store == nullptr)
        {
            // Without a store nothing is waiting to be integrated: the queued
            // IDs name nothing, and keeping them would hold the queue forever.
            while (m_UploadRecords.Peek(sizeof(PendingUploadRecord)) != nullptr)
                m_UploadRecords.Pop(sizeof(PendingUploadRecord));
            while (m_IntegrateIDs.Peek(sizeof(InstanceID)) != nullptr)
                m_IntegrateIDs.Pop(sizeof(InstanceID));
            return !HasPendingProceduralWork();
        }
        const PreloadUploadCalls* uploads = GetPreloadUploadCalls();
        const int64_t t0 = NowMilliseconds();
        while (NowMilliseconds() - t0 < budgetMs)
        {
            const void* item = m_UploadRecords.Peek(sizeof(PendingUploadRecord));
            if (item == nullptr)
                break;
            PendingUploadRecord record;
            std::memcpy(&record, item, sizeof record);
            if (uploads != nullptr && !uploads->isUploadComplete(record.handle, record.fence))
                return false;
            // The main thread never waits for the loading thread here.
            if (!store->GetPendingLock().TryLock())
                return false;
            store->IntegratePendingObject(record.instanceID);
            m_UploadRecords.Pop(sizeof(PendingUploadRecord));
        }
        while (NowMilliseconds() - t0 < budgetMs)
        {
            const void* item = m_IntegrateIDs.Peek(sizeof(InstanceID));
            if (item == nullptr)
                break;
            InstanceID id = 0;
            std::memcpy(&id, item, sizeof id);
            if (!store->GetPendingLock().TryLock())
                return false;
            store->IntegratePendingObject(id);
            m_IntegrateIDs.Pop(sizeof(InstanceID));
        }
        if (m_IntegrateIDs.GetSize() != 0 || m_UploadRecords.GetSize() != 0)
            return false;
    }
    return !HasPendingProceduralWork();
}

void LoadObjectsOperation::ReleaseBuffers()
{
    m_IntegrateIDs.ReleaseBlocks();
    m_UploadRecords.ReleaseBlocks();
}

ResourcesLoadAsyncOperation::ResourcesLoadAsyncOperation() : LoadObjectsOperation(kMemFile)
{
    SetKeepRequestedOrder(false);
}

ResourcesLoadAsyncOperation* CreateResourcesLoadAsync(const InstanceID* ids, size_t count)
{
    auto* operation = NewOperation<ResourcesLoadAsyncOperation>(kMemFile);
    if (operation == nullptr)
        return nullptr;
    dynamic_array<InstanceID>& list = operation->GetInstanceIDs();
    if (count != 0 && list.reserve(count))
    {
        for (size_t i = 0; i < count; ++i)
            list.push_back(ids[i]);
    }
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

ResourcesLoadAsyncOperation* CreateResourcesLoadAsync(const EngineString& path)
{
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    CollectResourceLoadList(path, ids);
    return CreateResourcesLoadAsync(ids.data(), ids.size());
}

UnloadUnusedAssetsOperation::UnloadUnusedAssetsOperation(bool includeManaged)
    : PreloadManagerOperation(kMemDefault), m_IncludeManaged(includeManaged)
{
}

void UnloadUnusedAssetsOperation::Perform()
{
    if (PersistentStore* store = GetPersistentStore())
        store->UnloadUnusedFiles();
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    UnloadUnusedAssets(m_IncludeManaged);
    SetProgress(1.0f);
}

UnloadUnusedAssetsOperation* UnloadUnusedAssetsAsync(bool includeManaged)
{
    void* storage =
        AllocateMemory(sizeof(UnloadUnusedAssetsOperation), 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    if (storage == nullptr)
        return nullptr;
    auto* operation = ::new (storage) UnloadUnusedAssetsOperation(includeManaged);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}
