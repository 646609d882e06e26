#include "Runtime/Threading/Thread.h"

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threading/MemoryFence.h"

#include <cstdio>

namespace
{
int GetPosixSchedulingParameters(pthread_t thread, int* policy, sched_param* parameters)
{
    return pthread_getschedparam(thread, policy, parameters);
}

int SetPosixSchedulingParameters(pthread_t thread, int policy, const sched_param* parameters)
{
    return pthread_setschedparam(thread, policy, parameters);
}

const ThreadSchedulingCalls kPosixSchedulingCalls = {GetPosixSchedulingParameters, SetPosixSchedulingParameters,
                                                     sched_get_priority_min, sched_get_priority_max};

// Installed before threads change priorities (tests swap it between cases).
std::atomic<const ThreadSchedulingCalls*> g_SchedulingCalls{&kPosixSchedulingCalls};

const ThreadSchedulingCalls& SchedulingCalls()
{
    return *g_SchedulingCalls.load(std::memory_order_acquire);
}

// The line numbers are the ones the engine has always reported for a join.
enum ThreadMessageLine
{
    kSelfJoinLine = 128,
    kJoinErrorLine = 135,
};
} // namespace

const ThreadSchedulingCalls* SetThreadSchedulingCalls(const ThreadSchedulingCalls* calls)
{
    return g_SchedulingCalls.exchange(calls != nullptr ? calls : &kPosixSchedulingCalls, std::memory_order_acq_rel);
}

int SelectPlatformPriority(int level, int minimum, int maximum, int defaultPriority)
{
    switch (level)
    {
    case 1:
        return minimum + (defaultPriority - minimum) / 2;
    case 2:
        return defaultPriority;
    case 4:
    case 5:
        return maximum;
    default: // 0, 3 and anything out of range
        return minimum;
    }
}

Thread::Thread()
    : m_Thread(0), m_DefaultPlatformPriority(0), m_ProcessorMask(0), m_UserData(nullptr), m_Entry(nullptr),
      m_Running(false), m_StopRequested(false), m_Priority(kDefaultPriority),
      m_TempAllocatorSize(kDefaultTempAllocatorSize), m_Name(nullptr)
{
}

Thread::~Thread() = default;

void Thread::Start(ThreadEntryFunction entry, void* userData, std::size_t stackSize, int processorMask)
{
    m_StopRequested.store(false, std::memory_order_relaxed);
    m_Entry = entry;
    m_UserData = userData;
    m_Running.store(true, std::memory_order_relaxed);
    m_DefaultPlatformPriority = 0;
    m_ProcessorMask = processorMask;

    // pthread_create orders everything written above before the new thread runs.
    int error = 0;
    if (stackSize == 0)
    {
        error = pthread_create(&m_Thread, nullptr, RunEntry, this);
    }
    else
    {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, stackSize);
        error = pthread_create(&m_Thread, &attributes, RunEntry, this);
        pthread_attr_destroy(&attributes);
    }

    if (error != 0)
    {
        // Not reported; but no thread means no handle to join and nothing
        // running for an owner to wait on.
        m_Thread = 0;
        m_Running.store(false, std::memory_order_relaxed);
        return;
    }

    if (m_Priority != kDefaultPriority)
        ApplyPlatformPriority();
}

void* Thread::RunEntry(void* context)
{
    Thread* thread = static_cast<Thread*>(context);
    MemoryManager::InitializeWorkerThread(thread->m_TempAllocatorSize);
    void* result = thread->m_Entry(thread->m_UserData);
    // Cleared before the memory clean-up, so an owner that sees it may join at once.
    thread->m_Running.store(false, std::memory_order_relaxed);
    FullMemoryFence();
    MemoryManager::ThreadCleanup();
    return result;
}

void Thread::Join(bool requestStop)
{
    if (requestStop && IsRunning())
        RequestStop();

    if (m_Thread != 0)
    {
        if (pthread_equal(m_Thread, pthread_self()))
        {
            char message[256];
            std::snprintf(message, sizeof(message), "***Thread '%s' tried to join itself!***",
                          m_Name != nullptr ? m_Name : "");
            LogMessage(message, 0, "", kSelfJoinLine, kLogModeError, 0, 0, 0);
        }
        const int error = pthread_join(m_Thread, nullptr);
        if (error != 0)
        {
            char message[64];
            std::snprintf(message, sizeof(message), "Error joining threads: %d", error);
            LogMessage(message, 0, "", kJoinErrorLine, kLogModeError, 0, 0, 0);
        }
    }
    m_Thread = 0;
    m_Running.store(false, std::memory_order_relaxed);
}

void Thread::RequestStop()
{
    m_StopRequested.store(true, std::memory_order_relaxed);
    // Entry functions poll the flag without a lock.
    FullMemoryFence();
}

void Thread::ApplyPriority(int level)
{
    if (level == m_Priority)
        return;
    m_Priority = level;
    if (IsRunning())
        ApplyPlatformPriority();
}

void Thread::ApplyPlatformPriority()
{
    const ThreadSchedulingCalls& calls = SchedulingCalls();
    int policy = 0;
    sched_param parameters = {};
    if (calls.getSchedulingParameters(m_Thread, &policy, &parameters) != 0)
        return;
    const int minimum = calls.getMinimumPriority(policy);
    const int maximum = calls.getMaximumPriority(policy);
    const int target = SelectPlatformPriority(m_Priority, minimum, maximum, m_DefaultPlatformPriority);
    if (target == parameters.sched_priority)
        return;
    parameters.sched_priority = target;
    calls.setSchedulingParameters(m_Thread, policy, &parameters);
}
