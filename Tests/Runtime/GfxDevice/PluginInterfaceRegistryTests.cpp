#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/GfxDevice/PluginEventIDCounter.h"
#include "Runtime/GfxDevice/PluginInterfaceRegistry.h"
#include "Tests/Support/EngineMessageCapture.h"

namespace
{
using orvix::test::EngineMessageCapture;

int g_FirstCalls = 0;
int g_SecondCalls = 0;
void FirstCallback(int)
{
    ++g_FirstCalls;
}
void SecondCallback(int)
{
    ++g_SecondCalls;
}

class PluginInterfaceRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A registry of its own: a test's registrations name its own locals.
        DestroyInterfaceRegistry(nullptr);
        CreateInterfaceRegistry(nullptr);
        RegisterGraphicsInterface(nullptr);
        registry = GetInterfaceRegistry();
        ASSERT_NE(registry, nullptr);
        graphics = static_cast<GraphicsInterface*>(registry->GetInterface(&kGraphicsInterfaceGUID));
        ASSERT_NE(graphics, nullptr);
        g_FirstCalls = 0;
        g_SecondCalls = 0;
    }
    void TearDown() override
    {
        EngineCallbacks::IntList& list = GetEngineCallbacks().graphicsDeviceEvent;
        while (list.Unregister(&FirstCallback) || list.Unregister(&SecondCallback))
        {
        }
        SetCurrentPluginRenderer(kInitialPluginRenderer);
    }

    InterfaceRegistry* registry = nullptr;
    GraphicsInterface* graphics = nullptr;
};

TEST_F(PluginInterfaceRegistryTest, TheFirstRegistrationOfAnIdentifierStaysAndBothFormsFindIt)
{
    int first = 0;
    int second = 0;
    const InterfaceGUID guid = {0x1111222233334444ULL, 0x5555666677778888ULL};
    registry->RegisterInterface(&guid, &first);
    registry->RegisterInterfaceSplit(guid.high, guid.low, &second);
    EXPECT_EQ(registry->GetInterface(&guid), &first);
    EXPECT_EQ(registry->GetInterfaceSplit(guid.high, guid.low), &first);

    // Halves compared unsigned and separately: neighbours are other identifiers.
    const InterfaceGUID neighbours[] = {{guid.high, guid.low + 1}, {guid.high + 1, guid.low}, {guid.low, guid.high},
                                        {0xFFFFFFFFFFFFFFFFULL, guid.low}};
    for (const InterfaceGUID& other : neighbours)
        EXPECT_EQ(registry->GetInterface(&other), nullptr);
    registry->RegisterInterfaceSplit(0xFFFFFFFFFFFFFFFFULL, guid.low, &second);
    EXPECT_EQ(registry->GetInterface(&neighbours[3]), &second);
    EXPECT_EQ(registry->GetInterface(&guid), &first);
}

TEST_F(PluginInterfaceRegistryTest, TheGraphicsInterfaceIsTheEnginesTableAndReportsTheRenderer)
{
    EXPECT_EQ(registry->GetInterfaceSplit(0x7CBA0A9CA4DDB544ULL, 0x8C5AD4926EB17B11ULL), graphics);
    // Registering again keeps the table plug-ins already hold.
    RegisterGraphicsInterface(nullptr);
    EXPECT_EQ(registry->GetInterface(&kGraphicsInterfaceGUID), graphics);
    EXPECT_EQ(graphics->GetRenderer(), 4);
    SetCurrentPluginRenderer(21);
    EXPECT_EQ(graphics->GetRenderer(), 21);
}

TEST_F(PluginInterfaceRegistryTest, DeviceEventCallbacksJoinTheEngineListUntilItIsFull)
{
    EngineCallbacks::IntList& list = GetEngineCallbacks().graphicsDeviceEvent;
    const unsigned start = list.Count();
    ASSERT_LE(start, kMaxCallback);
    EngineMessageCapture capture;
    // Slots up to the 65th take the callback.
    for (unsigned i = start; i <= kMaxCallback; ++i)
        graphics->RegisterDeviceEventCallback(&FirstCallback);
    EXPECT_EQ(list.Count(), kMaxCallback + 1);
    EXPECT_TRUE(capture.Messages().empty());

    graphics->RegisterDeviceEventCallback(&SecondCallback);
    EXPECT_EQ(list.Count(), kMaxCallback + 1);
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.CountStartingWith("Callback registration failed. Increase kMaxCallback."), 1);
    EXPECT_EQ(capture.Messages()[0].mode, 0x11);
    EXPECT_LT(list.IndexOf(&SecondCallback), 0);
}

TEST_F(PluginInterfaceRegistryTest, UnregisteringRemovesOnlyTheFirstOfTwoEntries)
{
    EngineCallbacks::IntList& list = GetEngineCallbacks().graphicsDeviceEvent;
    graphics->RegisterDeviceEventCallback(&FirstCallback);
    graphics->RegisterDeviceEventCallback(&SecondCallback);
    graphics->RegisterDeviceEventCallback(&FirstCallback);
    const unsigned count = list.Count();
    const int secondIndex = list.IndexOf(&SecondCallback);

    graphics->UnregisterDeviceEventCallback(&FirstCallback);

    EXPECT_EQ(list.Count(), count - 1);
    EXPECT_EQ(list.IndexOf(&SecondCallback), secondIndex - 1);
    ASSERT_GE(list.IndexOf(&FirstCallback), 0);
    EXPECT_GT(list.IndexOf(&FirstCallback), list.IndexOf(&SecondCallback));
    list.Invoke(0);
    EXPECT_EQ(g_FirstCalls, 1);
    EXPECT_EQ(g_SecondCalls, 1);
}

TEST_F(PluginInterfaceRegistryTest, ANullCallbackIsNeverAddedSoEventsNeverCallThroughIt)
{
    EngineCallbacks::IntList& list = GetEngineCallbacks().graphicsDeviceEvent;
    const unsigned count = list.Count();
    graphics->RegisterDeviceEventCallback(nullptr);
    graphics->UnregisterDeviceEventCallback(nullptr);
    EXPECT_EQ(list.Count(), count);
}

TEST(PluginEventIDCounterTest, RangesEndAtTheCounterAfterTheAddition)
{
    PluginEventIDCounter counter;
    EXPECT_EQ(counter.Reserve(3), 12);
    EXPECT_EQ(counter.Reserve(1), 13);
    EXPECT_EQ(counter.Reserve(0), 13);
}

TEST(PluginEventIDCounterTest, RangesReservedFromSeveralThreadsDoNotOverlap)
{
    PluginEventIDCounter counter;
    constexpr int kThreads = 4;
    constexpr int kReservations = 1000;
    std::vector<std::vector<int32_t>> ends(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kReservations; ++i)
                ends[t].push_back(counter.Reserve(2));
        });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<bool> seen(PluginEventIDCounter::kFirstValue + 2 * kThreads * kReservations + 1, false);
    for (const std::vector<int32_t>& list : ends)
        for (int32_t end : list)
        {
            ASSERT_LT(static_cast<size_t>(end), seen.size());
            EXPECT_FALSE(seen[end]);
            seen[end] = true;
        }
    EXPECT_EQ(counter.Reserve(0), PluginEventIDCounter::kFirstValue + 2 * kThreads * kReservations);
}

TEST_F(PluginInterfaceRegistryTest, TheGraphicsInterfaceReservesRangesOfItsOwnCounter)
{
    const int32_t first = graphics->ReserveEventIDRange(3);
    EXPECT_GE(first, PluginEventIDCounter::kFirstValue + 3);
    EXPECT_EQ(graphics->ReserveEventIDRange(1), first + 1);
}
} // namespace
