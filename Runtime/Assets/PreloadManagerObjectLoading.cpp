#include "Runtime/Assets/PreloadManagerObjectLoading.h"

#include <sys/time.h>

#include <cstring>

#include "Runtime/Serialization/PersistentStore/LoadProgress.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"

namespace
{
int64_t NowMilliseconds()
{
    timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}
} // namespace

LoadObjectsOperation::LoadObjectsOperation(MemoryLabel label)
    : PreloadManagerOperation(label), m_InstanceIDs(label), m_KeepRequestedOrder(true),
      m_IntegrateIDs(kMemSerialization), m_IntegrateNext(0), m_LoadProgress(0.0f), m_Name(kMemString)
{
}

LoadObjectsOperation::~LoadObjectsOperation()
{
    ReleaseBuffers();
}

void LoadObjectsOperation::StepProgress(Object*, void* userData)
{
    auto* operation = static_cast<LoadObjectsOperation*>(userData);
    operation->SetProgress(operation->m_LoadProgress);
}

void LoadObjectsOperation::PerformLoadObjects()
{
    PersistentStore* store = GetPersistentStore();
    if (store != nullptr && !m_InstanceIDs.empty())
    {
        LoadProgress progress;
        progress.output = &m_LoadProgress;
        progress.scale = 0.9f;
        progress.total = static_cast<float>(m_InstanceIDs.size());
        LoadProgressHandler handler;
        handler.function = &LoadObjectsOperation::StepProgress;
        handler.userData = this;
        progress.handlers.push_back(handler);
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
    Mutex::AutoLock lock(m_IntegrateLock);
    for (size_t i = 0; i + sizeof(InstanceID) <= pending.size(); i += sizeof(InstanceID))
    {
        InstanceID id = 0;
        std::memcpy(&id, pending.data() + i, sizeof id);
        m_IntegrateIDs.push_back(id);
    }
}

bool LoadObjectsOperation::IntegrateLoadedObjects(int32_t budgetMs)
{
    PersistentStore* store = GetPersistentStore();
    const int64_t t0 = NowMilliseconds();
    for (;;)
    {
        InstanceID id = 0;
        {
            Mutex::AutoLock lock(m_IntegrateLock);
            if (m_IntegrateNext >= m_IntegrateIDs.size())
                return true;
            if (store == nullptr)
            {
                m_IntegrateNext = m_IntegrateIDs.size();
                return true;
            }
            id = m_IntegrateIDs[m_IntegrateNext];
        }
        if (NowMilliseconds() - t0 >= budgetMs)
            return false;
        // A busy store ends the slice: the main thread never waits for the
        // loading thread here.
        if (!store->GetPendingLock().TryLock())
            return false;
        store->IntegratePendingObject(id);
        Mutex::AutoLock lock(m_IntegrateLock);
        ++m_IntegrateNext;
    }
}

void LoadObjectsOperation::ReleaseBuffers()
{
    Mutex::AutoLock lock(m_IntegrateLock);
    m_IntegrateIDs.FreeStorage();
    m_IntegrateNext = 0;
}
