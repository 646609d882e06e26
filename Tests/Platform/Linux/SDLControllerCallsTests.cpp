// The game-controller calls on SDL's offscreen driver with a virtual pad:
// the mapping text copied out of SDL, and mappings SDL takes or refuses.
#include "Platform/Linux/SDLControllerCalls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Tests/Platform/Linux/SDLInputTestSupport.h"

namespace
{
using orvix::test::OffscreenSDL;

class SDLControllerCallsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_SDL.started) << SDL_GetError(); }
    void TearDown() override
    {
        if (m_Controller != nullptr)
            CloseGameController(m_Controller);
        if (m_Index >= 0)
            SDL_JoystickDetachVirtual(m_Index);
    }

    // A virtual pad, opened as a controller; false when SDL makes none.
    bool OpenVirtualPad()
    {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.vendor_id = 0x045e;
        desc.product_id = 0x028e;
        desc.name = "Layer Pad";
        m_Index = SDL_JoystickAttachVirtualEx(&desc);
        if (m_Index < 0)
            return false;
        m_Controller = OpenGameController(m_Index);
        return m_Controller != nullptr;
    }

    OffscreenSDL m_SDL;
    int32_t m_Index = -1;
    SDL_GameController* m_Controller = nullptr;
};

TEST_F(SDLControllerCallsTest, AMappingIsTakenUnlessSDLRefusesIt)
{
    // SDL answers 1 for a new mapping, 0 for a changed one and -1 for a refused one.
    const struct
    {
        const char* text;
        bool expected;
    } cases[] = {
        {"not a mapping", false},
        {"", false},
        {"03000000aaaa0000bbbb000000000000,Layer Test Pad,a:b0,b:b1,", true},
        {"03000000aaaa0000bbbb000000000000,Layer Test Pad,a:b1,b:b0,", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddGameControllerMapping(c.text), c.expected) << '"' << c.text << '"';
}

TEST_F(SDLControllerCallsTest, TheMappingTextIsACopyInTheStringLabel)
{
    ASSERT_TRUE(OpenVirtualPad()) << SDL_GetError();
    char* sdlText = SDL_GameControllerMapping(m_Controller);
    ASSERT_NE(sdlText, nullptr);
    const std::string expected = sdlText;
    SDL_free(sdlText);

    const EngineString text = GameControllerMapping(m_Controller);
    EXPECT_EQ(std::string(text.c_str(), text.size()), expected);
    EXPECT_EQ(text.GetMemoryLabel(), kMemString);
    EXPECT_TRUE(GameControllerMapping(nullptr).empty());
}

TEST_F(SDLControllerCallsTest, TheControllerIsKnownByItsJoystick)
{
    ASSERT_TRUE(OpenVirtualPad()) << SDL_GetError();
    EXPECT_TRUE(IsGameController(m_Index));
    EXPECT_FALSE(IsGameController(m_Index + 1));
    EXPECT_EQ(GameControllerInstanceID(m_Controller), SDL_JoystickGetDeviceInstanceID(m_Index));
    const SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(m_Index);
    EXPECT_EQ(std::memcmp(GameControllerGUID(m_Controller).data, guid.data, sizeof guid.data), 0);
    EXPECT_STREQ(GameControllerName(m_Controller), GameControllerNameForIndex(m_Index));
    EXPECT_EQ(GameControllerNameForIndex(m_Index + 1), nullptr);
}
} // namespace
