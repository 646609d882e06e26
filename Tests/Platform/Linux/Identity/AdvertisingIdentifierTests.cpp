#include "Platform/Linux/Identity/AdvertisingIdentifier.h"

#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Mono/ManagedHandle.h"
#include "Tests/Support/FakeManagedCalls.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
double g_Now = 0.0;
double FakeClock()
{
    return g_Now;
}

struct Delivery
{
    ScriptingWrapper* target;
    std::string method;
    std::string identifier;
    bool tracking;
    std::string error;
};

std::vector<Delivery> g_Deliveries;
ScriptingWrapper* g_Throwing = nullptr;
int g_LiveHandles = 0;

orvix::test::FakeManagedCalls::Answer RecordInvoke(const orvix::test::FakeManagedInvocation& call)
{
    auto* target = static_cast<ScriptingWrapper*>(call.target);
    g_Deliveries.push_back({target, call.method, call.Text(0), call.Bool(1), call.Text(2)});
    orvix::test::FakeManagedCalls::Answer answer;
    if (target == g_Throwing)
        answer.exception = g_Throwing;
    return answer;
}

int64_t NewHandle(ScriptingWrapper*, bool)
{
    return ++g_LiveHandles;
}
void FreeHandle(int64_t)
{
    --g_LiveHandles;
}
ScriptingWrapper* HandleTarget(int64_t)
{
    return nullptr;
}

const ManagedHandleRuntimeCalls kHandleCalls = {NewHandle, FreeHandle, HandleTarget};

class RecordingListener : public AdvertisingIdentifierListener
{
public:
    void OnAdvertisingIdentifier(AdvertisingIdentifierService& service, bool trackingEnabled,
                                 const EngineString& error) override
    {
        ++calls;
        identifier = service.GetAdvertisingIdentifier().c_str();
        tracking = trackingEnabled;
        lastError = error.c_str();
    }
    int calls = 0;
    std::string identifier;
    bool tracking = false;
    std::string lastError;
};

class AdvertisingIdentifierTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_Now = 1000.0;
        g_Deliveries.clear();
        g_Throwing = nullptr;
        g_LiveHandles = 0;
        calls.onInvoke = &RecordInvoke;
        SetManagedHandleRuntimeCalls(&kHandleCalls);
    }
    void TearDown() override { SetManagedHandleRuntimeCalls(nullptr); }

    orvix::test::FakeManagedCalls calls{{"Invoke"}, 3};
    ScriptingWrapper delegates[3] = {};
};
} // namespace

TEST_F(AdvertisingIdentifierTest, RequestsOnThisPlatformAnswerFalseAndNeverCall)
{
    {
        AdvertisingIdentifierService service(FakeClock);
        RecordingListener listener;
        EXPECT_FALSE(service.RequestAdvertisingIdentifierAsync(&delegates[0]));
        EXPECT_FALSE(service.RequestAdvertisingIdentifierAsync(&delegates[1]));
        EXPECT_FALSE(service.RegisterListener(&listener));
        EXPECT_EQ(AdvertisingIdentifierService::kStateWaiting, service.GetState());
        EXPECT_EQ(2u, service.GetWaitingDelegateCount());
        EXPECT_EQ(1u, service.GetWaitingListenerCount());
        EXPECT_TRUE(service.NeedsQuery());
        g_Now += 3600.0;
        EXPECT_TRUE(g_Deliveries.empty());
        EXPECT_EQ(0, listener.calls);
        EXPECT_EQ(2, g_LiveHandles);
    }
    // Shut-down frees the waiting delegates' handles.
    EXPECT_EQ(0, g_LiveHandles);
}

TEST_F(AdvertisingIdentifierTest, CachedResultLastsOneHundredAndTwentySeconds)
{
    struct Case
    {
        double age;
        bool valid;
    };
    const Case cases[] = {{0.0, true}, {120.0, true}, {120.5, false}, {500.0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.age);
        g_Deliveries.clear();
        g_Now = 1000.0;
        AdvertisingIdentifierService service(FakeClock);
        service.SetResult("ad-1234", true);
        service.CompleteQuery();
        ASSERT_TRUE(service.HasCachedResult());
        EXPECT_FALSE(service.IsQueryRunning());

        g_Now = 1000.0 + c.age;
        EXPECT_EQ(!c.valid, service.NeedsQuery());
        RecordingListener listener;
        service.RegisterListener(&listener);
        service.RequestAdvertisingIdentifierAsync(&delegates[0]);
        EXPECT_EQ(c.valid ? 1 : 0, listener.calls);
        EXPECT_EQ(c.valid ? 0u : 1u, service.GetWaitingListenerCount());
        ASSERT_EQ(c.valid ? 1u : 0u, g_Deliveries.size());
        if (c.valid)
        {
            EXPECT_EQ("ad-1234", listener.identifier);
            EXPECT_TRUE(listener.tracking);
            EXPECT_EQ(&delegates[0], g_Deliveries[0].target);
            EXPECT_EQ("Invoke", g_Deliveries[0].method);
            EXPECT_EQ("ad-1234", g_Deliveries[0].identifier);
            EXPECT_TRUE(g_Deliveries[0].tracking);
            EXPECT_EQ("", g_Deliveries[0].error);
        }
    }
}

TEST_F(AdvertisingIdentifierTest, CompletionDeliversToEveryoneWaitingInOrder)
{
    AdvertisingIdentifierService service(FakeClock);
    RecordingListener first, second;
    service.RegisterListener(&first);
    service.RegisterListener(&second);
    for (ScriptingWrapper& delegate : delegates)
        service.RequestAdvertisingIdentifierAsync(&delegate);
    // The middle delegate throws: logged, and the last one still runs.
    g_Throwing = &delegates[1];
    orvix::test::LogMessageRecorder recorder;

    service.SetError("late");
    service.SetResult("ad-9", false);
    service.CompleteQuery();
    ASSERT_EQ(3u, g_Deliveries.size());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(&delegates[i], g_Deliveries[i].target);
    EXPECT_EQ("late", g_Deliveries[2].error);
    EXPECT_FALSE(g_Deliveries[2].tracking);
    EXPECT_EQ(1u, recorder.Messages().size());
    EXPECT_EQ(1, first.calls);
    EXPECT_EQ(1, second.calls);
    EXPECT_EQ("late", second.lastError);
    EXPECT_EQ(0u, service.GetWaitingDelegateCount());
    EXPECT_EQ(0u, service.GetWaitingListenerCount());
    EXPECT_EQ(0, g_LiveHandles);
}

TEST_F(AdvertisingIdentifierTest, EmptyIdentifierKeepsEveryoneWaiting)
{
    AdvertisingIdentifierService service(FakeClock);
    RecordingListener listener;
    service.RegisterListener(&listener);
    service.RequestAdvertisingIdentifierAsync(&delegates[0]);
    service.SetResult("", true);
    service.CompleteQuery();
    EXPECT_FALSE(service.HasCachedResult());
    EXPECT_EQ(AdvertisingIdentifierService::kStateWaiting, service.GetState());
    EXPECT_EQ(0, listener.calls);
    EXPECT_TRUE(g_Deliveries.empty());
    EXPECT_EQ(1u, service.GetWaitingDelegateCount());
}

TEST_F(AdvertisingIdentifierTest, TrackingQuerySetsTheState)
{
    AdvertisingIdentifierService service(FakeClock);
    service.SetTrackingQuery(false);
    EXPECT_EQ(AdvertisingIdentifierService::kStateIdle, service.GetState());
    // Without a job queue the query completes at once; its empty identifier
    // leaves the state waiting.
    service.SetTrackingQuery(true);
    EXPECT_FALSE(service.IsQueryRunning());
    EXPECT_EQ(AdvertisingIdentifierService::kStateWaiting, service.GetState());
}
