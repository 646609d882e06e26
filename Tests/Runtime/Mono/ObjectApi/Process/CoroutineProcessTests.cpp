// Coroutines of script components over the real runtime and the bindings the
// start-up registers, resumed by the delayed-call manager the way the player
// loop's passes run it: 4 at frame start, 1 per fixed step, 2 after the update
// and again after the late update, 32 after rendering.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Assets/AsyncOperation.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/MonoBehaviour/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Tests/Runtime/Mono/ObjectApi/Process/ObjectApiProcessWorld.h"
#include "Tests/Support/LogCapture.h"

namespace orvix::test
{
namespace
{
int Starting(LogRecordCapture& capture, const std::string& prefix)
{
    int count = 0;
    for (const std::string& message : capture.Messages())
        count += message.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

int Containing(LogRecordCapture& capture, const std::string& part)
{
    int count = 0;
    for (const std::string& message : capture.Messages())
        count += message.find(part) != std::string::npos ? 1 : 0;
    return count;
}

// An operation that is done when the test says so.
class SteppedOperation final : public AsyncOperation
{
public:
    SteppedOperation() : AsyncOperation(kMemScriptManager) {}
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.0f; }

    bool done = false;
};

class CoroutineProcessTest : public ObjectApiProcessTest
{
protected:
    void SetUp() override
    {
        ObjectApiProcessTest::SetUp();
        m_Holder = &NewGameObject("Holder");
        m_Holder->Activate();
        m_Stepper = &AddScript(*m_Holder, "Stepper");
        ASSERT_NE(m_Stepper->GetInstance(), nullptr);
        JournalText();
    }

    // One frame: the clock moves on, then the passes run in loop order.
    void Frame(double seconds = 0.1, bool withFixedStep = false)
    {
        Clock() += seconds;
        m_Delayed->Update(kRunFrameStart);
        if (withFixedStep)
            m_Delayed->Update(kRunFixedStep);
        m_Delayed->Update(kRunFrame);
        m_Delayed->Update(kRunFrame);
        m_Delayed->Update(kRunEndOfFrame);
    }

    void Call(const char* method, const char* argument = nullptr)
    {
        MonoMethod* found = QueryManagedMethod(ScriptClass("Stepper"), method, argument != nullptr ? 1 : 0,
                                               kManagedMethodAny);
        ASSERT_NE(found, nullptr) << method;
        void* arguments[1] = {argument != nullptr ? NewManagedString(argument) : nullptr};
        MonoObject* exception = nullptr;
        InvokeManagedMethod(found, m_Stepper->GetInstance(), argument != nullptr ? arguments : nullptr, &exception);
        EXPECT_EQ(exception, nullptr) << method;
    }

    // A new operation handed to the script's "operation" field; the test
    // keeps a reference of its own. TearDown drops it and the wrapper's.
    SteppedOperation& GiveOperation()
    {
        void* block = AllocateMemory(sizeof(SteppedOperation), alignof(SteppedOperation), kMemScriptManager,
                                     kAllocateOptionNone, __FILE__, __LINE__);
        auto* operation = ::new (block) SteppedOperation();
        operation->AddRef();
        m_Operations.push_back(operation);
        ScriptingWrapper* wrapper = NewAsyncOperationWrapper(operation, "AsyncOperation");
        EXPECT_NE(wrapper, nullptr);
        MonoClassField* field = GetManagedClassField(ScriptClass("Stepper"), "operation");
        EXPECT_NE(field, nullptr);
        if (field != nullptr)
            GetMonoApi().mono_field_set_value(reinterpret_cast<MonoObject*>(m_Stepper->GetInstance()), field, wrapper);
        return *operation;
    }

    void TearDown() override
    {
        // The wrappers have no finalizer; none is reachable once the field is cleared.
        MonoClassField* field = m_Operations.empty() ? nullptr : GetManagedClassField(ScriptClass("Stepper"), "operation");
        if (field != nullptr && m_Stepper->GetInstance() != nullptr)
            GetMonoApi().mono_field_set_value(reinterpret_cast<MonoObject*>(m_Stepper->GetInstance()), field, nullptr);
        for (SteppedOperation* operation : m_Operations)
        {
            operation->Release();
            operation->Release();
        }
        ObjectApiProcessTest::TearDown();
    }

    GameObject* m_Holder = nullptr;
    MonoBehaviour* m_Stepper = nullptr;
    std::vector<SteppedOperation*> m_Operations;
};

// The operation resumes the coroutine when it completes, not a frame pass;
// the coroutine's hold on the operation goes with the coroutine.
TEST_F(CoroutineProcessTest, AYieldedOperationResumesTheCoroutineAtItsCompletion)
{
    SteppedOperation& operation = GiveOperation();
    const int32_t held = operation.GetReferenceCount();
    m_Stepper->StartCoroutineByName("Operation", nullptr);
    EXPECT_EQ(JournalText(), "before operation");
    EXPECT_TRUE(operation.HasCompletionCallback());
    EXPECT_EQ(operation.GetReferenceCount(), held + 1) << "the coroutine holds the operation";
    EXPECT_EQ(m_Delayed->GetQueuedCallCount(), 0u) << "no frame pass resumes it";
    Frame();
    operation.done = true;
    Frame();
    EXPECT_EQ(JournalText(), "") << "done, but not completed yet";
    operation.InvokeCompletion();
    EXPECT_EQ(JournalText(), "after operation");
    EXPECT_FALSE(m_Stepper->HasActiveCoroutines());
    EXPECT_FALSE(operation.HasCompletionCallback());
    EXPECT_EQ(operation.GetReferenceCount(), held);
}

TEST_F(CoroutineProcessTest, AnOperationYieldedTwiceDoneOrStoppedResumesOnlyByFrames)
{
    LogRecordCapture capture;
    SteppedOperation& shared = GiveOperation();
    m_Stepper->StartCoroutineByName("Operation", nullptr);
    m_Stepper->StartCoroutineByName("SecondOperationWaiter", nullptr);
    EXPECT_EQ(Starting(capture, "This asynchronous operation is already being yielded from another coroutine. An "
                                "asynchronous operation can only be yielded once."),
              1);
    JournalText();
    Frame();
    EXPECT_EQ(JournalText(), "second after operation") << "the second one goes on at the next frame";
    shared.done = true;
    shared.InvokeCompletion();
    EXPECT_EQ(JournalText(), "after operation");

    SteppedOperation& done = GiveOperation();
    done.done = true;
    m_Stepper->StartCoroutineByName("Operation", nullptr);
    EXPECT_FALSE(done.HasCompletionCallback());
    Frame();
    EXPECT_EQ(JournalText(), "before operation,after operation") << "a done operation waits one frame";

    // Stopped while waiting: the operation lets go of it and resumes nothing.
    SteppedOperation& stopped = GiveOperation();
    const int32_t held = stopped.GetReferenceCount();
    m_Stepper->StartCoroutineByName("Operation", nullptr);
    m_Stepper->StopCoroutineByName("Operation");
    EXPECT_FALSE(stopped.HasCompletionCallback());
    EXPECT_EQ(stopped.GetReferenceCount(), held);
    EXPECT_FALSE(m_Stepper->HasActiveCoroutines());
    stopped.done = true;
    stopped.InvokeCompletion();
    Frame();
    EXPECT_EQ(JournalText(), "before operation");
    EXPECT_EQ(Starting(capture, "Coroutine continue failure"), 0);
}

TEST_F(CoroutineProcessTest, YieldingNullStepsOncePerFrameTheFirstInsideTheStart)
{
    ManagedObjectRef handle = m_Stepper->StartCoroutineByName("Steps", nullptr);
    EXPECT_NE(handle, nullptr);
    EXPECT_EQ(JournalText(), "step 1");
    m_Delayed->Update(kRunFrame);
    EXPECT_EQ(JournalText(), "") << "never in the pass of the frame that queued it";
    Frame();
    EXPECT_EQ(JournalText(), "step 2") << "one step though the frame pass runs twice";
    Frame();
    EXPECT_EQ(JournalText(), "step 3");
    EXPECT_FALSE(m_Stepper->HasActiveCoroutines());
    EXPECT_EQ(m_Delayed->GetQueuedCallCount(), 0u);
}

// "Current" of an enumerator written by hand is asked at every step; typed
// iterators, of a class or of a value, yield as untyped ones do.
TEST_F(CoroutineProcessTest, EveryKindOfEnumeratorYieldsWhatItsCurrentSays)
{
    Call("StartWrittenByHand");
    EXPECT_EQ(JournalText(), "move 1,current 1");
    Frame();
    EXPECT_EQ(JournalText(), "move 2,current 2");
    Frame(0.5);
    EXPECT_EQ(JournalText(), "") << "the getter's WaitForSeconds holds the next step";
    Frame(0.6);
    EXPECT_EQ(JournalText(), "move 3");
    EXPECT_FALSE(m_Stepper->HasActiveCoroutines());

    Call("StartTypedIterators");
    EXPECT_EQ(JournalText(), "");
    Frame();
    EXPECT_EQ(JournalText(), "after 1");
    Frame();
    EXPECT_EQ(JournalText(), "after 2");
    Frame(0.85);
    EXPECT_EQ(JournalText(), "typed after a second");
    EXPECT_FALSE(m_Stepper->HasActiveCoroutines());
}

TEST_F(CoroutineProcessTest, ACoroutineThatNeverYieldsFinishesInsideTheStart)
{
    EXPECT_EQ(m_Stepper->StartCoroutineByName("AtOnce", nullptr), nullptr);
    EXPECT_EQ(JournalText(), "at once");
    EXPECT_FALSE(m_Stepper->HasActiveCoroutines());
    Call("StartByEnumerator", "AtOnce");
    EXPECT_EQ(JournalText(), "at once,no handle");
    Call("StartByEnumerator", "Steps");
    EXPECT_EQ(JournalText(), "step 1,handle") << "the binding hands out a handle of a running one";
}

TEST_F(CoroutineProcessTest, EachWaitResumesAtItsPass)
{
    struct Case
    {
        const char* method;
        const char* resumed;
    };
    const Case cases[] = {
        {"Fixed", "fixed"},
        {"EndOfFrame", "end of frame"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        m_Stepper->StartCoroutineByName(c.method, nullptr);
        m_Delayed->Update(kRunFrame);
        EXPECT_EQ(JournalText(), "");
        if (std::string(c.method) == "Fixed")
        {
            m_Delayed->Update(kRunFixedStep);
            EXPECT_EQ(JournalText(), "fixed") << "after the next fixed step";
        }
        else
        {
            m_Delayed->Update(kRunEndOfFrame);
            EXPECT_EQ(JournalText(), "end of frame") << "after this frame's rendering";
        }
        EXPECT_FALSE(m_Stepper->HasActiveCoroutines());
    }
}

TEST_F(CoroutineProcessTest, WaitForSecondsIsDueASecondLaterAndNaNNever)
{
    m_Stepper->StartCoroutineByName("Seconds", nullptr);
    Frame(0.5);
    EXPECT_EQ(JournalText(), "");
    Frame(0.4);
    EXPECT_EQ(JournalText(), "");
    Frame(0.2);
    EXPECT_EQ(JournalText(), "after a second");

    LogRecordCapture capture;
    m_Stepper->StartCoroutineByName("NaNSeconds", nullptr);
    EXPECT_EQ(Starting(capture, 
                  "float.NaN has been passed into WaitForSeconds which will result in an infinite wait time."),
              1);
    for (int i = 0; i < 5; ++i)
        Frame(100.0);
    EXPECT_EQ(JournalText(), "");
}

TEST_F(CoroutineProcessTest, AnOuterWaitingForAnInnerResumesWhereTheInnerEndsAndASecondWaiterNever)
{
    LogRecordCapture capture;
    Call("StartOuterAndSecondWaiter");
    EXPECT_EQ(JournalText(), "inner 1");
    EXPECT_EQ(Starting(capture, "Another coroutine is already waiting for this coroutine!\nCurrently only one "
                                        "coroutine can wait for another coroutine!"),
              1);
    Frame();
    EXPECT_EQ(JournalText(), "inner 2,outer resumed") << "in the same pass";
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(JournalText(), "");
}

TEST_F(CoroutineProcessTest, AYieldedEnumeratorRunsNestedAndResumesItsStarter)
{
    Call("StartByEnumerator", "Nesting");
    EXPECT_EQ(JournalText(), "inner 1,handle");
    Frame();
    EXPECT_EQ(JournalText(), "inner 2,after nested");
    EXPECT_FALSE(m_Stepper->HasActiveCoroutines());
}

TEST_F(CoroutineProcessTest, StoppingRemovesQueuedStepsByNameAndByTheOuterEnumerator)
{
    Call("StartTwoWaitingAndStopByName");
    EXPECT_EQ(m_Delayed->GetQueuedCallCount(), 0u) << "the steps of both same-named coroutines";
    Call("StartAndStopByEnumerator");
    EXPECT_EQ(JournalText(), "inner 1");
    EXPECT_EQ(m_Delayed->GetQueuedCallCount(), 0u) << "the nested one's step goes with its starter";
    for (int i = 0; i < 3; ++i)
        Frame(10.0);
    EXPECT_EQ(JournalText(), "");
}

TEST_F(CoroutineProcessTest, DeactivationStopsCoroutinesDisablingDoesNot)
{
    m_Stepper->StartCoroutineByName("Steps", nullptr);
    m_Stepper->SetEnabled(false);
    Frame();
    EXPECT_EQ(JournalText(), "step 1,step 2");
    m_Holder->SetActive(false);
    EXPECT_FALSE(m_Stepper->HasActiveCoroutines());
    Frame();
    EXPECT_EQ(JournalText(), "");

    LogRecordCapture capture;
    EXPECT_EQ(m_Stepper->StartCoroutineByName("Steps", nullptr), nullptr);
    EXPECT_EQ(m_Stepper->StartCoroutine_Auto(m_Stepper->GetInstance()), nullptr);
    EXPECT_EQ(Starting(capture, "Coroutine 'Steps' couldn't be started because the the game object 'Holder' "
                                        "is inactive!"),
              1);
    EXPECT_EQ(Starting(capture, "Coroutine couldn't be started because the the game object 'Holder' is "
                                        "inactive!"),
              1);
}

TEST_F(CoroutineProcessTest, AStepThatThrowsEndsTheCoroutineAndAMissingMethodIsReported)
{
    LogRecordCapture capture;
    EXPECT_EQ(m_Stepper->StartCoroutineByName("Throws", nullptr), nullptr);
    EXPECT_EQ(Containing(capture, "step refused"), 1);
    EXPECT_FALSE(m_Stepper->HasActiveCoroutines());
    EXPECT_EQ(m_Stepper->StartCoroutineByName("Missing", nullptr), nullptr);
    EXPECT_EQ(Starting(capture, "Coroutine 'Missing' couldn't be started!"), 1);
}

TEST_F(CoroutineProcessTest, ABehaviourDestroyedWithStepsQueuedRunsOnlyTheirCleanUps)
{
    m_Stepper->StartCoroutineByName("Steps", nullptr);
    m_Stepper->StartCoroutineByName("Seconds", nullptr);
    ASSERT_EQ(m_Delayed->GetQueuedCallCount(), 2u);
    JournalText();
    DestroySingleObject(m_Stepper);
    EXPECT_EQ(m_Delayed->GetQueuedCallCount(), 0u);
    for (int i = 0; i < 3; ++i)
        Frame(1.0);
    EXPECT_EQ(JournalText(), "");
}

TEST_F(CoroutineProcessTest, AResumptionOfAStoppedCoroutineIsAContinueFailure)
{
    Coroutine* coroutine = m_Stepper->StartCoroutineByNameNative("Steps", nullptr);
    ASSERT_NE(coroutine, nullptr);
    // Held as a waiting operation would hold it.
    ++coroutine->m_RefCount;
    m_Stepper->StopCoroutine(coroutine);
    EXPECT_EQ(coroutine->m_Behaviour, nullptr);
    LogRecordCapture capture;
    EXPECT_EQ(ContinueCoroutine(m_Stepper, coroutine), 1);
    EXPECT_EQ(Starting(capture, "Coroutine continue failure"), 1);
    Coroutine::Release(coroutine);
}

TEST_F(CoroutineProcessTest, AFinalizedHandleReleasesItsRecordOnTheNextFrame)
{
    Coroutine* coroutine = m_Stepper->StartCoroutineByNameNative("Steps", nullptr);
    ASSERT_NE(coroutine, nullptr);
    ManagedObjectRef handle = WrapCoroutine(coroutine);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GetNativeObjectPointer(handle), coroutine);
    // The finalizer's release is only queued: the record stays whole.
    Coroutine::ReleaseFromManaged(coroutine);
    EXPECT_EQ(coroutine->m_IsReferencedByManaged, 1);
    Coroutine::ProcessReleasesFromManaged();
    EXPECT_EQ(coroutine->m_IsReferencedByManaged, 0) << "still running: the last release deletes it";
    Frame();
    Frame();
    EXPECT_EQ(JournalText(), "step 1,step 2,step 3");
    EXPECT_FALSE(m_Stepper->HasActiveCoroutines());
    // The handle's own finalizer must not release the record a second time.
    handle->cachedNativePointer = nullptr;
}

TEST_F(CoroutineProcessTest, BindingArgumentsAreCheckedBeforeTheBehaviour)
{
    Call("ArgumentChecks");
    EXPECT_EQ(JournalText(), "NullReferenceException:(null),NullReferenceException:(null),"
                             "NullReferenceException:(null),NullReferenceException:(null)");
    Call("GUILayoutFlag");
    EXPECT_EQ(JournalText(), "layout,no layout");
}

TEST_F(CoroutineProcessTest, EveryCallOnADestroyedBehaviourRaisesNullReference)
{
    Call("Keep");
    DestroySingleObject(m_Stepper);
    MonoMethod* calls = QueryManagedMethod(ScriptClass("Stepper"), "CallsOnKept", 0, kManagedMethodAny);
    ASSERT_NE(calls, nullptr);
    MonoObject* exception = nullptr;
    InvokeManagedMethod(calls, nullptr, nullptr, &exception);
    const std::string text = JournalText();
    EXPECT_EQ(text.find("ok"), std::string::npos) << text;
    size_t count = 0;
    for (size_t at = text.find("NullReferenceException"); at != std::string::npos;
         at = text.find("NullReferenceException", at + 1))
        ++count;
    EXPECT_EQ(count, 7u) << text;
}
} // namespace
} // namespace orvix::test

namespace orvix::test
{
namespace
{
TEST_F(CoroutineProcessTest, AReleasedRecordStillListedLeavesTheListBeforeItIsDeleted)
{
    Coroutine* coroutine = m_Stepper->StartCoroutineByNameNative("Steps", nullptr);
    ASSERT_NE(coroutine, nullptr);
    ManagedObjectRef handle = WrapCoroutine(coroutine);
    ASSERT_NE(handle, nullptr);
    // The release below stands in for the handle's finalizer.
    handle->cachedNativePointer = nullptr;
    // The queued step goes: the record is cleaned up but kept for its handle.
    m_Stepper->StopAllCoroutines();
    ASSERT_EQ(coroutine->m_RefCount, 0);
    ASSERT_EQ(coroutine->m_DoneRunning, 1);
    // A record that is still listed at that point.
    m_Stepper->LinkCoroutine(*coroutine);
    LogRecordCapture capture;
    Coroutine::ReleaseFromManaged(coroutine);
    Coroutine::ProcessReleasesFromManaged();
    EXPECT_EQ(Starting(capture, "coroutine->IsInList()"), 1);
    EXPECT_FALSE(m_Stepper->HasActiveCoroutines()) << "no link left to the freed record";
    m_Stepper->StopAllCoroutines();
}
} // namespace
} // namespace orvix::test

namespace orvix::test
{
namespace
{
TEST_F(CoroutineProcessTest, WithoutTheGUIModuleEachActivationOfAnOnGUIScriptSaysSoOnce)
{
    const std::string line = "OnGUI function detected on MonoBehaviour, but not called, because IMGUI module is "
                             "stripped.\n";
    auto count = [&line](const std::string& text) {
        size_t found = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++found;
        return found;
    };
    LogCapture capture;
    GameObject& holder = NewGameObject("GuiHolder");
    holder.Activate();
    AddScript(holder, "GuiScript");
    EXPECT_EQ(count(capture.Text()), 1u);
    holder.SetActive(false);
    holder.SetActive(true);
    EXPECT_EQ(count(capture.Text()), 2u) << "once more for the second activation";
    EXPECT_EQ(count(capture.Text()), 2u);
    AddScript(*m_Holder, "Stepper");
    EXPECT_EQ(count(capture.Text()), 2u) << "a script without OnGUI says nothing";
    EXPECT_EQ(JournalText(), "") << "no GUI code ran";
}
} // namespace
} // namespace orvix::test
