#pragma once

// Slow work on a second scheduler of low-priority workers, and the callbacks
// such work hands back to the main thread, drained once per player-loop pass.

#include "Runtime/Threading/JobTypes.h"

class JobScheduler;
class LockFreeQueue;
class LockFreeStack;

class BackgroundJobQueue
{
public:
    static constexpr int kWorkerCount = 16;
    static constexpr int kWorkerTempAllocatorSize = 32768;
    static constexpr int kWorkerPriority = 0;

    BackgroundJobQueue();
    ~BackgroundJobQueue(); // Destroy

    BackgroundJobQueue(const BackgroundJobQueue&) = delete;
    BackgroundJobQueue& operator=(const BackgroundJobQueue&) = delete;

    // An empty dependency means none.
    JobSyncPoint ScheduleJob(JobFunction function, void* userData, const JobSyncPoint& dependency = JobSyncPoint());
    // Any thread; the function runs on the main thread at the next drain.
    void ScheduleMainThreadJob(JobFunction function, void* userData);
    // Main thread only. Callbacks queued while it runs run in the same call.
    void ExecuteMainThreadJobs();
    // Lets the workers finish every queued background job, then stops them.
    void Stop();
    // Stops, then drops queued callbacks without calling them.
    void Destroy();

    JobScheduler* GetScheduler() const { return m_Scheduler; }

private:
    JobScheduler* m_Scheduler;
    LockFreeQueue* m_MainThreadQueue;
    LockFreeStack* m_FreeNodes;
};

void CreateBackgroundJobQueue();
BackgroundJobQueue* GetBackgroundJobQueue();
void DestroyBackgroundJobQueue();

// The whole job system: the global scheduler and the background queue.
void InitializeJobSystem();
// Drops unstarted global work; returns after queued background work ran.
void ShutdownJobSystem();
void DestroyJobSystem();
