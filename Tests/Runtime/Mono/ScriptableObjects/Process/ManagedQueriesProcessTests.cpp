// The query layer over the real runtime: the answers that carry engine
// decisions rather than forwarding one runtime call.
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Mono/ManagedInstance.h"
#include "Tests/Runtime/Mono/ScriptableObjects/Process/ScriptingProcessWorld.h"

namespace
{
class ManagedQueriesProcessTest : public orvix::test::ScriptingProcessTest
{
protected:
    static ManagedObjectRef CallQueries(const char* method)
    {
        ManagedCall call;
        call.InitForClassMethodByName(ScriptClass("Game", "Queries"), method);
        return call.Invoke();
    }
};

TEST_F(ManagedQueriesProcessTest, OnlyTheCoreLibrarysListIsTheGenericList)
{
    MonoClass* coreList = GetManagedObjectMonoClass(CallQueries("MakeList"));
    ASSERT_NE(coreList, nullptr);
    EXPECT_TRUE(IsGenericListClass(coreList));
    ASSERT_NE(GetListItemsField(coreList), nullptr);
    EXPECT_STREQ(GetManagedFieldName(GetListItemsField(coreList)), "_items");
    for (const char* name : {"List`1", "List`10"})
    {
        SCOPED_TRACE(name);
        MonoClass* own = ScriptClass("Game", name);
        ASSERT_NE(own, nullptr);
        EXPECT_FALSE(IsGenericListClass(own));
        EXPECT_EQ(GetListItemsField(own), nullptr);
    }
}

// The serialized-data layout of a script reaches the managed instance's own
// bytes through this size: the header, then the fields ending at _version.
TEST_F(ManagedQueriesProcessTest, TheInstanceSizeIsTheRuntimesForItsClass)
{
    ManagedObjectRef list = CallQueries("MakeList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(GetManagedInstanceSize(list), 40);
    EXPECT_EQ(GetManagedInstanceSize(nullptr), 0);
}

TEST_F(ManagedQueriesProcessTest, BoxedValuesAreReadOnlyForTheirOwnKind)
{
    EXPECT_FALSE(ReadBoxedBool(nullptr));
    EXPECT_EQ(ReadBoxedInt32(nullptr), -1);
    EXPECT_EQ(ReadBoxedInt32(CallQueries("BoxedFloat")), -1);
    EXPECT_FALSE(ReadBoxedBool(CallQueries("BoxedFloat")));
    EXPECT_TRUE(ReadBoxedBool(BoxManagedBool(true)));
    EXPECT_EQ(ReadBoxedInt32(BoxManagedInt32(-5)), -5);
    EXPECT_EQ(ReadBoxedInt32(BoxManagedBool(true)), -1);
    EXPECT_EQ(*static_cast<uint32_t*>(UnboxManagedObject(BoxManagedUInt32(7u))), 7u);
}

TEST_F(ManagedQueriesProcessTest, AClassWithoutAParameterlessConstructorRunsNone)
{
    MonoClass* klass = ScriptClass("Game", "OnlyOneParameterConstructor");
    ManagedObjectRef object = NewManagedObject(klass);
    ASSERT_NE(object, nullptr);
    ScriptingException* exception = reinterpret_cast<ScriptingException*>(object);
    RunDefaultConstructor(object, &exception);
    EXPECT_EQ(exception, nullptr);
    MonoClassField* field = GetManagedClassField(klass, "s_Constructed");
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(IsFieldAccessPrivate(GetManagedFieldFlags(field)));
    EXPECT_TRUE(IsFieldAccessPublic(GetManagedFieldFlags(field)));
}

TEST_F(ManagedQueriesProcessTest, ParameterTypesStopAtTheLastParameter)
{
    MonoClass* queries = ScriptClass("Game", "Queries");
    MonoMethod* none = QueryManagedMethodByCount(queries, "NoParameters", -1);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(GetManagedMethodParamType(none, 0), nullptr);
    EXPECT_EQ(GetManagedMethodParamCount(none), 0);
    EXPECT_FALSE(IsManagedInstanceMethod(none));
    MonoMethod* sum = QueryManagedMethodByCount(ScriptClass("Game", "Thrower"), "Sum", 3);
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(GetManagedTypeKind(GetManagedMethodParamType(sum, 2)), 8);
    EXPECT_EQ(GetManagedMethodParamType(sum, 3), nullptr);
    EXPECT_EQ(GetManagedMethodClass(sum), ScriptClass("Game", "Thrower"));
}

TEST_F(ManagedQueriesProcessTest, ClassUserDataLivesBesideTheRuntimesClass)
{
    MonoClass* klass = ScriptClass("Game", "Queries");
    int marker = 0;
    SetManagedClassUserData(klass, &marker);
    EXPECT_EQ(GetManagedClassUserData(klass), &marker);
    EXPECT_EQ(GetManagedClassUserDataOfType(GetReflectionTypeObject(klass)), &marker);
    EXPECT_EQ(ManagedClassFromTypeObject(GetReflectionTypeObject(klass)), klass);
    EXPECT_EQ(GetManagedClassUserData(ScriptClass("Game", "Thrower")), nullptr);
    SetManagedClassUserData(klass, nullptr);
    EXPECT_EQ(GetManagedClassUserData(klass), nullptr);
}
} // namespace
