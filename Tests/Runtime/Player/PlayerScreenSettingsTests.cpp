#include "Runtime/Player/PlayerScreenSettings.h"

#include <gtest/gtest.h>

#include "Runtime/Player/PlayerPrefsStore.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/PlayerStartupOptions.h"
#include "Tests/Runtime/Player/TemporaryHome.h"

namespace
{
struct SavedScreen
{
    int32_t width = -100;
    int32_t height = -100;
    int32_t fullScreen = -100;
};

struct ScreenCase
{
    const char* name;
    bool defaultFullScreen;
    bool nativeResolution;
    SavedScreen saved;
    PlayerStartupState options;
    PlayerScreenSettings expected;
};

PlayerStartupState Options(int32_t width, int32_t height, int32_t fullScreen, int32_t monitor)
{
    PlayerStartupState state;
    state.widthOverride = width;
    state.heightOverride = height;
    state.fullScreenOverride = fullScreen;
    state.monitorOverride = monitor;
    return state;
}

TEST(PlayerScreenSettingsTest, PreferencesOverDefaultsThenTheCommandLine)
{
    const ScreenCase cases[] = {
        {"defaults", false, false, {}, {}, {800, 600, false, -1}},
        {"saved", false, false, {1280, 720, 1}, {}, {1280, 720, true, -1}},
        {"options", false, false, {1280, 720, 1}, Options(300, 200, 0, 1), {300, 200, false, 1}},
        {"native, nothing saved", true, true, {}, {}, {-1, -1, true, -1}},
        {"native, saved size", true, true, {1280, 720, -100}, {}, {1280, 720, true, -1}},
        {"native, a width given", true, true, {}, Options(640, -1, -1, -1), {640, 600, true, -1}},
        {"native only applies to full screen", false, true, {}, {}, {800, 600, false, -1}},
    };
    for (const ScreenCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        orvix::test::TemporaryHome home;
        PlayerSettings settings;
        settings.defaultScreenWidth = 800;
        settings.defaultScreenHeight = 600;
        settings.defaultIsFullScreen = c.defaultFullScreen;
        settings.defaultIsNativeResolution = c.nativeResolution;
        if (c.saved.width != -100)
            PlayerPrefsStore::SetInt("Screenmanager Resolution Width", c.saved.width);
        if (c.saved.height != -100)
            PlayerPrefsStore::SetInt("Screenmanager Resolution Height", c.saved.height);
        if (c.saved.fullScreen != -100)
            PlayerPrefsStore::SetInt("Screenmanager Is Fullscreen mode", c.saved.fullScreen);

        const PlayerScreenSettings screen = MergePlayerScreenSettings(c.options, &settings);
        EXPECT_EQ(screen.width, c.expected.width);
        EXPECT_EQ(screen.height, c.expected.height);
        EXPECT_EQ(screen.fullScreen, c.expected.fullScreen);
        EXPECT_EQ(screen.monitor, c.expected.monitor);
        // All four are written back.
        EXPECT_EQ(PlayerPrefsStore::GetInt("Screenmanager Resolution Width", 0), c.expected.width);
        EXPECT_EQ(PlayerPrefsStore::GetInt("Screenmanager Resolution Height", 0), c.expected.height);
        EXPECT_EQ(PlayerPrefsStore::GetInt("Screenmanager Is Fullscreen mode", -1), c.expected.fullScreen ? 1 : 0);
        EXPECT_EQ(PlayerPrefsStore::GetInt("OrvixSelectMonitor", 5), c.expected.monitor);
    }
}

TEST(PlayerScreenSettingsTest, WithoutPlayerSettingsTheDefaultsAreAWindow)
{
    orvix::test::TemporaryHome home;
    const PlayerScreenSettings screen = MergePlayerScreenSettings(PlayerStartupState(), nullptr);
    EXPECT_EQ(screen.width, 1024);
    EXPECT_EQ(screen.height, 768);
    EXPECT_FALSE(screen.fullScreen);
}
} // namespace
