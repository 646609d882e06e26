// The managed input module's internal calls: their names in table order,
// and the calls that need no managed objects reaching the native system.
#include "artifacts/generated/common/runtime/NativeInputSystemBindings.gen.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/Linux/Input/NativeInputSystem.h"
#include "Runtime/Player/MainThreadID.h"

namespace
{
using namespace NativeInputSystemBindings;

TEST(NativeInputSystemBindingsTest, TheElevenCallsAreNamedInTableOrder)
{
    const std::vector<std::string> expected = {"get_zeroEventTime",
                                               "set_hasDeviceDiscoveredCallback",
                                               "SendInput",
                                               "SendOutput",
                                               "GetControlConfiguration",
                                               "SetPollingFrequencyInternal",
                                               "SendEvents",
                                               "Update",
                                               "ReportNewInputDevice",
                                               "ReportInputDeviceDisconnect",
                                               "ReportInputDeviceReconnect"};
    ASSERT_EQ(kInternalCallCount, expected.size());
    for (size_t i = 0; i < kInternalCallCount; ++i)
    {
        EXPECT_EQ(std::string(kInternalCalls[i].managedName),
                  "OrvixEngineInternal.Input.NativeInputSystem::" + expected[i]);
        EXPECT_NE(kInternalCalls[i].function, nullptr);
    }
}

int32_t g_Delivered = -1;
void CountEvents(int32_t count, const void*)
{
    g_Delivered = count;
}

TEST(NativeInputSystemBindingsTest, SendInputQueuesOnlyEventsOfEightTo256Bytes)
{
    const pthread_t previous = GetMainThreadID();
    SetMainThreadID(pthread_self());
    DestroyNativeInputSystem();
    CreateNativeInputSystem();
    NativeInputCallbacks callbacks;
    callbacks.notifyEvents = &CountEvents;
    SetNativeInputCallbacks(&callbacks);
    const struct
    {
        uint32_t size;
        int32_t delivered;
    } cases[] = {{7, 0}, {8, 1}, {256, 1}, {257, 0}};
    for (const auto& c : cases)
    {
        uint8_t event[300] = {};
        NativeInputEventHeader header{kNativeEventControl, c.size, 1, 0.0};
        std::memcpy(event, &header, sizeof header);
        SendInput(event);
        SendEvents();
        EXPECT_EQ(g_Delivered, c.delivered) << c.size;
    }
    SetPollingFrequencyInternal(60.0f);
    EXPECT_EQ(GetNativeInputPollingFrequency(), 60.0f);
    EXPECT_EQ(SendOutput(1, 0, 0, nullptr), 0);
    SetNativeInputCallbacks(nullptr);
    DestroyNativeInputSystem();
    CreateNativeInputSystem();
    SetMainThreadID(previous);
}
} // namespace
