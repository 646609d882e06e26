#include "Runtime/Mono/ManagedCall.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const ManagedCall* g_Seen = nullptr;
bool g_Raise = false;
ScriptingWrapper g_Result = {};
ScriptingException* const kRaised = reinterpret_cast<ScriptingException*>(&g_Result);

ManagedObjectRef FakeInvoke(const ManagedCall& call, ScriptingException** exception)
{
    g_Seen = &call;
    if (g_Raise)
    {
        *exception = kRaised;
        return &g_Result;
    }
    return &g_Result;
}

const ManagedCallRuntime kRuntime = {FakeInvoke};

class ManagedCallTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_Seen = nullptr;
        g_Raise = false;
        SetManagedCallRuntime(&kRuntime);
    }
    void TearDown() override { SetManagedCallRuntime(nullptr); }
    ScriptingWrapper target = {};
};
} // namespace

TEST_F(ManagedCallTest, ArgumentsReachTheRuntimeInOrder)
{
    ManagedCall call;
    call.InitForObject(&target, "Invoke");
    int value = 0;
    call.AddInt(-3);
    call.AddInt64(int64_t(1) << 40);
    call.AddBool(true);
    call.AddEnum(7);
    call.AddCString("text");
    call.AddCString(nullptr);
    call.AddObject(&target);
    call.AddPointer(&value);
    EXPECT_EQ(&g_Result, call.Invoke());
    ASSERT_EQ(&call, g_Seen);
    EXPECT_EQ(&target, call.GetTarget());
    EXPECT_STREQ("Invoke", call.GetMethodName());
    ASSERT_EQ(8, call.GetArgumentCount());
    struct Expected
    {
        ManagedArgumentKind kind;
    };
    const ManagedArgumentKind kinds[] = {kManagedArgumentInt32,  kManagedArgumentInt64,   kManagedArgumentBool,
                                         kManagedArgumentEnum,   kManagedArgumentCString, kManagedArgumentCString,
                                         kManagedArgumentObject, kManagedArgumentPointer};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(kinds[i], call.GetArgument(i).kind) << i;
    EXPECT_EQ(-3, call.GetArgument(0).int32Value);
    EXPECT_EQ(int64_t(1) << 40, call.GetArgument(1).int64Value);
    EXPECT_TRUE(call.GetArgument(2).boolValue);
    EXPECT_EQ(7, call.GetArgument(3).int32Value);
    EXPECT_STREQ("text", call.GetArgument(4).text);
    EXPECT_STREQ("", call.GetArgument(5).text);
    EXPECT_EQ(&value, call.GetArgument(7).pointer);
}

TEST_F(ManagedCallTest, RaisedExceptionIsHandedBackLoggedAndAnswersNull)
{
    struct Case
    {
        bool log;
        size_t messages;
    };
    const Case cases[] = {{true, 1}, {false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.log);
        g_Raise = true;
        ManagedCall call;
        call.InitForObject(&target, "Invoke");
        call.SetLogExceptions(c.log);
        orvix::test::LogMessageRecorder recorder;
        ScriptingException* exception = nullptr;
        EXPECT_EQ(nullptr, call.Invoke(&exception));
        EXPECT_EQ(kRaised, exception);
        EXPECT_EQ(c.messages, recorder.Messages().size());
    }
}

TEST_F(ManagedCallTest, NoRuntimeOrTooManyArgumentsRunsNothing)
{
    ManagedCall call;
    call.InitForObject(&target, "Invoke");
    for (int i = 0; i <= ManagedCall::kMaxArguments; ++i)
        call.AddInt(i);
    EXPECT_TRUE(call.HasTooManyArguments());
    EXPECT_EQ(ManagedCall::kMaxArguments, call.GetArgumentCount());
    orvix::test::LogMessageRecorder recorder;
    EXPECT_EQ(nullptr, call.Invoke());
    EXPECT_EQ(nullptr, g_Seen);
    EXPECT_EQ(1u, recorder.Messages().size());

    SetManagedCallRuntime(nullptr);
    call.InitForObject(&target, "Invoke");
    EXPECT_FALSE(call.HasTooManyArguments());
    EXPECT_EQ(nullptr, call.Invoke());
    EXPECT_EQ(nullptr, g_Seen);
}

TEST_F(ManagedCallTest, StaticCallsNameTheirClassAndTargetCallsDoNot)
{
    ManagedCall call;
    call.InitForStaticMethod("Game.dll", "Game.Start", "Boot", "Run");
    call.AddInt(1);
    call.Invoke();
    ASSERT_EQ(&call, g_Seen);
    EXPECT_EQ(nullptr, call.GetTarget());
    EXPECT_STREQ("Game.dll", call.GetAssemblyName());
    EXPECT_STREQ("Game.Start", call.GetNamespaceName());
    EXPECT_STREQ("Boot", call.GetClassName());
    EXPECT_STREQ("Run", call.GetMethodName());
    EXPECT_EQ(1, call.GetArgumentCount());

    // Initialising again for a target forgets the class and the arguments.
    call.InitForObject(&target, "Invoke");
    EXPECT_STREQ("", call.GetClassName());
    EXPECT_STREQ("", call.GetAssemblyName());
    EXPECT_EQ(0, call.GetArgumentCount());
    call.InitForStaticMethod(nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ("", call.GetNamespaceName());
    EXPECT_STREQ("", call.GetMethodName());
}
