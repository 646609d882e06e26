#include "Runtime/Player/PlayerHooks.h"

#include "Platform/Linux/SDLEventPump.h"
#include "Platform/Linux/ScreenInputCalls.h"

#include <gtest/gtest.h>

namespace
{
TEST(PlayerHooksTest, TheScreenManagerReachesTheInputManagerOnlyWhenOneExists)
{
    GetScreenInputCalls() = ScreenInputCalls();
    InstallPlayerHooks();
    const ScreenInputCalls& calls = GetScreenInputCalls();
    ASSERT_NE(calls.getMousePosition, nullptr);
    ASSERT_NE(calls.resetInputAxes, nullptr);
    // No input manager is loaded in this process: no position, and the reset is harmless.
    float x = -1.0f;
    float y = -1.0f;
    EXPECT_FALSE(calls.getMousePosition(x, y));
    EXPECT_EQ(x, -1.0f);
    ResetSDLInputAxes();
}
} // namespace
