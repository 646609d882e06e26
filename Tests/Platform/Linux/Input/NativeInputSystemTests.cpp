#include "Platform/Linux/Input/NativeInputSystem.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Player/MainThreadID.h"
#include "Runtime/Player/PlayerLoopSlotTable.h"

namespace
{
struct Delivered
{
    uint32_t type;
    uint32_t size;
    int32_t deviceId;
    int32_t payload;
};

struct Recorder
{
    std::vector<std::string> calls;
    std::vector<std::pair<int32_t, std::string>> discoveries;
    std::vector<std::vector<Delivered>> batches;
    std::vector<bool> nullAddress;
    std::vector<int32_t> updates;
    // Run inside the next NotifyDeviceDiscovered or NotifyEvents call.
    void (*duringCall)() = nullptr;
};
Recorder* g_Recorder = nullptr;

void RecordDiscovery(int32_t id, const EngineString& descriptor)
{
    g_Recorder->discoveries.emplace_back(id, descriptor.c_str());
    g_Recorder->calls.push_back("discovered");
    if (void (*during)() = g_Recorder->duringCall)
    {
        g_Recorder->duringCall = nullptr;
        during();
    }
}

void RecordEvents(int32_t count, const void* events)
{
    g_Recorder->calls.push_back("events");
    g_Recorder->nullAddress.push_back(events == nullptr);
    std::vector<Delivered> batch;
    const uint8_t* cursor = static_cast<const uint8_t*>(events);
    for (int32_t i = 0; i < count; ++i)
    {
        NativeInputEventHeader header;
        std::memcpy(&header, cursor, sizeof header);
        Delivered delivered{header.type, header.size, header.deviceId, 0};
        if (header.size >= 24)
            std::memcpy(&delivered.payload, cursor + 20, 4);
        batch.push_back(delivered);
        cursor += header.size;
    }
    g_Recorder->batches.push_back(batch);
    if (void (*during)() = g_Recorder->duringCall)
    {
        g_Recorder->duringCall = nullptr;
        during();
    }
}

void RecordUpdate(int32_t mode)
{
    g_Recorder->updates.push_back(mode);
    g_Recorder->calls.push_back("update " + std::to_string(mode));
}

std::vector<uint8_t> EventOfSize(uint32_t size, int32_t payload = 0)
{
    std::vector<uint8_t> event(size < 24 ? 24 : size, 0);
    NativeInputEventHeader header{kNativeEventControl, size, 1, 0.0};
    std::memcpy(event.data(), &header, sizeof header);
    std::memcpy(event.data() + 20, &payload, sizeof payload);
    return event;
}

class NativeInputSystemTest : public ::testing::Test
{
protected:
    NativeInputSystemTest()
    {
        m_PreviousMain = GetMainThreadID();
        SetMainThreadID(pthread_self());
        DestroyNativeInputSystem();
        CreateNativeInputSystem();
        g_Recorder = &m_Recorder;
        m_Callbacks.notifyDeviceDiscovered = &RecordDiscovery;
        m_Callbacks.notifyEvents = &RecordEvents;
        m_Callbacks.notifyUpdate = &RecordUpdate;
        SetNativeInputCallbacks(&m_Callbacks);
    }
    ~NativeInputSystemTest() override
    {
        SetNativeInputCallbacks(nullptr);
        g_Recorder = nullptr;
        DestroyNativeInputSystem();
        CreateNativeInputSystem();
        SetMainThreadID(m_PreviousMain);
    }

    Recorder m_Recorder;
    NativeInputCallbacks m_Callbacks;
    pthread_t m_PreviousMain;
};

TEST_F(NativeInputSystemTest, DevicesGetIncreasingIdsAndUnknownIdsQueueNothing)
{
    EXPECT_EQ(ReportNativeInputDevice(EngineString("{\"a\":1}"), nullptr), 1);
    EXPECT_EQ(ReportNativeInputDevice(EngineString("{\"b\":2}"), nullptr), 2);
    ReportNativeInputDeviceDisconnect(3, -1.0);
    ReportNativeInputDeviceDisconnect(0, -1.0);
    EXPECT_EQ(GetNativeInputBufferedEventCount(), 0);
    ReportNativeInputDeviceDisconnect(2, 5.0);
    ReportNativeInputDeviceReconnect(1, -1.0);
    EXPECT_EQ(GetNativeInputBufferedEventCount(), 2);
    SetNativeInputHasDiscoveryCallback(true);
    SendNativeInputEvents();
    ASSERT_EQ(m_Recorder.batches.size(), 1u);
    ASSERT_EQ(m_Recorder.batches[0].size(), 2u);
    EXPECT_EQ(m_Recorder.batches[0][0].type, 1145325907u);
    EXPECT_EQ(m_Recorder.batches[0][0].deviceId, 2);
    EXPECT_EQ(m_Recorder.batches[0][1].type, kNativeEventReconnect);
    EXPECT_EQ(NativeInputTypeCode('K', 'E', 'Y', 'D'), 1262836036u);
}

TEST_F(NativeInputSystemTest, AnEmptyDeliveryStillCallsNotifyEvents)
{
    SendNativeInputEvents();
    ASSERT_EQ(m_Recorder.batches.size(), 1u);
    EXPECT_TRUE(m_Recorder.batches[0].empty());
    EXPECT_TRUE(m_Recorder.nullAddress[0]);
}

TEST_F(NativeInputSystemTest, DiscoveriesWaitForTheFlagAndArriveOnceInOrder)
{
    ReportNativeInputDevice(EngineString("first"), nullptr);
    ReportNativeInputDevice(EngineString("second"), nullptr);
    SendNativeInputEvents();
    EXPECT_TRUE(m_Recorder.discoveries.empty());
    SetNativeInputHasDiscoveryCallback(true);
    SendNativeInputEvents();
    SendNativeInputEvents();
    ASSERT_EQ(m_Recorder.discoveries.size(), 2u);
    EXPECT_EQ(m_Recorder.discoveries[0], (std::pair<int32_t, std::string>{1, "first"}));
    EXPECT_EQ(m_Recorder.discoveries[1], (std::pair<int32_t, std::string>{2, "second"}));
}

TEST_F(NativeInputSystemTest, ADeviceReportedFromTheDiscoveryCallbackArrivesNextTime)
{
    SetNativeInputHasDiscoveryCallback(true);
    ReportNativeInputDevice(EngineString("outer"), nullptr);
    m_Recorder.duringCall = [] { ReportNativeInputDevice(EngineString("inner"), nullptr); };
    SendNativeInputEvents();
    ASSERT_EQ(m_Recorder.discoveries.size(), 1u);
    SendNativeInputEvents();
    ASSERT_EQ(m_Recorder.discoveries.size(), 2u);
    EXPECT_EQ(m_Recorder.discoveries[1], (std::pair<int32_t, std::string>{2, "inner"}));
}

TEST_F(NativeInputSystemTest, EventsQueuedDuringDeliveryOpenTheNextBatch)
{
    const std::vector<uint8_t> event = EventOfSize(24, 7);
    QueueNativeInputEvent(event.data());
    m_Recorder.duringCall = [] {
        const std::vector<uint8_t> late = EventOfSize(24, 8);
        QueueNativeInputEvent(late.data());
    };
    SendNativeInputEvents();
    SendNativeInputEvents();
    ASSERT_EQ(m_Recorder.batches.size(), 2u);
    ASSERT_EQ(m_Recorder.batches[0].size(), 1u);
    EXPECT_EQ(m_Recorder.batches[0][0].payload, 7);
    ASSERT_EQ(m_Recorder.batches[1].size(), 1u);
    EXPECT_EQ(m_Recorder.batches[1][0].payload, 8);
}

TEST_F(NativeInputSystemTest, TheBufferGrowsByAKilobyteAtATimeAndKeepsOrder)
{
    EXPECT_EQ(GetNativeInputEventBufferSize(), 8192u);
    for (int32_t i = 1; i <= 40; ++i)
    {
        const std::vector<uint8_t> event = EventOfSize(256, i);
        QueueNativeInputEvent(event.data());
        const uint32_t expected = i <= 32 ? 8192u : i <= 36 ? 9216u : 10240u;
        ASSERT_EQ(GetNativeInputEventBufferSize(), expected) << i;
    }
    SendNativeInputEvents();
    ASSERT_EQ(m_Recorder.batches.size(), 1u);
    ASSERT_EQ(m_Recorder.batches[0].size(), 40u);
    for (int32_t i = 0; i < 40; ++i)
        EXPECT_EQ(m_Recorder.batches[0][static_cast<size_t>(i)].payload, i + 1);
    EXPECT_EQ(GetNativeInputEventBufferSize(), 10240u);
}

TEST_F(NativeInputSystemTest, OnlySizesFromEightTo256AreQueuedOnEveryPath)
{
    const struct
    {
        uint32_t size;
        bool queued;
    } cases[] = {{7, false}, {8, true}, {256, true}, {257, false}, {0, false}, {5000, false}};
    for (const auto& c : cases)
    {
        const std::vector<uint8_t> event = EventOfSize(c.size);
        std::vector<uint8_t> padded(300, 0);
        std::memcpy(padded.data(), event.data(), std::min<size_t>(event.size(), padded.size()));
        SendNativeInputEvent(padded.data());
        std::thread other([&] { QueueNativeInputEvent(padded.data()); });
        other.join();
        SendNativeInputEvents();
        ASSERT_FALSE(m_Recorder.batches.empty());
        EXPECT_EQ(m_Recorder.batches.back().size(), c.queued ? 2u : 0u) << c.size;
    }
}

TEST_F(NativeInputSystemTest, OtherThreadsEventsFollowTheMainThreadsInTheirOwnOrder)
{
    constexpr int32_t kThreads = 4;
    constexpr int32_t kPerThread = 300;
    const std::vector<uint8_t> first = EventOfSize(24, -1);
    QueueNativeInputEvent(first.data());
    std::vector<std::thread> producers;
    for (int32_t t = 0; t < kThreads; ++t)
    {
        producers.emplace_back([t] {
            for (int32_t i = 0; i < kPerThread; ++i)
            {
                std::vector<uint8_t> event = EventOfSize(36, t * 100000 + i);
                QueueNativeInputEvent(event.data());
            }
        });
    }
    // The ring holds about a hundred of these: deliveries drain it meanwhile.
    std::vector<Delivered> all;
    int32_t received = 0;
    while (received < kThreads * kPerThread + 1)
    {
        SendNativeInputEvents();
        for (const Delivered& d : m_Recorder.batches.back())
            all.push_back(d);
        received = static_cast<int32_t>(all.size());
    }
    for (std::thread& producer : producers)
        producer.join();
    ASSERT_EQ(all.front().payload, -1);
    int32_t next[kThreads] = {};
    for (size_t i = 1; i < all.size(); ++i)
    {
        const int32_t thread = all[i].payload / 100000;
        ASSERT_GE(thread, 0);
        ASSERT_LT(thread, kThreads);
        ASSERT_EQ(all[i].payload % 100000, next[thread]++);
    }
}

TEST_F(NativeInputSystemTest, TheWritersFillTheirShapes)
{
    QueueNativeValueEvent(kNativeEventKeyDown, 3, 1.5, 97);
    QueueNativeControlEvent(kNativeEventControl, 3, 1.5, 4, -2, 0.5);
    QueueNativeClickEvent(kNativeEventClick, 3, 1.5, true, 0, 2);
    QueueNativePointerEvent(kNativeEventPointer, 3, 1.5, 1.0f, 2.0f, 3.0f, 4.0f, -1);
    uint8_t tracking[80] = {};
    tracking[79] = 9;
    QueueNativeTrackingEvent(kNativeEventTracking, 3, 1.5, 11, tracking);
    SendNativeInputEvents();
    ASSERT_EQ(m_Recorder.batches.size(), 1u);
    const std::vector<Delivered>& batch = m_Recorder.batches[0];
    ASSERT_EQ(batch.size(), 5u);
    const uint32_t sizes[] = {24, 36, 32, 80, 104};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(batch[i].size, sizes[i]) << i;
    EXPECT_EQ(batch[0].payload, 97);
    EXPECT_EQ(batch[1].payload, 4);
    EXPECT_EQ(batch[2].payload, 1);
    EXPECT_EQ(batch[4].payload, 11);
}

class FakeDevice final : public NativeInputDevice
{
public:
    bool GetControlConfiguration(int32_t controlIndex, EngineString& text) override
    {
        text = EngineString(controlIndex == 1 ? "one" : "other");
        return true;
    }
    int64_t SendOutput(int32_t outputType, const void*, int32_t size) override { return outputType * 1000 + size; }
};

TEST_F(NativeInputSystemTest, OutputAndConfigurationReachOnlyNativeDevices)
{
    FakeDevice device;
    const int32_t plain = ReportNativeInputDevice(EngineString("plain"), nullptr);
    const int32_t native = ReportNativeInputDevice(EngineString("native"), &device);
    EXPECT_EQ(SendNativeDeviceOutput(plain, 2, nullptr, 5), 0);
    EXPECT_EQ(SendNativeDeviceOutput(native, 2, nullptr, 5), 2005);
    EngineString text;
    EXPECT_FALSE(GetNativeDeviceControlConfiguration(plain, 1, text));
    ASSERT_TRUE(GetNativeDeviceControlConfiguration(native, 1, text));
    EXPECT_STREQ(text.c_str(), "one");
}

TEST_F(NativeInputSystemTest, UpdateModesArriveAtTheirPlayerLoopPlaces)
{
    StoreNativeInputPlayerLoopSteps();
    const PlayerLoopStep* table = GetPlayerLoopSlotTable();
    const struct
    {
        int32_t slot;
        std::vector<std::string> calls;
    } cases[] = {
        {kPlayerLoopNativeInputUpdateASlot, {"update 2"}},
        {kPlayerLoopNativeInputFixedUpdateSlot, {"events", "update 1"}},
        {kPlayerLoopNativeInputFixedStepEndSlot, {"update 0"}},
        {kPlayerLoopNativeInputDynamicUpdateSlot, {"events", "update 3"}},
        {kPlayerLoopNativeInputBeforeRenderHookSlot, {"update 4", "events", "update 5"}},
    };
    for (const auto& c : cases)
    {
        m_Recorder.calls.clear();
        ASSERT_NE(table[c.slot], nullptr) << c.slot;
        table[c.slot]();
        EXPECT_EQ(m_Recorder.calls, c.calls) << c.slot;
    }
    ClearNativeInputPlayerLoopSteps();
    EXPECT_EQ(table[kPlayerLoopNativeInputUpdateASlot], nullptr);
}

TEST_F(NativeInputSystemTest, WithoutTheManagedMethodsNothingIsDelivered)
{
    NativeInputCallbacks none;
    SetNativeInputCallbacks(&none);
    const std::vector<uint8_t> event = EventOfSize(24);
    QueueNativeInputEvent(event.data());
    SendNativeInputEvents();
    NotifyNativeInputUpdate(3);
    EXPECT_TRUE(m_Recorder.calls.empty());
    EXPECT_EQ(GetNativeInputBufferedEventCount(), 1);
}
// Which thread is the main one is asked at every event: a thread that has
// queued as the main thread queues through the ring once another is the
// main thread, and straight into the batch again once it is back.
TEST_F(NativeInputSystemTest, TheMainThreadIsAskedAtEveryEvent)
{
    const std::vector<uint8_t> mainEvent = EventOfSize(24, 1);
    QueueNativeInputEvent(mainEvent.data());
    EXPECT_EQ(GetNativeInputBufferedEventCount(), 1);

    pthread_t other{};
    std::thread stand([&other] { other = pthread_self(); });
    stand.join();
    SetMainThreadID(other);
    const std::vector<uint8_t> ringEvent = EventOfSize(28, 2);
    QueueNativeInputEvent(ringEvent.data());
    EXPECT_EQ(GetNativeInputBufferedEventCount(), 1);

    SetMainThreadID(pthread_self());
    const std::vector<uint8_t> lastEvent = EventOfSize(32, 3);
    QueueNativeInputEvent(lastEvent.data());
    EXPECT_EQ(GetNativeInputBufferedEventCount(), 2);
    SendNativeInputEvents();
    ASSERT_EQ(m_Recorder.batches.size(), 1u);
    const std::vector<Delivered>& batch = m_Recorder.batches[0];
    ASSERT_EQ(batch.size(), 3u);
    // The main thread's events first, then the ring's.
    EXPECT_EQ(batch[0].payload, 1);
    EXPECT_EQ(batch[1].payload, 3);
    EXPECT_EQ(batch[2].payload, 2);
    EXPECT_EQ(batch[2].size, 28u);
}

// Without a system, queueing from any thread does nothing, and a new
// system starts with an empty batch.
TEST_F(NativeInputSystemTest, QueueingWithoutASystemDoesNothing)
{
    DestroyNativeInputSystem();
    const std::vector<uint8_t> event = EventOfSize(24, 7);
    QueueNativeInputEvent(event.data());
    std::thread producer([&event] { QueueNativeInputEvent(event.data()); });
    producer.join();
    SendNativeInputEvents();
    EXPECT_TRUE(m_Recorder.calls.empty());
    CreateNativeInputSystem();
    SendNativeInputEvents();
    ASSERT_EQ(m_Recorder.batches.size(), 1u);
    EXPECT_TRUE(m_Recorder.batches[0].empty());
}
} // namespace
