#include "Runtime/Core/FixedCallbackList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tests/Support/LogCapture.h"

namespace
{
std::vector<std::string> g_Calls;

void First(int value)
{
    g_Calls.push_back("first " + std::to_string(value));
}
void Second(int value)
{
    g_Calls.push_back("second " + std::to_string(value));
}
void Third(int value)
{
    g_Calls.push_back("third " + std::to_string(value));
}
void WithUserData(const void* userData, int value)
{
    g_Calls.push_back(std::string(static_cast<const char*>(userData)) + " " + std::to_string(value));
}

using IntList = FixedCallbackList<void(int)>;

TEST(FixedCallbackListTest, Takes65AndRefusesThe66thWithItsMessage)
{
    IntList list;
    static int userData[66];
    orvix::test::LogCapture capture;
    orvix::test::LogMessageRecorder recorder;
    for (int i = 0; i < 65; ++i)
        ASSERT_TRUE(list.Register(&WithUserData, &userData[i])) << i;
    EXPECT_TRUE(capture.Text().empty());

    EXPECT_FALSE(list.Register(&WithUserData, &userData[65]));
    EXPECT_EQ(list.Count(), 65u);
    EXPECT_EQ(list.IndexOf(&WithUserData, &userData[65]), -1);
    EXPECT_EQ(capture.Text(), "Callback registration failed. Increase kMaxCallback.\n \n(Filename:  Line: 172)\n\n");
    const auto messages = recorder.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].mode, 0x11u);
}

TEST(FixedCallbackListTest, CallsInRegistrationOrderWithOrWithoutUserData)
{
    IntList list;
    list.Register(&First);
    list.Register(&WithUserData, "data");
    list.Register(&Second);
    g_Calls.clear();
    list.Invoke(7);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"first 7", "data 7", "second 7"}));
}

TEST(FixedCallbackListTest, RemovingTheSecondOfThreeKeepsTheOthersInOrder)
{
    IntList list;
    list.Register(&First);
    list.Register(&Second);
    list.Register(&Third);
    EXPECT_TRUE(list.Unregister(&Second));
    EXPECT_FALSE(list.Unregister(&Second)) << "absent callbacks are ignored";
    g_Calls.clear();
    list.Invoke(1);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"first 1", "third 1"}));
    EXPECT_EQ(list.IndexOf(&Third), 1);
}

TEST(FixedCallbackListTest, UnregisterNeedsTheSameUserData)
{
    IntList list;
    static const char a[] = "a";
    static const char b[] = "b";
    list.Register(&WithUserData, a);
    list.Register(&WithUserData, b);
    list.Register(&WithUserData, a);
    EXPECT_FALSE(list.Unregister(&WithUserData, "other"));
    EXPECT_TRUE(list.Unregister(&WithUserData, a));
    g_Calls.clear();
    list.Invoke(2);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"b 2", "a 2"})) << "only the first match goes";
}

IntList* g_GrowingList = nullptr;

void RegistersThird(int value)
{
    g_Calls.push_back("registers " + std::to_string(value));
    if (g_GrowingList->IndexOf(&Third) < 0)
        g_GrowingList->Register(&Third);
}

TEST(FixedCallbackListTest, CallbacksAddedDuringInvokeRunInTheSamePass)
{
    IntList list;
    g_GrowingList = &list;
    list.Register(&RegistersThird);
    g_Calls.clear();
    list.Invoke(3);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"registers 3", "third 3"}));
}
} // namespace
