#pragma once

// Header-only: the memory manager and the logging path, which sit below the
// player, ask whether they run on the main thread.

#include <pthread.h>

#include <atomic>

// The main thread's identity, stored by the engine's start-up before any other
// engine thread exists. Atomic (relaxed) only so that readers on other threads
// are race-free; the start-up order is what makes the value meaningful.
inline std::atomic<pthread_t> MainThreadID{0};

inline void SetMainThreadID(pthread_t thread)
{
    MainThreadID.store(thread, std::memory_order_relaxed);
}

inline pthread_t GetMainThreadID()
{
    return MainThreadID.load(std::memory_order_relaxed);
}

// The calling thread's identity, asked of the C library once per thread: the
// hot paths that ask IsMainThread per event or per allocation then pay one
// thread-local load instead of a library call.
inline pthread_t CurrentThreadHandle()
{
    static thread_local pthread_t self = 0;
    if (__builtin_expect(self == 0, 0))
        self = pthread_self();
    return self;
}

// True on the thread whose identity is stored; false everywhere before it is stored.
inline bool IsMainThread()
{
    const pthread_t mainThread = GetMainThreadID();
    return mainThread != 0 && pthread_equal(mainThread, CurrentThreadHandle()) != 0;
}
