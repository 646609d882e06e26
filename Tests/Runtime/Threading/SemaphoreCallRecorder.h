#pragma once

#include "Runtime/Threading/Semaphore.h"

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <vector>

// Installs semaphore calls that run the real ones and record which thread
// waited or posted, for as long as it lives (one at a time per process).
class SemaphoreCallRecorder
{
public:
    SemaphoreCallRecorder();
    ~SemaphoreCallRecorder();

    SemaphoreCallRecorder(const SemaphoreCallRecorder&) = delete;
    SemaphoreCallRecorder& operator=(const SemaphoreCallRecorder&) = delete;

    int Waits() const;
    int Posts() const;
    int WaitsBy(pthread_t thread) const;
    // Waits that have begun (the caller may still be blocked in them).
    int WaitsStartedBy(pthread_t thread) const;
    void Reset();

private:
    const SemaphorePlatformCalls* m_Previous;
};
