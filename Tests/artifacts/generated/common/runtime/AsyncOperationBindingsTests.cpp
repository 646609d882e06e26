#include "artifacts/generated/common/runtime/AsyncOperationBindings.gen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Assets/AsyncOperation.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/ManagedHandle.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/artifacts/generated/common/runtime/FakeScriptingRuntime.h"

namespace ab = AsyncOperationBindings;

namespace
{
std::vector<int64_t> g_LiveHandles;
int64_t g_NextHandle = 500;
const ManagedHandleRuntimeCalls kHandles = {
    [](ScriptingWrapper*, bool) {
        g_LiveHandles.push_back(g_NextHandle);
        return g_NextHandle++;
    },
    [](int64_t handle) { std::erase(g_LiveHandles, handle); },
    [](int64_t) -> ScriptingWrapper* { return nullptr; },
};

class ScriptedOperation : public AsyncOperation
{
public:
    ScriptedOperation(int* destroyed) : AsyncOperation(kMemTest), m_Destroyed(destroyed) {}
    ~ScriptedOperation() override { ++*m_Destroyed; }
    bool IsDone() override { return done; }
    float GetProgress() override { return 0.25f; }
    int32_t GetPriority() override { return priority; }
    void SetPriority(int32_t value) override { priority = value; }
    bool GetAllowSceneActivation() override { return allow; }
    void SetAllowSceneActivation(bool value) override { allow = value; }

    bool done = true;
    int32_t priority = 3;
    bool allow = false;

private:
    int* m_Destroyed;
};

class AsyncOperationBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_LiveHandles.clear();
        previous = SetManagedHandleRuntimeCalls(&kHandles);
        operation = new (kMemTest, 16, __FILE__, __LINE__) ScriptedOperation(&destroyed);
        wrapper.cachedNativePointer = operation;
    }
    void TearDown() override { SetManagedHandleRuntimeCalls(previous); }

    const ManagedHandleRuntimeCalls* previous = nullptr;
    orvix::test::FakeScriptingRuntime runtime;
    int destroyed = 0;
    ScriptedOperation* operation = nullptr;
    ScriptingWrapper wrapper = {};
};

TEST_F(AsyncOperationBindingsTest, GettersAndSettersReachTheOperation)
{
    EXPECT_TRUE(ab::get_isDone(&wrapper));
    EXPECT_FLOAT_EQ(ab::get_progress(&wrapper), 0.25f);
    EXPECT_EQ(ab::get_priority(&wrapper), 3);
    EXPECT_FALSE(ab::get_allowSceneActivation(&wrapper));
    ab::set_allowSceneActivation(&wrapper, true);
    EXPECT_TRUE(operation->allow);
    ab::set_priority(&wrapper, 9);
    EXPECT_EQ(operation->priority, 9);
    EXPECT_TRUE(runtime.Raised().empty());
    operation->Release();
}

TEST_F(AsyncOperationBindingsTest, ANegativePriorityIsReportedAndStoredAsZero)
{
    orvix::test::EngineMessageCapture capture;
    ab::set_priority(&wrapper, -1);
    EXPECT_EQ(operation->priority, 0);
    EXPECT_EQ(capture.CountStartingWith("Priority can't be set to negative value"), 1);
    ASSERT_FALSE(capture.Messages().empty());
    EXPECT_NE(capture.Messages().back().mode & kLogModeError, 0u);
    operation->Release();
}

TEST_F(AsyncOperationBindingsTest, ANullWrapperOrPointerRaisesGetRef)
{
    ScriptingWrapper empty = {};
    for (ManagedObjectRef self : {static_cast<ManagedObjectRef>(nullptr), &empty})
    {
        runtime.ClearRaised();
        ab::get_isDone(self);
        ab::get_progress(self);
        ab::get_priority(self);
        ab::set_priority(self, 1);
        ab::get_allowSceneActivation(self);
        ab::set_allowSceneActivation(self, true);
        ASSERT_EQ(runtime.Raised().size(), 6u);
        for (const orvix::test::RaisedException& raised : runtime.Raised())
        {
            EXPECT_EQ(raised.type, "NullReferenceException");
            EXPECT_EQ(raised.message, "GetRef");
        }
        runtime.ClearRaised();
        ab::InternalDestroy(self);
        EXPECT_TRUE(runtime.Raised().empty()) << "destroying nothing is no error";
    }
    EXPECT_EQ(destroyed, 0);
    operation->Release();
}

TEST_F(AsyncOperationBindingsTest, InternalDestroyFreesTheHandleAndReleasesTheWrappersReference)
{
    operation->SetScriptingObject(&wrapper);
    ASSERT_EQ(g_LiveHandles.size(), 1u);
    operation->AddRef(); // another holder, as the loading queue would be
    ab::InternalDestroy(&wrapper);
    EXPECT_TRUE(g_LiveHandles.empty());
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    operation->Release();
    EXPECT_EQ(destroyed, 1);
}

TEST(AsyncOperationWrapperTest, WithoutARuntimeTheCallersReferenceIsReleased)
{
    int destroyed = 0;
    auto* operation = new (kMemTest, 16, __FILE__, __LINE__) ScriptedOperation(&destroyed);
    EXPECT_EQ(NewAsyncOperationWrapper(operation, "AsyncOperation"), nullptr);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(NewAsyncOperationWrapper(nullptr, "AsyncOperation"), nullptr);
}
} // namespace
