#include "Runtime/Mono/MonoManager/ManagedLookup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Mono/CoreManagedClasses.h"
#include "Tests/Runtime/Mono/MonoManager/MonoManagerTestWorld.h"
#include "Tests/Support/EngineMessageCapture.h"

namespace
{
std::vector<std::string> g_Runs;
ClassCacheCallbackList* g_Growing = nullptr;

void First()
{
    g_Runs.push_back("first");
}
void Second()
{
    g_Runs.push_back("second");
}
void Late()
{
    g_Runs.push_back("late");
}
void AddsLate()
{
    g_Runs.push_back("adds");
    g_Growing->Register(&Late);
}

// 65 distinct callbacks, each recording its number.
template<int N> void Numbered()
{
    g_Runs.push_back(std::to_string(N));
}
template<int... N> void RegisterNumbered(ClassCacheCallbackList& list, std::integer_sequence<int, N...>)
{
    (list.Register(&Numbered<N>), ...);
}

class ClassCacheCallbackListTest : public testing::Test
{
protected:
    void SetUp() override { g_Runs.clear(); }
    ClassCacheCallbackList list;
};

TEST_F(ClassCacheCallbackListTest, ARepeatedCallbackStaysOneEntry)
{
    list.Register(&First);
    list.Register(&Second);
    list.Register(&First);
    EXPECT_EQ(list.Count(), 2u);
    list.Run();
    list.Run();
    EXPECT_EQ(g_Runs, (std::vector<std::string>{"first", "second", "first", "second"}));
}

TEST_F(ClassCacheCallbackListTest, ACallbackAddedDuringARunRunsInThatPass)
{
    g_Growing = &list;
    list.Register(&AddsLate);
    list.Register(&First);
    list.Run();
    EXPECT_EQ(g_Runs, (std::vector<std::string>{"adds", "first", "late"}));
    g_Growing = nullptr;
}

TEST_F(ClassCacheCallbackListTest, ASixtySixthCallbackIsRefusedAndNeverRuns)
{
    RegisterNumbered(list, std::make_integer_sequence<int, 65>());
    ASSERT_EQ(list.Count(), 65u);
    orvix::test::EngineMessageCapture capture;
    list.Register(&Late);
    EXPECT_EQ(capture.CountStartingWith("Callback registration failed. Increase kMaxCallback."), 1);
    EXPECT_EQ(list.Count(), 65u);
    list.Run();
    ASSERT_EQ(g_Runs.size(), 65u);
    EXPECT_EQ(g_Runs.front(), "0");
    EXPECT_EQ(g_Runs.back(), "64");
}

TEST_F(ClassCacheCallbackListTest, APairGoesToEachListIndependently)
{
    ClassCacheCallbackList& refill = GetClassCacheRefillList();
    ClassCacheCallbackList& clear = GetClassCacheClearList();
    RegisterManagedClassCacheCallbacks(&First, &Second);
    const uint32_t refills = refill.Count();
    const uint32_t clears = clear.Count();
    RegisterManagedClassCacheCallbacks(&First, &Second);
    EXPECT_EQ(refill.Count(), refills);
    EXPECT_EQ(clear.Count(), clears);
    // A new refill with a known clear grows the refill list only.
    RegisterManagedClassCacheCallbacks(&Late, &Second);
    EXPECT_EQ(refill.Count(), refills + 1);
    EXPECT_EQ(clear.Count(), clears);
    RegisterManagedClassCacheCallbacks(nullptr, &Late);
    EXPECT_EQ(clear.Count(), clears);
}

TEST(ManagedLookupTest, WithoutAManagerNothingIsFound)
{
    orvix::test::EngineMessageCapture capture;
    EXPECT_EQ(FindManagedClass("OrvixEngine.dll", "OrvixEngine", "Object"), nullptr);
    EXPECT_EQ(FindManagedClass("OrvixEngine.dll", "OrvixEngine", "Outer/Inner"), nullptr);
    EXPECT_TRUE(capture.Messages().empty());
    EXPECT_EQ(FindManagedClassOrLog("A.dll", "N", "C"), nullptr);
    EXPECT_EQ(FindManagedMethod("A.dll", "N", "C", "M"), nullptr);
    EXPECT_EQ(capture.CountStartingWith("Unable to find type [A.dll]N.C"), 1);
    EXPECT_EQ(capture.CountStartingWith("Unable to find method M in [A.dll]N.C"), 1);
}

TEST(ManagedLookupTest, ClearingZeroesTheStandardClassesAndTheCoreTableGoes)
{
    // The manager's class registration installs the core table's pair.
    orvix::test::MonoManagerWorld world;
    GetCoreManagedClasses();
    ASSERT_TRUE(HasCoreManagedClasses());
    StandardManagedClasses& standard = GetStandardManagedClasses();
    standard.byteClass = reinterpret_cast<ScriptingClass*>(uintptr_t(0x40));
    standard.disposableDispose = reinterpret_cast<ScriptingMethod*>(uintptr_t(0x48));
    RunClassCacheClearCallbacks();
    EXPECT_EQ(standard.byteClass, nullptr);
    EXPECT_EQ(standard.disposableDispose, nullptr);
    EXPECT_FALSE(HasCoreManagedClasses());
    // Without a runtime the refill makes a table of nulls and finds nothing.
    orvix::test::EngineMessageCapture capture;
    RunClassCacheRefillCallbacks();
    EXPECT_TRUE(HasCoreManagedClasses());
    EXPECT_EQ(GetCoreManagedClasses().objectClass, nullptr);
    EXPECT_EQ(standard.byteClass, nullptr);
    EXPECT_EQ(capture.CountStartingWith("Unable to find type [OrvixEngine.CoreModule.dll]"), 45);
    EXPECT_EQ(capture.CountStartingWith("Unable to find method "), 51);
}
} // namespace
