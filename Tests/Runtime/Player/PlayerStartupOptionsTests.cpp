#include "Runtime/Player/PlayerStartupOptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Player/PlayerPrefsStore.h"
#include "Tests/Runtime/Player/TemporaryHome.h"

namespace
{
// The command line is process-wide: each case stores its own and the test
// puts an empty one back.
class StartupOptionsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        static const char* const kEmpty[] = {"player"};
        SetupCommandLine(1, kEmpty);
        SetBatchMode(false);
    }
    PlayerStartupState Read(std::vector<const char*> arguments)
    {
        m_Arguments = std::move(arguments);
        m_Arguments.insert(m_Arguments.begin(), "player");
        SetupCommandLine(static_cast<int32_t>(m_Arguments.size()), m_Arguments.data());
        PlayerStartupState state;
        // Every reader, in the order of the start-up steps.
        for (void (*read)(PlayerStartupState&) : {&ReadBatchModeOption, &ReadScreenOptions, &ReadNoGraphicsOption,
                                                  &ReadSingleInstanceOption, &ReadNoLogOption, &ReadWindowOptions})
            read(state);
        return state;
    }

    std::vector<const char*> m_Arguments;
    orvix::test::TemporaryHome m_Home;
};

TEST_F(StartupOptionsTest, ScreenQualityNamesAndNumbers)
{
    const struct
    {
        const char* text;
        int32_t level;
    } cases[] = {
        {"Fantastic", 5}, {"fastest", 0}, {"FAST", 1},  {"simple", 2}, {"Good", 3}, {"beautiful", 4},
        {"7", 7},         {"-1", -1},     {"abc", 0},   {"3x", 3},     {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseScreenQualityOption(EngineString(c.text)), c.level) << c.text;
}

TEST_F(StartupOptionsTest, TheOptionsFillTheStartupState)
{
    struct Expected
    {
        int32_t width = -1, height = -1, quality = -1, monitor = -1, fullScreen = -1;
        bool batch = false, noGraphics = false, single = false, noLog = false, popup = false;
    };
    const struct
    {
        std::vector<const char*> arguments;
        Expected expected;
    } cases[] = {
        {{}, {}},
        {{"-screen-width", "299", "-screen-height", "199"}, {}},
        {{"-screen-width", "300", "-screen-height", "200"}, {.width = 300, .height = 200}},
        {{"-screen-width", "99999999999"}, {.width = 2147483647}},
        {{"-screen-quality", "Fantastic"}, {.quality = 5}},
        {{"-screen-quality", "-1"}, {}},
        {{"-screen-quality", "abc"}, {.quality = 0}},
        {{"-monitor", "1"}, {.monitor = 0}},
        {{"-monitor", "-2147483648"}, {.monitor = -2147483647 - 1}},
        {{"-screen-fullscreen", "0"}, {.fullScreen = 0}},
        // An empty value is an option not given.
        {{"-screen-width", "", "-screen-fullscreen"}, {}},
        {{"-nographics"}, {.batch = true, .noGraphics = true}},
        {{"-batchmode"}, {.batch = true}},
        {{"-SINGLE-INSTANCE", "-nolog", "-popupwindow"}, {.single = true, .noLog = true, .popup = true}},
    };
    for (const auto& c : cases)
    {
        std::string name;
        for (const char* argument : c.arguments)
            name += std::string(argument) + " ";
        SCOPED_TRACE(name);
        PlayerPrefsStore::Reset();
        const PlayerStartupState state = Read(c.arguments);
        EXPECT_EQ(state.widthOverride, c.expected.width);
        EXPECT_EQ(state.heightOverride, c.expected.height);
        EXPECT_EQ(state.qualityOverride, c.expected.quality);
        EXPECT_EQ(state.monitorOverride, c.expected.monitor);
        EXPECT_EQ(state.fullScreenOverride, c.expected.fullScreen);
        EXPECT_EQ(state.batchMode, c.expected.batch);
        EXPECT_EQ(state.noGraphics, c.expected.noGraphics);
        EXPECT_EQ(state.singleInstance, c.expected.single);
        EXPECT_EQ(state.noLog, c.expected.noLog);
        EXPECT_EQ(state.popupWindow, c.expected.popup);
        EXPECT_EQ(state.forcedRenderer, -1) << "the null renderer is chosen later";
        // The full-screen option is stored at once, before anything reads it.
        EXPECT_EQ(PlayerPrefsStore::GetInt("Screenmanager Is Fullscreen mode", -7), c.expected.fullScreen < 0 ? -7 : c.expected.fullScreen);
        SetBatchMode(false);
    }
}

TEST_F(StartupOptionsTest, WaylandIsChosenForTheWindowSystem)
{
    setenv("SDL_VIDEODRIVER", "x11", 1);
    Read({"-force-wayland"});
    EXPECT_STREQ(std::getenv("SDL_VIDEODRIVER"), "wayland");
    unsetenv("SDL_VIDEODRIVER");
    Read({});
    EXPECT_EQ(std::getenv("SDL_VIDEODRIVER"), nullptr);
}

TEST_F(StartupOptionsTest, TheAutomationAddressBecomesAPreference)
{
    Read({"-automation-web", "http://localhost:1234"});
    ReadAutomationOptions();
    ASSERT_TRUE(PlayerPrefsStore::HasKey("automation.fake-web-address"));
    EXPECT_TRUE(PlayerPrefsStore::Sync());
    EXPECT_NE(orvix::test::TemporaryFolder::ReadFile(m_Home.UserFolder() + "/prefs").find("automation.fake-web-address"),
              std::string::npos);
}
} // namespace
