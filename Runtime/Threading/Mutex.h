#pragma once

// Header-only on purpose: the memory manager and the message entry point sit
// below the threading library and lock with this mutex, so it must not pull in
// a single symbol of orvix_threading.

#include <pthread.h>

// Recursive: the owning thread may lock again and must unlock as often as it
// locked. Engine objects embed it by value.
class Mutex
{
public:
    Mutex()
    {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init(&attributes);
        pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutex_init(&m_Mutex, &attributes);
        pthread_mutexattr_destroy(&attributes);
    }

    ~Mutex() { pthread_mutex_destroy(&m_Mutex); }

    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() { pthread_mutex_lock(&m_Mutex); }
    void Unlock() { pthread_mutex_unlock(&m_Mutex); }

    // True when the lock was acquired.
    bool TryLock() { return pthread_mutex_trylock(&m_Mutex) == 0; }

    // For sections far shorter than a sleep on a taken lock and the wake-up
    // that ends it: a few tries first, then the sleep.
    void LockAfterBriefSpin()
    {
        constexpr int kTries = 64;
        for (int attempt = 0; attempt < kTries; ++attempt)
        {
            if (TryLock())
                return;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        Lock();
    }

    // Waits until another thread has left the critical section this mutex guards.
    void BlockUntilUnlocked()
    {
        Lock();
        Unlock();
    }

    // Holds the mutex for the lifetime of the guard.
    class AutoLock
    {
    public:
        explicit AutoLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
        ~AutoLock() { m_Mutex.Unlock(); }

        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        Mutex& m_Mutex;
    };

    // AutoLock taken by LockAfterBriefSpin.
    class BriefAutoLock
    {
    public:
        explicit BriefAutoLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.LockAfterBriefSpin(); }
        ~BriefAutoLock() { m_Mutex.Unlock(); }

        BriefAutoLock(const BriefAutoLock&) = delete;
        BriefAutoLock& operator=(const BriefAutoLock&) = delete;

    private:
        Mutex& m_Mutex;
    };

private:
    pthread_mutex_t m_Mutex;
};
