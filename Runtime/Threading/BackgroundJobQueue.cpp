#include "Runtime/Threading/BackgroundJobQueue.h"

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threading/JobScheduler.h"
#include "Runtime/Threading/LockFreeQueue.h"
#include "Runtime/Threading/LockFreeStack.h"

#include <new>

namespace
{
struct alignas(16) MainThreadCallback
{
    JobFunction function;
    void* userData;
};

BackgroundJobQueue* s_BackgroundJobQueue = nullptr;

void FreeCallbackNode(LockFreeQueueNode* node)
{
    FreeMemory(node->LoadPayload(0), kMemThread);
    FreeMemory(node, kMemThread);
}
} // namespace

BackgroundJobQueue::BackgroundJobQueue() : m_Scheduler(nullptr), m_MainThreadQueue(nullptr), m_FreeNodes(nullptr)
{
    void* memory = AllocateMemory(sizeof(JobScheduler), alignof(JobScheduler), kMemJobScheduler, 0, __FILE__, __LINE__);
    if (memory != nullptr)
    {
        m_Scheduler = new (memory)
            JobScheduler(kWorkerCount, kWorkerTempAllocatorSize, -1, "BackgroundWorker", "BackgroundWorker");
        m_Scheduler->SetWorkerPriority(kWorkerPriority);
    }
    m_MainThreadQueue = CreateLockFreeQueue(kMemThread);
    m_FreeNodes = CreateLockFreeStack();
}

BackgroundJobQueue::~BackgroundJobQueue()
{
    Destroy();
}

JobSyncPoint BackgroundJobQueue::ScheduleJob(JobFunction function, void* userData, const JobSyncPoint& dependency)
{
    if (m_Scheduler == nullptr || m_Scheduler->GetStopMode() != kJobStopRunning)
    {
        // Nothing runs background work any more: do it here rather than lose it.
        function(userData);
        return JobSyncPoint();
    }
    return m_Scheduler->ScheduleSingle(function, userData, dependency.bundle, dependency.version, kJobModeQueued);
}

void BackgroundJobQueue::ScheduleMainThreadJob(JobFunction function, void* userData)
{
    if (m_MainThreadQueue == nullptr || m_FreeNodes == nullptr)
        return;
    LockFreeQueueNode* node = static_cast<LockFreeQueueNode*>(m_FreeNodes->Pop());
    if (node == nullptr)
    {
        void* nodeMemory = AllocateMemory(sizeof(LockFreeQueueNode), 16, kMemThread, 0, __FILE__, __LINE__);
        if (nodeMemory == nullptr)
            return;
        void* recordMemory = AllocateMemory(sizeof(MainThreadCallback), 16, kMemThread, 0, __FILE__, __LINE__);
        if (recordMemory == nullptr)
        {
            FreeMemory(nodeMemory, kMemThread);
            return;
        }
        node = LockFreeQueueNode::CreateIn(nodeMemory);
        node->StorePayload(0, new (recordMemory) MainThreadCallback());
    }
    MainThreadCallback* record = static_cast<MainThreadCallback*>(node->LoadPayload(0));
    record->function = function;
    record->userData = userData;
    m_MainThreadQueue->Enqueue(node);
}

void BackgroundJobQueue::ExecuteMainThreadJobs()
{
    if (m_MainThreadQueue == nullptr)
        return;
    // The returned node carries the record of the element dequeued; it is the
    // one to recycle.
    while (LockFreeQueueNode* node = m_MainThreadQueue->Dequeue())
    {
        MainThreadCallback* record = static_cast<MainThreadCallback*>(node->LoadPayload(0));
        record->function(record->userData);
        m_FreeNodes->Push(node);
    }
}

void BackgroundJobQueue::Stop()
{
    if (m_Scheduler != nullptr)
        m_Scheduler->Shutdown(kJobStopWhenIdle);
}

void BackgroundJobQueue::Destroy()
{
    if (m_Scheduler != nullptr)
    {
        m_Scheduler->Shutdown(kJobStopWhenIdle);
        DeleteLabelled(m_Scheduler, kMemJobScheduler);
        m_Scheduler = nullptr;
    }
    if (m_MainThreadQueue != nullptr)
    {
        while (LockFreeQueueNode* node = m_MainThreadQueue->Dequeue())
            FreeCallbackNode(node);
        // The last dummy still names the record of the element that left it,
        // which the returned node owns now; the queue frees the dummy itself.
        DestroyLockFreeQueue(m_MainThreadQueue, kMemThread);
        m_MainThreadQueue = nullptr;
    }
    if (m_FreeNodes != nullptr)
    {
        while (LockFreeQueueNode* node = static_cast<LockFreeQueueNode*>(m_FreeNodes->Pop()))
            FreeCallbackNode(node);
        DestroyLockFreeStack(m_FreeNodes);
        m_FreeNodes = nullptr;
    }
}

void CreateBackgroundJobQueue()
{
    if (s_BackgroundJobQueue != nullptr)
        return;
    void* memory =
        AllocateMemory(sizeof(BackgroundJobQueue), alignof(BackgroundJobQueue), kMemThread, 0, __FILE__, __LINE__);
    if (memory != nullptr)
        s_BackgroundJobQueue = new (memory) BackgroundJobQueue();
}

BackgroundJobQueue* GetBackgroundJobQueue()
{
    return s_BackgroundJobQueue;
}

void DestroyBackgroundJobQueue()
{
    BackgroundJobQueue* queue = s_BackgroundJobQueue;
    s_BackgroundJobQueue = nullptr;
    DeleteLabelled(queue, kMemThread);
}

void InitializeJobSystem()
{
    CreateJobScheduler("Orvix Job System", "Worker Thread", -1);
    CreateBackgroundJobQueue();
}

void ShutdownJobSystem()
{
    if (JobScheduler* scheduler = GetJobScheduler())
        scheduler->Shutdown(kJobStopNow);
    if (s_BackgroundJobQueue != nullptr)
        s_BackgroundJobQueue->Stop();
}

void DestroyJobSystem()
{
    DestroyBackgroundJobQueue();
    DestroyJobScheduler();
}
