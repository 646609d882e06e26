#include "Platform/Linux/Input/InputEvent.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/Linux/Input/InputEventQueue.h"
#include "Platform/Linux/Input/TouchTracker.h"
#include "Platform/Linux/Input/VirtualJoystickRegistry.h"
#include "Tests/Support/LogCapture.h"

namespace
{
InputEvent KeyEvent(uint16_t keyCode, uint16_t character, uint32_t modifiers)
{
    InputEvent event;
    event.type = InputEvent::kKeyDown;
    event.keyCode = keyCode;
    event.character = character;
    event.modifiers = modifiers;
    return event;
}

TEST(InputEventTest, KeyEventsAreNormalised)
{
    const struct
    {
        const char* name;
        uint16_t keyCode;
        uint16_t character;
        uint32_t modifiers;
        uint16_t expectedCharacter;
        uint32_t expectedModifiers;
    } cases[] = {
        {"backspace", 8, 8, 0, 0, InputEvent::kFunctionKey},
        {"insert keeps its character", 277, 'i', 0, 'i', 0},
        {"ctrl drops the character", 'a', 'a', InputEvent::kControl, 0, InputEvent::kControl},
        {"carriage return", 'x', 13, 0, 10, 0},
        {"keypad loses the function-key bit", 260, '4', InputEvent::kFunctionKey, '4', 0},
        {"arrow", 273, 0, 0, 0, InputEvent::kFunctionKey},
        {"f15", 296, 5, 0, 0, InputEvent::kFunctionKey},
        {"delete", 127, 127, 0, 0, InputEvent::kFunctionKey},
    };
    for (const auto& c : cases)
    {
        InputEvent event = KeyEvent(c.keyCode, c.character, c.modifiers);
        event.NormalizeKeyEvent();
        EXPECT_EQ(event.character, c.expectedCharacter) << c.name;
        EXPECT_EQ(event.modifiers, c.expectedModifiers) << c.name;
    }
}

TEST(InputEventTest, TheDebugDumpNamesTypeDisplayAndModifiers)
{
    const InputEvent fresh(2);
    EXPECT_EQ(std::string(fresh.DebugText().c_str()), "Event: kIgnore for display 2\n  Mod: none \n");
    orvix::test::LogCapture log;
    fresh.DebugLog();
    EXPECT_EQ(log.Text(), "Event: kIgnore for display 2\n  Mod: none \n");

    InputEvent pointer;
    pointer.type = 20;
    pointer.button = 1;
    pointer.clickCount = 2;
    pointer.modifiers = InputEvent::kShift | InputEvent::kFunctionKey;
    EXPECT_EQ(std::string(pointer.DebugText().c_str()),
              "Event: <unknown> for display 0\n  Pos (0.000000, 0.000000) \t   Delta: (0.000000, 0.000000)\n"
              "  Button: 1  Click count: 2  Mod: shift fkey \n");

    InputEvent other;
    other.type = 18;
    EXPECT_EQ(std::string(other.DebugText().c_str()), "Event: <unknown> for display 0\n  Mod: none \n");

    const struct
    {
        uint16_t character;
        const char* line;
    } characters[] = {{32, "  character: ' '\n"},
                      {127, "  character: '\x7f'\n"},
                      {31, "  character: code 31\n"},
                      {128, "  character: code 128\n"}};
    for (const auto& c : characters)
    {
        InputEvent key = KeyEvent(65, c.character, 0);
        key.type = InputEvent::kKeyUp;
        const std::string text = key.DebugText().c_str();
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        EXPECT_NE(text.find("  keycode: '65'\n  keyRepeat: false\n"), std::string::npos);
    }
}

TEST(InputEventTest, CopiesOwnTheirCommandNames)
{
    InputEvent command(EngineString("Copy"), true);
    EXPECT_EQ(command.type, InputEvent::kExecuteCommand);
    EXPECT_EQ(InputEvent(EngineString("Paste"), false).type, InputEvent::kValidateCommand);
    InputEvent copy(command);
    ASSERT_NE(copy.commandName, nullptr);
    EXPECT_NE(copy.commandName, command.commandName);
    EXPECT_STREQ(copy.commandName, "Copy");
    InputEvent assigned;
    assigned = command;
    EXPECT_STREQ(assigned.commandName, "Copy");
    EXPECT_NE(assigned.commandName, command.commandName);
    assigned = InputEvent();
    EXPECT_EQ(assigned.commandName, nullptr);
    assigned = assigned;
    EXPECT_EQ(assigned.commandName, nullptr);
}

class InputEventQueueTest : public ::testing::Test
{
protected:
    InputEventQueueTest() { CreateInputEventQueue(); }
    InputEventQueue& Queue() { return *InputEventQueueInstance(); }
    static InputEvent ForDisplay(int32_t display, int64_t type = InputEvent::kMouseDown)
    {
        InputEvent event(display);
        event.type = type;
        return event;
    }
};

TEST_F(InputEventQueueTest, IgnoredAndEnterEventsAreNotQueued)
{
    Queue().Clear();
    Queue().PushBack(ForDisplay(0, InputEvent::kIgnore));
    Queue().PushBack(ForDisplay(0, InputEvent::kMouseEnterWindow));
    EXPECT_EQ(Queue().Size(), 0u);
    Queue().PushBack(ForDisplay(0, InputEvent::kMouseLeaveWindow));
    EXPECT_EQ(Queue().Size(), 1u);
    Queue().Clear();
}

TEST_F(InputEventQueueTest, PopsKeepPushOrderAndErasingKeepsTheOthers)
{
    Queue().Clear();
    for (int32_t i = 0; i < 9; ++i)
        Queue().PushBack(ForDisplay(i));
    InputEvent out;
    for (int32_t i = 0; i < 9; ++i)
    {
        ASSERT_TRUE(Queue().PopFront(out));
        EXPECT_EQ(out.displayIndex, i);
    }
    EXPECT_FALSE(Queue().PopFront(out));

    for (int32_t i = 0; i < 5; ++i)
        Queue().PushBack(ForDisplay(i));
    Queue().EraseAt(2);
    Queue().EraseAt(99);
    ASSERT_EQ(Queue().Size(), 4u);
    const int32_t expected[] = {0, 1, 3, 4};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(Queue().At(i).displayIndex, expected[i]);
    Queue().Clear();
}

// The queue reuses its slots: events pushed after pops wrap round past the
// first slot, and growing while wrapped keeps the order.
TEST_F(InputEventQueueTest, OrderHoldsWhenTheQueueWrapsAndGrowsWhileWrapped)
{
    Queue().Clear();
    int next = 0;
    int expectedFront = 0;
    InputEvent out;
    for (int round = 0; round < 6; ++round)
    {
        for (int i = 0; i < 11 + round * 7; ++i)
            Queue().PushBack(ForDisplay(next++));
        for (int i = 0; i < 9 + round * 3; ++i)
        {
            ASSERT_TRUE(Queue().PopFront(out));
            EXPECT_EQ(out.displayIndex, expectedFront++);
        }
    }
    ASSERT_EQ(Queue().Size(), static_cast<size_t>(next - expectedFront));
    for (size_t i = 0; i < Queue().Size(); ++i)
        EXPECT_EQ(Queue().At(i).displayIndex, expectedFront + static_cast<int>(i));
    Queue().EraseAt(0);
    Queue().EraseAt(Queue().Size() - 1);
    EXPECT_EQ(Queue().At(0).displayIndex, expectedFront + 1);
    EXPECT_EQ(Queue().FindLatestForDisplay(next - 2), &Queue().At(Queue().Size() - 1));
    InputEvent command(EngineString("Copy"), true);
    Queue().PushBack(command);
    while (Queue().Size() > 1)
        Queue().PopFront(out);
    ASSERT_TRUE(Queue().PopFront(out));
    EXPECT_STREQ(out.commandName, "Copy");
    EXPECT_FALSE(Queue().PopFront(out));
}

TEST_F(InputEventQueueTest, TheLatestEventOfADisplayIsFoundFromTheBack)
{
    Queue().Clear();
    for (int32_t display : {0, 1, 0, 1})
        Queue().PushBack(ForDisplay(display));
    EXPECT_EQ(Queue().FindLatestForDisplay(1), &Queue().At(3));
    EXPECT_EQ(Queue().FindLatestForDisplay(0), &Queue().At(2));
    EXPECT_EQ(Queue().FindLatestForDisplay(5), nullptr);
    InputEvent command(EngineString("Cut"), false);
    Queue().PushBack(command);
    EXPECT_STREQ(Queue().At(4).commandName, "Cut");
    EXPECT_NE(Queue().At(4).commandName, command.commandName);
    Queue().Clear();
}

int g_SystemJoysticks = 2;
double g_Now = 0.0;

void TwoSystemJoysticks(std::vector<EngineString>& names)
{
    for (int i = 0; i < g_SystemJoysticks; ++i)
        names.push_back(EngineString("pad"));
}

TEST(VirtualJoystickRegistryTest, VirtualJoysticksAreNumberedAfterTheSystemOnes)
{
    DestroyVirtualJoystickRegistry();
    CreateVirtualJoystickRegistry();
    VirtualJoystickRegistry::SetSystemJoystickNameSource(&TwoSystemJoysticks);
    VirtualJoystickRegistry::SetClock([] { return g_Now; });
    g_SystemJoysticks = 2;
    g_Now = 0.0;
    EXPECT_EQ(VirtualJoystickRegistry::GetIndex("A", true), 2);
    EXPECT_EQ(VirtualJoystickRegistry::GetIndex("B", true), 3);
    EXPECT_EQ(VirtualJoystickRegistry::GetIndex("C", false), -1);
    EXPECT_EQ(VirtualJoystickRegistry::GetIndex(nullptr, true), -1);
    // The system count is at most about a second old.
    g_SystemJoysticks = 3;
    g_Now = 0.5;
    EXPECT_EQ(VirtualJoystickRegistry::GetIndex("A", false), 2);
    g_Now = 1.5;
    EXPECT_EQ(VirtualJoystickRegistry::GetIndex("A", false), 3);
    VirtualJoystickRegistry::SetConnected("A", false);
    std::vector<EngineString> names;
    VirtualJoystickRegistry::GetNames(names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_STREQ(names[0].c_str(), "");
    EXPECT_STREQ(names[1].c_str(), "B");
    VirtualJoystickRegistry::SetSystemJoystickNameSource(nullptr);
    VirtualJoystickRegistry::SetClock(nullptr);
    DestroyVirtualJoystickRegistry();
    CreateVirtualJoystickRegistry();
}

constexpr float kDpi = 100.0f;
// 0.4 cm at 100 dpi is about 15.7 pixels; 1 cm about 39.4.
TEST(TouchTrackerTest, QuickSecondTapsNearbyCountTwice)
{
    const struct
    {
        float secondX;
        int32_t tapCount;
    } cases[] = {{5.0f, 2}, {39.4f + 10.0f, 1}};
    for (const auto& c : cases)
    {
        TouchTracker tracker(false, kDpi);
        tracker.UpdateTouch(0, Vector2f(10.0f, 10.0f), kTouchBegan, 1000, tracker.GetFrame());
        tracker.NextFrame();
        tracker.UpdateTouch(0, Vector2f(10.0f, 10.0f), kTouchEnded, 50000, tracker.GetFrame());
        tracker.NextFrame();
        tracker.UpdateTouch(0, Vector2f(c.secondX, 10.0f), kTouchBegan, 150000, tracker.GetFrame());
        // The ended touch is reused by the new one of the same contact.
        ASSERT_EQ(tracker.GetTouchCount(), 1);
        Touch touch{};
        ASSERT_TRUE(tracker.GetTouch(0, touch));
        EXPECT_EQ(touch.phase, kTouchBegan);
        EXPECT_EQ(touch.tapCount, c.tapCount) << c.secondX;
    }
}

TEST(TouchTrackerTest, ATouchThatBeginsAndEndsBetweenStepsShowsBothPhases)
{
    TouchTracker tracker(false, kDpi);
    tracker.UpdateTouch(0, Vector2f(1.0f, 1.0f), kTouchBegan, 1000, tracker.GetFrame());
    tracker.UpdateTouch(0, Vector2f(1.0f, 1.0f), kTouchEnded, 2000, tracker.GetFrame());
    Touch touch{};
    ASSERT_TRUE(tracker.GetTouch(0, touch));
    EXPECT_EQ(touch.phase, kTouchBegan);
    tracker.NextFrame();
    ASSERT_TRUE(tracker.GetTouch(0, touch));
    EXPECT_EQ(touch.phase, kTouchEnded);
    EXPECT_EQ(tracker.GetActiveTouchCount(), 0);
}

TEST(TouchTrackerTest, ACancelEndsEveryLiveTouch)
{
    TouchTracker tracker(false, kDpi);
    tracker.UpdateTouch(0, Vector2f(1.0f, 1.0f), kTouchBegan, 1000, tracker.GetFrame());
    tracker.UpdateTouch(1, Vector2f(100.0f, 1.0f), kTouchBegan, 1000, tracker.GetFrame());
    tracker.NextFrame();
    tracker.UpdateTouch(0, Vector2f(1.0f, 1.0f), kTouchCanceled, 2000, tracker.GetFrame());
    Touch touch{};
    ASSERT_TRUE(tracker.GetTouch(0, touch));
    EXPECT_EQ(touch.phase, kTouchCanceled);
    ASSERT_TRUE(tracker.GetTouch(1, touch));
    EXPECT_EQ(touch.phase, kTouchStationary);
    // The canceled touch stays in the frame of its end; the other ends next.
    tracker.NextFrame();
    ASSERT_EQ(tracker.GetTouchCount(), 1);
    ASSERT_TRUE(tracker.GetTouch(0, touch));
    EXPECT_EQ(touch.phase, kTouchCanceled);
    EXPECT_EQ(tracker.GetActiveTouchCount(), 0);
}

TEST(TouchTrackerTest, ReportsFollowMultiTouchAndTimestampUnits)
{
    TouchTracker single(true, kDpi);
    single.SetMultiTouchEnabled(true);
    EXPECT_FALSE(single.GetMultiTouchEnabled());
    single.AddTouchReport(1, kTouchBegan, 5, 1000, 1.0f, 1.0f);
    EXPECT_EQ(single.GetTouchCount(), 0);
    single.AddTouchReport(0, kTouchBegan, 5, 1000, 1.0f, 1.0f);
    ASSERT_EQ(single.GetTouchCount(), 1);
    EXPECT_EQ(single.GetSlot(0).lastTime, 5000);
    TouchTracker multi(false, kDpi);
    multi.AddTouchReport(0, kTouchBegan, 7000000000, 1000000000, 1.0f, 1.0f);
    EXPECT_EQ(multi.GetSlot(0).lastTime, 7000000);
}

TEST(TouchTrackerTest, ExpiringAnEmptySlotIsRefused)
{
    TouchTracker tracker(false, kDpi);
    TouchSlot slot;
    slot.Reset();
    orvix::test::LogCapture log;
    tracker.ExpireSlot(slot);
    EXPECT_TRUE(log.Contains("Trying to expire empty touch slot!"));
    EXPECT_EQ(tracker.GetUsedIds(), 0u);
}
} // namespace
