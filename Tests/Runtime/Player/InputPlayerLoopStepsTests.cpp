// The input manager's steps of the player loop, stored by the engine's
// registration: the update with the frame's delta, the end-of-frame clear,
// the event queue emptied, and the reset when a text field takes the keyboard.
#include <gtest/gtest.h>

#include "Platform/Linux/Input/InputEventQueue.h"
#include "Platform/Linux/Input/InputManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/PlayerApplicationState.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopSlotTable.h"
#include "Runtime/Player/PlayingThisFrame.h"

namespace
{
class InputPlayerLoopStepsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
        TypeRegistry::CreateGlobal();
        ObjectRegistry::Create();
        RegisterGameManagerClasses();
        RegisterInputManagerClass();
        GetTypeRegistry()->InitializeAllTypes();
        GetTypeRegistry()->CallInitializeCallbacks();
        FillManagerContextTypes();
        const TypeRecord* type = GetManagerContext().managerTypes[kInputManager];
        ASSERT_NE(type, nullptr);
        SetGameManagerByIndex(kInputManager, ProduceObject(type, type, 0, kMemBaseObject, kObjectCreateNormal));
        input = InputManagerInstance();
        ASSERT_NE(input, nullptr);
        CreateInputEventQueue();
        RegisterEnginePlayerLoopSteps();
        SetTextFieldInputAtFrameStart(false);
    }
    void TearDown() override
    {
        for (PlayerLoopStep& step : g_PlayerLoopSlotTable)
            step = nullptr;
        SetGameManagerByIndex(kInputManager, nullptr);
        dynamic_array<Object*> left(kMemTempAlloc);
        FindObjectsOfType(Object::GetClassType(), left, false);
        for (Object* object : left)
            DestroySingleObject(object);
        if (GetTypeRegistry() != nullptr)
            GetTypeRegistry()->CallCleanupCallbacks();
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
        LatchIsPlayingThisFrame(false);
        SetQuitRequested(false);
    }
    static void Run(int32_t slot)
    {
        ASSERT_NE(GetPlayerLoopSlotTable()[slot], nullptr) << slot;
        GetPlayerLoopSlotTable()[slot]();
    }

    InputManager* input = nullptr;
};

TEST_F(InputPlayerLoopStepsTest, TheUpdateRunsOnlyInFramesThatPlay)
{
    input->SetKeyState(32, true);
    LatchIsPlayingThisFrame(false);
    Run(kPlayerLoopInputUpdateSlot);
    EXPECT_EQ(input->GetAxisRaw(EngineString("Jump")), 0.0f);
    LatchIsPlayingThisFrame(true);
    Run(kPlayerLoopInputUpdateSlot);
    EXPECT_EQ(input->GetAxisRaw(EngineString("Jump")), 1.0f);
}

TEST_F(InputPlayerLoopStepsTest, TheEndOfTheFrameClearsPressesAndTheEventQueue)
{
    input->SetKeyState(32, true);
    InputEvent event;
    event.type = InputEvent::kKeyDown;
    InputEventQueueInstance()->PushBack(event);
    Run(kPlayerLoopResetInputFrameStateSlot);
    Run(kPlayerLoopClearInputEventQueueSlot);
    EXPECT_FALSE(input->GetKeyDown(32));
    EXPECT_TRUE(input->GetKey(32));
    EXPECT_EQ(InputEventQueueInstance()->Size(), 0u);
}

TEST_F(InputPlayerLoopStepsTest, ATextFieldTakingFocusResetsInputAtThatFramesEndOnly)
{
    const struct
    {
        const char* name;
        bool focusedBefore;
        bool focusedAfter;
        bool reset;
    } cases[] = {
        {"takes the focus", false, true, true},
        {"keeps the focus", true, true, false},
        {"never focused", false, false, false},
        {"loses the focus", true, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        input->ResetInputAxes();
        input->SetKeyState('w', true);
        input->textFieldInput = c.focusedBefore;
        Run(kPlayerLoopSampleInputManagerStateSlot);
        input->textFieldInput = c.focusedAfter;
        Run(kPlayerLoopInputEndFrameSlot);
        EXPECT_EQ(input->GetKey('w'), !c.reset);
    }
}

TEST_F(InputPlayerLoopStepsTest, TheQuitRequestIsTheInputManagersFlag)
{
    EXPECT_FALSE(IsQuitRequested());
    input->quitRequested = true;
    EXPECT_TRUE(IsQuitRequested());
    SetQuitRequested(false);
    EXPECT_FALSE(input->quitRequested);
    SetQuitRequested(true);
    EXPECT_TRUE(input->quitRequested);
}
} // namespace
