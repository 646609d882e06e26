#pragma once
// The process-wide registry of web requests: the live requests and the
// script download handlers waiting for main-thread delivery, each queue
// under its own lock. Made by a runtime initialise entry, destroyed by its
// clean-up.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/RegisteredStatic.h"
#include "Runtime/Threading/Mutex.h"

class DownloadHandler;
class OrvixWebRequest;

class WebRequestManager
{
public:
    WebRequestManager() = default;
    // Requests and handlers are owned by their callers; the queues only
    // forget them.
    virtual ~WebRequestManager() = default;
    WebRequestManager(const WebRequestManager&) = delete;
    WebRequestManager& operator=(const WebRequestManager&) = delete;

    // Any thread.
    size_t GetRequestCount() const;
    size_t GetScriptHandlerCount() const;
    bool IsInitialized() const { return m_Initialized; }
    int32_t GetCurlUserCount() const { return m_CurlUsers.load(std::memory_order_relaxed); }

private:
    dynamic_array<DownloadHandler*> m_ScriptHandlers{kMemWebRequest};
    // Guards m_ScriptHandlers: the transfer threads append, the main thread delivers.
    mutable Mutex m_ScriptHandlerLock;
    // Main thread only.
    bool m_Initialized = false;
    dynamic_array<OrvixWebRequest*> m_Requests{kMemWebRequest};
    // Guards m_Requests: requests register and unregister from any thread.
    mutable Mutex m_RequestLock;
    // Relaxed: a count of users, no other data is published through it.
    std::atomic<int32_t> m_CurlUsers{0};
};

// Null outside the runtime.
WebRequestManager* GetWebRequestManager();
const StaticObjectHolder<WebRequestManager>& GetWebRequestManagerHolder();
