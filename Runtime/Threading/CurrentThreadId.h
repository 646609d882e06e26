#pragma once

// Header-only: the memory manager (below the threading library) asks which
// thread it runs on to pick a heap side.

#include <pthread.h>

using ThreadId = pthread_t;

// The calling thread's platform identifier.
inline ThreadId CurrentThreadId()
{
    return pthread_self();
}
