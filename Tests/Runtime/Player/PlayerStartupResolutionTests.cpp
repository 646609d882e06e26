#include <gtest/gtest.h>

#include "Runtime/Player/PlayerGraphicsSteps.h"
#include "Runtime/Player/PlayerPrefsStore.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Tests/Runtime/Player/TemporaryHome.h"

namespace
{
constexpr int32_t kDesktopWidth = 2560;
constexpr int32_t kDesktopHeight = 1440;

struct Saved
{
    int32_t width = -1; // -1: not saved
    int32_t height = -1;
    int32_t fullScreen = -1;
};

// The saved preferences over the player settings' 800 x 600 defaults; the
// desktop's size only for a native full screen that has no saved size.
TEST(PlayerStartupResolutionTest, SavedSizesWinAndANativeFullScreenWithoutThemTakesTheDesktop)
{
    const struct
    {
        const char* name;
        bool defaultFullScreen;
        bool defaultNative;
        Saved saved;
        StartupResolution expected;
    } cases[] = {
        {"window of the defaults", false, false, {}, {800, 600, false}},
        {"native full screen, nothing saved", true, true, {}, {kDesktopWidth, kDesktopHeight, true}},
        {"native full screen, both sizes saved", true, true, {1280, 720, -1}, {1280, 720, true}},
        {"native full screen, only the width saved", true, true, {1280, -1, -1}, {kDesktopWidth, kDesktopHeight, true}},
        {"native full screen, only the height saved", true, true, {-1, 720, -1}, {kDesktopWidth, kDesktopHeight, true}},
        {"full screen, not native", true, false, {}, {800, 600, true}},
        {"native default, but a window saved", true, true, {-1, -1, 0}, {800, 600, false}},
        {"window default, full screen saved, native", false, true, {-1, -1, 1}, {kDesktopWidth, kDesktopHeight, true}},
        {"native window default", false, true, {}, {800, 600, false}},
        {"saved window size", false, false, {1024, 768, 0}, {1024, 768, false}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        orvix::test::TemporaryHome home;
        PlayerSettings settings;
        settings.defaultScreenWidth = 800;
        settings.defaultScreenHeight = 600;
        settings.defaultIsFullScreen = c.defaultFullScreen;
        settings.defaultIsNativeResolution = c.defaultNative;
        if (c.saved.width >= 0)
            PlayerPrefsStore::SetInt("Screenmanager Resolution Width", c.saved.width);
        if (c.saved.height >= 0)
            PlayerPrefsStore::SetInt("Screenmanager Resolution Height", c.saved.height);
        if (c.saved.fullScreen >= 0)
            PlayerPrefsStore::SetInt("Screenmanager Is Fullscreen mode", c.saved.fullScreen);
        const StartupResolution chosen = ChooseStartupResolution(&settings, kDesktopWidth, kDesktopHeight);
        EXPECT_EQ(chosen.width, c.expected.width);
        EXPECT_EQ(chosen.height, c.expected.height);
        EXPECT_EQ(chosen.fullScreen, c.expected.fullScreen);
    }
}

TEST(PlayerStartupResolutionTest, WithoutPlayerSettingsTheSavedModeOrA1024By768WindowIsUsed)
{
    orvix::test::TemporaryHome home;
    StartupResolution chosen = ChooseStartupResolution(nullptr, kDesktopWidth, kDesktopHeight);
    EXPECT_EQ(chosen.width, 1024);
    EXPECT_EQ(chosen.height, 768);
    EXPECT_FALSE(chosen.fullScreen);

    // No settings ask for the native size, so a saved full screen keeps the fallback size.
    PlayerPrefsStore::SetInt("Screenmanager Is Fullscreen mode", 1);
    chosen = ChooseStartupResolution(nullptr, kDesktopWidth, kDesktopHeight);
    EXPECT_EQ(chosen.width, 1024);
    EXPECT_EQ(chosen.height, 768);
    EXPECT_TRUE(chosen.fullScreen);
}
} // namespace
