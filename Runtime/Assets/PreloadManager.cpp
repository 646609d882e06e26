#include "Runtime/Assets/PreloadManager.h"

#include <time.h>

#include <atomic>
#include <new>

#include "Runtime/Assets/PreloadManagerFrameCalls.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/ManagedThreads.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/ScriptingRuntimeVersion.h"
#include "Runtime/Threading/MemoryFence.h"
#include "Runtime/Threading/SleepSeconds.h"

namespace
{
constexpr int32_t kBelowNormalPriority = 1;
constexpr int32_t kHighPriority = 4;
constexpr size_t kLoadingThreadTempAllocatorSize = 262144;
constexpr size_t kLoadingThreadStackSize = 131072;

// Created on first use, which may be a bundle job queueing its integration on
// a worker thread; destroyed at the final clean-up on the main thread.
std::atomic<PreloadManager*> g_PreloadManager{nullptr};

Mutex& PreloadManagerCreationMutex()
{
    static Mutex mutex;
    return mutex;
}

// Installed at start-up before the loading thread exists; the release and
// acquire pair makes the table's fields visible to both threads.
std::atomic<const PreloadUploadCalls*> g_UploadCalls{nullptr};
std::atomic<const PreloadProceduralMaterialCalls*> g_ProceduralCalls{nullptr};

// Microseconds of a clock that never jumps: budgets and durations must not
// follow changes of the wall clock.
int64_t NowMicroseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The calling thread's domain; null while no runtime is loaded.
MonoDomain* CurrentManagedDomain()
{
    MonoApiTable& mono = GetMonoApi();
    return mono.mono_domain_get != nullptr ? mono.mono_domain_get() : nullptr;
}

// The shared table keeps legacy attachments for the thread's life, but the
// loading thread ends here, so it leaves the runtime itself.
void DetachLoadingThread()
{
    if (GetScriptingRuntimeVersion() == kScriptingRuntimeLatest)
    {
        DetachThreadFromManagedRuntime();
        return;
    }
    MonoApiTable& mono = GetMonoApi();
    if (mono.mono_thread_current != nullptr && mono.mono_thread_detach != nullptr)
        mono.mono_thread_detach(mono.mono_thread_current());
}

float ToMilliseconds(int64_t microseconds)
{
    return static_cast<float>(static_cast<double>(microseconds) * 1e-3);
}
} // namespace

void SetPreloadUploadCalls(const PreloadUploadCalls* calls)
{
    g_UploadCalls.store(calls, std::memory_order_release);
}

const PreloadUploadCalls* GetPreloadUploadCalls()
{
    return g_UploadCalls.load(std::memory_order_acquire);
}

void SetPreloadProceduralMaterialCalls(const PreloadProceduralMaterialCalls* calls)
{
    g_ProceduralCalls.store(calls, std::memory_order_release);
}

const PreloadProceduralMaterialCalls* GetPreloadProceduralMaterialCalls()
{
    return g_ProceduralCalls.load(std::memory_order_acquire);
}

void PreloadManagerOperation::SetState(int32_t state)
{
    FullMemoryFence();
    m_State.store(state, std::memory_order_release);
}

PreloadManager::PreloadManager()
    : m_LoadQueue(kMemDynamicArray), m_IntegrationQueue(kMemDynamicArray), m_ThreadPriority(kBelowNormalPriority)
{
    m_Thread.SetName("OrvixPreload");
    m_Thread.ApplyPriority(m_ThreadPriority);
}

PreloadManager::~PreloadManager()
{
    Stop();
    m_LoadQueue.FreeStorage();
    m_IntegrationQueue.FreeStorage();
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    Mutex::AutoLock lock(m_QueueMutex);
    operation->AddRef();
    m_LoadQueue.push_back(operation);
    m_WorkSemaphore.Signal();
}

void PreloadManager::SetThreadPriority(int32_t priority)
{
    m_ThreadPriority = priority;
    m_Thread.ApplyPriority(priority);
}

int32_t PreloadManager::GetIntegrationTimeBudget(int32_t priority)
{
    switch (priority)
    {
    case 0:
        return 2;
    case 1:
        return 4;
    case 2:
        return 10;
    case 4:
        return 50;
    default:
        return 4;
    }
}

bool PreloadManager::IsLoadingOrQueued()
{
    Mutex::AutoLock lock(m_QueueMutex);
    return !m_LoadQueue.empty() || !m_IntegrationQueue.empty();
}

void* PreloadManager::Run(void* userData)
{
    auto* manager = static_cast<PreloadManager*>(userData);
    // The main thread stored the domain before starting this thread.
    MonoDomain* domain = manager->m_ManagedDomain.exchange(nullptr, std::memory_order_acq_rel);
    const bool attached = domain != nullptr;
    if (attached)
        AttachThreadToManagedRuntime(domain);
    for (;;)
    {
        manager->m_WorkSemaphore.WaitForSignal();
        GetEngineCallbacks().preloadThreadIteration.Invoke();
        if (manager->m_Thread.IsStopRequested())
        {
            if (attached)
                DetachLoadingThread();
            return nullptr;
        }
        manager->ProcessSingleOperation();
        GetMemoryManager().ThreadTempAllocFrameMaintenance();
    }
}

PreloadManagerOperation* PreloadManager::PopNextOperation()
{
    Mutex::AutoLock lock(m_QueueMutex);
    if (m_LoadQueue.empty())
        return nullptr;
    size_t best = 0;
    int32_t bestPriority = m_LoadQueue[0]->GetPriority();
    for (size_t i = 1; i < m_LoadQueue.size(); ++i)
    {
        // Strictly greater: ties go to the operation queued first.
        const int32_t priority = m_LoadQueue[i]->GetPriority();
        if (priority > bestPriority)
        {
            best = i;
            bestPriority = priority;
        }
    }
    PreloadManagerOperation* operation = m_LoadQueue[best];
    for (size_t i = best + 1; i < m_LoadQueue.size(); ++i)
        m_LoadQueue[i - 1] = m_LoadQueue[i];
    m_LoadQueue.pop_back();
    m_IntegrationQueue.push_back(operation);
    return operation;
}

void PreloadManager::ProcessSingleOperation()
{
    PreloadManagerOperation* operation = PopNextOperation();
    if (operation == nullptr)
        return;
    operation->m_StartTime = NowMicroseconds();
    operation->Perform();
    operation->m_PerformTime = NowMicroseconds() - operation->m_StartTime;
    const bool mayContinue = operation->AllowsConcurrentLoading();
    operation->SetState(kPreloadOperationPerformed);
    if (!mayContinue)
        m_IntegratedSemaphore.WaitForSignal();
}

bool PreloadManager::UpdatePreloadingSingleStep(int32_t flags, int32_t budgetMs)
{
    if (!m_Thread.IsRunning() && (flags & 1) == 0)
    {
        bool queued = false;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            queued = !m_LoadQueue.empty();
        }
        if (queued)
        {
            m_ManagedDomain.store(CurrentManagedDomain(), std::memory_order_release);
            m_Thread.SetTempAllocatorSize(kLoadingThreadTempAllocatorSize);
            m_Thread.Start(&PreloadManager::Run, this, kLoadingThreadStackSize, 1);
        }
    }

    if (const PreloadUploadCalls* uploads = GetPreloadUploadCalls())
        uploads->frameStep();
    if (const PreloadProceduralMaterialCalls* procedural = GetPreloadProceduralMaterialCalls())
    {
        if (procedural->isProcessing())
            procedural->updateMainThread((flags & 1) != 0);
    }

    PreloadManagerOperation* operation = nullptr;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_IntegrationQueue.empty())
            return false;
        operation = m_IntegrationQueue[0];
    }
    if (operation == nullptr)
        return false;
    // Read before integrating: an operation whose loading work had not ended
    // when this step began completes in a later step.
    const int32_t state = operation->GetState();
    const int64_t integrateStart = NowMicroseconds();
    const bool finished = operation->IntegrateTimeSliced(budgetMs);
    operation->m_IntegrateTime += NowMicroseconds() - integrateStart;
    if (!finished)
        return false;
    if (!operation->GetAllowSceneActivation() && (flags & 3) == 0)
        return false;
    if (state != kPreloadOperationPerformed)
        return false;

    const int64_t t1 = NowMicroseconds();
    {
        Mutex::AutoLock lock(m_QueueMutex);
        for (size_t i = 1; i < m_IntegrationQueue.size(); ++i)
            m_IntegrationQueue[i - 1] = m_IntegrationQueue[i];
        m_IntegrationQueue.pop_back();
    }
    operation->IntegrateMainThread();
    if (!operation->AllowsConcurrentLoading())
        m_IntegratedSemaphore.Signal();
    const int64_t now = NowMicroseconds();
    operation->ReportTimes(ToMilliseconds(operation->m_PerformTime), ToMilliseconds(now - t1),
                           ToMilliseconds(operation->m_IntegrateTime), ToMilliseconds(now - operation->m_StartTime));
    operation->SetState(kPreloadOperationDone);
    operation->InvokeCompletion();
    operation->Release();
    return true;
}

void PreloadManager::UpdatePreloading()
{
    bool mustComplete = false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_LoadQueue)
            mustComplete = operation->MustCompleteNextFrame() || mustComplete;
        for (PreloadManagerOperation* operation : m_IntegrationQueue)
            mustComplete = operation->MustCompleteNextFrame() || mustComplete;
    }
    if (mustComplete)
    {
        WaitForAllAsyncOperationsToComplete();
        return;
    }
    const int32_t budget = GetIntegrationTimeBudget(m_ThreadPriority);
    const int64_t t0 = NowMicroseconds();
    int32_t remaining = budget;
    while (UpdatePreloadingSingleStep(0, remaining))
    {
        remaining = budget - static_cast<int32_t>((NowMicroseconds() - t0) / 1000);
        if (remaining <= 0)
            break;
    }
    GetEngineCallbacks().loadingActivity.Invoke(false);
}

void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    const int32_t saved = m_ThreadPriority;
    SetThreadPriority(kHighPriority);
    for (;;)
    {
        {
            Mutex::AutoLock lock(m_QueueMutex);
            if (m_LoadQueue.empty() && m_IntegrationQueue.empty())
                break;
        }
        UpdatePreloadingSingleStep(2, 16);
        SleepSeconds(0.01);
        bool stillLoading = false;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            stillLoading = !m_LoadQueue.empty() || !m_IntegrationQueue.empty();
        }
        GetEngineCallbacks().loadingActivity.Invoke(stillLoading ? 1 : 0);
    }
    SetThreadPriority(saved);
}

void PreloadManager::Stop()
{
    if (m_Thread.IsRunning())
    {
        m_Thread.RequestStop();
        FullMemoryFence();
        m_WorkSemaphore.Signal();
    }
    for (;;)
    {
        bool integrating = false;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            integrating = !m_IntegrationQueue.empty() && m_IntegrationQueue[0] != nullptr;
        }
        if (!m_Thread.IsRunning() && !integrating)
            break;
        UpdatePreloadingSingleStep(1, 2147483647);
        SleepSeconds(0.01);
    }
    m_Thread.Join(true);
    // Stale posts must not wake a later loading thread.
    m_WorkSemaphore.Destroy();
    m_WorkSemaphore.Create();
    Mutex::AutoLock lock(m_QueueMutex);
    for (PreloadManagerOperation* operation : m_LoadQueue)
    {
        operation->ClearCompletionCallback();
        operation->Release();
    }
    m_LoadQueue.FreeStorage();
    m_ManagedDomain.store(nullptr, std::memory_order_relaxed);
}

PreloadManager& GetPreloadManager()
{
    PreloadManager* manager = g_PreloadManager.load(std::memory_order_acquire);
    if (manager != nullptr)
        return *manager;
    Mutex::AutoLock lock(PreloadManagerCreationMutex());
    manager = g_PreloadManager.load(std::memory_order_acquire);
    if (manager == nullptr)
    {
        void* storage = AllocateMemory(sizeof(PreloadManager), alignof(PreloadManager), kMemManager,
                                       kAllocateOptionNone, __FILE__, __LINE__);
        manager = ::new (storage) PreloadManager();
        g_PreloadManager.store(manager, std::memory_order_release);
    }
    return *manager;
}

void StopPreloadManager()
{
    if (PreloadManager* manager = g_PreloadManager.load(std::memory_order_acquire))
        manager->Stop();
}

void DestroyPreloadManager()
{
    PreloadManager* manager = g_PreloadManager.exchange(nullptr, std::memory_order_acq_rel);
    if (manager == nullptr)
        return;
    manager->~PreloadManager();
    FreeMemory(manager, kMemManager);
}
