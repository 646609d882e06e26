#include "Runtime/Threading/BackgroundJobQueue.h"

#include "Runtime/Player/MainThreadID.h"
#include "Runtime/Threading/JobScheduler.h"
#include "Runtime/Threading/JobSystem.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace
{
struct CallbackLog
{
    std::mutex lock;
    std::vector<int> order;
    std::vector<pthread_t> threads;
};

struct Callback
{
    CallbackLog* log;
    int id;
    Callback* queueDuringDrain = nullptr;
};

void RunCallback(void* data)
{
    Callback* callback = static_cast<Callback*>(data);
    {
        std::lock_guard<std::mutex> guard(callback->log->lock);
        callback->log->order.push_back(callback->id);
        callback->log->threads.push_back(pthread_self());
    }
    if (callback->queueDuringDrain != nullptr)
        GetBackgroundJobQueue()->ScheduleMainThreadJob(&RunCallback, callback->queueDuringDrain);
}

struct BackgroundWork
{
    Callback* callbacks;
    int count;
};

void QueueCallbacksFromBackground(void* data)
{
    BackgroundWork* work = static_cast<BackgroundWork*>(data);
    for (int i = 0; i < work->count; ++i)
        GetBackgroundJobQueue()->ScheduleMainThreadJob(&RunCallback, &work->callbacks[i]);
}

class BackgroundJobQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_PreviousMain = GetMainThreadID();
        SetMainThreadID(pthread_self());
        CreateBackgroundJobQueue();
    }
    void TearDown() override
    {
        DestroyBackgroundJobQueue();
        SetMainThreadID(m_PreviousMain);
    }
    pthread_t m_PreviousMain{};
};

TEST_F(BackgroundJobQueueTest, CallbacksFromBackgroundJobsRunOnTheMainThreadInOrder)
{
    CallbackLog log;
    std::vector<Callback> callbacks;
    for (int i = 0; i < 5; ++i)
        callbacks.push_back({&log, i});
    BackgroundWork work = {callbacks.data(), 5};
    JobSyncPoint syncPoint = GetBackgroundJobQueue()->ScheduleJob(&QueueCallbacksFromBackground, &work);
    GetBackgroundJobQueue()->GetScheduler()->WaitForBundle(syncPoint.bundle, syncPoint.version);
    EXPECT_TRUE(log.order.empty()) << "nothing runs before the drain";
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    EXPECT_EQ(log.order, (std::vector<int>{0, 1, 2, 3, 4}));
    for (pthread_t thread : log.threads)
        EXPECT_TRUE(pthread_equal(thread, pthread_self()));
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    EXPECT_EQ(log.order.size(), 5u) << "each callback runs once";
}

TEST_F(BackgroundJobQueueTest, CallbackQueuedDuringTheDrainRunsInTheSameDrain)
{
    CallbackLog log;
    Callback later = {&log, 2};
    Callback first = {&log, 1, &later};
    GetBackgroundJobQueue()->ScheduleMainThreadJob(&RunCallback, &first);
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    EXPECT_EQ(log.order, (std::vector<int>{1, 2}));
    // Recycled nodes serve later callbacks.
    GetBackgroundJobQueue()->ScheduleMainThreadJob(&RunCallback, &first);
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    EXPECT_EQ(log.order, (std::vector<int>{1, 2, 1, 2}));
}

TEST_F(BackgroundJobQueueTest, DestroyingWithPendingCallbacksCallsNone)
{
    CallbackLog log;
    Callback callbacks[3] = {{&log, 0}, {&log, 1}, {&log, 2}};
    GetBackgroundJobQueue()->ScheduleMainThreadJob(&RunCallback, &callbacks[0]);
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    for (Callback& callback : callbacks)
        GetBackgroundJobQueue()->ScheduleMainThreadJob(&RunCallback, &callback);
    DestroyBackgroundJobQueue(); // the leak checker sees every node and record freed
    EXPECT_EQ(GetBackgroundJobQueue(), nullptr);
    EXPECT_EQ(log.order, (std::vector<int>{0}));
}
} // namespace
