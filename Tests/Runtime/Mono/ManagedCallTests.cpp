#include "Runtime/Mono/ManagedCall.h"

#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/FakeManagedCalls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
using orvix::test::EngineMessageCapture;
using orvix::test::FakeManagedCalls;
using orvix::test::FakeManagedInvocation;

class ManagedCallTest : public testing::Test
{
protected:
    FakeManagedCalls calls{{"Invoke"}, 0};
    ScriptingWrapper target = {};
};

TEST_F(ManagedCallTest, ValueArgumentsPointIntoTheirOwnSlotsAndReferencesAreThemselves)
{
    ManagedCall call;
    call.InitForObject(&target, "Invoke");
    int native = 0;
    call.AddBool(true);
    call.AddInt(-3);
    call.AddFloat(1.5f);
    call.AddDouble(2.25);
    call.AddCString("text");
    call.AddObject(&target);
    call.AddValueRef(&native);
    call.AddRawRef(&target);
    call.AddEnum(7);
    call.AddInt64(int64_t(1) << 40);
    call.AddPointer(&native);
    call.AddUInt64(~uint64_t(0));
    ASSERT_EQ(12, call.GetArgumentCount());
    call.Invoke();
    ASSERT_EQ(1u, calls.invocations.size());
    const FakeManagedInvocation& seen = calls.invocations[0];
    EXPECT_EQ("Invoke", seen.method);
    EXPECT_EQ(&target, seen.target);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(ManagedArgKind(i), call.GetArgumentKind(i)) << i;
    EXPECT_TRUE(seen.Bool(0));
    EXPECT_EQ(-3, seen.Int(1));
    EXPECT_EQ(1.5f, *static_cast<float*>(seen.Reference(2)));
    EXPECT_EQ(2.25, *static_cast<double*>(seen.Reference(3)));
    EXPECT_EQ("text", seen.Text(4));
    EXPECT_EQ(&target, seen.Reference(5));
    EXPECT_EQ(&native, seen.Reference(6));
    EXPECT_EQ(&target, seen.Reference(7));
    EXPECT_EQ(7, seen.Int(8));
    EXPECT_EQ(int64_t(1) << 40, seen.Int64(9));
    EXPECT_EQ(static_cast<void*>(&native), *static_cast<void**>(seen.Reference(10)));
    EXPECT_EQ(~uint64_t(0), *static_cast<uint64_t*>(seen.Reference(11)));
}

TEST_F(ManagedCallTest, CopiesPointIntoTheCopyAndOnlyTheByteOneCopiesAsTrue)
{
    ManagedCall source;
    source.InitForObject(&target, "Invoke");
    source.SetContextInstanceID(-12);
    source.AddBool(true);
    source.AddBool(true);
    source.AddInt(5);
    source.AddObject(&target);
    source.AddDouble(3.5);
    // A bool slot holding 2 (written by managed code through the pointer).
    *static_cast<uint8_t*>(source.GetArgumentPointer(1)) = 2;

    const ManagedCall copied(source);
    ManagedCall assigned;
    assigned.AddInt(99);
    assigned = source;
    ManagedCall appended;
    for (int i = 0; i < source.GetArgumentCount(); ++i)
        appended.AddArgumentFrom(source, i);
    for (const ManagedCall* copy :
         {&copied, static_cast<const ManagedCall*>(&assigned), static_cast<const ManagedCall*>(&appended)})
    {
        ASSERT_EQ(5, copy->GetArgumentCount());
        EXPECT_TRUE(copy->GetBoolArgument(0));
        EXPECT_FALSE(copy->GetBoolArgument(1));
        EXPECT_EQ(5, copy->GetIntArgument(2));
        EXPECT_EQ(3.5, copy->GetDoubleArgument(4));
        for (int i : {0, 1, 2, 4})
        {
            const auto* pointer = static_cast<const uint8_t*>(copy->GetArgumentPointer(i));
            EXPECT_NE(source.GetArgumentPointer(i), pointer) << i;
            EXPECT_GE(pointer, reinterpret_cast<const uint8_t*>(copy)) << i;
            EXPECT_LT(pointer, reinterpret_cast<const uint8_t*>(copy + 1)) << i;
        }
        EXPECT_EQ(&target, copy->GetArgumentPointer(3));
    }
    EXPECT_EQ(-12, copied.GetContextInstanceID());
    EXPECT_EQ(source.GetMethod(), assigned.GetMethod());
    EXPECT_EQ(&target, assigned.GetTarget());
    assigned = assigned;
    EXPECT_EQ(5, assigned.GetArgumentCount());
}

TEST_F(ManagedCallTest, ArgumentsPastTwelveAreRefusedWithoutACall)
{
    ManagedCall call;
    call.InitForObject(&target, "Invoke");
    for (int i = 0; i <= ManagedCall::kMaxArguments; ++i)
        call.AddInt(i);
    EXPECT_TRUE(call.HasTooManyArguments());
    EXPECT_EQ(ManagedCall::kMaxArguments, call.GetArgumentCount());
    EngineMessageCapture log;
    EXPECT_EQ(nullptr, call.Invoke());
    EXPECT_TRUE(calls.invocations.empty());
    EXPECT_EQ(1, log.CountStartingWith("Managed call has too many arguments."));

    call.InitForObject(&target, "Invoke");
    EXPECT_FALSE(call.HasTooManyArguments());
    call.Invoke();
    EXPECT_EQ(1u, calls.invocations.size());
}

TEST_F(ManagedCallTest, ANullMethodRunsNothingAndGivesTheOnExceptionValues)
{
    ManagedCall call;
    call.InitForObject(&target, "Missing");
    EXPECT_EQ(nullptr, call.GetMethod());
    ScriptingException* exception = reinterpret_cast<ScriptingException*>(&target);
    EngineMessageCapture log;
    EXPECT_EQ(nullptr, call.Invoke(&exception));
    EXPECT_EQ(nullptr, exception);
    EXPECT_FALSE(call.InvokeBool());
    EXPECT_EQ(0, call.InvokeInt());
    EXPECT_EQ(0.0f, call.InvokeFloat());
    EXPECT_TRUE(call.InvokeReturningString().empty());
    EXPECT_TRUE(calls.invocations.empty());
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(ManagedCallTest, ANullResultConvertsToFalseZeroAndEmpty)
{
    ManagedCall call;
    call.InitForObject(&target, "Invoke");
    EXPECT_FALSE(call.InvokeBool());
    EXPECT_EQ(0, call.InvokeInt());
    EXPECT_EQ(0.0f, call.InvokeFloat());
    EXPECT_TRUE(call.InvokeReturningString().empty());
    EXPECT_EQ(4u, calls.invocations.size());
}

TEST_F(ManagedCallTest, BoxedResultsAreReadAfterTheObjectHeader)
{
    struct Boxed
    {
        ScriptingObjectHeader header;
        uint8_t payload[8];
    } boxed = {};
    calls.onInvoke = [&](const FakeManagedInvocation&) { return FakeManagedCalls::Answer{&boxed, nullptr}; };
    ManagedCall call;
    call.InitForObject(&target, "Invoke");
    boxed.payload[0] = 2;
    EXPECT_TRUE(call.InvokeBool());
    const int32_t number = -77;
    std::memcpy(boxed.payload, &number, sizeof number);
    EXPECT_EQ(-77, call.InvokeInt());
    const float real = 0.25f;
    std::memcpy(boxed.payload, &real, sizeof real);
    EXPECT_EQ(0.25f, call.InvokeFloat());
    EXPECT_EQ(&boxed, static_cast<void*>(call.Invoke()));
}

TEST_F(ManagedCallTest, TrimmingLowersTheCountToTheParameters)
{
    FakeManagedCalls oneParameter{{"One"}, 1};
    ManagedCall call;
    call.InitForObject(&target, "One");
    ASSERT_NE(nullptr, call.GetMethod());
    call.AddInt(1);
    call.AddInt(2);
    call.AddInt(3);
    call.TrimToParameterCount(call.GetMethod());
    EXPECT_EQ(1, call.GetArgumentCount());
    call.ResetArguments();
    call.TrimToParameterCount(call.GetMethod());
    EXPECT_EQ(0, call.GetArgumentCount());
}

TEST_F(ManagedCallTest, StaticCallsByNameReachTheLookupAndAMissOfItRunsNothing)
{
    calls.hasStatic = [](const char* assembly, const char*, const char*, const char*) {
        return std::string(assembly) == "Game.dll";
    };
    ManagedCall call;
    call.InitForStaticMethod("Game.dll", "Game.Start", "Boot", "Run");
    call.AddInt(1);
    call.Invoke();
    ASSERT_EQ(1u, calls.invocations.size());
    EXPECT_EQ("Boot", calls.invocations[0].className);
    EXPECT_EQ("Game.Start", calls.invocations[0].nameSpace);
    EXPECT_EQ("Run", calls.invocations[0].method);
    EXPECT_EQ(nullptr, calls.invocations[0].target);
    EXPECT_TRUE(HasManagedStaticMethod("Game.dll", "Game.Start", "Boot", "Run"));
    EXPECT_FALSE(HasManagedStaticMethod("Other.dll", "Game.Start", "Boot", "Run"));

    call.InitForStaticMethod("Other.dll", "Game.Start", "Boot", "Run");
    EXPECT_EQ(nullptr, call.GetMethod());
    EXPECT_EQ(0, call.GetArgumentCount());
    call.Invoke();
    EXPECT_EQ(1u, calls.invocations.size());
}

TEST_F(ManagedCallTest, InitialisersResetEverythingButTheArgumentsOfResetTarget)
{
    ManagedCall call;
    call.InitForObject(&target, "Invoke");
    call.SetContextInstanceID(5);
    call.SetLogExceptions(false);
    call.AddInt(1);
    call.ResetTarget();
    EXPECT_EQ(nullptr, call.GetMethod());
    EXPECT_EQ(nullptr, call.GetTarget());
    EXPECT_EQ(0, call.GetContextInstanceID());
    EXPECT_TRUE(call.GetLogExceptions());
    EXPECT_EQ(1, call.GetArgumentCount());
    int value = 0;
    call.InitForInstancePointer(&value, nullptr);
    EXPECT_EQ(&value, call.GetInstancePointer());
    EXPECT_EQ(0, call.GetArgumentCount());
}
} // namespace
