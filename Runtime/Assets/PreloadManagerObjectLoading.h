#pragma once
// The loading-queue operation that loads a list of objects through the
// persistent store on the loading thread and integrates them on the main
// thread in time slices (awake order), while the loading thread goes on.
#include <cstdint>

#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Objects/ObjectTypes.h"
#include "Runtime/Serialization/PersistentStore/LoadProgress.h"

class LoadObjectsOperation : public PreloadManagerOperation
{
public:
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

protected:
    // Loading thread: loads the list with progress rising to 0.9, queues
    // every object awaiting integration, frees the list, progress 1.
    void PerformLoadObjects();
    // Main thread: integrates queued objects until the budget is spent or
    // the store is busy; true when nothing is left.
    bool IntegrateLoadedObjects(int32_t budgetMs);
    void ReleaseBuffers();
    // Loading thread: appends every object the store holds for integration
    // to this operation's integration list, in awake order.
    void QueuePendingIntegration();
    // The handler that publishes the load's progress to the operation.
    LoadProgressHandler GetProgressHandler() { return LoadProgressHandler{&StepProgress, this}; }
    float* GetLoadProgressTarget() { return &m_LoadProgress; }

private:
    static void StepProgress(Object* object, void* userData);

    dynamic_array<InstanceID> m_InstanceIDs;
    bool m_KeepRequestedOrder;
    // Loaded objects awaiting integration, oldest first; the loading thread
    // appends and the main thread takes from the front, both under the lock.
    Mutex m_IntegrateLock;
    dynamic_array<InstanceID> m_IntegrateIDs;
    size_t m_IntegrateNext;
    float m_LoadProgress;
    EngineString m_Name;
};
