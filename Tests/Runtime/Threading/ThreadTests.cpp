#include "Runtime/Threading/Thread.h"

#include "MessageCapture.h"
#include "Runtime/Threading/CurrentThreadId.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The test binary links with --wrap for the two memory-manager calls of the
// thread entry wrapper (see Runtime/Threading/CMakeLists.txt), so the calls
// that Thread.cpp makes arrive here first.
extern "C" void __real__ZN13MemoryManager22InitializeWorkerThreadEm(std::size_t stackSize);
extern "C" void __real__ZN13MemoryManager13ThreadCleanupEv();

namespace
{
struct WrapperEvent
{
    std::string what;
    pthread_t thread;
    std::size_t size;
    bool threadRunning; // the Thread's running flag when the event happened
};

std::mutex s_EventLock;
std::vector<WrapperEvent> s_Events;
std::atomic<Thread*> s_WatchedThread{nullptr};

void Record(const char* what, std::size_t size)
{
    Thread* watched = s_WatchedThread.load();
    std::lock_guard<std::mutex> lock(s_EventLock);
    s_Events.push_back({what, pthread_self(), size, watched != nullptr && watched->IsRunning()});
}
} // namespace

extern "C" void __wrap__ZN13MemoryManager22InitializeWorkerThreadEm(std::size_t stackSize)
{
    Record("initialize", stackSize);
    __real__ZN13MemoryManager22InitializeWorkerThreadEm(stackSize);
}

extern "C" void __wrap__ZN13MemoryManager13ThreadCleanupEv()
{
    Record("cleanup", 0);
    __real__ZN13MemoryManager13ThreadCleanupEv();
}

namespace
{
class ThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::lock_guard<std::mutex> lock(s_EventLock);
        s_Events.clear();
    }
    void TearDown() override { s_WatchedThread.store(nullptr); }

    static std::vector<WrapperEvent> Events()
    {
        std::lock_guard<std::mutex> lock(s_EventLock);
        return s_Events;
    }
};

TEST_F(ThreadTest, StartsIdleWithTheDefaults)
{
    Thread thread;
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.IsStopRequested());
    EXPECT_EQ(thread.GetPriority(), 2);
    EXPECT_EQ(thread.GetTempAllocatorSize(), 65536u);
    EXPECT_EQ(thread.GetName(), nullptr);
}

void* RecordEntry(void* userData)
{
    Record("entry", reinterpret_cast<std::uintptr_t>(userData));
    return userData;
}

TEST_F(ThreadTest, EntryWrapperSetsUpAndCleansUpTheThreadsMemoryAroundTheEntry)
{
    Thread thread;
    s_WatchedThread.store(&thread);
    thread.SetTempAllocatorSize(12345);
    thread.Start(RecordEntry, reinterpret_cast<void*>(std::uintptr_t{77}));
    thread.Join(false);

    const std::vector<WrapperEvent> events = Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].what, "initialize");
    EXPECT_EQ(events[0].size, 12345u) << "the thread's temporary allocator size";
    EXPECT_EQ(events[1].what, "entry");
    EXPECT_EQ(events[1].size, 77u) << "the user data";
    EXPECT_EQ(events[2].what, "cleanup");
    EXPECT_FALSE(events[2].threadRunning) << "the running flag is cleared before the memory clean-up";
    for (const WrapperEvent& event : events)
    {
        EXPECT_TRUE(pthread_equal(event.thread, events[0].thread));
        EXPECT_FALSE(pthread_equal(event.thread, pthread_self())) << event.what << " ran on the new thread";
    }
}

void* RunUntilStopRequested(void* userData)
{
    Thread* thread = static_cast<Thread*>(userData);
    while (!thread->IsStopRequested())
        SleepSeconds(0.001);
    return nullptr;
}

TEST_F(ThreadTest, JoinWithStopRequestEndsAPollingThreadAndAStartClearsTheRequest)
{
    Thread thread;
    thread.Start(RunUntilStopRequested, &thread);
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.IsStopRequested());
    thread.Join(true);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(thread.IsStopRequested());

    // It may be started again; the start clears the stop request.
    thread.Start(RunUntilStopRequested, &thread);
    EXPECT_FALSE(thread.IsStopRequested());
    thread.RequestStop();
    EXPECT_TRUE(thread.IsStopRequested());
    thread.Join(false);
    EXPECT_FALSE(thread.IsRunning());
}

void* ReturnAtOnce(void*)
{
    return nullptr;
}

TEST_F(ThreadTest, RunningFlagFallsWhenTheEntryReturns)
{
    Thread thread;
    thread.Start(ReturnAtOnce, nullptr);
    while (thread.IsRunning())
        SleepSeconds(0.001);
    MessageCapture capture;
    thread.Join(false);
    EXPECT_TRUE(capture.Messages().empty());
}

TEST_F(ThreadTest, JoinOfANeverStartedThreadDoesNothing)
{
    MessageCapture capture;
    Thread thread;
    thread.Join(false);
    thread.Join(true);
    EXPECT_TRUE(capture.Messages().empty());
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.IsStopRequested()) << "nothing to stop";
}

struct SelfJoinContext
{
    Thread* thread;
    pthread_t self;
    std::atomic<bool> done{false};
};

void* JoinItself(void* userData)
{
    SelfJoinContext* context = static_cast<SelfJoinContext*>(userData);
    context->self = pthread_self();
    context->thread->Join(false);
    context->done.store(true);
    return nullptr;
}

TEST_F(ThreadTest, SelfJoinIsReportedThenTheRefusalAndTheHandleIsCleared)
{
#if defined(__SANITIZE_THREAD__)
    // Its join interceptor retires a thread on a refused self-join, so the
    // thread can be neither reaped nor left alone without a report.
    GTEST_SKIP() << "not meaningful under ThreadSanitizer";
#endif
    Thread thread;
    thread.SetName("Loader");
    SelfJoinContext context;
    context.thread = &thread;
    MessageCapture capture;
    thread.Start(JoinItself, &context);
    while (!context.done.load())
        SleepSeconds(0.001);

    const std::vector<MessageCapture::Message> messages = capture.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "***Thread 'Loader' tried to join itself!***");
    EXPECT_EQ(messages[0].line, 128);
    EXPECT_EQ(messages[1].text, "Error joining threads: " + std::to_string(EDEADLK));
    EXPECT_EQ(messages[1].line, 135);
    for (const MessageCapture::Message& message : messages)
    {
        EXPECT_EQ(message.mode, kLogModeError);
        EXPECT_EQ(message.file, "");
    }

    // The handle is gone: the owner's join does nothing more.
    thread.Join(false);
    EXPECT_EQ(capture.Messages().size(), 2u);
    // Reap the platform thread that nobody joined.
    pthread_join(context.self, nullptr);
}

void* ReportStackSize(void* userData)
{
    pthread_attr_t attributes;
    std::size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0)
    {
        pthread_attr_getstacksize(&attributes, &size);
        pthread_attr_destroy(&attributes);
    }
    *static_cast<std::size_t*>(userData) = size;
    return nullptr;
}

TEST_F(ThreadTest, NonZeroStackSizeIsGivenToThePlatformThread)
{
    const std::size_t kStackSize = 1024 * 1024;
    std::size_t observed = 0;
    Thread thread;
    thread.Start(ReportStackSize, &observed, kStackSize);
    thread.Join(false);
    EXPECT_EQ(observed, kStackSize);
}

void* MarkRan(void* userData)
{
    static_cast<std::atomic<bool>*>(userData)->store(true);
    return nullptr;
}

TEST_F(ThreadTest, FailedCreationLeavesNothingToJoinOrWaitFor)
{
    // No platform can map a 64 TB stack.
    const std::size_t kImpossibleStack = std::size_t{1} << 46;
    std::atomic<bool> ran{false};
    MessageCapture capture;
    Thread thread;
    thread.Start(MarkRan, &ran, kImpossibleStack);
    EXPECT_FALSE(thread.IsRunning());
    thread.Join(false);
    EXPECT_TRUE(capture.Messages().empty()) << "creation failures are not reported";
    EXPECT_FALSE(ran.load());

    // The object is still usable.
    thread.Start(MarkRan, &ran);
    thread.Join(false);
    EXPECT_TRUE(ran.load());
}

TEST_F(ThreadTest, CurrentThreadIdNamesTheCallingThread)
{
    const ThreadId here = CurrentThreadId();
    EXPECT_TRUE(pthread_equal(here, pthread_self()));
    ThreadId there = here;
    std::thread other([&] { there = CurrentThreadId(); });
    other.join();
    EXPECT_FALSE(pthread_equal(here, there));
}

// Scripted scheduling: the thread runs under a policy whose range is 10..90
// at priority 50; every call is recorded.
struct SchedulingLog
{
    int gets = 0;
    int sets = 0;
    int setPolicy = -1;
    int setPriority = -1;
    int currentPriority = 50;
    pthread_t target = 0;
};
SchedulingLog s_Scheduling;
std::mutex s_SchedulingLock;

int ScriptedGet(pthread_t thread, int* policy, sched_param* parameters)
{
    std::lock_guard<std::mutex> lock(s_SchedulingLock);
    ++s_Scheduling.gets;
    s_Scheduling.target = thread;
    *policy = SCHED_RR;
    parameters->sched_priority = s_Scheduling.currentPriority;
    return 0;
}

int ScriptedSet(pthread_t thread, int policy, const sched_param* parameters)
{
    std::lock_guard<std::mutex> lock(s_SchedulingLock);
    ++s_Scheduling.sets;
    s_Scheduling.target = thread;
    s_Scheduling.setPolicy = policy;
    s_Scheduling.setPriority = parameters->sched_priority;
    s_Scheduling.currentPriority = parameters->sched_priority;
    return 0;
}

int ScriptedMinimum(int)
{
    return 10;
}

int ScriptedMaximum(int)
{
    return 90;
}

const ThreadSchedulingCalls kScriptedScheduling = {ScriptedGet, ScriptedSet, ScriptedMinimum, ScriptedMaximum};

class ThreadPriorityTest : public ThreadTest
{
protected:
    void SetUp() override
    {
        ThreadTest::SetUp();
        s_Scheduling = SchedulingLog();
        m_Previous = SetThreadSchedulingCalls(&kScriptedScheduling);
    }
    void TearDown() override
    {
        SetThreadSchedulingCalls(m_Previous);
        ThreadTest::TearDown();
    }
    SchedulingLog Log()
    {
        std::lock_guard<std::mutex> lock(s_SchedulingLock);
        return s_Scheduling;
    }

    const ThreadSchedulingCalls* m_Previous = nullptr;
};

struct PriorityCase
{
    int level;
    int expectedPriority; // -1: no scheduling call at all
};

// The recorded default priority is 0, so level 1 lies halfway from 10 to 0,
// halved toward zero: 10 + (0 - 10) / 2 = 5.
const PriorityCase kStartCases[] = {
    {0, 10}, {1, 5}, {2, -1}, {3, 10}, {4, 90}, {5, 90}, {9, 10}, {-1, 10},
};

TEST_F(ThreadPriorityTest, LevelAppliedAtStartSelectsThePlatformPriority)
{
    for (const PriorityCase& priorityCase : kStartCases)
    {
        SCOPED_TRACE(priorityCase.level);
        s_Scheduling = SchedulingLog();
        Thread thread;
        thread.ApplyPriority(priorityCase.level); // not running: only stored
        EXPECT_EQ(Log().gets, 0);
        EXPECT_EQ(thread.GetPriority(), priorityCase.level);
        thread.Start(RunUntilStopRequested, &thread);
        const SchedulingLog log = Log();
        if (priorityCase.expectedPriority < 0)
        {
            EXPECT_EQ(log.gets, 0) << "level 2 at start makes no scheduling call";
            EXPECT_EQ(log.sets, 0);
        }
        else
        {
            EXPECT_EQ(log.gets, 1);
            ASSERT_EQ(log.sets, 1);
            EXPECT_EQ(log.setPolicy, SCHED_RR) << "the policy stays";
            EXPECT_EQ(log.setPriority, priorityCase.expectedPriority);
        }
        thread.Join(true);
    }
}

TEST_F(ThreadPriorityTest, PriorityAlreadyInPlaceIsNotSetAgain)
{
    s_Scheduling.currentPriority = 90;
    Thread thread;
    thread.ApplyPriority(4);
    thread.Start(RunUntilStopRequested, &thread);
    EXPECT_EQ(Log().gets, 1);
    EXPECT_EQ(Log().sets, 0);
    thread.Join(true);
}

TEST_F(ThreadPriorityTest, ChangeWhileRunningAppliesAtOnce)
{
    Thread thread;
    thread.Start(RunUntilStopRequested, &thread);
    EXPECT_EQ(Log().gets, 0);

    thread.ApplyPriority(2);
    EXPECT_EQ(Log().gets, 0) << "the same level changes nothing";

    thread.ApplyPriority(5);
    EXPECT_EQ(Log().sets, 1);
    EXPECT_EQ(Log().setPriority, 90);

    thread.ApplyPriority(2);
    EXPECT_EQ(Log().sets, 2);
    EXPECT_EQ(Log().setPriority, 0) << "level 2 while running selects the recorded default";
    thread.Join(true);

    thread.ApplyPriority(0);
    EXPECT_EQ(Log().gets, 2) << "not running: stored only";
    EXPECT_EQ(thread.GetPriority(), 0);
}

TEST(SelectPlatformPriorityTest, FollowsTheLevelTable)
{
    struct Case
    {
        int level, minimum, maximum, defaultPriority, expected;
    };
    const Case kCases[] = {
        {0, 1, 99, 0, 1},   {1, 1, 99, 0, 1}, {1, -20, 19, 7, -7}, {1, 10, 90, 40, 25},
        {2, 1, 99, 33, 33}, {3, 1, 99, 0, 1}, {4, 1, 99, 0, 99},   {5, 1, 99, 0, 99},
        {6, 1, 99, 0, 1},   {9, 1, 99, 0, 1}, {-3, 1, 99, 0, 1},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(SelectPlatformPriority(c.level, c.minimum, c.maximum, c.defaultPriority), c.expected)
            << "level " << c.level << " in " << c.minimum << ".." << c.maximum << " default " << c.defaultPriority;
}

} // namespace
