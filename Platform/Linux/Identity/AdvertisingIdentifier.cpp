#include "Platform/Linux/Identity/AdvertisingIdentifier.h"

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Threading/BackgroundJobQueue.h"

#include <chrono>
#include <new>
#include <utility>

namespace
{
double ElapsedWallClockSeconds()
{
    static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Written by the start-up and shut-down entries on the main thread only.
AdvertisingIdentifierService* g_Service = nullptr;

void CreateService(void*)
{
    void* memory =
        AllocateMemory(sizeof(AdvertisingIdentifierService), 16, kMemManager, kAllocateOptionNone, __FILE__, __LINE__);
    if (memory != nullptr)
        g_Service = new (memory) AdvertisingIdentifierService();
}

void DestroyService(void*)
{
    DeleteLabelled(g_Service, kMemManager);
    g_Service = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_ServiceEntry(CreateService, DestroyService);
} // namespace

AdvertisingIdentifierService* GetAdvertisingIdentifierService()
{
    return g_Service;
}

AdvertisingIdentifierService::AdvertisingIdentifierService(ClockFunction clock)
    : m_AdvertisingID(kMemString), m_TrackingEnabled(false), m_Error(kMemString), m_ResultTime(0.0f),
      m_ResultCached(false), m_QueryRunning(false), m_State(kStateIdle), m_ManagedDelegates(kMemDefault),
      m_NativeListeners(kMemDefault), m_Clock(clock != nullptr ? clock : ElapsedWallClockSeconds)
{
}

AdvertisingIdentifierService::~AdvertisingIdentifierService()
{
    for (ManagedHandle& handle : m_ManagedDelegates)
        FreeManagedHandle(handle);
}

float AdvertisingIdentifierService::Now() const
{
    return static_cast<float>(m_Clock());
}

void AdvertisingIdentifierService::ExpireCachedResult()
{
    if (m_ResultCached && Now() - m_ResultTime > kResultLifetimeSeconds)
        m_ResultCached = false;
}

bool AdvertisingIdentifierService::NeedsQuery()
{
    ExpireCachedResult();
    return !m_ResultCached;
}

bool AdvertisingIdentifierService::RequestAdvertisingIdentifierAsync(ManagedObjectRef delegate)
{
    ManagedHandle handle;
    NewStrongManagedHandle(handle, delegate);
    m_ManagedDelegates.push_back(handle);
    ExpireCachedResult();
    if (m_ResultCached)
        DeliverToManagedDelegates();
    else
        m_State = kStateWaiting;
    return m_State != kStateWaiting;
}

bool AdvertisingIdentifierService::RegisterListener(AdvertisingIdentifierListener* listener)
{
    {
        // The list is shared with the query's completion on a job thread.
        Mutex::AutoLock lock(m_ListenerMutex);
        m_NativeListeners.push_back(listener);
    }
    ExpireCachedResult();
    if (m_ResultCached)
        DeliverToNativeListeners();
    else
        m_State = kStateWaiting;
    return m_State != kStateWaiting;
}

size_t AdvertisingIdentifierService::GetWaitingListenerCount()
{
    Mutex::AutoLock lock(m_ListenerMutex);
    return m_NativeListeners.size();
}

void AdvertisingIdentifierService::StartQuery()
{
    m_QueryRunning = true;
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ScheduleJob(CompleteQueryJob, this);
    else
        CompleteQuery();
}

void AdvertisingIdentifierService::SetTrackingQuery(bool tracking)
{
    Mutex::AutoLock lock(m_ListenerMutex);
    if (tracking)
    {
        m_State = kStateTrackingQueried;
        StartQuery();
    }
    else
    {
        m_State = kStateIdle;
    }
}

void AdvertisingIdentifierService::SetResult(const char* identifier, bool trackingEnabled)
{
    m_AdvertisingID = EngineString(identifier != nullptr ? identifier : "");
    m_TrackingEnabled = trackingEnabled;
}

void AdvertisingIdentifierService::SetError(const char* error)
{
    m_State = kStateWaiting;
    m_Error = EngineString(error != nullptr ? error : "");
}

void AdvertisingIdentifierService::CompleteQueryJob(void* service)
{
    static_cast<AdvertisingIdentifierService*>(service)->CompleteQuery();
}

void AdvertisingIdentifierService::DeliverToManagedDelegatesJob(void* service)
{
    static_cast<AdvertisingIdentifierService*>(service)->DeliverToManagedDelegates();
}

void AdvertisingIdentifierService::CompleteQuery()
{
    m_QueryRunning = false;
    m_State = kStateWaiting;
    if (m_AdvertisingID.empty())
    {
        // Nothing to hand out: everyone keeps waiting.
        m_ResultCached = false;
        return;
    }
    m_ResultCached = true;
    m_ResultTime = Now();
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ScheduleMainThreadJob(DeliverToManagedDelegatesJob, this);
    else
        DeliverToManagedDelegates();
    DeliverToNativeListeners();
}

void AdvertisingIdentifierService::DeliverToManagedDelegates()
{
    // Taken out first: a delegate that requests again joins a fresh list
    // instead of growing the one being walked.
    dynamic_array<ManagedHandle> delegates(std::move(m_ManagedDelegates));
    for (ManagedHandle& handle : delegates)
    {
        ManagedObjectRef delegate =
            handle.mode == kManagedHandleStrong ? handle.target : GetManagedHandleTarget(handle.handle);
        if (delegate != nullptr)
        {
            // A raised exception is logged by the call; the next delegate still runs.
            ManagedCall call;
            call.InitForObject(delegate, "Invoke");
            call.AddCString(m_AdvertisingID.c_str());
            call.AddBool(m_TrackingEnabled);
            call.AddCString(m_Error.c_str());
            call.Invoke();
        }
        FreeManagedHandle(handle);
    }
}

void AdvertisingIdentifierService::DeliverToNativeListeners()
{
    // Held while the listeners run (the mutex is recursive, so a listener may
    // register again; it joins the fresh list).
    Mutex::AutoLock lock(m_ListenerMutex);
    dynamic_array<AdvertisingIdentifierListener*> listeners(std::move(m_NativeListeners));
    for (AdvertisingIdentifierListener* listener : listeners)
    {
        if (listener != nullptr)
            listener->OnAdvertisingIdentifier(*this, m_TrackingEnabled, m_Error);
    }
}
