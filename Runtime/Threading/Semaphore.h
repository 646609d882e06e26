#pragma once

#include <semaphore.h>

// The platform calls behind Semaphore, replaceable so that tests can make them
// fail or be interrupted. Each follows the POSIX convention: 0 on success,
// -1 with errno set on failure.
struct SemaphorePlatformCalls
{
    int (*init)(sem_t* semaphore, int shared, unsigned int value);
    int (*destroy)(sem_t* semaphore);
    int (*wait)(sem_t* semaphore);
    int (*post)(sem_t* semaphore);
};

// Installs `calls` (null: the POSIX calls) and returns the set that was active.
const SemaphorePlatformCalls* SetSemaphorePlatformCalls(const SemaphorePlatformCalls* calls);

// Counting semaphore over one unnamed, process-private platform semaphore.
// Platform failures are reported and never stop the caller: a failed wait
// returns as if signalled.
class Semaphore
{
public:
    Semaphore() { Create(); }
    ~Semaphore() { Destroy(); }

    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Value 0. An owner that must drop pending signals calls Destroy, then Create.
    void Create();
    void Destroy();

    void WaitForSignal();
    void WaitForSignal(int count);

    void Signal();
    void Signal(int count);

private:
    sem_t m_Semaphore;
};
