// Messages and invokes over the real runtime: the services the start-up
// installed behind the bindings, and the invoke calls reached from script.
#include <cmath>
#include <limits>

#include "Runtime/Mono/ObjectApi/ScriptMessages.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Tests/Runtime/Mono/ObjectApi/Process/ObjectApiProcessWorld.h"

namespace
{
using orvix::test::AfterReceiveHook;
using orvix::test::LogRecordCapture;

class ScriptMessagesProcessTest : public orvix::test::ObjectApiProcessTest
{
};

TEST_F(ScriptMessagesProcessTest, SendReachesEveryScriptWithTheMethodInComponentOrder)
{
    struct Case
    {
        bool active;
        std::vector<std::pair<const char*, const char*>> scripts;
        bool disableSecond;
        bool expected;
        const char* journal;
    };
    const Case cases[] = {
        {false, {{"Receiver", "a"}}, false, false, ""},
        {true, {{"Receiver", "a"}, {"Receiver", "b"}}, false, true, "a,b"},
        // Enabled state is not consulted.
        {true, {{"Receiver", "a"}, {"Receiver", "b"}}, true, true, "a,b"},
        {true, {{"Receiver", "a"}, {"OtherReceiver", ""}, {"DerivedReceiver", "d"}}, false, true, "a,other,d"},
        {true, {{"StaticReceiver", ""}}, false, false, ""},
    };
    for (const Case& c : cases)
    {
        GameObject& target = NewNode("target", nullptr, c.active);
        std::vector<MonoBehaviour*> added;
        for (const auto& script : c.scripts)
            added.push_back(&AddScript(target, script.first, script.second));
        if (c.disableSecond)
            added[1]->SetEnabled(false);
        EXPECT_EQ(SendScriptMessage(target, "Ping", nullptr), c.expected) << c.journal;
        EXPECT_EQ(JournalText(), c.journal);
    }
}

TEST_F(ScriptMessagesProcessTest, TheGameObjectBindingSendsThroughTheInstalledService)
{
    GameObject& target = NewNode("target", nullptr, true);
    MonoBehaviour& first = AddScript(target, "Receiver", "a");
    AddScript(target, "Receiver", "b");
    // The component binding sends to the component's game object.
    SendMessageForScripting(first.GetGameObjectPtr(), "Ping", nullptr, 0);
    EXPECT_EQ(JournalText(), "a,b");
    BroadcastMessageForScripting(&target, "Ping", nullptr, 0);
    SendMessageUpwardsForScripting(&target, "Ping", nullptr, 0);
    EXPECT_EQ(JournalText(), "a,b,a,b");
}

TEST_F(ScriptMessagesProcessTest, ADestructionAtOnceEndsTheSendADelayedOneDoesNot)
{
    for (bool immediate : {true, false})
    {
        GameObject& target = NewNode("target", nullptr, true);
        AddScript(target, "Receiver", "a");
        AddScript(target, "Receiver", "b");
        const InstanceID id = target.GetInstanceID();
        AfterReceiveHook() = [&, immediate](MonoBehaviour& receiver) {
            AfterReceiveHook() = nullptr;
            if (immediate)
                DestroyObjectWithChecks(receiver.GetGameObjectPtr(), false);
            else
                DestroyObjectForScripting(receiver.GetGameObjectPtr()->GetInstanceID(), 0.0f);
        };
        EXPECT_TRUE(SendScriptMessage(target, "Ping", nullptr));
        EXPECT_EQ(JournalText(), immediate ? "a" : "a,b");
        EXPECT_EQ(FindInObjectRegistry(id) == nullptr, immediate);
    }
}

TEST_F(ScriptMessagesProcessTest, TheRestrictionWarningComesBeforeDelivery)
{
    GameObject& target = NewNode("target", nullptr, true);
    AddScript(target, "Receiver", "a");
    SetObjectOperationRestrictions(kObjectRestrictionSendMessageFlagged);
    LogRecordCapture log;
    bool warnedFirst = false;
    AfterReceiveHook() = [&](MonoBehaviour&) {
        warnedFirst = log.Has("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate.");
    };
    EXPECT_TRUE(SendScriptMessage(target, "Ping", nullptr));
    EXPECT_TRUE(warnedFirst);
    EXPECT_EQ(JournalText(), "a");
}

TEST_F(ScriptMessagesProcessTest, BroadcastIsDepthFirstParentFirstAndSkipsChildrenAddedMeanwhile)
{
    GameObject& root = NewNode("root", nullptr, true);
    GameObject& first = NewNode("first", &root, true);
    GameObject& grandchild = NewNode("grandchild", &first, true);
    GameObject& second = NewNode("second", &root, true);
    AddScript(root, "Receiver", "root");
    AddScript(first, "Receiver", "first");
    AddScript(grandchild, "Receiver", "grandchild");
    AddScript(second, "Receiver", "second");
    AfterReceiveHook() = [&](MonoBehaviour& receiver) {
        if (receiver.GetGameObjectPtr() == &root)
        {
            GameObject& late = NewNode("late", &root, true);
            AddScript(late, "Receiver", "late");
        }
    };
    EXPECT_TRUE(BroadcastScriptMessage(root, "Ping", nullptr));
    EXPECT_EQ(JournalText(), "root,first,grandchild,second");
}

TEST_F(ScriptMessagesProcessTest, BroadcastToAnInactiveParentReachesNoChild)
{
    GameObject& root = NewNode("root", nullptr, false);
    GameObject& child = NewNode("child", &root, true);
    AddScript(child, "Receiver", "child");
    EXPECT_FALSE(BroadcastScriptMessage(root, "Ping", nullptr));
    EXPECT_EQ(JournalText(), "");
}

TEST_F(ScriptMessagesProcessTest, UpwardsPassesInactiveAncestors)
{
    GameObject& grand = NewNode("grand", nullptr, true);
    GameObject& parent = NewNode("parent", &grand, false);
    GameObject& leaf = NewNode("leaf", &parent, true);
    AddScript(grand, "Receiver", "grand");
    AddScript(parent, "Receiver", "parent");
    AddScript(leaf, "Receiver", "leaf");
    EXPECT_TRUE(SendScriptMessageUpwards(leaf, "Ping", nullptr));
    EXPECT_EQ(JournalText(), "grand");
}

class InvokeProcessTest : public ScriptMessagesProcessTest
{
protected:
    static MonoObject* CallOn(MonoBehaviour& behaviour, const char* method, void** arguments, int32_t count)
    {
        MonoMethod* found = QueryManagedMethod(behaviour.GetScriptClass(), method, count, kManagedMethodAny);
        EXPECT_NE(found, nullptr) << method;
        MonoObject* exception = nullptr;
        MonoObject* result = InvokeManagedMethod(found, behaviour.GetInstance(), arguments, &exception);
        EXPECT_EQ(exception, nullptr) << method;
        return result;
    }

    static std::string TryInvoke(MonoBehaviour& behaviour, const char* method, float delay, float rate)
    {
        void* arguments[3] = {NewManagedString(method), &delay, &rate};
        EngineString text(kMemString);
        EngineStringFromManagedRef(text, reinterpret_cast<ManagedStringRef>(CallOn(behaviour, "TryInvoke", arguments, 3)));
        return text.c_str();
    }

    static bool Pending(MonoBehaviour& behaviour, const char* method)
    {
        void* arguments[1] = {NewManagedString(method)};
        MonoObject* boxed = CallOn(behaviour, "Pending", arguments, 1);
        return *static_cast<bool*>(GetMonoApi().mono_object_unbox(boxed));
    }

    void RunUntil(double time)
    {
        Clock() = time;
        m_Delayed->Update(kRunFrame);
    }
};

TEST_F(InvokeProcessTest, RepeatRatesAtOrBelowTheLimitRaise)
{
    GameObject& target = NewNode("target", nullptr, true);
    MonoBehaviour& receiver = AddScript(target, "Receiver", "r");
    struct Case
    {
        float rate;
        const char* message;
    };
    const Case cases[] = {
        {0.000001f, "Invoke repeat rate has to be larger than 0.00001F)"},
        {std::numeric_limits<float>::quiet_NaN(), "Invoke repeat rate has to be larger than 0.00001F)"},
        {-1.0f, "Invoke repeat rate has to be larger than 0.00001F)"},
        {0.0f, ""},
        {0.5f, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TryInvoke(receiver, "Tick", 1.0f, c.rate), c.message) << c.rate;
    // Only the two accepted rates were queued.
    EXPECT_EQ(m_Delayed->GetQueuedCallCount(), 2u);
}

TEST_F(InvokeProcessTest, ARateOfZeroCallsOnceANegativeDelayIsAccepted)
{
    GameObject& target = NewNode("target", nullptr, true);
    MonoBehaviour& receiver = AddScript(target, "Receiver", "r");
    EXPECT_EQ(TryInvoke(receiver, "Tick", -2.0f, 0.0f), "");
    EXPECT_TRUE(Pending(receiver, "Tick"));
    RunUntil(0.1);
    RunUntil(5.0);
    EXPECT_EQ(JournalText(), "Tick:r");
    EXPECT_FALSE(Pending(receiver, "Tick"));
}

TEST_F(InvokeProcessTest, AMethodWithAParameterOrAMissingOneDoesNothingWhenDue)
{
    GameObject& target = NewNode("target", nullptr, true);
    MonoBehaviour& receiver = AddScript(target, "Receiver", "r");
    EXPECT_EQ(TryInvoke(receiver, "WithParameter", 0.5f, 0.0f), "");
    EXPECT_EQ(TryInvoke(receiver, "Missing", 0.5f, 0.0f), "");
    RunUntil(1.0);
    EXPECT_EQ(JournalText(), "");
    EXPECT_EQ(m_Delayed->GetQueuedCallCount(), 0u);
}

TEST_F(InvokeProcessTest, CancelInvokeRemovesEveryTickAndKeepsTockAndDelayedDestruction)
{
    GameObject& target = NewNode("target", nullptr, true);
    MonoBehaviour& receiver = AddScript(target, "Receiver", "r");
    EXPECT_EQ(TryInvoke(receiver, "Tick", 1.0f, 0.0f), "");
    EXPECT_EQ(TryInvoke(receiver, "Tick", 2.0f, 1.0f), "");
    EXPECT_EQ(TryInvoke(receiver, "Tock", 1.0f, 0.0f), "");
    DestroyObjectDelayed(&receiver, 10.0f);
    ASSERT_EQ(m_Delayed->GetQueuedCallCount(), 4u);
    void* arguments[1] = {NewManagedString("Tick")};
    CallOn(receiver, "Cancel", arguments, 1);
    EXPECT_FALSE(Pending(receiver, "Tick"));
    EXPECT_TRUE(Pending(receiver, "Tock"));
    EXPECT_EQ(m_Delayed->GetQueuedCallCount(), 2u);
    RunUntil(3.0);
    EXPECT_EQ(JournalText(), "Tock:r");
    // The destruction is still queued.
    EXPECT_EQ(m_Delayed->GetQueuedCallCount(), 1u);
}
} // namespace
