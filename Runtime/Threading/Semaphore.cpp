#include "Runtime/Threading/Semaphore.h"

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Threading/MemoryFence.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
const SemaphorePlatformCalls kPosixSemaphoreCalls = {sem_init, sem_destroy, sem_wait, sem_post};

// Installed once before the threads that use semaphores start (tests swap it
// between cases); read without a lock.
std::atomic<const SemaphorePlatformCalls*> g_SemaphoreCalls{&kPosixSemaphoreCalls};

const SemaphorePlatformCalls& Calls()
{
    return *g_SemaphoreCalls.load(std::memory_order_acquire);
}

// The line numbers are the ones the engine has always reported for each verb.
enum SemaphoreMessageLine
{
    kOpenLine = 40,
    kDestroyLine = 46,
    kWaitLine = 56,
    kPostLine = 62,
};

void ReportSemaphoreFailure(const char* verb, int errorNumber, int line)
{
    char errorText[128];
    const char* errorDescription = strerror_r(errorNumber, errorText, sizeof(errorText));
    char message[256];
    std::snprintf(message, sizeof(message), "Failed to %s a semaphore (%s)\n", verb, errorDescription);
    LogMessage(message, 0, "", line, kLogModeError, 0, 0, 0);
}

// One wait: retried while a signal interrupts it; any other failure is
// reported and counts as the wait.
void WaitOnce(sem_t* semaphore)
{
    while (Calls().wait(semaphore) != 0)
    {
        const int errorNumber = errno;
        if (errorNumber == EINTR)
            continue;
        ReportSemaphoreFailure("wait on", errorNumber, kWaitLine);
        return;
    }
}
} // namespace

const SemaphorePlatformCalls* SetSemaphorePlatformCalls(const SemaphorePlatformCalls* calls)
{
    return g_SemaphoreCalls.exchange(calls != nullptr ? calls : &kPosixSemaphoreCalls, std::memory_order_acq_rel);
}

void Semaphore::Create()
{
    if (Calls().init(&m_Semaphore, 0, 0) != 0)
        ReportSemaphoreFailure("open", errno, kOpenLine);
}

void Semaphore::Destroy()
{
    if (Calls().destroy(&m_Semaphore) != 0)
        ReportSemaphoreFailure("destroy", errno, kDestroyLine);
}

void Semaphore::WaitForSignal()
{
    WaitOnce(&m_Semaphore);
    // Whatever the signaller wrote before its post is visible after the wait.
    FullMemoryFence();
}

void Semaphore::WaitForSignal(int count)
{
    for (int i = 0; i < count; ++i)
        WaitOnce(&m_Semaphore);
    FullMemoryFence();
}

void Semaphore::Signal()
{
    // Publishes the signaller's writes before the waiter can wake.
    FullMemoryFence();
    if (Calls().post(&m_Semaphore) != 0)
        ReportSemaphoreFailure("post to", errno, kPostLine);
}

void Semaphore::Signal(int count)
{
    FullMemoryFence();
    for (int i = 0; i < count; ++i)
    {
        if (Calls().post(&m_Semaphore) != 0)
            ReportSemaphoreFailure("post to", errno, kPostLine);
    }
}
