#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ManagedInstance.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoBehaviour/LazyMethodCache.h"
#include "Runtime/Mono/MonoBehaviour/MonoScriptCache.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/AddComponent.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Tests/Runtime/Mono/MonoBehaviour/Process/ScriptProcessWorld.h"

namespace orvix::test
{
namespace
{
std::vector<std::string> g_Calls;

void RecordCall(ManagedStringRef text)
{
    g_Calls.push_back(ReadManagedString(text, kMemTempAlloc).c_str());
}

void DestroySelfCall(ManagedObjectRef target)
{
    if (auto* object = static_cast<Object*>(GetNativeObjectPointer(target)))
        DestroyObjectWithChecks(object, true);
}

class MonoBehaviourLifeTest : public ScriptProcessTest
{
protected:
    void RegisterMoreScriptClasses() override
    {
        RegisterGameObjectClass();
        RegisterMonoBehaviourClass();
        RegisterDelayedCallManagerClass();
        RegisterTextAssetClass();
        RegisterMonoScriptClass();
    }
    void SetUp() override
    {
        ScriptProcessTest::SetUp();
        RegisterInternalCall("Life.Log::Record", reinterpret_cast<const void*>(&RecordCall));
        RegisterInternalCall("Life.Log::DestroySelf", reinterpret_cast<const void*>(&DestroySelfCall));
        GetMessageHandlerRegistry().Initialize(Object::GetClassType());
        GetTypeRegistry()->CallInitializeCallbacks();
        GetMessageHandlerRegistry().ResolveHandlers();
        m_Calls = static_cast<DelayedCallManager*>(ProduceObject(DelayedCallManager::GetClassType(),
                                                                 DelayedCallManager::GetClassType(), 0,
                                                                 kMemBaseObject, kObjectCreateNormal));
        SetGameManagerByIndex(kDelayedCallManager, m_Calls);
        g_Calls.clear();
    }
    void TearDown() override
    {
        SetGameManagerByIndex(kDelayedCallManager, nullptr);
        GetTypeRegistry()->CallCleanupCallbacks();
        ScriptProcessTest::TearDown();
    }

    GameObject& NewHolder()
    {
        auto* holder = static_cast<GameObject*>(ProduceObject(GameObject::GetClassType(), GameObject::GetClassType(),
                                                              0, kMemBaseObject, kObjectCreateNormal));
        holder->Activate();
        return *holder;
    }

    // A script component of the class on an active holder, awoken the way a
    // component made by code is.
    MonoBehaviour& Attach(GameObject& holder, const char* name, bool enabled = true)
    {
        auto* behaviour = static_cast<MonoBehaviour*>(ProduceObject(
            MonoBehaviour::GetClassType(), MonoBehaviour::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
        behaviour->SetScriptClass(ScriptClass("Life", name), nullptr);
        behaviour->SetEnabled(enabled);
        const InstanceID id = behaviour->GetInstanceID();
        holder.AppendComponent(*behaviour);
        // The script may have destroyed itself meanwhile.
        if (InstanceIDToObject(id, false) == behaviour)
            behaviour->AwakeAfterLoad(4);
        return *behaviour;
    }

    void RunDelayedCalls() { m_Calls->Update(kRunFixedStep | kRunFrame | kRunFrameStart); }

    DelayedCallManager* m_Calls = nullptr;
};

using Calls = std::vector<std::string>;

TEST_F(MonoBehaviourLifeTest, AddedDisabledGetsOnlyAwakeThenEnableAndOneStartAfterMain)
{
    GameObject& holder = NewHolder();
    MonoBehaviour& behaviour = Attach(holder, "Recorder", false);
    EXPECT_EQ(g_Calls, Calls({"Awake"}));
    EXPECT_FALSE(behaviour.GetUpdateNode().IsInList());

    behaviour.SetEnabled(true);
    EXPECT_EQ(g_Calls, Calls({"Awake", "OnEnable"}));
    EXPECT_TRUE(behaviour.GetUpdateNode().IsInList());
    EXPECT_EQ(m_Calls->GetQueuedCallCount(), 1u) << "the start call waits for a pass";

    RunDelayedCalls();
    EXPECT_EQ(g_Calls, Calls({"Awake", "OnEnable", "Main", "Start"}));
    behaviour.Update();
    behaviour.LateUpdate();
    RunDelayedCalls();
    EXPECT_EQ(g_Calls, Calls({"Awake", "OnEnable", "Main", "Start", "Update", "LateUpdate"}));
}

TEST_F(MonoBehaviourLifeTest, AnUpdateBeforeTheStartPassStartsFirstAndOnlyOnce)
{
    GameObject& holder = NewHolder();
    MonoBehaviour& behaviour = Attach(holder, "Recorder");
    EXPECT_EQ(g_Calls, Calls({"Awake", "OnEnable"}));
    behaviour.Update();
    RunDelayedCalls();
    EXPECT_EQ(g_Calls, Calls({"Awake", "OnEnable", "Main", "Start", "Update"}));
}

TEST_F(MonoBehaviourLifeTest, AThrowingAwakeLeavesTheComponentDisabledAndLogsWithItsID)
{
    GameObject& holder = NewHolder();
    LogRecordCapture log;
    MonoBehaviour& behaviour = Attach(holder, "ThrowingAwake");
    EXPECT_FALSE(behaviour.GetEnabled());
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_FALSE(behaviour.GetUpdateNode().IsInList());
    bool logged = false;
    for (const LoggedRecord& record : log.Records())
        logged |= record.message.find("awake refused") != std::string::npos && record.instanceID == behaviour.GetInstanceID();
    EXPECT_TRUE(logged);
}

TEST_F(MonoBehaviourLifeTest, DestroyingItselfInAwakeSkipsOnEnable)
{
    GameObject& holder = NewHolder();
    (void)Attach(holder, "DestroyedInAwake");
    EXPECT_EQ(g_Calls, Calls({"Awake"}));
    EXPECT_EQ(holder.GetComponentCount(), 0);
}

TEST_F(MonoBehaviourLifeTest, DestroyingItselfInEveryCallbackDoesNotCrash)
{
    GameObject& holder = NewHolder();
    (void)Attach(holder, "DestroyedEverywhere");
    RunDelayedCalls();
    EXPECT_EQ(holder.GetComponentCount(), 0);
}

TEST_F(MonoBehaviourLifeTest, AStateMachineBehaviourGetsNoUpdatesAndNoMessages)
{
    GameObject& holder = NewHolder();
    MonoBehaviour& behaviour = Attach(holder, "Machine");
    behaviour.GetScriptCache()->m_IsStateMachineBehaviour = 1;
    behaviour.Update();
    MessageData data;
    MonoBehaviour::HandleNotifyMessage(&behaviour, QuietMessage().messageIndex, data);
    EXPECT_TRUE(g_Calls.empty());
    behaviour.GetScriptCache()->m_IsStateMachineBehaviour = 0;
}

TEST_F(MonoBehaviourLifeTest, ASecondDestructionEntryIsRefusedAndTeardownDisablesFirst)
{
    GameObject& holder = NewHolder();
    MonoBehaviour& behaviour = Attach(holder, "Recorder");
    g_Calls.clear();
    LogRecordCapture log;
    behaviour.WillRemoveFromGameObject();
    behaviour.WillRemoveFromGameObject();
    EXPECT_EQ(g_Calls, Calls({"OnDestroy"}));
    ASSERT_EQ(log.Messages(),
              std::vector<std::string>(
                  {"DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour"}));

    GameObject& other = NewHolder();
    Attach(other, "Recorder");
    g_Calls.clear();
    DestroyObjectWithChecks(&other, false);
    EXPECT_EQ(g_Calls, Calls({"OnDisable", "OnDestroy"}));
}

TEST_F(MonoBehaviourLifeTest, AddingAScriptByItsManagedClassAttachesAndAwakesIt)
{
    GameObject& holder = NewHolder();
    EngineString error(kMemString);
    Component* added = AddComponent(holder, MonoBehaviour::GetClassType(),
                                    reinterpret_cast<ScriptingClass*>(ScriptClass("Life", "Recorder")), &error);
    ASSERT_NE(added, nullptr) << error.c_str();
    auto* behaviour = static_cast<MonoBehaviour*>(added);
    EXPECT_EQ(behaviour->GetScriptClass(), ScriptClass("Life", "Recorder"));
    EXPECT_NE(behaviour->GetScriptInstanceID(), 0);
    EXPECT_EQ(g_Calls, Calls({"Awake", "OnEnable"}));
}

class MonoBehaviourCallTest : public MonoBehaviourLifeTest
{
protected:
    MonoMethod* MethodOf(const char* name)
    {
        return QueryManagedMethod(ScriptClass("Life", "Receiver"), name, -1, kManagedMethodAny);
    }
    static ManagedObjectRef BoxDouble(double value)
    {
        return BoxManagedValue(reinterpret_cast<MonoClass*>(GetStandardManagedClasses().doubleClass), &value);
    }
};

TEST_F(MonoBehaviourCallTest, NumbersAreConvertedTowardZeroAndSurplusArgumentsDropped)
{
    MonoBehaviour& receiver = Attach(NewHolder(), "Receiver");
    const struct
    {
        const char* method;
        double value;
        const char* call;
    } cases[] = {
        {"TakeInt", 2.9, "int 2"},
        {"TakeInt", -2.9, "int -2"},
        {"TakeFloat", 1.5, "float tenths 15"},
        {"NoArgs", 7.0, "NoArgs"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        g_Calls.clear();
        ScriptingException* exception = nullptr;
        receiver.InvokeMethodWithArgument(MethodOf(c.method), BoxDouble(c.value), &exception);
        EXPECT_EQ(exception, nullptr);
        EXPECT_EQ(g_Calls, Calls({c.call}));
    }
}

TEST_F(MonoBehaviourCallTest, AMissingArgumentIsRefusedInFixedWords)
{
    MonoBehaviour& receiver = Attach(NewHolder(), "Receiver");
    g_Calls.clear();
    LogRecordCapture log;
    ScriptingException* exception = nullptr;
    receiver.InvokeMethodWithArgument(MethodOf("TakeInt"), nullptr, &exception);
    receiver.InvokeMethodNoArgs(MethodOf("TakeInt"), &exception);
    EXPECT_TRUE(g_Calls.empty());
    const std::string expected = "Failed to call function TakeInt of class Receiver\nCalling function TakeInt with no "
                                 "parameters but the function requires 1.";
    const std::vector<LoggedRecord> records = log.Records();
    ASSERT_EQ(records.size(), 2u);
    for (const LoggedRecord& record : records)
    {
        EXPECT_EQ(record.message, expected);
        EXPECT_EQ(record.instanceID, receiver.GetInstanceID());
    }
}

TEST_F(MonoBehaviourCallTest, AnExceptionComesBackToTheCaller)
{
    MonoBehaviour& receiver = Attach(NewHolder(), "Receiver");
    ScriptingException* exception = nullptr;
    receiver.InvokeMethodNoArgs(MethodOf("Throws"), &exception);
    EXPECT_NE(exception, nullptr);
    LogRecordCapture log;
    receiver.CallMethodOrStartCoroutine(MethodOf("Throws"));
    bool logged = false;
    for (const LoggedRecord& record : log.Records())
        logged |= record.message.find("refused") != std::string::npos && record.instanceID == receiver.GetInstanceID();
    EXPECT_TRUE(logged);
}

TEST_F(MonoBehaviourCallTest, MessagesReachEnabledScriptsAndDisabledOnesUnlessTheyAreSkipped)
{
    MonoBehaviour& receiver = Attach(NewHolder(), "Receiver");
    receiver.SetEnabled(false);
    g_Calls.clear();
    MessageData pause;
    pause.type = &GetNonObjectTypeRecord(kNonObjectBool);
    pause.data = 1;
    MonoBehaviour::HandleNotifyMessage(&receiver, FindMessageDescriptor("OnApplicationPause")->messageIndex, pause);
    MessageData none;
    MonoBehaviour::HandleNotifyMessage(&receiver, FindMessageDescriptor("OnSkipWhenDisabled")->messageIndex, none);
    EXPECT_EQ(g_Calls, Calls({"pause True"}));
    receiver.SetEnabled(true);
    MonoBehaviour::HandleNotifyMessage(&receiver, FindMessageDescriptor("OnSkipWhenDisabled")->messageIndex, none);
    EXPECT_EQ(g_Calls, Calls({"pause True", "OnSkipWhenDisabled"}));
    EXPECT_TRUE(MonoBehaviour::CanHandleNotifyMessage(&receiver, QuietMessage().messageIndex, none));
}

TEST_F(MonoBehaviourCallTest, AManagedObjectOfTheWrongClassIsRefused)
{
    MonoBehaviour& receiver = Attach(NewHolder(), "Receiver");
    g_Calls.clear();
    LogRecordCapture log;
    MessageData data;
    data.type = &GetNonObjectTypeRecord(kNonObjectMonoObject);
    data.scriptingObject = reinterpret_cast<intptr_t>(NewManagedObject(ScriptClass("Life", "Other")));
    MonoBehaviour::HandleNotifyMessage(&receiver, FindMessageDescriptor("OnTexture")->messageIndex, data);
    EXPECT_TRUE(g_Calls.empty());
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].message,
              "OnTexture couldn't be called because the expected parameter RenderTexture doesn't match Other.");
    EXPECT_EQ(log.Records()[0].instanceID, receiver.GetInstanceID());
}

TEST_F(MonoBehaviourCallTest, TheInterestMaskHasBitsOnlyForNumberedMessages)
{
    MonoBehaviour& receiver = Attach(NewHolder(), "Receiver");
    const int32_t quiet = QuietMessage().messageIndex;
    EXPECT_EQ(receiver.GetMessageInterestMask(), 1u << (quiet & 31));
}

TEST_F(MonoBehaviourCallTest, TheMethodCacheFindsInstanceMethodsAndIsEmptiedAfterAReload)
{
    LazyMethodCache* cache = GetLazyMethodCache();
    ASSERT_NE(cache, nullptr);
    MonoClass* klass = ScriptClass("Life", "Receiver");
    EXPECT_EQ(FindMethodCached(klass, "TakeInt"), MethodOf("TakeInt"));
    EXPECT_EQ(FindMethodCached(klass, "Missing"), nullptr);
    EXPECT_GE(cache->GetElementCount(), 2u);
    GetEngineCallbacks().afterAssemblyReload.Invoke();
    EXPECT_EQ(cache->GetElementCount(), 0u);
}
} // namespace
} // namespace orvix::test
