#include "Runtime/Objects/DelayedCallManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Tests/Runtime/Core/AllocationFailure.h"
#include "Tests/Runtime/Objects/DelayedCallTestWorld.h"
#include "Tests/Runtime/Objects/TransformTestWorld.h"
#include "Tests/Support/EngineMessageCapture.h"

namespace orvix::test
{
namespace
{
GameClockValues g_Clocks;

void ReadTestClocks(GameClockValues& out)
{
    out = g_Clocks;
}

// What the callbacks saw, in order.
std::vector<std::string> g_Runs;
int g_CleanupCount = 0;

struct CallTag
{
    std::string name;
    int32_t result = 0;
};

int32_t RecordRun(Object*, void* userData)
{
    const CallTag* tag = static_cast<CallTag*>(userData);
    g_Runs.push_back(tag->name);
    return tag->result;
}

void CountCleanup(void*)
{
    ++g_CleanupCount;
}

class DelayedCallTest : public DelayedCallWorldTest
{
protected:
    void RegisterMoreClasses() override
    {
        // Delayed destruction asks the checked destroy, which tells
        // components and GameObjects apart.
        RegisterComponentClass();
        RegisterGameObjectClass();
        DelayedCallWorldTest::RegisterMoreClasses();
    }
    void SetUp() override
    {
        g_Clocks = GameClockValues();
        g_Runs.clear();
        g_CleanupCount = 0;
        SetGameClockReader(&ReadTestClocks);
        DelayedCallWorldTest::SetUp();
        if (HasFatalFailure())
            return;
        owner = ProduceObject(TestThing::GetClassType(), TestThing::GetClassType(), 0, kMemBaseObject,
                              kObjectCreateNormal);
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override
    {
        DelayedCallWorldTest::TearDown();
        SetGameClockReader(nullptr);
    }

    void SetTime(double time)
    {
        g_Clocks.fixedTime = time;
        g_Clocks.frameTime = time;
        g_Clocks.activeTime = time;
    }
    void Queue(CallTag& tag, int32_t mode, float delay, float rate = 0.0f)
    {
        manager->CallDelayed(&RecordRun, owner->GetInstanceID(), &tag, &CountCleanup, mode, delay, rate);
    }

    Object* owner = nullptr;
};

TEST_F(DelayedCallTest, EqualDueTimesRunInQueueOrder)
{
    CallTag late{"late"}, first{"first"}, second{"second"}, third{"third"}, early{"early"};
    Queue(late, kRunFrame, 2.0f);
    Queue(first, kRunFrame, 1.0f);
    Queue(second, kRunFrame, 1.0f);
    Queue(early, kRunFrame, 0.5f);
    Queue(third, kRunFrame, 1.0f);
    SetTime(5.0);
    manager->Update(kRunFrame);
    EXPECT_EQ(g_Runs, (std::vector<std::string>{"early", "first", "second", "third", "late"}));
}

TEST_F(DelayedCallTest, WalkStopsAtFirstCallNotDue)
{
    CallTag soon{"soon"}, later{"later"};
    Queue(soon, kRunFrame, 1.0f);
    Queue(later, kRunFrame, 3.0f);
    SetTime(0.999);
    manager->Update(kRunFrame);
    EXPECT_TRUE(g_Runs.empty());
    SetTime(1.0);
    manager->Update(kRunFrame);
    EXPECT_EQ(g_Runs, (std::vector<std::string>{"soon"}));
    EXPECT_EQ(manager->GetQueuedCallCount(), 1u);
}

// The base clock of a call by its mode: fixed, frame, the earlier of both, or active.
TEST_F(DelayedCallTest, BaseClockFollowsMode)
{
    struct Case
    {
        int32_t mode;
        double expectedDue;
    };
    const Case cases[] = {
        {kRunFixedStep, 10.0 + 1.0},  {kRunFrame, 20.0 + 1.0},      {kRunFixedStep | kRunFrame, 10.0 + 1.0},
        {kRunFrameStart, 30.0 + 1.0}, {kRunEndOfFrame, 30.0 + 1.0},
    };
    for (const Case& c : cases)
    {
        g_Runs.clear();
        g_Clocks = GameClockValues{10.0, 20.0, 30.0, 0};
        CallTag tag{"call"};
        Queue(tag, c.mode, 1.0f);
        const int32_t allMasks = 0x7F;
        g_Clocks.activeTime = c.expectedDue - 0.001;
        manager->Update(allMasks);
        EXPECT_TRUE(g_Runs.empty()) << "mode " << c.mode;
        g_Clocks.activeTime = c.expectedDue;
        manager->Update(allMasks);
        EXPECT_EQ(g_Runs.size(), 1u) << "mode " << c.mode;
    }
}

TEST_F(DelayedCallTest, FrameClockAloneIsNotLimitedByFixedClock)
{
    g_Clocks = GameClockValues{50.0, 20.0, 0.0, 0};
    CallTag tag{"call"};
    Queue(tag, kRunFrame, 0.0f);
    g_Clocks.activeTime = 20.0;
    manager->Update(kRunFrame);
    EXPECT_EQ(g_Runs.size(), 1u);
}

TEST_F(DelayedCallTest, ModeAndMaskSelectPasses)
{
    struct Case
    {
        int32_t mode;
        int32_t mask;
        bool runs;
    };
    const Case cases[] = {
        {kRunFixedStep, kRunFrame, false},
        {kRunFixedStep, kRunFixedStep, true},
        {kRunFrame, kRunFixedStep, false},
        {0x07, kRunFrameStart, true},
        {0x07, kRunEndOfFrame, false},
        {kRunEndOfFrame, kRunEndOfFrame, true},
        {kRunAfterSceneLoad, kRunFrame, false},
        {kRunAfterSceneLoad, kRunAfterSceneLoad, true},
        {0x43, kRunFrame, true},
        {0x43, kRunFrameStart, false},
    };
    for (const Case& c : cases)
    {
        g_Runs.clear();
        SetTime(0.0);
        CallTag tag{"call"};
        Queue(tag, c.mode, -1.0f);
        SetTime(100.0);
        manager->Update(c.mask);
        EXPECT_EQ(!g_Runs.empty(), c.runs) << "mode " << c.mode << " mask " << c.mask;
        manager->CancelAllCallDelayed(owner->GetInstanceID());
    }
}

struct QueueDuringPass
{
    DelayedCallManager* manager;
    InstanceID owner;
    CallTag inner{"inner"};
};

int32_t QueueAnotherDueAtOnce(Object*, void* userData)
{
    QueueDuringPass* state = static_cast<QueueDuringPass*>(userData);
    g_Runs.push_back("outer");
    state->manager->CallDelayed(&RecordRun, state->owner, &state->inner, nullptr, kRunFrame, -100.0f, 0.0f);
    return 0;
}

TEST_F(DelayedCallTest, CallQueuedDuringPassWaitsForLaterPass)
{
    QueueDuringPass state{manager, owner->GetInstanceID()};
    manager->CallDelayed(&QueueAnotherDueAtOnce, owner->GetInstanceID(), &state, nullptr, kRunFrame, 0.0f, 0.0f);
    manager->Update(kRunFrame);
    EXPECT_EQ(g_Runs, (std::vector<std::string>{"outer"}));
    manager->Update(kRunFrame);
    EXPECT_EQ(g_Runs, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(DelayedCallTest, WaitNextFrameRunsInFollowingFrame)
{
    g_Clocks.frameCount = 7;
    CallTag tag{"call"};
    Queue(tag, kRunFrame | kWaitNextFrame, 0.0f);
    manager->Update(kRunFrame);
    manager->Update(kRunFrame);
    EXPECT_TRUE(g_Runs.empty());
    g_Clocks.frameCount = 8;
    manager->Update(kRunFrame);
    EXPECT_EQ(g_Runs.size(), 1u);
}

TEST_F(DelayedCallTest, RepeatingCallKeepsItsCadenceThroughLatePasses)
{
    CallTag tag{"tick"};
    Queue(tag, kRunFixedStep | kRunFrame, 1.0f, 0.5f);
    struct Step
    {
        double time;
        size_t runsSoFar;
    };
    // Late passes at 1.2 and 1.7 must not move the next due times.
    const Step steps[] = {{0.9, 0}, {1.0, 1}, {1.2, 1}, {1.5, 2}, {1.7, 2}, {1.99, 2}, {2.0, 3}, {2.4, 3}, {2.5, 4}};
    for (const Step& step : steps)
    {
        SetTime(step.time);
        manager->Update(kRunFrame);
        EXPECT_EQ(g_Runs.size(), step.runsSoFar) << "at " << step.time;
    }
    EXPECT_EQ(g_CleanupCount, 0);
}

int32_t CancelOwnInvocation(Object* object, void* userData)
{
    g_Runs.push_back("self");
    DelayedCallManager* manager = GetDelayedCallManager();
    manager->CancelCallDelayed(object->GetInstanceID(), &CancelOwnInvocation, nullptr, userData);
    return 0;
}

TEST_F(DelayedCallTest, RepeatingCallCancellingItselfDoesNotRunAgain)
{
    manager->CallDelayed(&CancelOwnInvocation, owner->GetInstanceID(), nullptr, &CountCleanup, kRunFrame, 0.0f, 1.0f);
    for (double time : {0.0, 1.0, 2.0, 3.0})
    {
        SetTime(time);
        manager->Update(kRunFrame);
    }
    EXPECT_EQ(g_Runs.size(), 1u);
    EXPECT_EQ(g_CleanupCount, 1);
    EXPECT_EQ(manager->GetQueuedCallCount(), 0u);
}

TEST_F(DelayedCallTest, OneShotCleanupFollowsCallbackResult)
{
    struct Case
    {
        int32_t result;
        int expectedCleanups;
    };
    const Case cases[] = {{1, 1}, {0, 0}, {2, 0}, {-1, 0}};
    for (const Case& c : cases)
    {
        g_CleanupCount = 0;
        CallTag tag{"call", c.result};
        Queue(tag, kRunFrame, 0.0f);
        manager->Update(kRunFrame);
        EXPECT_EQ(g_CleanupCount, c.expectedCleanups) << "result " << c.result;
        EXPECT_EQ(manager->GetQueuedCallCount(), 0u);
    }
}

TEST_F(DelayedCallTest, CallOfDestroyedObjectIsDroppedAtFirstSelectingPass)
{
    CallTag tag{"call", 1};
    Queue(tag, kRunFrame, 0.0f);
    DestroySingleObject(owner);
    owner = nullptr;
    manager->Update(kRunFixedStep);
    EXPECT_EQ(manager->GetQueuedCallCount(), 1u);
    EXPECT_EQ(g_CleanupCount, 0);
    manager->Update(kRunFrame);
    EXPECT_TRUE(g_Runs.empty());
    EXPECT_EQ(g_CleanupCount, 1);
    EXPECT_EQ(manager->GetQueuedCallCount(), 0u);
}

// A callback that cancels the next call, queues two more, asks about them
// and cancels one of them again; every removal happens under a running pass.
struct Juggler
{
    DelayedCallManager* manager;
    InstanceID owner;
    CallTag victim{"victim"};
    CallTag added{"added"};
    CallTag dropped{"dropped"};
    bool sawAdded = false;
};

bool SameTag(void* userData, void* matchData)
{
    return userData == matchData;
}

int32_t Juggle(Object*, void* userData)
{
    Juggler* j = static_cast<Juggler*>(userData);
    g_Runs.push_back("juggle");
    j->manager->CancelCallDelayed(j->owner, &RecordRun, &SameTag, &j->victim);
    j->manager->CallDelayed(&RecordRun, j->owner, &j->added, &CountCleanup, kRunFrame, -5.0f, 0.0f);
    j->manager->CallDelayed(&RecordRun, j->owner, &j->dropped, &CountCleanup, kRunFrame, 0.0f, 0.0f);
    j->sawAdded = j->manager->HasDelayedCall(j->owner, &RecordRun, &SameTag, &j->added);
    j->manager->CancelCallDelayed(j->owner, &RecordRun, &SameTag, &j->dropped);
    return 0;
}

TEST_F(DelayedCallTest, CallbacksMayQueueCancelAndQueryDuringPass)
{
    Juggler j{manager, owner->GetInstanceID()};
    manager->CallDelayed(&Juggle, owner->GetInstanceID(), &j, nullptr, kRunFrame, 0.0f, 0.0f);
    manager->CallDelayed(&RecordRun, owner->GetInstanceID(), &j.victim, &CountCleanup, kRunFrame, 0.0f, 0.0f);
    manager->Update(kRunFrame);
    EXPECT_EQ(g_Runs, (std::vector<std::string>{"juggle"}));
    EXPECT_TRUE(j.sawAdded);
    EXPECT_EQ(g_CleanupCount, 2); // victim and dropped
    manager->Update(kRunFrame);
    EXPECT_EQ(g_Runs, (std::vector<std::string>{"juggle", "added"}));
}

TEST_F(DelayedCallTest, CancellationFormsRemoveOnlyTheirCalls)
{
    Object* other =
        ProduceObject(TestThing::GetClassType(), TestThing::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal);
    ASSERT_NE(other, nullptr);
    auto otherCallback = [](Object*, void*) -> int32_t { return 0; };
    CallTag a{"a"}, b{"b"};
    const auto queueAll = [&] {
        Queue(a, kRunFrame, 1.0f);
        Queue(b, kRunFrame, 1.0f);
        manager->CallDelayed(otherCallback, owner->GetInstanceID(), nullptr, &CountCleanup, kRunFrame, 1.0f, 0.0f);
        manager->CallDelayed(&RecordRun, other->GetInstanceID(), &a, &CountCleanup, kRunFrame, 1.0f, 0.0f);
    };
    struct Case
    {
        const char* name;
        int removed;
    };
    const Case cases[] = {{"matcher", 1}, {"callback", 2}, {"two callbacks", 3}, {"all", 3}};
    for (const Case& c : cases)
    {
        queueAll();
        g_CleanupCount = 0;
        const std::string name = c.name;
        if (name == "matcher")
            manager->CancelCallDelayed(owner->GetInstanceID(), &RecordRun, &SameTag, &b);
        else if (name == "callback")
            manager->CancelCallDelayed(owner->GetInstanceID(), &RecordRun, nullptr, nullptr);
        else if (name == "two callbacks")
            manager->CancelCallDelayed2(owner->GetInstanceID(), &RecordRun, otherCallback);
        else
            manager->CancelAllCallDelayed(owner->GetInstanceID());
        EXPECT_EQ(g_CleanupCount, c.removed) << name;
        EXPECT_EQ(manager->GetQueuedCallCount(), 4u - c.removed) << name;
        EXPECT_TRUE(manager->HasDelayedCall(other->GetInstanceID(), &RecordRun, nullptr, nullptr)) << name;
        manager->CancelAllCallDelayed(owner->GetInstanceID());
        manager->CancelAllCallDelayed(other->GetInstanceID());
    }
}

TEST_F(DelayedCallTest, NaNDelayQueuesNothingAndCleansUpAtOnce)
{
    CallTag tag{"call", 1};
    Queue(tag, kRunFrame, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(manager->GetQueuedCallCount(), 0u);
    EXPECT_EQ(g_CleanupCount, 1);
}

TEST_F(DelayedCallTest, NaNRateMakesTheCallOneShot)
{
    CallTag tag{"call", 1};
    CallTag after{"after"};
    Queue(tag, kRunFrame, 1.0f, std::numeric_limits<float>::quiet_NaN());
    Queue(after, kRunFrame, 2.0f);
    for (double time : {1.0, 2.0, 3.0})
    {
        SetTime(time);
        manager->Update(kRunFrame);
    }
    EXPECT_EQ(g_Runs, (std::vector<std::string>{"call", "after"}));
}

// At a time so large that adding the rate changes nothing, two repeating
// calls would requeue behind each other forever; each runs once per pass.
TEST_F(DelayedCallTest, RateTooSmallToMoveDueTimeRunsOncePerPass)
{
    SetTime(1e17);
    CallTag a{"a"}, b{"b"};
    Queue(a, kRunFrame, 0.0f, 1.0f);
    Queue(b, kRunFrame, 0.0f, 1.0f);
    manager->Update(kRunFrame);
    EXPECT_EQ(g_Runs, (std::vector<std::string>{"a", "b"}));
    manager->Update(kRunFrame);
    EXPECT_EQ(g_Runs.size(), 4u);
}

// After a long gap every overdue repeating call runs once per pass, however
// many runs it missed and however many other calls are due before it; the
// due times stay on each call's own cadence.
TEST_F(DelayedCallTest, OverdueRepeatingCallsRunOncePerPass)
{
    for (const int callCount : {1, 2, 3, 7})
    {
        g_Runs.clear();
        SetTime(0.0);
        std::vector<CallTag> tags(static_cast<size_t>(callCount));
        for (int i = 0; i < callCount; ++i)
        {
            tags[static_cast<size_t>(i)].name = std::to_string(i);
            Queue(tags[static_cast<size_t>(i)], kRunFrame, 0.0f, 1e-5f);
        }
        SetTime(10.0);
        for (int pass = 1; pass <= 3; ++pass)
        {
            manager->Update(kRunFrame);
            ASSERT_EQ(g_Runs.size(), static_cast<size_t>(callCount * pass)) << callCount << " calls, pass " << pass;
        }
        // Each pass ran every call once, in queue order.
        for (size_t run = 0; run < g_Runs.size(); ++run)
            EXPECT_EQ(g_Runs[run], std::to_string(run % static_cast<size_t>(callCount)));
        EXPECT_EQ(manager->GetQueuedCallCount(), static_cast<size_t>(callCount));
        manager->CancelAllCallDelayed(owner->GetInstanceID());
    }
}

TEST_F(DelayedCallTest, OverdueRepeatingCallsKeepTheirCadence)
{
    CallTag a{"a"}, b{"b"};
    Queue(a, kRunFrame, 1.0f, 0.5f);
    Queue(b, kRunFrame, 1.0f, 0.5f);
    // Due at 1, 1.5, 2 and 2.5 by 2.6: four passes catch up, the fifth waits for 3.
    SetTime(2.6);
    for (int pass = 1; pass <= 5; ++pass)
    {
        manager->Update(kRunFrame);
        EXPECT_EQ(g_Runs.size(), static_cast<size_t>(2 * std::min(pass, 4))) << "pass " << pass;
    }
    SetTime(3.0);
    manager->Update(kRunFrame);
    EXPECT_EQ(g_Runs.size(), 10u);
}

TEST_F(DelayedCallTest, NegativeRateRunsOncePerPass)
{
    CallTag a{"a"};
    Queue(a, kRunFrame, 0.0f, -1.0f);
    CallTag b{"b"};
    Queue(b, kRunFrame, 0.0f, -1.0f);
    manager->Update(kRunFrame);
    EXPECT_EQ(g_Runs.size(), 2u);
}

// Thousands of calls, many due at the same times, some cancelled: the passes
// run them in due order, ties in queue order, as a plain sorted list says.
TEST_F(DelayedCallTest, LargeQueueRunsInDueThenQueueOrder)
{
    constexpr int kCount = 3000;
    constexpr int kOwners = 7;
    std::vector<Object*> owners;
    for (int i = 0; i < kOwners; ++i)
        owners.push_back(ProduceObject(TestThing::GetClassType(), TestThing::GetClassType(), 0, kMemBaseObject,
                                       kObjectCreateNormal));
    std::vector<CallTag> tags(kCount);
    struct Expected
    {
        float delay;
        int order;
        int owner;
    };
    std::vector<Expected> expected;
    uint32_t seed = 99;
    for (int i = 0; i < kCount; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const float delay = static_cast<float>((seed >> 16) % 50) * 0.25f; // many equal due times
        const int owner = static_cast<int>((seed >> 8) % kOwners);
        tags[i].name = std::to_string(i);
        manager->CallDelayed(&RecordRun, owners[owner]->GetInstanceID(), &tags[i], &CountCleanup, kRunFrame, delay,
                             0.0f);
        expected.push_back({delay, i, owner});
        // Cancel an owner's calls now and then, mid-way through the queueing.
        if (i % 997 == 996)
        {
            const int cancelled = i % kOwners;
            manager->CancelAllCallDelayed(owners[cancelled]->GetInstanceID());
            std::vector<Expected> kept;
            for (const Expected& e : expected)
            {
                if (e.owner != cancelled)
                    kept.push_back(e);
            }
            expected.swap(kept);
        }
    }
    EXPECT_EQ(manager->GetQueuedCallCount(), expected.size());
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Expected& a, const Expected& b) { return a.delay < b.delay; });
    for (double time = 0.0; time <= 13.0; time += 0.6)
    {
        SetTime(time);
        manager->Update(kRunFrame);
    }
    ASSERT_EQ(g_Runs.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(g_Runs[i], std::to_string(expected[i].order)) << "position " << i;
    EXPECT_EQ(manager->GetQueuedCallCount(), 0u);
}

// Calls that queue themselves again from their own runs, as coroutine steps
// and timers do: most at the back of the queue, some before calls already
// queued, now and then cancelling another one. Pass after pass the queue
// drains at its front and fills at its back; every pass must run what a
// plain sorted list of (due time, queue order) says, and nothing is lost.
struct RequeueingCall;

struct RequeueWorld
{
    struct Entry
    {
        double due;
        uint64_t sequence;
        int call;
    };
    // A run (call >= 0) or a cancellation (-1 - victim), in the order they happened.
    std::vector<int> events;
    DelayedCallManager* manager = nullptr;
    InstanceID owner = 0;
    std::vector<RequeueingCall>* calls = nullptr;
    uint32_t seed = 1;
    double now = 0.0;
    uint64_t nextSequence = 0;
    // What should be queued.
    std::vector<Entry> model;
    int cleanups = 0;
    int expectedCleanups = 0;
};

struct RequeueingCall
{
    RequeueWorld* world;
    int index;
};

void CountRequeueCleanup(void* data)
{
    ++static_cast<RequeueingCall*>(data)->world->cleanups;
}

int32_t RunAndRequeue(Object*, void* userData)
{
    RequeueingCall& call = *static_cast<RequeueingCall*>(userData);
    RequeueWorld& w = *call.world;
    w.events.push_back(call.index);
    std::erase_if(w.model, [&](const RequeueWorld::Entry& e) { return e.call == call.index; });
    w.seed = w.seed * 1664525u + 1013904223u;
    const uint32_t pick = (w.seed >> 16) % 20;
    // Mostly at the back; now and then before what is queued already.
    const float delay = pick < 13 ? 0.0f : pick < 16 ? 0.25f : pick < 18 ? 1.0f : -0.5f;
    w.manager->CallDelayed(&RunAndRequeue, w.owner, &call, &CountRequeueCleanup, kRunFrame, delay, 0.0f);
    w.model.push_back({w.now + static_cast<double>(delay), w.nextSequence++, call.index});
    if ((w.seed >> 8) % 40 == 0)
    {
        const int victim = (call.index * 7 + 3) % static_cast<int>(w.calls->size());
        w.events.push_back(-1 - victim);
        w.manager->CancelCallDelayed(w.owner, &RunAndRequeue, &SameTag, &(*w.calls)[static_cast<size_t>(victim)]);
        w.expectedCleanups += static_cast<int>(
            std::erase_if(w.model, [&](const RequeueWorld::Entry& e) { return e.call == victim; }));
    }
    return 0;
}

TEST_F(DelayedCallTest, CallsRequeuedByTheirOwnRunsFollowTheSortedOrderPassAfterPass)
{
    constexpr int kCalls = 700; // more than ten chunks
    constexpr int kPasses = 60;
    std::vector<RequeueingCall> calls(kCalls);
    RequeueWorld w;
    w.manager = manager;
    w.owner = owner->GetInstanceID();
    w.calls = &calls;
    SetTime(0.0);
    for (int i = 0; i < kCalls; ++i)
    {
        calls[static_cast<size_t>(i)] = {&w, i};
        manager->CallDelayed(&RunAndRequeue, w.owner, &calls[static_cast<size_t>(i)], &CountRequeueCleanup,
                             kRunFrame, 0.0f, 0.0f);
        w.model.push_back({0.0, w.nextSequence++, i});
    }
    size_t totalRuns = 0;
    for (int pass = 0; pass < kPasses; ++pass)
    {
        w.now = 0.3 * (pass + 1);
        std::sort(w.model.begin(), w.model.end(), [](const RequeueWorld::Entry& a, const RequeueWorld::Entry& b) {
            return a.due < b.due || (a.due == b.due && a.sequence < b.sequence);
        });
        const std::vector<RequeueWorld::Entry> before = w.model;
        w.events.clear();
        SetTime(w.now);
        manager->Update(kRunFrame);

        // The pass runs the calls queued before it in (due, order) order up
        // to the first not due, but for those an earlier run cancelled.
        std::vector<int> expected;
        std::vector<int> cancelledSoFar;
        size_t event = 0;
        for (const RequeueWorld::Entry& e : before)
        {
            if (!(w.now >= e.due))
                break;
            // Cancellations made by the runs before this entry's turn.
            while (event < w.events.size() && w.events[event] < 0)
                cancelledSoFar.push_back(-1 - w.events[event++]);
            if (std::find(cancelledSoFar.begin(), cancelledSoFar.end(), e.call) != cancelledSoFar.end())
                continue;
            expected.push_back(e.call);
            if (event < w.events.size())
                ++event;
        }
        std::vector<int> runs;
        for (int e : w.events)
        {
            if (e >= 0)
                runs.push_back(e);
        }
        ASSERT_EQ(runs, expected) << "pass " << pass;
        ASSERT_EQ(manager->GetQueuedCallCount(), w.model.size()) << "pass " << pass;
        totalRuns += runs.size();
    }
    EXPECT_GT(totalRuns, size_t(kCalls) * kPasses / 2) << "the calls kept running";
    EXPECT_GT(w.expectedCleanups, 0) << "no cancellation happened: the test tests less than it says";
    EXPECT_EQ(w.cleanups, w.expectedCleanups) << "each cancelled call cleaned up once, no other";
    // The calls still queued go while their data lives.
    manager->CancelAllCallDelayed(w.owner);
    EXPECT_EQ(w.cleanups, w.expectedCleanups + static_cast<int>(w.model.size()));
    EXPECT_EQ(manager->GetQueuedCallCount(), 0u);
}

// An emptied queue keeps its storage for the next calls; the old calls left
// in it must not be taken for queued ones.
TEST_F(DelayedCallTest, QueueEmptiedAndFilledAgainHoldsOnlyTheNewCalls)
{
    CallTag first{"first"}, second{"second"}, third{"third"};
    for (int round = 0; round < 3; ++round)
    {
        g_Runs.clear();
        Queue(first, kRunFrame, -1.0f);
        Queue(second, kRunFixedStep, -1.0f);
        Queue(third, kRunFrame, -1.0f);
        EXPECT_EQ(manager->GetQueuedCallCount(), 3u);
        manager->Update(kRunFrame);
        EXPECT_EQ(g_Runs, (std::vector<std::string>{"first", "third"})) << round;
        manager->Update(kRunFixedStep);
        EXPECT_EQ(g_Runs, (std::vector<std::string>{"first", "third", "second"})) << round;
        EXPECT_EQ(manager->GetQueuedCallCount(), 0u);
    }
}

struct DestroyProbe
{
    InstanceID target;
    bool aliveInsideCall = false;
};

int32_t RequestDestruction(Object* object, void* userData)
{
    DestroyProbe* probe = static_cast<DestroyProbe*>(userData);
    DestroyObjectDelayed(object, 0.0f);
    probe->aliveInsideCall = FindInObjectRegistry(probe->target) != nullptr;
    return 0;
}

TEST_F(DelayedCallTest, DelayedDestructionWaitsForNextFixedOrFramePass)
{
    struct Case
    {
        int32_t mask;
        bool destroys;
    };
    const Case cases[] = {{kRunFrameStart, false}, {kRunEndOfFrame, false}, {kRunFixedStep, true}, {kRunFrame, true}};
    for (const Case& c : cases)
    {
        Object* target =
            ProduceObject(TestThing::GetClassType(), TestThing::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal);
        ASSERT_NE(target, nullptr);
        const InstanceID id = target->GetInstanceID();
        DestroyProbe probe{id};
        manager->CallDelayed(&RequestDestruction, id, &probe, nullptr, kRunFrameStart, 0.0f, 0.0f);
        manager->Update(kRunFrameStart);
        EXPECT_TRUE(probe.aliveInsideCall);
        EXPECT_NE(FindInObjectRegistry(id), nullptr) << "destroyed during the requesting pass";
        manager->Update(c.mask);
        EXPECT_EQ(FindInObjectRegistry(id) == nullptr, c.destroys) << "mask " << c.mask;
        manager->CancelAllCallDelayed(id);
        if (Object* left = FindInObjectRegistry(id))
            DestroySingleObject(left);
    }
}

TEST_F(DelayedCallTest, ShutdownDestroysPendingTargetsAndCleansUpTheRest)
{
    Object* target =
        ProduceObject(TestThing::GetClassType(), TestThing::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal);
    ASSERT_NE(target, nullptr);
    const InstanceID id = target->GetInstanceID();
    DestroyObjectDelayed(target, 100.0f);
    CallTag plain{"plain", 1};
    Queue(plain, kRunFrame, 100.0f);
    Queue(plain, kRunFrame | kRunOnClear, 100.0f);
    DestroySingleObject(manager);
    manager = nullptr;
    EXPECT_EQ(FindInObjectRegistry(id), nullptr);
    EXPECT_EQ(g_Runs, (std::vector<std::string>{"plain"})); // only the 0x40 one
    EXPECT_EQ(g_CleanupCount, 2);
    EXPECT_EQ(GetGameManagerByIndex(kDelayedCallManager), nullptr);
}
// A queue that cannot grow refuses the call and runs its clean-up; every
// call it took is still there and runs in order.
TEST_F(DelayedCallTest, CallsTheQueueCannotStoreAreCleanedUpAndTheRestKept)
{
    constexpr int kCount = 3000;
    std::vector<CallTag> tags(kCount);
    int refused = 0;
    std::vector<std::string> kept;
    for (int i = 0; i < kCount; ++i)
    {
        tags[static_cast<size_t>(i)].name = std::to_string(i);
        const int cleanupsBefore = g_CleanupCount;
        {
            // A new chunk may still be had, the chunk table may not grow.
            ScopedAllocationFailure failure(1);
            Queue(tags[static_cast<size_t>(i)], kRunFrame, static_cast<float>(i) * 0.001f);
            refused += failure.GetRefusedCount();
        }
        if (g_CleanupCount == cleanupsBefore)
            kept.push_back(tags[static_cast<size_t>(i)].name);
    }
    ASSERT_GT(refused, 0) << "no allocation was refused: the test tests nothing";
    EXPECT_EQ(g_CleanupCount, kCount - static_cast<int>(kept.size()));
    EXPECT_EQ(manager->GetQueuedCallCount(), kept.size());
    SetTime(100.0);
    manager->Update(kRunFrame);
    EXPECT_EQ(g_Runs, kept);
    EXPECT_EQ(manager->GetQueuedCallCount(), 0u);
}

// A repeating call whose next run cannot be queued still runs this time and
// then gives its user data back through its clean-up.
TEST_F(DelayedCallTest, RepeatingCallThatCannotBeRequeuedRunsItsCleanup)
{
    constexpr int kRepeating = 8;
    int refused = 0;
    // The run of fillers shifts where the requeued copies land, so that some
    // passes need a chunk the refused allocation would have given.
    for (int fillers = 0; fillers <= 160; fillers += 4)
    {
        Object* produced = ProduceObject(DelayedCallManager::GetClassType(), DelayedCallManager::GetClassType(), 0,
                                         kMemBaseObject, kObjectCreateNormal);
        ASSERT_NE(produced, nullptr);
        DelayedCallManager& local = *static_cast<DelayedCallManager*>(produced);
        g_Runs.clear();
        g_CleanupCount = 0;
        SetTime(0.0);
        std::vector<CallTag> tags(kRepeating, CallTag{"tick"});
        for (CallTag& tag : tags)
            local.CallDelayed(&RecordRun, owner->GetInstanceID(), &tag, &CountCleanup, kRunFrame, 0.0f, 1.0f);
        CallTag filler{"filler"};
        for (int i = 0; i < fillers; ++i)
            local.CallDelayed(&RecordRun, owner->GetInstanceID(), &filler, nullptr, kRunFixedStep, 1.0f, 0.0f);
        SetTime(0.5);
        {
            ScopedAllocationFailure failure(0);
            local.Update(kRunFrame);
            refused += failure.GetRefusedCount();
        }
        EXPECT_EQ(g_Runs.size(), static_cast<size_t>(kRepeating)) << fillers;
        EXPECT_EQ(local.GetQueuedCallCount() - static_cast<size_t>(fillers) + static_cast<size_t>(g_CleanupCount),
                  static_cast<size_t>(kRepeating))
            << fillers << " fillers: a repeating call was lost";
        DestroySingleObject(&local);
    }
    ASSERT_GT(refused, 0) << "no allocation was refused: the test tests nothing";
}

// Delayed destruction goes through the checked destroy: a GameObject takes
// its Transform and components with it.
class DelayedDestructionTest : public TransformWorldTest
{
protected:
    void RegisterMoreClasses() override
    {
        TransformWorldTest::RegisterMoreClasses();
        RegisterGameManagerClasses();
        RegisterDelayedCallManagerClass();
    }
    void SetUp() override
    {
        TransformWorldTest::SetUp();
        g_Clocks = GameClockValues();
        SetGameClockReader(&ReadTestClocks);
        Object* object = ProduceObject(DelayedCallManager::GetClassType(), DelayedCallManager::GetClassType(), 0,
                                       kMemBaseObject, kObjectCreateNormal);
        ASSERT_NE(object, nullptr);
        SetGameManagerByIndex(kDelayedCallManager, object);
        manager = static_cast<DelayedCallManager*>(object);
    }
    void TearDown() override
    {
        SetGameManagerByIndex(kDelayedCallManager, nullptr);
        TransformWorldTest::TearDown();
        SetGameClockReader(nullptr);
    }
    DelayedCallManager* manager = nullptr;
};

TEST_F(DelayedDestructionTest, GameObjectGoesWithItsTransformAndComponents)
{
    Transform& parent = NewTransform("parent");
    Transform& child = NewTransform("child", &parent);
    GameObject& gameObject = *parent.GetGameObjectPtr();
    ASSERT_EQ(gameObject.GetComponentCount(), 2);
    std::vector<InstanceID> ids = {gameObject.GetInstanceID(), parent.GetInstanceID(),
                                   gameObject.GetComponentPtrAtIndex(1)->GetInstanceID(),
                                   child.GetGameObjectPtr()->GetInstanceID(), child.GetInstanceID()};
    DestroyObjectDelayed(&gameObject, 0.0f);
    for (InstanceID id : ids)
        EXPECT_NE(FindInObjectRegistry(id), nullptr) << "destroyed before any pass";
    manager->Update(kRunFrame);
    for (InstanceID id : ids)
        EXPECT_EQ(FindInObjectRegistry(id), nullptr) << "object " << id << " outlived its GameObject";
}

// The checked destroy's refusals hold for delayed destruction too.
TEST_F(DelayedDestructionTest, DelayedDestructionOfATransformIsRefused)
{
    Transform& transform = NewTransform("kept");
    DestroyObjectDelayed(&transform, 0.0f);
    EngineMessageCapture capture;
    manager->Update(kRunFrame);
    EXPECT_EQ(capture.CountStartingWith("Can't destroy Transform component of 'kept'."), 1);
    EXPECT_EQ(FindInObjectRegistry(transform.GetInstanceID()), &transform);
    EXPECT_EQ(transform.GetGameObjectPtr()->GetComponentPtrAtIndex(0), &transform);
}
} // namespace
} // namespace orvix::test
