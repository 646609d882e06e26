#include "Runtime/Core/RuntimeInitializeAndCleanup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/RegisteredStatic.h"
#include "Tests/Support/LogCapture.h"

namespace
{
std::vector<std::string> g_Events;

void Initialize(void* name)
{
    g_Events.push_back(std::string("init ") + static_cast<const char*>(name));
}
void Cleanup(void* name)
{
    g_Events.push_back(std::string("cleanup ") + static_cast<const char*>(name));
}

// A table of its own per test, so the process's registry is left alone.
std::unique_ptr<RuntimeInitializeAndCleanupTable> MakeTable()
{
    return std::make_unique<RuntimeInitializeAndCleanupTable>();
}

TEST(RuntimeInitializeAndCleanupTest, InitialisesByOrderAndCleansUpInReverse)
{
    auto table = MakeTable();
    table->Register(&Initialize, &Cleanup, 5, const_cast<char*>("five"));
    table->Register(&Initialize, &Cleanup, -1000000, const_cast<char*>("first"));
    table->Register(&Initialize, &Cleanup, 0, const_cast<char*>("zero"));
    g_Events.clear();
    table->ExecuteInitializations();
    table->ExecuteCleanup();
    EXPECT_EQ(g_Events, (std::vector<std::string>{"init first", "init zero", "init five", "cleanup five",
                                                  "cleanup zero", "cleanup first"}));
}

RuntimeInitializeAndCleanupTable* g_Table = nullptr;

void RegistersAnother(void*)
{
    g_Events.push_back("registering");
    g_Table->Register(&Initialize, nullptr, -5, const_cast<char*>("late"));
}

TEST(RuntimeInitializeAndCleanupTest, EntryRegisteredByAnInitialiserRunsInTheSamePass)
{
    auto table = MakeTable();
    g_Table = table.get();
    table->Register(&RegistersAnother, nullptr, 0, nullptr);
    table->Register(&Initialize, nullptr, 1, const_cast<char*>("one"));
    g_Events.clear();
    table->ExecuteInitializations();
    EXPECT_EQ(g_Events, (std::vector<std::string>{"registering", "init one", "init late"}));
}

TEST(RuntimeInitializeAndCleanupTest, SecondPassRunsOnlyNewEntries)
{
    auto table = MakeTable();
    table->Register(&Initialize, nullptr, 0, const_cast<char*>("old"));
    table->ExecuteInitializations();
    table->Register(&Initialize, nullptr, -1, const_cast<char*>("new"));
    g_Events.clear();
    table->ExecuteInitializations();
    EXPECT_EQ(g_Events, (std::vector<std::string>{"init new"}));
}

TEST(RuntimeInitializeAndCleanupTest, UnregisteringTheFirstOfThreeLeavesTheOthers)
{
    auto table = MakeTable();
    const uint64_t first = table->Register(&Initialize, &Cleanup, 0, const_cast<char*>("a"));
    const uint64_t second = table->Register(&Initialize, &Cleanup, 1, const_cast<char*>("b"));
    table->Register(&Initialize, &Cleanup, 2, const_cast<char*>("c"));
    EXPECT_EQ(second, first + 1);
    table->UnregisterNumber(first);
    table->UnregisterNumber(12345); // no entry holds it: nothing happens
    EXPECT_EQ(table->Count(), 2);
    g_Events.clear();
    table->ExecuteInitializations();
    EXPECT_EQ(g_Events, (std::vector<std::string>{"init b", "init c"}));
}

TEST(RuntimeInitializeAndCleanupTest, EqualOrdersBothRunAndAPassAfterCleanUpRunsEveryEntryAgain)
{
    auto table = MakeTable();
    table->Register(&Initialize, &Cleanup, 0, const_cast<char*>("a"));
    table->Register(&Initialize, &Cleanup, 0, const_cast<char*>("b"));
    table->Register(&Initialize, nullptr, -1, const_cast<char*>("early"));
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        g_Events.clear();
        table->ExecuteInitializations();
        table->ExecuteInitializations();
        ASSERT_EQ(g_Events.size(), 3u) << "each once per pass after clean-up";
        EXPECT_EQ(g_Events[0], "init early");
        std::vector<std::string> zeros(g_Events.begin() + 1, g_Events.end());
        std::sort(zeros.begin(), zeros.end());
        EXPECT_EQ(zeros, (std::vector<std::string>{"init a", "init b"}));
        g_Events.clear();
        table->ExecuteCleanup();
        EXPECT_EQ(g_Events.size(), 2u);
    }
}

int g_SharedInitializations = 0;
int* g_SharedObject = nullptr;
bool g_SharedGuard = false;
int g_SharedStorage = 0;

void InitializeShared(void* userData)
{
    ++g_SharedInitializations;
    *static_cast<int**>(userData) = &g_SharedStorage;
}

TEST(RuntimeInitializeAndCleanupTest, AGuardedSharedRegistrationRepeatedByManyUnitsGivesOneEntry)
{
    const int before = GetRuntimeInitializeAndCleanupTable().Count();
    for (int unit = 0; unit < 37; ++unit)
        RegisterGuardedRuntimeInitializeAndCleanup(g_SharedGuard, g_SharedObject, &InitializeShared, nullptr, 1);
    EXPECT_EQ(GetRuntimeInitializeAndCleanupTable().Count(), before + 1);
    EXPECT_EQ(GetRuntimeInitializeAndCleanupTable().CountEntriesWithUserData(&g_SharedObject), 1);
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    EXPECT_EQ(g_SharedInitializations, 1);
    EXPECT_EQ(g_SharedObject, &g_SharedStorage);
}

TEST(RuntimeInitializeAndCleanupTest, ARegistrationObjectTakesItsEntryOutWhenDestroyed)
{
    static char scoped[] = "scoped";
    const int before = GetRuntimeInitializeAndCleanupTable().Count();
    {
        RegisterRuntimeInitializeAndCleanup entry(&Initialize, nullptr, 3, scoped);
        EXPECT_EQ(GetRuntimeInitializeAndCleanupTable().CountEntriesWithUserData(scoped), 1);
    }
    EXPECT_EQ(GetRuntimeInitializeAndCleanupTable().CountEntriesWithUserData(scoped), 0);
    EXPECT_EQ(GetRuntimeInitializeAndCleanupTable().Count(), before);
}

TEST(RuntimeInitializeAndCleanupTest, SevenHundredEntriesFit)
{
    auto table = MakeTable();
    for (int i = 0; i < RuntimeInitializeAndCleanupTable::kMaxEntries; ++i)
        table->Register(nullptr, nullptr, i, nullptr);
    EXPECT_EQ(table->Count(), 700);
}

TEST(RuntimeInitializeAndCleanupDeathTest, The701stRegistrationEndsTheProcessWith255)
{
    EXPECT_EXIT(
        {
            orvix::test::LogCapture::SendLogToStandardError();
            auto table = MakeTable();
            for (int i = 0; i <= RuntimeInitializeAndCleanupTable::kMaxEntries; ++i)
                table->Register(nullptr, nullptr, 0, nullptr);
        },
        ::testing::ExitedWithCode(255),
        "RegisterRuntimeInitializeAndCleanup::Register has reached the limit 700 MaxLimit 700\n \n\\(Filename:  "
        "Line: 41\\)");
}

struct Widget
{
    int value = 17;
};

TEST(StaticObjectHolderTest, CleanupWithoutInitialisationIsHarmless)
{
    static StaticObjectHolder<Widget> widget(kMemDefault, 16, "Widget", "TheWidget");
    auto table = MakeTable();
    table->Register(&StaticObjectHolder<Widget>::InitializeEntry, &StaticObjectHolder<Widget>::CleanupEntry, 0,
                    &widget);
    table->ExecuteCleanup();
    EXPECT_EQ(widget.GetIfCreated(), nullptr);

    table->ExecuteInitializations();
    ASSERT_NE(widget.GetIfCreated(), nullptr);
    EXPECT_EQ(widget.GetIfCreated()->value, 17);
    table->ExecuteCleanup();
    EXPECT_EQ(widget.GetIfCreated(), nullptr);
    table->ExecuteCleanup();
    EXPECT_STREQ(widget.GetAreaName(), "Widget");
    EXPECT_STREQ(widget.GetObjectName(), "TheWidget");
}

TEST(StaticObjectHolderTest, FirstAccessCreatesAndKeepsOneObject)
{
    StaticObjectHolder<Widget> widget(kMemDefault, 16, "AnAreaNameLongerThanThirtyTwoBytes!!", "");
    Widget* first = widget.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(widget.Get(), first);
    EXPECT_EQ(std::string(widget.GetAreaName()).size(), 31u);
    EXPECT_STREQ(widget.GetObjectName(), "");
    widget.Destroy();
}

TEST(RuntimeInitializeAndCleanupTest, StaticObjectRegistersInTheProcessRegistry)
{
    const int before = GetRuntimeInitializeAndCleanupTable().Count();
    {
        RegisterRuntimeInitializeAndCleanup entry(nullptr, nullptr, 3, nullptr);
        EXPECT_EQ(GetRuntimeInitializeAndCleanupTable().Count(), before + 1);
        RegisterRuntimeInitializeAndCleanup::Unregister(entry);
    }
    EXPECT_EQ(GetRuntimeInitializeAndCleanupTable().Count(), before);
}
} // namespace
