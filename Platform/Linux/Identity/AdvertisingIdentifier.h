#pragma once
// The device's advertising identifier and whether ad tracking is allowed,
// delivered asynchronously to managed delegates and native listeners. A back
// end fills the result and completes a query; none exists on this platform,
// so requests answer false and their callers wait until shut-down.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/ManagedHandle.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Threading/Mutex.h"

class AdvertisingIdentifierService;

class AdvertisingIdentifierListener
{
public:
    virtual void OnAdvertisingIdentifier(AdvertisingIdentifierService& service, bool trackingEnabled,
                                         const EngineString& error) = 0;

protected:
    ~AdvertisingIdentifierListener() = default;
};

class AdvertisingIdentifierService
{
public:
    enum State : int32_t
    {
        kStateIdle = 0,
        kStateWaiting = 1,
        kStateTrackingQueried = 3,
    };

    // A cached result is handed out for this long (strictly more expires it).
    static constexpr float kResultLifetimeSeconds = 120.0f;

    using ClockFunction = double (*)();
    // The clock is seconds since its first reading (the wall clock by default).
    explicit AdvertisingIdentifierService(ClockFunction clock = nullptr);
    ~AdvertisingIdentifierService();
    AdvertisingIdentifierService(const AdvertisingIdentifierService&) = delete;
    AdvertisingIdentifierService& operator=(const AdvertisingIdentifierService&) = delete;

    // Main thread. Keeps the delegate; a valid cached result is delivered at
    // once, otherwise the service waits. True when the state is then not 1.
    bool RequestAdvertisingIdentifierAsync(ManagedObjectRef delegate);
    // Any thread; the same for a native listener.
    bool RegisterListener(AdvertisingIdentifierListener* listener);

    // Back-end side.
    void StartQuery();
    void SetTrackingQuery(bool tracking);
    void SetResult(const char* identifier, bool trackingEnabled);
    void SetError(const char* error);
    void CompleteQuery();
    void OnQueryUnavailable() { m_State = kStateWaiting; }
    void OnQueryCancelled() { m_State = kStateWaiting; }
    bool NeedsQuery();
    // Main thread: invokes every waiting delegate's "Invoke" and empties the list.
    void DeliverToManagedDelegates();
    // Calls every waiting listener under the mutex and empties the list.
    void DeliverToNativeListeners();

    int32_t GetState() const { return m_State; }
    bool HasCachedResult() const { return m_ResultCached; }
    bool IsQueryRunning() const { return m_QueryRunning; }
    const EngineString& GetAdvertisingIdentifier() const { return m_AdvertisingID; }
    bool IsTrackingEnabled() const { return m_TrackingEnabled; }
    size_t GetWaitingDelegateCount() const { return m_ManagedDelegates.size(); }
    size_t GetWaitingListenerCount();

private:
    // Clears the cached flag once the result has outlived its lifetime.
    void ExpireCachedResult();
    float Now() const;
    static void CompleteQueryJob(void* service);
    static void DeliverToManagedDelegatesJob(void* service);

    EngineString m_AdvertisingID;
    bool m_TrackingEnabled;
    EngineString m_Error;
    float m_ResultTime;
    bool m_ResultCached;
    bool m_QueryRunning;
    int32_t m_State;
    // Main thread only.
    dynamic_array<ManagedHandle> m_ManagedDelegates;
    // Guarded by m_ListenerMutex; listeners are called while it is held.
    dynamic_array<AdvertisingIdentifierListener*> m_NativeListeners;
    Mutex m_ListenerMutex;
    ClockFunction m_Clock;
};

// The process's service, made at start-up and destroyed at shut-down; null outside.
AdvertisingIdentifierService* GetAdvertisingIdentifierService();
