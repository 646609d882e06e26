#include "Runtime/Assets/PreloadManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Assets/PreloadManagerFrameCalls.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/ScriptingRuntimeVersion.h"
#include "Runtime/Threading/SleepSeconds.h"

namespace
{
// What the operations did, in order, from both threads.
class EventLog
{
public:
    void Add(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Events.push_back(event);
    }
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Events;
    }

private:
    std::mutex m_Mutex;
    std::vector<std::string> m_Events;
};

class RecordingOperation : public PreloadManagerOperation
{
public:
    RecordingOperation(EventLog& log, const char* name, int32_t priority = 0)
        : PreloadManagerOperation(kMemTest), log(log), name(name)
    {
        SetPriority(priority);
    }

    void Perform() override
    {
        while (holdPerform.load())
            SleepSeconds(0.001);
        log.Add(name + ".Perform");
    }
    bool IntegrateTimeSliced(int32_t) override { return integrateFinished.load(); }
    void IntegrateMainThread() override
    {
        doneDuringIntegration = IsDone();
        log.Add(name + ".Integrate");
    }
    void ReportTimes(float, float, float, float) override
    {
        doneDuringReport = IsDone();
        log.Add(name + ".Report");
    }
    bool GetAllowSceneActivation() override { return allowActivation.load(); }
    bool MustCompleteNextFrame() override { return mustComplete; }
    bool AllowsConcurrentLoading() override { return concurrent; }

    EventLog& log;
    std::string name;
    std::atomic<bool> holdPerform{false};
    std::atomic<bool> integrateFinished{true};
    std::atomic<bool> allowActivation{true};
    bool mustComplete = false;
    bool concurrent = true;
    bool doneDuringIntegration = true;
    bool doneDuringReport = true;
};

// Operations live on the stack: the test holds the creator's reference and
// checks that the queue gave its own back.
class PreloadManagerTest : public ::testing::Test
{
protected:
    void TearDown() override { manager.Stop(); }

    // Steps until the operation is done or the time runs out.
    bool StepUntilDone(PreloadManagerOperation& operation)
    {
        for (int i = 0; i < 2000 && !operation.IsDone(); ++i)
        {
            manager.UpdatePreloadingSingleStep(0, 100);
            SleepSeconds(0.001);
        }
        return operation.IsDone();
    }

    EventLog log;
    PreloadManager manager;
};

TEST_F(PreloadManagerTest, HighestPriorityFirstAndTiesInQueuingOrder)
{
    RecordingOperation a(log, "a", 0);
    RecordingOperation b(log, "b", 5);
    RecordingOperation c(log, "c", 5);
    RecordingOperation d(log, "d", 0);
    for (RecordingOperation* operation : {&a, &b, &c, &d})
        manager.AddToQueue(operation);
    EXPECT_EQ(a.GetReferenceCount(), 2) << "the queue holds one";
    EXPECT_TRUE(manager.IsLoadingOrQueued());
    manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_FALSE(manager.IsLoadingOrQueued());
    std::vector<std::string> performed;
    std::vector<std::string> integrated;
    for (const std::string& event : log.Events())
    {
        if (event.find(".Report") == std::string::npos)
            (event.find(".Perform") != std::string::npos ? performed : integrated).push_back(event.substr(0, 1));
    }
    EXPECT_EQ(performed, (std::vector<std::string>{"b", "c", "a", "d"})) << "all were queued before the thread started";
    EXPECT_EQ(integrated, performed) << "integrated in take-up order";
    for (RecordingOperation* operation : {&a, &b, &c, &d})
    {
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(operation->GetReferenceCount(), 1) << "the queue's reference was released";
        EXPECT_FALSE(operation->doneDuringIntegration);
        EXPECT_FALSE(operation->doneDuringReport) << "done only after the report";
    }
}

TEST_F(PreloadManagerTest, CompletionRunsTheListenerOnceAfterDone)
{
    RecordingOperation operation(log, "op");
    struct Listener
    {
        RecordingOperation* operation = nullptr;
        int released = 0;
        bool doneAtRelease = false;
    } listener;
    listener.operation = &operation;
    operation.SetCompletionCallback([](Object*, void*) {}, nullptr, &listener, [](void* data) {
        auto* record = static_cast<Listener*>(data);
        ++record->released;
        record->doneAtRelease = record->operation->IsDone();
    });
    manager.AddToQueue(&operation);
    EXPECT_FALSE(operation.IsDone());
    ASSERT_TRUE(StepUntilDone(operation));
    EXPECT_EQ(listener.released, 1);
    EXPECT_TRUE(listener.doneAtRelease) << "done before the completion is reported";
    EXPECT_FALSE(operation.HasCompletionCallback());
    EXPECT_FLOAT_EQ(operation.GetProgress(), 0.0f) << "the kind writes its own progress";
}

TEST_F(PreloadManagerTest, HeldBackActivationBlocksLaterOperationsUntilAWaitCompletesIt)
{
    RecordingOperation first(log, "first");
    RecordingOperation second(log, "second");
    first.allowActivation = false;
    manager.AddToQueue(&first);
    manager.AddToQueue(&second);
    for (int i = 0; i < 200 && log.Events().size() < 2; ++i)
    {
        manager.UpdatePreloadingSingleStep(0, 10);
        SleepSeconds(0.001);
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(manager.UpdatePreloadingSingleStep(0, 10));
    EXPECT_EQ(log.Events(), (std::vector<std::string>{"first.Perform", "second.Perform"}))
        << "both performed, neither integrated";
    EXPECT_FALSE(first.IsDone());
    EXPECT_FALSE(second.IsDone());
    manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(first.IsDone());
    EXPECT_TRUE(second.IsDone());
    EXPECT_EQ(log.Events()[2], "first.Integrate") << "integration keeps the take-up order";
    EXPECT_EQ(log.Events()[4], "second.Integrate");
}

TEST_F(PreloadManagerTest, AnOperationStillPerformingCompletesInALaterStep)
{
    RecordingOperation operation(log, "slow");
    operation.holdPerform = true;
    manager.AddToQueue(&operation);
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_FALSE(manager.UpdatePreloadingSingleStep(0, 10)) << "time-sliced integration says finished";
        SleepSeconds(0.001);
    }
    EXPECT_FALSE(operation.IsDone());
    operation.holdPerform = false;
    EXPECT_TRUE(StepUntilDone(operation));
}

TEST_F(PreloadManagerTest, UnfinishedTimeSlicedIntegrationKeepsTheOperation)
{
    RecordingOperation operation(log, "sliced");
    operation.integrateFinished = false;
    manager.AddToQueue(&operation);
    for (int i = 0; i < 100 && log.Events().empty(); ++i)
    {
        manager.UpdatePreloadingSingleStep(0, 10);
        SleepSeconds(0.001);
    }
    EXPECT_FALSE(manager.UpdatePreloadingSingleStep(0, 10));
    EXPECT_FALSE(operation.IsDone());
    operation.integrateFinished = true;
    // The loading thread logs the perform just before it queues the operation
    // for integration: a slow thread may not have queued it yet.
    EXPECT_TRUE(StepUntilDone(operation));
}

TEST_F(PreloadManagerTest, AnOperationWithoutConcurrentLoadingIsIntegratedBeforeTheNextIsPerformed)
{
    RecordingOperation exclusive(log, "exclusive");
    RecordingOperation next(log, "next");
    exclusive.concurrent = false;
    manager.AddToQueue(&exclusive);
    manager.AddToQueue(&next);
    manager.WaitForAllAsyncOperationsToComplete();
    // The loading thread goes on once the integration ran; the report may
    // come after the next operation began.
    std::vector<std::string> events = log.Events();
    std::erase_if(events, [](const std::string& event) { return event.find(".Report") != std::string::npos; });
    EXPECT_EQ(events, (std::vector<std::string>{"exclusive.Perform", "exclusive.Integrate", "next.Perform",
                                                "next.Integrate"}));
}

TEST_F(PreloadManagerTest, MustCompleteNextFrameFinishesEverythingInOneUpdate)
{
    RecordingOperation a(log, "a");
    RecordingOperation b(log, "b");
    b.mustComplete = true;
    manager.AddToQueue(&a);
    manager.AddToQueue(&b);
    manager.UpdatePreloading();
    EXPECT_TRUE(a.IsDone());
    EXPECT_TRUE(b.IsDone());
}

TEST_F(PreloadManagerTest, StopDropsOperationsNeverTakenUpAndTheManagerStartsAgain)
{
    RecordingOperation dropped(log, "dropped");
    int released = 0;
    int called = 0;
    struct Counters
    {
        int* released;
        int* called;
    } counters{&released, &called};
    dropped.SetCompletionCallback([](Object*, void* data) { ++*static_cast<Counters*>(data)->called; }, nullptr,
                                  &counters, [](void* data) { ++*static_cast<Counters*>(data)->released; });
    manager.AddToQueue(&dropped);
    manager.Stop();
    EXPECT_EQ(released, 1) << "the listener's data is released";
    EXPECT_EQ(called, 0) << "but the listener is not called";
    EXPECT_FALSE(dropped.IsDone());
    EXPECT_EQ(dropped.GetReferenceCount(), 1);
    EXPECT_FALSE(manager.IsLoadingOrQueued());

    RecordingOperation later(log, "later");
    manager.AddToQueue(&later);
    EXPECT_TRUE(StepUntilDone(later)) << "a new loading thread";
    EXPECT_EQ(log.Events(), (std::vector<std::string>{"later.Perform", "later.Integrate", "later.Report"}));
}

TEST_F(PreloadManagerTest, StopCompletesWhatTheLoadingThreadTookUp)
{
    RecordingOperation operation(log, "taken");
    manager.AddToQueue(&operation);
    for (int i = 0; i < 200 && log.Events().empty(); ++i)
    {
        manager.UpdatePreloadingSingleStep(0, 0);
        SleepSeconds(0.001);
    }
    manager.Stop();
    EXPECT_TRUE(operation.IsDone());
    EXPECT_EQ(operation.GetReferenceCount(), 1);
}

// What the loading thread looks like from inside an operation.
class ThreadProbe : public PreloadManagerOperation
{
public:
    ThreadProbe() : PreloadManagerOperation(kMemTest) {}
    void Perform() override
    {
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0)
        {
            pthread_attr_getstacksize(&attributes, &stackSize);
            pthread_attr_destroy(&attributes);
        }
        onMainThread = pthread_equal(pthread_self(), main) != 0;
    }

    pthread_t main = pthread_self();
    size_t stackSize = 0;
    bool onMainThread = true;
};

TEST_F(PreloadManagerTest, TheLoadingThreadRunsOnASmallStackOfItsOwn)
{
    ThreadProbe probe;
    manager.AddToQueue(&probe);
    manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_FALSE(probe.onMainThread);
    EXPECT_GE(probe.stackSize, 131072u);
    // The platform rounds up, and the thread sanitizer adds room of its own,
    // but neither comes near the default of several megabytes.
    EXPECT_LT(probe.stackSize, size_t(2) << 20);
}

// The runtime's thread calls, faked: which thread attached to which domain
// and which thread object was detached.
struct FakeRuntime
{
    static inline MonoDomain* const kDomain = reinterpret_cast<MonoDomain*>(0x1000);
    static inline MonoThread* const kThread = reinterpret_cast<MonoThread*>(0x2000);
    static inline std::mutex mutex;
    static inline std::vector<std::string> calls;
    static inline thread_local bool attached = false;
    static inline thread_local bool isMain = false;

    static void Add(const std::string& call)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(call);
    }
    static MonoDomain* DomainGet() { return isMain || attached ? kDomain : nullptr; }
    static MonoThread* Attach(MonoDomain* domain)
    {
        Add(domain == kDomain ? "attach domain" : "attach other");
        attached = true;
        return kThread;
    }
    static MonoThread* Current() { return attached ? kThread : nullptr; }
    static void Detach(MonoThread* thread)
    {
        Add(thread == kThread ? "detach thread" : "detach other");
        attached = false;
    }
};

class PreloadManagerRuntimeTest : public PreloadManagerTest
{
protected:
    void SetUp() override
    {
        saved = g_MonoApi;
        savedVersion = GetScriptingRuntimeVersion();
        FakeRuntime::calls.clear();
        FakeRuntime::isMain = true;
        g_MonoApi.mono_domain_get = &FakeRuntime::DomainGet;
        g_MonoApi.mono_thread_attach = &FakeRuntime::Attach;
        g_MonoApi.mono_thread_current = &FakeRuntime::Current;
        g_MonoApi.mono_thread_detach = &FakeRuntime::Detach;
    }
    void TearDown() override
    {
        manager.Stop();
        g_MonoApi = saved;
        SetScriptingRuntimeVersion(savedVersion);
        FakeRuntime::isMain = false;
    }

    MonoApiTable saved;
    int32_t savedVersion = 0;
};

TEST_F(PreloadManagerRuntimeTest, TheLoadingThreadAttachesToTheMainThreadsDomainAndDetachesWhenStopped)
{
    for (int32_t version : {kScriptingRuntimeLegacy, kScriptingRuntimeLatest})
    {
        SCOPED_TRACE(version);
        SetScriptingRuntimeVersion(version);
        {
            std::lock_guard<std::mutex> lock(FakeRuntime::mutex);
            FakeRuntime::calls.clear();
        }
        RecordingOperation operation(log, "op");
        manager.AddToQueue(&operation);
        ASSERT_TRUE(StepUntilDone(operation));
        {
            std::lock_guard<std::mutex> lock(FakeRuntime::mutex);
            EXPECT_EQ(FakeRuntime::calls, std::vector<std::string>{"attach domain"}) << "once, before any work";
        }
        manager.Stop();
        std::lock_guard<std::mutex> lock(FakeRuntime::mutex);
        EXPECT_EQ(FakeRuntime::calls, (std::vector<std::string>{"attach domain", "detach thread"}));
    }
}

struct IterationRecord
{
    std::atomic<int> calls{0};
    std::atomic<bool> onOtherThread{true};
    pthread_t main = pthread_self();
};
IterationRecord* g_Iterations = nullptr;

void RecordIteration()
{
    ++g_Iterations->calls;
    if (pthread_equal(pthread_self(), g_Iterations->main))
        g_Iterations->onOtherThread = false;
}

TEST_F(PreloadManagerTest, EveryWakeUpOfTheLoadingThreadRunsTheIterationCallbacks)
{
    IterationRecord record;
    g_Iterations = &record;
    ASSERT_TRUE(GetEngineCallbacks().preloadThreadIteration.Register(&RecordIteration));
    RecordingOperation a(log, "a");
    RecordingOperation b(log, "b");
    manager.AddToQueue(&a);
    manager.AddToQueue(&b);
    manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ(record.calls.load(), 2) << "one per queued operation";
    manager.Stop();
    EXPECT_EQ(record.calls.load(), 3) << "and one for the stop";
    EXPECT_TRUE(record.onOtherThread.load());
    GetEngineCallbacks().preloadThreadIteration.Unregister(&RecordIteration);
    g_Iterations = nullptr;
}

// The frame's steps as the owners' installed calls see them.
std::vector<std::string>* g_FrameSteps = nullptr;
bool g_ProceduralWork = false;
const PreloadUploadCalls kRecordingUploads = {
    [] { g_FrameSteps->push_back("upload"); },
    [](Object&, PendingUpload&) { return false; },
    [](const void*, int32_t) { return true; },
};
const PreloadProceduralMaterialCalls kRecordingProcedural = {
    [] {},
    [] { return g_ProceduralWork; },
    [](bool flag) { g_FrameSteps->push_back(flag ? "procedural(true)" : "procedural(false)"); },
};

TEST(PreloadManagerFrameTest, EachStepRunsTheUploadThenTheProceduralUpdateWhenItHasWork)
{
    struct Case
    {
        int32_t flags;
        bool work;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, true, {"upload", "procedural(false)"}},
        {1, true, {"upload", "procedural(true)"}},
        {2, true, {"upload", "procedural(false)"}},
        {3, true, {"upload", "procedural(true)"}},
        {0, false, {"upload"}},
    };
    std::vector<std::string> steps;
    g_FrameSteps = &steps;
    const PreloadUploadCalls* previousUploads = GetPreloadUploadCalls();
    const PreloadProceduralMaterialCalls* previousProcedural = GetPreloadProceduralMaterialCalls();
    SetPreloadUploadCalls(&kRecordingUploads);
    SetPreloadProceduralMaterialCalls(&kRecordingProcedural);
    PreloadManager manager;
    for (const Case& c : cases)
    {
        steps.clear();
        g_ProceduralWork = c.work;
        EXPECT_FALSE(manager.UpdatePreloadingSingleStep(c.flags, 10)) << "nothing queued";
        EXPECT_EQ(steps, c.expected) << c.flags << " " << c.work;
    }
    SetPreloadUploadCalls(previousUploads);
    SetPreloadProceduralMaterialCalls(previousProcedural);
    g_FrameSteps = nullptr;
}

std::vector<int>* g_Activity = nullptr;
void RecordActivity(int value)
{
    g_Activity->push_back(value);
}

TEST_F(PreloadManagerTest, AFrameThatCompletesNothingReportsNoLoadingActivity)
{
    std::vector<int> activity;
    g_Activity = &activity;
    ASSERT_TRUE(GetEngineCallbacks().loadingActivity.Register(&RecordActivity));
    manager.UpdatePreloading();
    EXPECT_EQ(activity, std::vector<int>{0});
    RecordingOperation held(log, "held");
    held.holdPerform = true;
    manager.AddToQueue(&held);
    manager.UpdatePreloading();
    EXPECT_EQ(activity, (std::vector<int>{0, 0})) << "still loading, nothing completed";
    held.holdPerform = false;
    manager.WaitForAllAsyncOperationsToComplete();
    GetEngineCallbacks().loadingActivity.Unregister(&RecordActivity);
    g_Activity = nullptr;
}

TEST(PreloadManagerBudgetTest, BudgetFollowsTheLoadingThreadPriority)
{
    const int32_t cases[][2] = {{0, 2}, {1, 4}, {2, 10}, {3, 4}, {4, 50}, {-1, 4}, {5, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(PreloadManager::GetIntegrationTimeBudget(c[0]), c[1]) << c[0];
}

TEST(PreloadManagerBudgetTest, WaitRestoresTheThreadPriority)
{
    PreloadManager manager;
    EXPECT_EQ(manager.GetThreadPriority(), 1) << "below normal at construction";
    manager.SetThreadPriority(0);
    manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ(manager.GetThreadPriority(), 0);
}
} // namespace
