#pragma once

#include "Runtime/Threading/SleepSeconds.h"

#include <atomic>
#include <cstddef>
#include <pthread.h>
#include <sched.h>

// Takes the user data; the result becomes the thread's exit value.
typedef void* (*ThreadEntryFunction)(void* userData);

// The scheduling calls behind thread priorities, replaceable so that tests can
// see which calls a priority change makes. POSIX convention: 0 or an error number.
struct ThreadSchedulingCalls
{
    int (*getSchedulingParameters)(pthread_t thread, int* policy, sched_param* parameters);
    int (*setSchedulingParameters)(pthread_t thread, int policy, const sched_param* parameters);
    int (*getMinimumPriority)(int policy);
    int (*getMaximumPriority)(int policy);
};

// Installs `calls` (null: the pthread calls) and returns the set that was active.
const ThreadSchedulingCalls* SetThreadSchedulingCalls(const ThreadSchedulingCalls* calls);

// The platform priority that a priority level selects for a policy whose
// range is [minimum, maximum]; level 2 keeps the recorded default.
int SelectPlatformPriority(int level, int minimum, int maximum, int defaultPriority);

// A named engine thread with an entry function, a priority level and a stop
// request. The owner joins it before destroying it.
class Thread
{
public:
    static const int kDefaultPriority = 2;
    static const std::size_t kDefaultTempAllocatorSize = 65536;

    Thread();
    ~Thread();

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // A stack size of 0 takes the platform's default. The processor mask is
    // recorded only: this platform does not apply it.
    void Start(ThreadEntryFunction entry, void* userData, std::size_t stackSize = 0, int processorMask = 0);

    // With `requestStop` a running thread is first asked to stop. Joining from
    // the thread itself is reported, as is any refused join; the handle is
    // cleared whatever happened.
    void Join(bool requestStop);

    void RequestStop();
    bool IsStopRequested() const { return m_StopRequested.load(std::memory_order_relaxed); }
    bool IsRunning() const { return m_Running.load(std::memory_order_relaxed); }

    // Levels 0 to 5 (2 is the default); applied at once while running.
    void ApplyPriority(int level);
    int GetPriority() const { return m_Priority; }

    void SetTempAllocatorSize(std::size_t size) { m_TempAllocatorSize = size; }
    std::size_t GetTempAllocatorSize() const { return m_TempAllocatorSize; }

    // The name is not copied: it must outlive the thread object.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }

private:
    static void* RunEntry(void* thread);
    void ApplyPlatformPriority();

    pthread_t m_Thread;
    int m_DefaultPlatformPriority;
    int m_ProcessorMask;
    void* m_UserData;
    ThreadEntryFunction m_Entry;
    // Single bytes polled without a lock; each change that others must see is
    // followed by a full fence.
    std::atomic<bool> m_Running;
    std::atomic<bool> m_StopRequested;
    int m_Priority;
    std::size_t m_TempAllocatorSize;
    const char* m_Name;
};
