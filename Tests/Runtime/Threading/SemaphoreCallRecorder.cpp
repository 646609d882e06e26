#include "SemaphoreCallRecorder.h"

#include <algorithm>

namespace
{
std::mutex s_Lock;
std::vector<pthread_t> s_Waits;
std::vector<pthread_t> s_StartedWaits;
std::atomic<int> s_Posts{0};

int CountOf(const std::vector<pthread_t>& list, pthread_t thread)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    return static_cast<int>(
        std::count_if(list.begin(), list.end(), [&](pthread_t t) { return pthread_equal(t, thread) != 0; }));
}

int RecordedWait(sem_t* semaphore)
{
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        s_StartedWaits.push_back(pthread_self());
    }
    const int result = sem_wait(semaphore);
    std::lock_guard<std::mutex> lock(s_Lock);
    s_Waits.push_back(pthread_self());
    return result;
}

int RecordedPost(sem_t* semaphore)
{
    s_Posts.fetch_add(1);
    return sem_post(semaphore);
}

const SemaphorePlatformCalls s_RecordingCalls = {&sem_init, &sem_destroy, &RecordedWait, &RecordedPost};
} // namespace

SemaphoreCallRecorder::SemaphoreCallRecorder()
{
    Reset();
    m_Previous = SetSemaphorePlatformCalls(&s_RecordingCalls);
}

SemaphoreCallRecorder::~SemaphoreCallRecorder()
{
    SetSemaphorePlatformCalls(m_Previous);
}

int SemaphoreCallRecorder::Waits() const
{
    std::lock_guard<std::mutex> lock(s_Lock);
    return static_cast<int>(s_Waits.size());
}

int SemaphoreCallRecorder::Posts() const
{
    return s_Posts.load();
}

int SemaphoreCallRecorder::WaitsBy(pthread_t thread) const
{
    return CountOf(s_Waits, thread);
}

int SemaphoreCallRecorder::WaitsStartedBy(pthread_t thread) const
{
    return CountOf(s_StartedWaits, thread);
}

void SemaphoreCallRecorder::Reset()
{
    std::lock_guard<std::mutex> lock(s_Lock);
    s_Waits.clear();
    s_StartedWaits.clear();
    s_Posts.store(0);
}
