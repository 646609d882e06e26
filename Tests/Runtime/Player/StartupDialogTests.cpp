// The start-up configuration dialog as the program entry shows it: the
// stand-in dialog library loaded from a data folder's "Plugins/x86_64",
// walking the callbacks over a loaded input manager, quality settings, the
// offscreen driver's displays and real player preferences; the saved
// bindings; and the remap of a row through a capture window, fed by a
// thread that keeps SDL's queue supplied until the capture has taken one.
#include "Runtime/Player/StartupDialog.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Linux/Displays.h"
#include "Platform/Linux/Input/InputManager.h"
#include "Platform/Linux/SDLEventPump.h"
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/PlayerPrefsStore.h"
#include "Runtime/Player/PlayerGraphicsSteps.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Tests/Platform/Linux/SDLInputTestSupport.h"
#include "Tests/Runtime/Player/TemporaryHome.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScreenSelectorFixture/ScreenSelectorFixture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
using orvix::test::KeyEvent;
using orvix::test::OffscreenSDL;

const std::string kDataFolder = ORVIX_SCREEN_SELECTOR_DATA_FOLDER;
const std::string kLibraryPath = kDataFolder + "/Plugins/x86_64/ScreenSelector.so";

using GetRecordFunction = ScreenSelectorFixtureRecord* (*)();
using ResetFunction = void (*)(ScreenSelectorFixtureStep);

// Feeds the events again whenever SDL's queue holds none of the capture's
// kinds, each time all in one queue operation, until stopped: the capture
// drops what was pending when its window opened, then takes what follows.
class EventFeeder
{
public:
    explicit EventFeeder(std::vector<SDL_Event> events) : m_Events(std::move(events))
    {
        m_Thread = std::thread([this] {
            while (!m_Stop.load(std::memory_order_acquire))
            {
                if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_CONTROLLERDEVICEADDED) == 0)
                {
                    std::vector<SDL_Event> copy = m_Events;
                    SDL_PeepEvents(copy.data(), static_cast<int>(copy.size()), SDL_ADDEVENT, 0, 0);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~EventFeeder()
    {
        m_Stop.store(true, std::memory_order_release);
        m_Thread.join();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

private:
    std::vector<SDL_Event> m_Events;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

SDL_Event ControllerAxis(int32_t instance, uint8_t axis, int16_t value)
{
    SDL_Event event{};
    event.type = SDL_CONTROLLERAXISMOTION;
    event.caxis.which = instance;
    event.caxis.axis = axis;
    event.caxis.value = value;
    return event;
}

class StartupDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_SDL.started) << SDL_GetError();
        // The capture window on SDL's software renderer and framebuffer: the
        // OpenGL driver keeps allocations past its unloading.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
        TypeRegistry::CreateGlobal();
        ObjectRegistry::Create();
        RegisterGameManagerClasses();
        RegisterInputManagerClass();
        RegisterQualitySettingsClass();
        GetTypeRegistry()->InitializeAllTypes();
        GetTypeRegistry()->CallInitializeCallbacks();
        FillManagerContextTypes();
        for (int32_t slot : {static_cast<int32_t>(kInputManager), static_cast<int32_t>(kQualitySettingsManager)})
        {
            const TypeRecord* type = GetManagerContext().managerTypes[slot];
            ASSERT_NE(type, nullptr);
            SetGameManagerByIndex(slot, ProduceObject(type, type, 0, kMemBaseObject, kObjectCreateNormal));
        }
        input = InputManagerInstance();
        ASSERT_NE(input, nullptr);
        MakeAxes();
        EnumerateDisplays();

        settings.productName = EngineString("Marble Run");
        settings.displayResolutionDialog = 1;
        settings.defaultScreenWidth = 800;
        settings.defaultScreenHeight = 600;
        settings.defaultIsFullScreen = false;
        SetPlayerSettingsInstance(&settings);
        SetCommandLine({});

        m_Library = dlopen(kLibraryPath.c_str(), RTLD_NOW);
        ASSERT_NE(m_Library, nullptr) << dlerror();
        auto reset = reinterpret_cast<ResetFunction>(dlsym(m_Library, "ScreenSelectorFixtureReset"));
        auto getRecord = reinterpret_cast<GetRecordFunction>(dlsym(m_Library, "ScreenSelectorFixtureGetRecord"));
        ASSERT_NE(reset, nullptr);
        ASSERT_NE(getRecord, nullptr);
        reset(nullptr);
        m_Reset = reset;
        record = getRecord();
        StartupDialog::ResetState();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override
    {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, nullptr);
        StartupDialog::ResetState();
        if (m_Reset != nullptr)
            m_Reset(nullptr);
        if (m_Library != nullptr)
            dlclose(m_Library);
        SetPlayerSettingsInstance(nullptr);
        SetCommandLine({});
        SetGameManagerByIndex(kInputManager, nullptr);
        SetGameManagerByIndex(kQualitySettingsManager, nullptr);
        dynamic_array<Object*> left(kMemTempAlloc);
        FindObjectsOfType(Object::GetClassType(), left, false);
        for (Object* object : left)
            DestroySingleObject(object);
        if (GetTypeRegistry() != nullptr)
            GetTypeRegistry()->CallCleanupCallbacks();
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
    }

    // A key axis with both sides, a button, a mouse axis (no row) and a
    // joystick axis: rows 0 and 1, 2, then 3.
    void MakeAxes()
    {
        dynamic_array<InputAxis>& axes = input->GetAxes();
        axes.clear();
        InputAxis horizontal("Horizontal");
        horizontal.ConfigureKeyAxis(StringToKey("right"), StringToKey("left"), StringToKey("d"), StringToKey("a"));
        horizontal.descriptiveName = EngineString("Move right");
        horizontal.descriptiveNegativeName = EngineString("Move left");
        axes.push_back(horizontal);
        InputAxis fire("Fire1");
        fire.ConfigureButton(StringToKey("left ctrl"), StringToKey("mouse 0"));
        fire.descriptiveName = EngineString("Shoot");
        axes.push_back(fire);
        InputAxis mouse("Mouse X");
        mouse.ConfigureMouseAxis(0);
        axes.push_back(mouse);
        InputAxis stick("Steer");
        stick.ConfigureJoystickAxis(3);
        stick.joyNum = 1;
        stick.descriptiveName = EngineString("Steering");
        axes.push_back(stick);
    }

    // Options as the program entry stores them; the array must outlive the lookups.
    void SetCommandLine(std::vector<std::string> options)
    {
        m_Arguments = {"player"};
        for (std::string& option : options)
            m_Arguments.push_back(std::move(option));
        m_Argv.clear();
        for (const std::string& argument : m_Arguments)
            m_Argv.push_back(argument.c_str());
        SetupCommandLine(static_cast<int32_t>(m_Argv.size()), m_Argv.data());
    }

    const InputAxis& Axis(size_t index) const { return input->GetAxes()[index]; }

    OffscreenSDL m_SDL;
    orvix::test::TemporaryHome home;
    InputManager* input = nullptr;
    PlayerSettings settings;
    ScreenSelectorFixtureRecord* record = nullptr;
    ResetFunction m_Reset = nullptr;

private:
    void* m_Library = nullptr;
    std::vector<std::string> m_Arguments;
    std::vector<const char*> m_Argv;
};

TEST_F(StartupDialogTest, TheDialogSettingDecidesWhetherTheLibraryIsLoadedAndTheSavedBindingsApplied)
{
    const struct
    {
        int32_t displayResolutionDialog;
        bool showOption;
        bool shown;
    } cases[] = {
        {0, false, false}, {0, true, false}, {1, false, true}, {2, false, false}, {2, true, true}, {3, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "setting " << c.displayResolutionDialog << ", option " << c.showOption);
        MakeAxes();
        m_Reset(nullptr);
        PlayerPrefsStore::SetString("__Input Key Pos" "Horizontal", "space");
        settings.displayResolutionDialog = c.displayResolutionDialog;
        SetCommandLine(c.showOption ? std::vector<std::string>{"-show-screen-selector"} : std::vector<std::string>{});
        EXPECT_TRUE(ShowStartupDialogIn(EngineString(kDataFolder.c_str())));
        EXPECT_EQ(record->setupCalls, c.shown ? 1 : 0);
        EXPECT_EQ(record->windowCalls, c.shown ? 1 : 0);
        EXPECT_EQ(Axis(0).positiveButton, c.shown ? StringToKey("space") : StringToKey("right"));
    }
}

TEST_F(StartupDialogTest, TheLibraryGetsElevenCallbacksItsOwnHandleTheTitleAndTheImagePaths)
{
    orvix::test::LogCapture log;
    EXPECT_TRUE(ShowStartupDialogIn(EngineString(kDataFolder.c_str())));
    EXPECT_FALSE(log.Contains("Error loading")) << log.Text();
    EXPECT_FALSE(log.Contains("Error looking up")) << log.Text();
    ASSERT_EQ(record->setupCalls, 1);
    ASSERT_EQ(record->windowCalls, 1);
    const void* expected[] = {
        reinterpret_cast<void*>(&StartupDialog::GetInputRow),         reinterpret_cast<void*>(&StartupDialog::RemapInputRow),
        reinterpret_cast<void*>(&StartupDialog::GetResolutionList),   reinterpret_cast<void*>(&StartupDialog::GetSelectedResolution),
        reinterpret_cast<void*>(&StartupDialog::SetSelectedResolution), reinterpret_cast<void*>(&StartupDialog::GetQualityNames),
        reinterpret_cast<void*>(&StartupDialog::GetQualityLevel),     reinterpret_cast<void*>(&StartupDialog::SetQualityLevel),
        reinterpret_cast<void*>(&StartupDialog::GetDisplayNames),     reinterpret_cast<void*>(&StartupDialog::GetSelectedDisplay),
        reinterpret_cast<void*>(&StartupDialog::SetSelectedDisplay),
    };
    for (int i = 0; i < SCREEN_SELECTOR_FIXTURE_CALLBACKS; ++i)
        EXPECT_EQ(record->callbacks[i], expected[i]) << "callback " << i;
    EXPECT_EQ(record->library, dlopen(kLibraryPath.c_str(), RTLD_NOW | RTLD_NOLOAD));
    dlclose(record->library);
    EXPECT_STREQ(record->title, "Marble Run Configuration");
    EXPECT_EQ(std::string(record->iconPath), kDataFolder + "/Resources/OrvixPlayer.png");
    EXPECT_EQ(std::string(record->bannerPath), kDataFolder + "/ScreenSelector.png");
}

TEST_F(StartupDialogTest, TheRowsAreBothSidesOfKeyAxesAndJoystickAxesInOrder)
{
    ShowStartupDialogIn(EngineString(kDataFolder.c_str()));
    ASSERT_EQ(record->rowCount, 4);
    const struct
    {
        const char* name;
        const char* primary;
        const char* secondary;
    } expected[] = {
        {"Move right", "right", "d"},
        {"Move left", "left", "a"},
        {"Shoot", "left ctrl", "Left Mouse"},
        {"Steering", "joystick 1 axis 3", ""},
    };
    for (int row = 0; row < 4; ++row)
    {
        SCOPED_TRACE(row);
        EXPECT_STREQ(record->rows[row].name, expected[row].name);
        EXPECT_STREQ(record->rows[row].primary, expected[row].primary);
        EXPECT_STREQ(record->rows[row].secondary, expected[row].secondary);
    }
}

TEST_F(StartupDialogTest, TheDialogsChoicesLandInThePreferences)
{
    PlayerPrefsStore::SetInt("Screenmanager Resolution Width", 801);
    PlayerPrefsStore::SetInt("Screenmanager Resolution Height", 599);
    ShowStartupDialogIn(EngineString(kDataFolder.c_str()));

    // One list per display, of sizes that fit its desktop.
    ASSERT_EQ(StartupDialog::GetResolutionListCount(), GetDisplayCountSDL());
    ASSERT_GT(record->resolutionCount, 0);
    int32_t desktopWidth = 0;
    int32_t desktopHeight = 0;
    int32_t refreshRate = 0;
    ASSERT_TRUE(GetDesktopDisplayMode(0, desktopWidth, desktopHeight, refreshRate));
    const DialogSizeList& sizes = *StartupDialog::GetResolutionList(0);
    for (const DialogSize& size : sizes)
    {
        EXPECT_LE(size.width, desktopWidth);
        EXPECT_LE(size.height, desktopHeight);
    }
    EXPECT_TRUE(StartupDialog::GetResolutionList(GetDisplayCountSDL())->empty());

    // The saved size snapped to the listed 800 x 600, and the window mode the saved one.
    EXPECT_EQ(record->selectedWidth, 800);
    EXPECT_EQ(record->selectedHeight, 600);
    EXPECT_TRUE(record->selectedWindowed);
    EXPECT_EQ(PlayerPrefsStore::GetInt("Screenmanager Resolution Width", -1), record->firstResolution.width);
    EXPECT_EQ(PlayerPrefsStore::GetInt("Screenmanager Resolution Height", -1), record->firstResolution.height);
    EXPECT_EQ(PlayerPrefsStore::GetInt("Screenmanager Is Fullscreen mode", -1), 1);

    const QualitySettings* quality = QualitySettingsInstance();
    ASSERT_NE(quality, nullptr);
    EXPECT_EQ(record->qualityCount, quality->GetLevelCount());
    EXPECT_EQ(record->qualityLevel, quality->GetCurrentIndex());
    if (quality->GetLevelCount() > 0)
    {
        EXPECT_STREQ(record->firstQualityName, quality->GetLevel(0).name.c_str());
        EXPECT_EQ(PlayerPrefsStore::GetInt("OrvixGraphicsQuality", -1), quality->GetLevelCount() - 1);
    }

    EXPECT_EQ(record->displayCount, GetDisplayCount());
    ASSERT_GT(record->displayCount, 0);
    EXPECT_STREQ(record->firstDisplayName, GetDisplayInfo(0)->name);
    EXPECT_EQ(record->selectedDisplay, 0);
    EXPECT_EQ(PlayerPrefsStore::GetInt("OrvixSelectMonitor", -1), record->displayCount - 1);
}

TEST_F(StartupDialogTest, AMissingLibraryOrEntryIsLoggedAndNothingIsShown)
{
    orvix::test::TemporaryFolder empty;
    orvix::test::TemporaryFolder withoutEntries;
    const std::string folder = withoutEntries.Path() + "/Plugins/x86_64";
    std::filesystem::create_directories(folder);
    // A library that exports neither entry.
    ASSERT_EQ(symlink("/lib/x86_64-linux-gnu/libm.so.6", (folder + "/ScreenSelector.so").c_str()), 0);

    orvix::test::LogCapture log;
    EXPECT_TRUE(ShowStartupDialogIn(EngineString(empty.Path().c_str())));
    const std::string missing = empty.Path() + "/Plugins/x86_64/ScreenSelector.so";
    EXPECT_TRUE(log.Contains("Error loading " + missing + ": ")) << log.Text();
    log.Clear();
    EXPECT_TRUE(ShowStartupDialogIn(EngineString(withoutEntries.Path().c_str())));
    EXPECT_TRUE(log.Contains("Error looking up SetupOrvixCallbacks: ")) << log.Text();
    EXPECT_EQ(record->windowCalls, 0);
    EXPECT_EQ(StartupDialog::GetResolutionListCount(), 0);
}

TEST_F(StartupDialogTest, SavedBindingsReplaceOnlyWhatTheyNameWell)
{
    PlayerPrefsStore::SetString("__Input Key Neg" "Horizontal", "q");
    PlayerPrefsStore::SetString("__Input Key Alt Pos" "Horizontal", "no such key");
    PlayerPrefsStore::SetString("__Input Key Alt Neg" "Horizontal", "");
    PlayerPrefsStore::SetString("__Input Key Pos" "Fire1", "mouse 1");
    PlayerPrefsStore::SetString("__Input Joystick Number " "Steer", "4");
    PlayerPrefsStore::SetString("__Input Joystick Axis " "Steer", "five");
    ApplySavedInputBindings();
    EXPECT_EQ(Axis(0).positiveButton, StringToKey("right"));
    EXPECT_EQ(Axis(0).negativeButton, StringToKey("q"));
    EXPECT_EQ(Axis(0).altPositiveButton, StringToKey("d"));
    EXPECT_EQ(Axis(0).altNegativeButton, StringToKey("a"));
    EXPECT_EQ(Axis(1).positiveButton, StringToKey("mouse 1"));
    EXPECT_EQ(Axis(3).joyNum, 4);
    EXPECT_EQ(Axis(3).axis, 3);

    PlayerPrefsStore::SetString("__Input Joystick Axis " "Steer", "6");
    ApplySavedInputBindings();
    EXPECT_EQ(Axis(3).axis, 6);
}

TEST_F(StartupDialogTest, ARowThatDoesNotExistHasEmptyTextsAndCannotBeRemapped)
{
    std::vector<char> name(kDialogTextCapacity, 'x');
    std::vector<char> primary(kDialogTextCapacity, 'x');
    std::vector<char> secondary(kDialogTextCapacity, 'x');
    for (int32_t row : {-1, 4, 1000})
    {
        SCOPED_TRACE(row);
        StartupDialog::GetInputRow(row, name.data(), primary.data(), secondary.data());
        EXPECT_STREQ(name.data(), "");
        EXPECT_STREQ(primary.data(), "");
        EXPECT_STREQ(secondary.data(), "");
        EXPECT_FALSE(StartupDialog::RemapInputRow(row, false));
    }
}

TEST_F(StartupDialogTest, RemappingTheAlternativeNegativeKeyRewritesAllFourKeyPreferences)
{
    EventFeeder feeder({KeyEvent(true, SDLK_j)});
    ASSERT_TRUE(StartupDialog::RemapInputRow(1, true));
    EXPECT_EQ(Axis(0).altNegativeButton, StringToKey("j"));
    EXPECT_EQ(Axis(0).negativeButton, StringToKey("left"));
    EXPECT_EQ(std::string(PlayerPrefsStore::GetString("__Input Key Pos" "Horizontal", "-").c_str()), "right");
    EXPECT_EQ(std::string(PlayerPrefsStore::GetString("__Input Key Neg" "Horizontal", "-").c_str()), "left");
    EXPECT_EQ(std::string(PlayerPrefsStore::GetString("__Input Key Alt Pos" "Horizontal", "-").c_str()), "d");
    EXPECT_EQ(std::string(PlayerPrefsStore::GetString("__Input Key Alt Neg" "Horizontal", "-").c_str()), "j");
}

TEST_F(StartupDialogTest, RemappingAJoystickRowFromTheDialogSavesTheControllerAndAxis)
{
    EventFeeder feeder({KeyEvent(true, SDLK_a), ControllerAxis(2, SDL_CONTROLLER_AXIS_LEFTX, 16383),
                        ControllerAxis(2, SDL_CONTROLLER_AXIS_LEFTY, -16384),
                        ControllerAxis(2, SDL_CONTROLLER_AXIS_RIGHTY, 16384)});
    static bool s_Remapped = false;
    s_Remapped = false;
    m_Reset([](void* const* callbacks) {
        s_Remapped = reinterpret_cast<bool (*)(int32_t, bool)>(callbacks[1])(3, false);
    });
    ShowStartupDialogIn(EngineString(kDataFolder.c_str()));
    ASSERT_TRUE(s_Remapped);
    const int32_t axis = ControllerAxisToJoystickAxis(SDL_CONTROLLER_AXIS_RIGHTY);
    EXPECT_EQ(Axis(3).joyNum, 3);
    EXPECT_EQ(Axis(3).axis, axis);
    EXPECT_EQ(std::string(PlayerPrefsStore::GetString("__Input Joystick Number " "Steer", "").c_str()), "3");
    EXPECT_EQ(std::string(PlayerPrefsStore::GetString("__Input Joystick Axis " "Steer", "").c_str()),
              std::to_string(axis));
}
} // namespace

namespace
{
// The program entry's graphics steps show the dialog through the engine's own call.
TEST(StartupDialogHookTest, TheGraphicsStepsShowTheStartupDialog)
{
    EXPECT_EQ(GetPlayerGraphicsStepCalls().showStartupDialog, &ShowStartupDialog);
}
} // namespace
