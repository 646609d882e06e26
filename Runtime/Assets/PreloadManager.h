#pragma once
// The loading queue: operations are queued from any thread, the loading
// thread "OrvixPreload" performs them one at a time (highest priority first,
// ties in queuing order), and the main thread integrates them strictly in the
// order the loading thread took them up, within a time budget per frame.
// Integration marks an operation done and reports its completion.
#include <atomic>
#include <cstdint>

#include "Runtime/Assets/AsyncOperation.h"
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Threading/Mutex.h"
#include "Runtime/Threading/Semaphore.h"
#include "Runtime/Threading/Thread.h"

struct MonoDomain;

enum PreloadOperationState : int32_t
{
    kPreloadOperationQueued = 0,
    kPreloadOperationPerformed = 1,
    kPreloadOperationDone = 2,
};

class PreloadManagerOperation : public AsyncOperation
{
public:
    explicit PreloadManagerOperation(MemoryLabel label) : AsyncOperation(label) {}
    ~PreloadManagerOperation() override = default;

    bool IsDone() override { return GetState() == kPreloadOperationDone; }
    float GetProgress() override { return m_Progress.load(std::memory_order_relaxed); }
    int32_t GetPriority() override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int32_t priority) override { m_Priority.store(priority, std::memory_order_relaxed); }

    // Durations in milliseconds, after integration (main thread).
    virtual void ReportTimes(float performMs, float integrateMainThreadMs, float integrateTimeSlicedMs, float totalMs)
    {
        (void)performMs;
        (void)integrateMainThreadMs;
        (void)integrateTimeSlicedMs;
        (void)totalMs;
    }
    // The loading work (loading thread).
    virtual void Perform() = 0;
    // Main thread, possibly several calls, possibly while Perform still runs;
    // true when this step's integration is finished.
    virtual bool IntegrateTimeSliced(int32_t budgetMs)
    {
        (void)budgetMs;
        return true;
    }
    // Main thread, once, after the loading work.
    virtual void IntegrateMainThread() {}
    virtual bool MustCompleteNextFrame() { return false; }
    // False makes the loading thread wait until this one is integrated.
    virtual bool AllowsConcurrentLoading() { return true; }
    virtual EngineString GetDebugName() { return EngineString(kMemString); }

    int32_t GetState() const { return m_State.load(std::memory_order_acquire); }
    // A full fence comes before every store of the state.
    void SetState(int32_t state);
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_relaxed); }

private:
    friend class PreloadManager;

    // The hand-over point between the loading thread and the main thread:
    // results are written before the state that stands for them.
    std::atomic<int32_t> m_State{kPreloadOperationQueued};
    int64_t m_StartTime = 0;
    int64_t m_IntegrateTime = 0;
    int64_t m_PerformTime = 0;
    std::atomic<int32_t> m_Priority{0};
    std::atomic<float> m_Progress{0.0f};
};

class PreloadManager
{
public:
    PreloadManager();
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Any thread holding a reference; the queue takes one of its own.
    void AddToQueue(PreloadManagerOperation* operation);
    // Once per frame on the main thread.
    void UpdatePreloading();
    // Integrates at most one operation; true when one was completed. Flag 1:
    // do not start the loading thread; flags 1 and 2 complete an operation
    // even while its scene activation is held back.
    bool UpdatePreloadingSingleStep(int32_t flags, int32_t budgetMs);
    // Blocks the main thread until both queues are empty.
    void WaitForAllAsyncOperationsToComplete();
    bool IsLoadingOrQueued();
    int32_t GetThreadPriority() const { return m_ThreadPriority; }
    void SetThreadPriority(int32_t priority);
    // Stops the loading thread after the operations it took up; operations it
    // never took up are dropped without completion. The manager can be used
    // again afterwards.
    void Stop();

    // The per-frame integration budget of a loading-thread priority.
    static int32_t GetIntegrationTimeBudget(int32_t priority);

private:
    static void* Run(void* userData);
    PreloadManagerOperation* PopNextOperation();
    void ProcessSingleOperation();

    Thread m_Thread;
    // Posted once per queued operation and once by Stop.
    Semaphore m_WorkSemaphore;
    // Posted after integrating an operation that does not allow concurrent loading.
    Semaphore m_IntegratedSemaphore;
    // Guards both queues and every move between them.
    Mutex m_QueueMutex;
    dynamic_array<PreloadManagerOperation*> m_LoadQueue;
    dynamic_array<PreloadManagerOperation*> m_IntegrationQueue;
    int32_t m_ThreadPriority;
    // Handed from the main thread, which starts the loading thread, to that
    // thread, which attaches to it and clears it.
    std::atomic<MonoDomain*> m_ManagedDomain{nullptr};
};

// Created on first use.
PreloadManager& GetPreloadManager();
void StopPreloadManager();
void DestroyPreloadManager();
