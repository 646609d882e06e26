// Managed calls over the real runtime, with the engine's exception texts
// found by the manager's reload as the player finds them.
#include <thread>

#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Mono/ManagedEngineErrors.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/ManagedThreads.h"
#include "Tests/Runtime/Core/AllocationFailure.h"
#include "Tests/Runtime/Mono/ScriptableObjects/Process/ScriptingProcessWorld.h"
#include "Tests/Support/EngineMessageCapture.h"

namespace
{
using orvix::test::EngineMessageCapture;
using orvix::test::kScriptsAssembly;
using orvix::test::LoggedRecord;
using orvix::test::LogRecordCapture;

class ManagedCallProcessTest : public orvix::test::ScriptingProcessTest
{
protected:
    static void InitThrower(ManagedCall& call, const char* method)
    {
        call.InitForMethodByName(kScriptsAssembly, "Game", "Thrower", method);
        ASSERT_NE(call.GetMethod(), nullptr) << method;
    }

    // Calls of Thrower.Instance that reached managed code.
    int InstanceCalls()
    {
        ManagedCall call;
        InitThrower(call, "GetInstanceCalls");
        return call.InvokeInt();
    }
};

TEST_F(ManagedCallProcessTest, AThreeArgumentStaticCallRunsAndAllocatesNothing)
{
    ManagedCall warm;
    InitThrower(warm, "Sum");
    warm.AddInt(1);
    warm.AddInt(2);
    warm.AddInt(3);
    ASSERT_EQ(warm.InvokeInt(), 6);

    MonoMethod* method = warm.GetMethod();
    int32_t result = 0;
    {
        ScopedAllocationRecord allocations;
        ManagedCall call;
        call.InitForMethod(method);
        call.AddInt(10);
        call.AddInt(20);
        call.AddInt(12);
        result = call.InvokeInt();
        EXPECT_TRUE(allocations.GetRequests().empty()) << allocations.GetRequests().size();
    }
    EXPECT_EQ(result, 42);
}

TEST_F(ManagedCallProcessTest, ResultsConvertToTheRequestedNativeType)
{
    ManagedCall call;
    InitThrower(call, "IsTrue");
    call.AddBool(true);
    EXPECT_TRUE(call.InvokeBool());
    InitThrower(call, "IsTrue");
    call.AddBool(false);
    EXPECT_FALSE(call.InvokeBool());
    InitThrower(call, "Half");
    call.AddFloat(5.0f);
    EXPECT_EQ(call.InvokeFloat(), 2.5f);
    InitThrower(call, "Greet");
    call.AddCString("there");
    EXPECT_STREQ(call.InvokeReturningString().c_str(), "hello there");
}

TEST_F(ManagedCallProcessTest, AThrowingCallLogsOneRecordAndGivesItsOnExceptionValue)
{
    struct Case
    {
        const char* method;
        int which;
    };
    const Case cases[] = {{"Throw", 0}, {"ThrowBool", 1}, {"ThrowInt", 2}, {"ThrowFloat", 3}, {"ThrowString", 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        for (bool log : {true, false})
        {
            ManagedCall call;
            InitThrower(call, c.method);
            call.SetContextInstanceID(-12);
            call.SetLogExceptions(log);
            LogRecordCapture records;
            ScriptingException* exception = nullptr;
            switch (c.which)
            {
            case 0:
                EXPECT_EQ(call.Invoke(&exception), nullptr);
                break;
            case 1:
                EXPECT_FALSE(call.InvokeBool(&exception));
                break;
            case 2:
                EXPECT_EQ(call.InvokeInt(&exception), 0);
                break;
            case 3:
                EXPECT_EQ(call.InvokeFloat(&exception), 0.0f);
                break;
            default:
                EXPECT_TRUE(call.InvokeReturningString(&exception).empty());
                break;
            }
            EXPECT_NE(exception, nullptr) << "the slot keeps the exception";
            const std::vector<LoggedRecord> logged = records.Records();
            if (!log)
            {
                EXPECT_TRUE(logged.empty());
                continue;
            }
            ASSERT_EQ(logged.size(), 1u);
            const LoggedRecord& record = logged[0];
            EXPECT_EQ(record.message, "ScriptFailure: boom");
            EXPECT_EQ(record.stackTrace, "Game.Thrower.Throw () (at Assets/A.cs:7)\n");
            EXPECT_EQ(record.logStackTrace, "Game.Thrower.Throw () (at Assets/A.cs:7)\n");
            EXPECT_EQ(record.file, "Assets/A.cs");
            EXPECT_EQ(record.line, 7);
            EXPECT_EQ(record.mode, 0x20100u);
            EXPECT_EQ(record.instanceID, -12);
        }
    }
}

TEST_F(ManagedCallProcessTest, InvokeCheckedRefusesWhatDoesNotFitTheMethod)
{
    MonoClass* thrower = ScriptClass("Game", "Thrower");
    MonoClass* plain = ScriptClass("Game", "PlainThing");
    MonoClass* wrapped = ScriptClass("Game", "WrappedThing");
    ASSERT_NE(thrower, nullptr);
    ManagedObjectRef instance = NewManagedObjectWithConstructor(thrower);
    ManagedObjectRef plainObject = NewManagedObjectWithConstructor(plain);
    ManagedObjectRef wrongObject = NewManagedObject(wrapped);
    const int before = InstanceCalls();

    struct Case
    {
        const char* method;
        ManagedObjectRef target;
        ManagedObjectRef argument;
        bool expectResult;
        const char* message;
    };
    const Case cases[] = {
        {"Instance", nullptr, nullptr, false,
         "Failed to call instance function Instance because the no object was provided"},
        {"Sum", nullptr, nullptr, false, nullptr},
        {"TakesThing", instance, plainObject, false,
         "Failed to call static function TakesThing because an object was provided"},
        {"TakesThing", nullptr, wrongObject, false, nullptr},
        {"TakesThing", nullptr, plainObject, true, nullptr},
        {"TakesThing", nullptr, nullptr, true, nullptr},
        {"Instance", instance, nullptr, true, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.method) + (c.target != nullptr ? " on a target" : ""));
        ManagedCall call;
        call.InitForClassMethodByName(thrower, c.method);
        call.SetContextInstanceID(-14);
        call.InitForObject(c.target, call.GetMethod());
        call.SetContextInstanceID(-14);
        if (std::string(c.method) == "TakesThing")
            call.AddObject(c.argument);
        EngineMessageCapture log;
        ManagedObjectRef result = call.InvokeChecked();
        EXPECT_EQ(result != nullptr, c.expectResult);
        if (c.message == nullptr)
        {
            EXPECT_TRUE(log.Messages().empty()) << log.Messages()[0].text;
            continue;
        }
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(log.Messages()[0].text.rfind(c.message, 0), 0u) << log.Messages()[0].text;
        EXPECT_EQ(log.Messages()[0].instanceID, -14);
    }
    // Only the one call with its target reached Instance.
    EXPECT_EQ(InstanceCalls(), before + 1);

    ManagedCall none;
    EngineMessageCapture log;
    EXPECT_EQ(none.InvokeChecked(), nullptr);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].text.rfind("Failed to call function because it was null", 0), 0u);
}

void RaiseFromNative()
{
    RaiseEngineException("engine %d", 3);
}

TEST_F(ManagedCallProcessTest, TheEngineExceptionComesFromTheManagersFirstEngineAssembly)
{
    EXPECT_EQ(GetEngineExceptionImage(), m_Manager->GetLoadedImage(0));
    RegisterInternalCall("Game.Thrower::RaiseEngine", reinterpret_cast<const void*>(&RaiseFromNative));
    ManagedCall call;
    InitThrower(call, "CatchEngine");
    // Assembly 0 forwards the class to the core module, where it lives.
    EXPECT_STREQ(call.InvokeReturningString().c_str(), "OrvixEngine.CoreModule|OrvixEngine.OrvixException|engine 3");
}

TEST_F(ManagedCallProcessTest, StaticCallsByNameReportMissesUnattachedThreadsAndExceptions)
{
    MonoClass* thrower = ScriptClass("Game", "Thrower");
    {
        EngineMessageCapture log;
        EXPECT_EQ(CallStaticMethod(thrower, "Nope", nullptr), nullptr);
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(
            log.Messages()[0].text.rfind("Couldn't call method Nope in class Thrower because it wasn't found.", 0), 0u);
    }
    {
        EngineMessageCapture log;
        int32_t values[3] = {4, 5, 6};
        void* parameters[3] = {&values[0], &values[1], &values[2]};
        ManagedObjectRef boxed = CallStaticMethod(thrower, "Sum", parameters);
        ASSERT_NE(boxed, nullptr);
        EXPECT_EQ(*static_cast<int32_t*>(GetMonoApi().mono_object_unbox(reinterpret_cast<MonoObject*>(boxed))), 15);
        ScriptingException* exception = nullptr;
        EXPECT_EQ(CallStaticMethod(thrower, "Throw", nullptr, &exception), nullptr);
        EXPECT_NE(exception, nullptr);
        // Logged even though the caller took the exception.
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(log.Messages()[0].mode, 0x20100u);
    }
    {
        EngineMessageCapture log;
        ManagedObjectRef result = reinterpret_cast<ManagedObjectRef>(&log);
        std::thread([&] { result = CallStaticMethod(thrower, "Throw", nullptr); }).join();
        EXPECT_EQ(result, nullptr);
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(log.Messages()[0].text.rfind("Thread is not attached to scripting runtime", 0), 0u);
        EXPECT_EQ(log.Messages()[0].mode, 0x40001u);
    }
    {
        EngineMessageCapture log;
        EXPECT_EQ(CallStaticMethodInLoadedAssemblies("Thrower", "Game", "Nope", nullptr), nullptr);
        EXPECT_EQ(CallStaticMethodInEngineNamespaces("Nowhere", "Nope", nullptr), nullptr);
        ASSERT_EQ(log.Messages().size(), 2u);
        EXPECT_EQ(log.Messages()[0].text.rfind(
                      "Couldn't call method Nope because the class Thrower or method couldn't be found.", 0),
                  0u);
        EXPECT_EQ(log.Messages()[1].text.rfind(
                      "Couldn't call method Nope because the class Nowhere or method couldn't be found.", 0),
                  0u);
    }
}
} // namespace
