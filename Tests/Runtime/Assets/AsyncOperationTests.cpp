#include "Runtime/Assets/AsyncOperation.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"
#include "Tests/Support/FakeManagedCalls.h"

using orvix::test::ScopedFreeRecord;
using orvix::test::TestThing;

namespace
{
// What reached the managed side and which handles are alive.
std::vector<std::string> g_ManagedCalls;
std::vector<int64_t> g_LiveHandles;
int64_t g_NextHandle = 100;
bool g_RaiseFromEvent = false;

int64_t FakeNewHandle(ScriptingWrapper*, bool)
{
    g_LiveHandles.push_back(g_NextHandle);
    return g_NextHandle++;
}
void FakeFreeHandle(int64_t handle)
{
    std::erase(g_LiveHandles, handle);
}
ScriptingWrapper* FakeTarget(int64_t)
{
    return nullptr;
}
const ManagedHandleRuntimeCalls kHandleCalls = {FakeNewHandle, FakeFreeHandle, FakeTarget};

ScriptingWrapper g_ExceptionObject = {};
orvix::test::FakeManagedCalls::Answer FakeInvoke(const orvix::test::FakeManagedInvocation& call)
{
    g_ManagedCalls.push_back(call.method);
    orvix::test::FakeManagedCalls::Answer answer;
    if (g_RaiseFromEvent)
        answer.exception = &g_ExceptionObject;
    return answer;
}

// Counts its own destruction; done on request.
class TestOperation : public AsyncOperation
{
public:
    TestOperation(MemoryLabel label, int* destroyed) : AsyncOperation(label), m_Destroyed(destroyed) {}
    ~TestOperation() override { ++*m_Destroyed; }
    bool IsDone() override { return true; }
    float GetProgress() override { return 1.0f; }

private:
    int* m_Destroyed;
};

struct ListenerRecord
{
    int calls = 0;
    int releases = 0;
    Object* target = nullptr;
};

void RecordCall(Object* target, void* userData)
{
    auto* record = static_cast<ListenerRecord*>(userData);
    ++record->calls;
    record->target = target;
}
void RecordRelease(void* userData)
{
    ++static_cast<ListenerRecord*>(userData)->releases;
}

class AsyncOperationTest : public orvix::test::ObjectWorldTest
{
protected:
    orvix::test::FakeManagedCalls calls{{"InvokeCompletionEvent"}};
    void SetUp() override
    {
        ObjectWorldTest::SetUp();
        g_ManagedCalls.clear();
        g_LiveHandles.clear();
        g_RaiseFromEvent = false;
        SetManagedHandleRuntimeCalls(&kHandleCalls);
        calls.onInvoke = &FakeInvoke;
    }
    void TearDown() override
    {
        SetManagedHandleRuntimeCalls(nullptr);
        ObjectWorldTest::TearDown();
    }

    TestOperation* NewOperation(MemoryLabel label = kMemFile)
    {
        return new (label, 16, __FILE__, __LINE__) TestOperation(label, &destroyed);
    }
    Object* NewThing()
    {
        return ProduceObject(TestThing::GetClassType(), TestThing::GetClassType(), 0, kMemBaseObject,
                             kObjectCreateNormal);
    }

    int destroyed = 0;
    ScriptingWrapper wrapper = {};
};
} // namespace

TEST_F(AsyncOperationTest, ConstructionHoldsOneReferenceAndNoListener)
{
    TestOperation* operation = NewOperation();
    EXPECT_EQ(1, operation->GetReferenceCount());
    EXPECT_FALSE(operation->HasCompletionCallback());
    EXPECT_EQ(-1, operation->GetScriptingHandle().handle);
    EXPECT_EQ(0, operation->GetPriority());
    operation->SetPriority(7);
    EXPECT_EQ(0, operation->GetPriority());
    EXPECT_TRUE(operation->GetAllowSceneActivation());
    operation->SetAllowSceneActivation(false);
    EXPECT_TRUE(operation->GetAllowSceneActivation());
    operation->Release();
    EXPECT_EQ(1, destroyed);
}

TEST_F(AsyncOperationTest, CompletionByTargetState)
{
    enum class Target
    {
        Live,
        Destroyed,
        None
    };
    struct Case
    {
        const char* name;
        Target target;
        int expectedCalls;
    };
    const Case cases[] = {
        {"live target gets the callback", Target::Live, 1},
        {"destroyed target skips the callback", Target::Destroyed, 0},
        {"target 0 runs only the release", Target::None, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_ManagedCalls.clear();
        TestOperation* operation = NewOperation();
        operation->SetScriptingObject(&wrapper);
        ASSERT_NE(-1, operation->GetScriptingHandle().handle);

        Object* thing = c.target == Target::None ? nullptr : NewThing();
        ListenerRecord record;
        operation->SetCompletionCallback(RecordCall, thing, &record, RecordRelease);
        if (c.target == Target::Destroyed)
            DestroySingleObject(thing);

        operation->InvokeCompletion();
        EXPECT_EQ(c.expectedCalls, record.calls);
        if (c.expectedCalls == 1)
        {
            EXPECT_EQ(thing, record.target);
        }
        EXPECT_EQ(1, record.releases);
        EXPECT_FALSE(operation->HasCompletionCallback());
        // The managed event runs whatever happened to the native listener,
        // and the wrapper is then left to scripts alone.
        EXPECT_EQ(std::vector<std::string>{"InvokeCompletionEvent"}, g_ManagedCalls);
        EXPECT_EQ(-1, operation->GetScriptingHandle().handle);
        EXPECT_TRUE(g_LiveHandles.empty());

        // A second completion has nothing left to run.
        operation->InvokeCompletion();
        EXPECT_EQ(1, record.releases);
        EXPECT_EQ(1u, g_ManagedCalls.size());
        operation->Release();
        if (thing != nullptr && c.target == Target::Live)
            DestroySingleObject(thing);
    }
}

TEST_F(AsyncOperationTest, CompletionWithoutWrapperRunsOnlyTheNativeListener)
{
    TestOperation* operation = NewOperation();
    Object* thing = NewThing();
    ListenerRecord record;
    operation->SetCompletionCallback(RecordCall, thing, &record, RecordRelease);
    operation->InvokeCompletion();
    EXPECT_EQ(1, record.calls);
    EXPECT_EQ(1, record.releases);
    EXPECT_TRUE(g_ManagedCalls.empty());
    operation->Release();
}

TEST_F(AsyncOperationTest, ExceptionFromTheManagedEventStillFreesTheHandle)
{
    g_RaiseFromEvent = true;
    TestOperation* operation = NewOperation();
    operation->SetScriptingObject(&wrapper);
    operation->InvokeCompletion();
    EXPECT_EQ(1u, g_ManagedCalls.size());
    EXPECT_EQ(-1, operation->GetScriptingHandle().handle);
    EXPECT_TRUE(g_LiveHandles.empty());
    operation->Release();
}

TEST_F(AsyncOperationTest, ClearingDropsTheListenerWithoutCallingIt)
{
    TestOperation* operation = NewOperation();
    Object* thing = NewThing();
    ListenerRecord record;
    operation->SetCompletionCallback(RecordCall, thing, &record, RecordRelease);
    operation->ClearCompletionCallback();
    EXPECT_EQ(0, record.calls);
    EXPECT_EQ(1, record.releases);
    operation->ClearCompletionCallback();
    operation->InvokeCompletion();
    EXPECT_EQ(0, record.calls);
    EXPECT_EQ(1, record.releases);

    // Setting all null clears without calling anything.
    ListenerRecord second;
    operation->SetCompletionCallback(RecordCall, thing, &second, RecordRelease);
    operation->SetCompletionCallback(nullptr, nullptr, nullptr, nullptr);
    operation->InvokeCompletion();
    EXPECT_EQ(0, second.calls);
    EXPECT_EQ(0, second.releases);
    operation->Release();
}

TEST_F(AsyncOperationTest, DestructionFreesTheHeldWrapperHandle)
{
    TestOperation* operation = NewOperation();
    operation->SetScriptingObject(&wrapper);
    EXPECT_EQ(1u, g_LiveHandles.size());
    operation->Release();
    EXPECT_TRUE(g_LiveHandles.empty());
}

TEST_F(AsyncOperationTest, WrapperGoingAwayReleasesItsReference)
{
    TestOperation* operation = NewOperation();
    operation->SetScriptingObject(&wrapper);
    operation->AddRef(); // the loading queue's
    // What the managed destruction does: drop the handle, then the reference.
    operation->ReleaseScriptingObject();
    operation->Release();
    EXPECT_TRUE(g_LiveHandles.empty());
    EXPECT_EQ(0, destroyed);
    operation->Release();
    EXPECT_EQ(1, destroyed);
}

TEST_F(AsyncOperationTest, LastReleaseOnAnotherThreadFreesWithTheAllocationLabel)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 1000;
    TestOperation* operation = NewOperation(kMemFile);
    for (int i = 0; i < kThreads * kPerThread; ++i)
        operation->AddRef();

    ScopedFreeRecord frees;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([operation] {
            for (int i = 0; i < kPerThread; ++i)
                operation->Release();
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, destroyed);
    EXPECT_EQ(1, operation->GetReferenceCount());

    std::thread last([operation] { operation->Release(); });
    last.join();
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(kMemFile, frees.LabelOf(operation));
}
