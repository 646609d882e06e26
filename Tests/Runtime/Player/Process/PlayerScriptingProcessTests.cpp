// The scripts' calls into the player over the real runtime (the platform's
// Mono behind the shim), started once for this process with the player's
// hooks installed as its start-up installs them: a fixture assembly's
// scripts quit, cancel, read the player's answers, listen to the log and
// call a native plug-in of the game's plug-in folder.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/BootConfigData.h"
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/ModuleCallbacks.h"
#include "Runtime/Files/LocalFileSystemBackend.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Platform/Linux/Displays.h"
#include "Platform/Linux/PlayerPrefsFolder.h"
#include "Platform/Linux/Input/InputManager.h"
#include "Platform/Linux/Input/VirtualJoystickRegistry.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/Startup/ScriptingDomain.h"
#include "Runtime/Player/PlayerApplicationState.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerPrefsStore.h"
#include "Runtime/Player/PlayerQuit.h"
#include "Runtime/Player/Plugins/NativePlugins.h"
#include "Runtime/Player/RegisterAllModules.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Tests/Runtime/Mono/MonoManager/MonoManagerTestWorld.h"
#include "Tests/Runtime/Mono/RealRuntimeStart.h"
#include "Tests/Runtime/Player/TemporaryHome.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"
#include "artifacts/generated/common/runtime/ApplicationBindings.gen.h"
#include "artifacts/generated/common/runtime/InputBindings.gen.h"

namespace
{
const std::string kData = ORVIX_PLAYER_SCRIPTING_DATA_FOLDER;

struct Runtime
{
    orvix::test::RealRuntimeStart start;
    MonoClass* probe = nullptr;
    MonoClass* pluginProbe = nullptr;
    MonoClass* inputProbe = nullptr;
    MonoClass* prefsProbe = nullptr;
};

EngineString TestDataFolder()
{
    return EngineString(kData.c_str());
}

// The scripting manager loads the engine's assemblies and the probe's, as
// the player's does from its settings.
constexpr size_t kProbeSlot = 48;

const Runtime& StartedRuntime()
{
    static const Runtime runtime = [] {
        Runtime result{orvix::test::StartRealRuntimeInDataFolder(kData)};
        if (!result.start.started)
            return result;
        InstallPlayerHooks();
        SetPlayerDataFolderFunction(&TestDataFolder);
        static orvix::test::MonoManagerWorld world(&RegisterInputManagerClass);
        FillManagerContextTypes();
        MonoManager& manager = world.NewManager();
        for (size_t i = 0; i <= kProbeSlot; ++i)
        {
            const char* name = i == 0 ? "OrvixEngine.dll" : i == 1 ? "OrvixEngine.CoreModule.dll" : i == kProbeSlot ? "OrvixPlayerProbes.dll" : "";
            manager.m_AssemblyNames.push_back(EngineString(name));
            manager.m_AssemblyTypes.push_back(i == kProbeSlot ? 1 : 0);
        }
        SetGameManagerByIndex(kMonoManager, &manager);
        manager.AwakeAfterLoad(0);
        MonoImage* image = manager.GetLoadedImage(kProbeSlot);
        result.probe = image != nullptr ? GetMonoApi().mono_class_from_name(image, "OrvixTests", "ApplicationProbe") : nullptr;
        result.inputProbe = image != nullptr ? GetMonoApi().mono_class_from_name(image, "OrvixTests", "InputProbe") : nullptr;
        result.pluginProbe = image != nullptr ? GetMonoApi().mono_class_from_name(image, "OrvixTests", "PluginProbe") : nullptr;
        result.prefsProbe = image != nullptr ? GetMonoApi().mono_class_from_name(image, "OrvixTests", "PlayerPrefsProbe") : nullptr;
        return result;
    }();
    return runtime;
}

MonoObject* InvokeOn(MonoClass* probe, const char* method, void** arguments, int count)
{
    MonoApiTable& mono = GetMonoApi();
    MonoMethod* found = mono.mono_class_get_method_from_name(probe, method, count);
    EXPECT_NE(found, nullptr) << method;
    if (found == nullptr)
        return nullptr;
    MonoObject* exception = nullptr;
    MonoObject* result = mono.mono_runtime_invoke(found, nullptr, count > 0 ? arguments : nullptr, &exception);
    EXPECT_EQ(exception, nullptr) << method;
    return result;
}

MonoObject* Invoke(const char* method, void** arguments, int count)
{
    return InvokeOn(StartedRuntime().probe, method, arguments, count);
}

template<class T> T Call(const char* method)
{
    MonoObject* boxed = Invoke(method, nullptr, 0);
    return boxed != nullptr ? *static_cast<T*>(GetMonoApi().mono_object_unbox(boxed)) : T{};
}

template<class T, class A> T Call(const char* method, A argument)
{
    void* arguments[] = {&argument};
    MonoObject* boxed = Invoke(method, arguments, 1);
    return boxed != nullptr ? *static_cast<T*>(GetMonoApi().mono_object_unbox(boxed)) : T{};
}

template<class T, class A, class B> T Call(const char* method, A first, B second)
{
    void* arguments[] = {&first, &second};
    MonoObject* boxed = Invoke(method, arguments, 2);
    return boxed != nullptr ? *static_cast<T*>(GetMonoApi().mono_object_unbox(boxed)) : T{};
}

template<class T> T CallWithText(const char* method, const char* text)
{
    void* arguments[] = {NewManagedString(text)};
    MonoObject* boxed = Invoke(method, arguments, 1);
    return boxed != nullptr ? *static_cast<T*>(GetMonoApi().mono_object_unbox(boxed)) : T{};
}

std::string Text(MonoObject* managed)
{
    return managed != nullptr ? EngineStringFromManagedObject(managed).c_str() : "<null>";
}

template<class T> T StaticField(const char* name)
{
    MonoApiTable& mono = GetMonoApi();
    MonoClassField* field = mono.mono_class_get_field_from_name(StartedRuntime().probe, name);
    T value{};
    if (field != nullptr)
        mono.mono_field_static_get_value(mono.mono_class_vtable(mono.mono_domain_get(), StartedRuntime().probe), field,
                                         &value);
    return value;
}

// Player settings and build settings in place; the quit request clear.
class ApplicationScriptingProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartedRuntime().start.started) << StartedRuntime().start.log;
        ASSERT_NE(StartedRuntime().probe, nullptr);
        m_Settings.companyName = "Orvix Tests";
        m_Settings.productName = "Probe";
        m_Settings.bundleVersion = "2.5";
        SetPlayerSettingsInstance(&m_Settings);
        m_Build.scenes.push_back(EngineString("Assets/level0.scene"));
        m_Build.scenes.push_back(EngineString("Assets/Arena.scene"));
        SetBuildSettingsInstance(&m_Build);
        SetQuitRequested(false);
        SetPlayerPauseState(kPlayerRunning);
        ArmPlayerTeardown();
    }
    void TearDown() override
    {
        SetQuitRequested(false);
        SetPlayerPauseState(kPlayerRunning);
        ArmPlayerTeardown();
        SetBuildSettingsInstance(nullptr);
        SetPlayerSettingsInstance(nullptr);
    }

    PlayerSettings m_Settings;
    BuildSettings m_Build;
};

// What the player's quit runs, with the scripts' OnApplicationQuit a managed
// handler; the teardown itself is not run in this process.
int g_Teardowns = 0;
bool g_CancelInHandler = false;
PlayerQuitCalls ScriptQuitCalls()
{
    PlayerQuitCalls calls;
    calls.sendApplicationQuit = [] {
        if (g_CancelInHandler)
            Invoke("CancelFromQuitHandler", nullptr, 0);
    };
    for (void (**step)() : {&calls.releaseScreen, &calls.stopLoading, &calls.releaseScenes, &calls.runQuitCallbacks,
                            &calls.destroyPreloadManager, &calls.syncPreferences, &calls.cleanupEngine,
                            &calls.shutdownInput, &calls.destroyPersistentStore, &calls.destroyAsyncReadManager,
                            &calls.cleanupScriptingRuntime})
        *step = [] {};
    calls.shutdownJobSystem = [] { ++g_Teardowns; };
    return calls;
}

TEST_F(ApplicationScriptingProcessTest, CancelQuitInTheQuitHandlerKeepsThePlayerRunningUnlessForced)
{
    const PlayerQuitCalls calls = ScriptQuitCalls();
    g_Teardowns = 0;
    g_CancelInHandler = true;
    Invoke("QuitNow", nullptr, 0);
    EXPECT_TRUE(IsQuitRequested()) << "Application.Quit asks the main loop to quit";
    EXPECT_FALSE(QuitPlayerWith(false, calls));
    EXPECT_FALSE(IsQuitRequested());
    EXPECT_EQ(GetPlayerPauseState(), kPlayerRunning) << "the player runs on";
    EXPECT_EQ(g_Teardowns, 0);

    EXPECT_TRUE(QuitPlayerWith(true, calls)) << "a forced quit goes whatever the scripts say";
    EXPECT_EQ(g_Teardowns, 1);

    // Outside the handler the call only clears the request.
    ArmPlayerTeardown();
    g_CancelInHandler = false;
    SetQuitRequested(true);
    Invoke("CancelFromQuitHandler", nullptr, 0);
    EXPECT_FALSE(IsQuitRequested());
    EXPECT_TRUE(QuitPlayerWith(false, calls)) << "the quit itself sets the request again";
}

TEST_F(ApplicationScriptingProcessTest, ScriptsReadThePlayersFixedAndStoredAnswers)
{
    EXPECT_EQ(Call<int32_t>("Platform"), 13);
    EXPECT_EQ(Call<int32_t>("Reachability"), 2);
    EXPECT_FALSE(Call<bool>("AnyEditorOrWeb"));
    EXPECT_TRUE(Call<bool>("NoIdentity"));
    EXPECT_EQ(Text(Invoke("Product", nullptr, 0)), "Orvix Tests/Probe/2.5");
    EXPECT_EQ(Text(Invoke("EngineVersion", nullptr, 0)), "1.0.0f1");
    m_Build.buildGUID = GUID{0x01234567u, 0x89abcdefu, 0u, 0xffffffffu};
    const std::string guid = Text(Invoke("Guid", nullptr, 0));
    EXPECT_EQ(guid.size(), 32u);
    EXPECT_EQ(guid.find_first_not_of("0123456789abcdef"), std::string::npos) << guid;
    EXPECT_EQ(Text(Invoke("Tags", nullptr, 0)), "beta,,\xC3\xBCn\xC3\xAF");
    ASSERT_EQ(m_Build.buildTags.size(), 3u);
    EXPECT_STREQ(m_Build.buildTags[2].c_str(), "\xC3\xBCn\xC3\xAF");
    EXPECT_TRUE(Call<bool>("AuthorizationIsDone"));

    struct LevelCase
    {
        int32_t index;
        float progress;
        bool loadable;
    };
    for (const LevelCase& c : {LevelCase{-1, 0.0f, false}, LevelCase{0, 1.0f, true}, LevelCase{1, 1.0f, true},
                               LevelCase{2, 0.0f, false}})
    {
        EXPECT_EQ(Call<float>("Progress", c.index), c.progress) << c.index;
        EXPECT_EQ(Call<bool>("CanLoad", c.index), c.loadable) << c.index;
    }
    EXPECT_TRUE(CallWithText<bool>("CanLoadByName", "Arena"));
    EXPECT_FALSE(CallWithText<bool>("CanLoadByName", "Missing")) << "no bundle provides it";
}

TEST_F(ApplicationScriptingProcessTest, ScriptsReadTheCommandLineAndSetThePlayersState)
{
    static const char* const arguments[] = {"player", "-frames", "12", "-Batch-Test", "-last"};
    SetupCommandLine(5, arguments);
    EXPECT_TRUE(CallWithText<bool>("HasOption", "FRAMES")) << "options are found without regard to case";
    EXPECT_EQ(Text(Invoke("OptionValue", std::array<void*, 1>{NewManagedString("frames")}.data(), 1)), "12");
    EXPECT_EQ(Text(Invoke("OptionValue", std::array<void*, 1>{NewManagedString("last")}.data(), 1)), "")
        << "the last option has no value";
    EXPECT_EQ(Text(Invoke("OptionValue", std::array<void*, 1>{NewManagedString("absent")}.data(), 1)), "");
    EXPECT_FALSE(CallWithText<bool>("HasOption", "absent"));
    static const char* const plain[] = {"test"};
    SetupCommandLine(1, plain);

    EXPECT_EQ(Call<int32_t>("FrameRate", 0), 0) << "stored unchecked";
    EXPECT_EQ(GetApplicationTargetFrameRate(), 0);
    EXPECT_EQ(Call<int32_t>("FrameRate", -7), -7);
    SetApplicationTargetFrameRate(-1);
    EXPECT_TRUE(Call<bool>("Background", true));
    EXPECT_TRUE(m_Settings.runInBackground);
    EXPECT_FALSE(Call<bool>("Background", false));

    orvix::test::LogCapture log;
    Invoke("Unload", nullptr, 0);
    EXPECT_TRUE(log.Contains("Application.Unload is only supported on iOS, Android and Windows Store apps."));
    CallWithText<bool>("ExternalCall", "alert('hi')");
    EXPECT_TRUE(log.Contains("External Call: alert('hi')"));

    const int32_t errorTrace = GetStackTraceLogType(0);
    const int32_t plainTrace = GetStackTraceLogType(3);
    struct TraceCase
    {
        int32_t logType;
        int32_t mode;
        int32_t read;
    };
    for (const TraceCase& c : {TraceCase{0, 2, 2}, TraceCase{3, 0, 0}, TraceCase{7, 2, 0}, TraceCase{-1, 1, 0}})
        EXPECT_EQ(Call<int32_t>("TraceOfType", c.logType, c.mode), c.read) << c.logType;
    EXPECT_EQ(Call<int32_t>("PlainTrace", 1), 1);
    EXPECT_EQ(GetStackTraceLogType(3), 1) << "the property is the plain messages' mode";
    SetStackTraceLogType(0, errorTrace);
    SetStackTraceLogType(3, plainTrace);
}

TEST_F(ApplicationScriptingProcessTest, ScriptsReadAndChangeTheBootOptions)
{
    BootConfigData data;
    const auto text = [](ManagedStringRef managed) { return std::string(EngineStringFromManagedObject(reinterpret_cast<MonoObject*>(managed)).c_str()); };
    EXPECT_EQ(text(BootConfigDataBindings::Get(&data, NewManagedString("gfx-enable-gfx-jobs"))), "");
    BootConfigDataBindings::Set(&data, NewManagedString("gfx-enable-gfx-jobs"), NewManagedString("1"));
    BootConfigDataBindings::Append(&data, NewManagedString("gfx-enable-gfx-jobs"), NewManagedString("2"));
    EXPECT_EQ(text(BootConfigDataBindings::Get(&data, NewManagedString("gfx-enable-gfx-jobs"))), "1");
    EXPECT_EQ(data.GetValueCount("gfx-enable-gfx-jobs"), 2u);
    BootConfigDataBindings::Set(&data, NewManagedString("gfx-enable-gfx-jobs"), nullptr);
    EXPECT_TRUE(data.HasKey("gfx-enable-gfx-jobs")) << "a null value keeps the key";
    EXPECT_EQ(data.GetValueCount("gfx-enable-gfx-jobs"), 0u);
    EXPECT_EQ(text(BootConfigDataBindings::Get(&data, nullptr)), "");
}

TEST_F(ApplicationScriptingProcessTest, TheLogReachesScriptsOnceWhileTheyListen)
{
    EXPECT_FALSE(IsApplicationLogForwarderRegistered());
    Invoke("Listen", nullptr, 0);
    EXPECT_TRUE(IsApplicationLogForwarderRegistered()) << "two listeners, one forwarder";
    const int before = StaticField<int32_t>("logsSeen");
    LogMessage("A message for the scripts", 0, "", __LINE__, kLogModeScriptWarning, 0, 0, 0);
    EXPECT_EQ(StaticField<int32_t>("logsSeen"), before + 2) << "each listener once";
    EXPECT_EQ(StaticField<int32_t>("lastType"), 2) << "a warning";
    Invoke("StopListening", nullptr, 0);
    EXPECT_FALSE(IsApplicationLogForwarderRegistered());
    LogMessage("Nobody listens", 0, "", __LINE__, kLogModeLog, 0, 0, 0);
    EXPECT_EQ(StaticField<int32_t>("logsSeen"), before + 2);
}
// The runtime's own search misses the game's plug-in folder; the player's
// loader finds the library there, registers it as a plug-in (its load entry
// runs once) and the import binds to it.
TEST_F(ApplicationScriptingProcessTest, AManagedImportLoadsTheGamesPluginThroughThePlayersLoader)
{
    ASSERT_NE(StartedRuntime().pluginProbe, nullptr);
    const size_t pluginsBefore = GetNativePluginCount();
    MonoApiTable& mono = GetMonoApi();
    MonoMethod* method = mono.mono_class_get_method_from_name(StartedRuntime().pluginProbe, "LoadsSeenByThePlugin", 0);
    ASSERT_NE(method, nullptr);
    MonoObject* exception = nullptr;
    MonoObject* loads = mono.mono_runtime_invoke(method, nullptr, nullptr, &exception);
    ASSERT_EQ(exception, nullptr) << "the import was not resolved";
    ASSERT_NE(loads, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(mono.mono_object_unbox(loads)), 1) << "the player's loader ran its load entry";
    EXPECT_EQ(GetNativePluginCount(), pluginsBefore + 1);
    const char* found = FindPluginForRuntime("fixtureCountingPlugin");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(found), kData + "/Plugins/x86_64/libfixtureCountingPlugin.so");
    EXPECT_EQ(FindPluginForRuntime("noSuchPlugin"), nullptr);
    EXPECT_EQ(GetNativePluginCount(), pluginsBefore + 1) << "a library is registered once";
}
// The input manager of the player's managers; SDL is not started here.
class InputScriptingProcessTest : public ApplicationScriptingProcessTest
{
protected:
    void SetUp() override
    {
        ApplicationScriptingProcessTest::SetUp();
        const TypeRecord* type = GetManagerContext().managerTypes[kInputManager];
        ASSERT_NE(type, nullptr);
        input = static_cast<InputManager*>(ProduceObject(type, type, 0, kMemBaseObject, kObjectCreateNormal));
        ASSERT_NE(input, nullptr);
        SetGameManagerByIndex(kInputManager, input);
    }
    void TearDown() override
    {
        SetGameManagerByIndex(kInputManager, nullptr);
        DestroySingleObject(input);
        ApplicationScriptingProcessTest::TearDown();
    }

    std::string Ask(const char* method, int32_t argument)
    {
        void* arguments[] = {&argument};
        return Text(InvokeOn(StartedRuntime().inputProbe, method, arguments, 1));
    }
    std::string Ask(const char* method)
    {
        return Text(InvokeOn(StartedRuntime().inputProbe, method, nullptr, 0));
    }

    std::vector<float> Numbers(const char* method)
    {
        auto* array = reinterpret_cast<ScriptingArray*>(InvokeOn(StartedRuntime().inputProbe, method, nullptr, 0));
        std::vector<float> numbers;
        for (int i = 0; i < GetManagedArrayLength(array); ++i)
            numbers.push_back(*static_cast<float*>(ManagedArrayElementAddress(array, i, sizeof(float))));
        return numbers;
    }

    InputManager* input = nullptr;
};

TEST_F(InputScriptingProcessTest, KeyAndButtonQueriesCheckTheirArgumentsAsScriptsSeeThem)
{
    ASSERT_NE(StartedRuntime().inputProbe, nullptr);
    input->SetKeyState(329, true);
    input->SetKeyState('a', true);
    struct Case
    {
        const char* method;
        int32_t argument;
        const char* answer;
    };
    for (const Case& c : {Case{"Key", 0, "false"}, Case{"Key", 'a', "true"}, Case{"KeyDown", 'a', "true"},
                          Case{"KeyUp", 'a', "false"}, Case{"Key", 670, "Invalid KeyCode enum."},
                          Case{"Key", -1, "Invalid KeyCode enum."}, Case{"KeyDown", 670, "Invalid KeyCode enum."},
                          Case{"Mouse", 6, "true"}, Case{"Mouse", 5, "false"},
                          Case{"Mouse", 7, "Invalid mouse button index."},
                          Case{"Mouse", -1, "Invalid mouse button index."}})
        EXPECT_EQ(Ask(c.method, c.argument), c.answer) << c.method << " " << c.argument;
    void* empty[] = {NewManagedString("")};
    EXPECT_EQ(Text(InvokeOn(StartedRuntime().inputProbe, "KeyNamed", empty, 1)), "Input Key named:  is unknown");
    void* named[] = {NewManagedString("a")};
    EXPECT_EQ(Text(InvokeOn(StartedRuntime().inputProbe, "KeyNamed", named, 1)), "true");
    EXPECT_EQ(Ask("Touch"), "Index out of bounds.");
    EXPECT_EQ(Ask("Acceleration"), "Index out of bounds.");
}

TEST_F(InputScriptingProcessTest, ScriptsReadTheInputStateAndTheFixedSensorAnswers)
{
    input->inputString = EngineString("h\xC3\xA9");
    input->mousePosition = Vector2f(12.0f, 34.0f);
    input->SetKeyState('x', true);
    EXPECT_EQ(Ask("Text"), "h\xC3\xA9");
    EXPECT_EQ(Numbers("Pointer"), (std::vector<float>{12, 34, 0, 5, 2, 1, 0})) << "an unknown axis reads 0";
    EXPECT_EQ(input->compositionCursorPos.x, 4.0f);
    EXPECT_EQ(input->imeCompositionMode, 2);

    orvix::test::LogCapture log;
    EXPECT_EQ(Numbers("Sensors"), (std::vector<float>{0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0}));
    EXPECT_TRUE(log.Contains(
        "Location service updates are not enabled. Check LocationService.status before querying last location."));
    EXPECT_EQ(Ask("CursorStateWithoutAScreen"), "True,0") << "no screen: the cursor shows and is free";
}

TEST_F(InputScriptingProcessTest, JoystickNamesListTheControllersThenTheVirtualJoysticks)
{
    CreateVirtualJoystickRegistry();
    VirtualJoystickRegistry::GetIndex("Virtual Pad", true);
    VirtualJoystickRegistry::SetConnected("Virtual Pad", true);
    EXPECT_EQ(Ask("JoystickNames"), "Virtual Pad") << "no controller is open without SDL";
    DestroyVirtualJoystickRegistry();
}

// The display list the start-up publishes through the runtime is the one a
// game's scripts read.
TEST_F(InputScriptingProcessTest, ScriptsSeeTheDisplaysTheEnginePublishes)
{
    static constexpr DisplayBounds kMonitors[] = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    DisplaySource source;
    source.count = [] { return 2; };
    source.desktopMode = [](int32_t display, int32_t& width, int32_t& height, int32_t& refreshRate) {
        width = kMonitors[display].width;
        height = kMonitors[display].height;
        refreshRate = 60;
        return true;
    };
    source.bounds = [](int32_t display, DisplayBounds& bounds) {
        bounds = kMonitors[display];
        return true;
    };
    source.name = [](int32_t) { return "Monitor"; };
    source.origin = [](int32_t display, int32_t& x, int32_t& y) {
        x = kMonitors[display].x;
        y = kMonitors[display].y;
        return true;
    };
    const DisplaySource saved = GetDisplaySource();
    SetDisplaySource(source);
    EXPECT_EQ(Numbers("DisplaySizes")[0], 1.0f) << "display 0 exists before the list is published";
    ASSERT_TRUE(EnumerateDisplays());
    PublishDisplayList();
    EXPECT_EQ(Numbers("DisplaySizes"), (std::vector<float>{2, 1920, 1080, 1280, 1024}));
    ClearDisplayTable();
    SetDisplaySource(saved);
}

TEST(DisplayBindingsTest, DisplayCallsAnswerFromTheTableAndLeaveUnknownDisplaysAlone)
{
    ClearDisplayTable();
    EXPECT_TRUE(DisplayBindings::GetActiveImp(0)) << "display 0 is active with an empty table";
    EXPECT_FALSE(DisplayBindings::GetActiveImp(9));
    int32_t width = -5;
    int32_t height = -6;
    DisplayBindings::GetSystemExtImpl(9, &width, &height);
    EXPECT_EQ(width, -5);
    EXPECT_EQ(height, -6);
    EXPECT_FALSE(DisplayBindings::SetParamsImpl(0, 640, 480, 0, 0));
    int32_t relativeX = 7;
    int32_t relativeY = 7;
    EXPECT_EQ(DisplayBindings::RelativeMouseAtImpl(100, 200, &relativeX, &relativeY), 0);
    EXPECT_EQ(relativeX, 0);
    EXPECT_EQ(relativeY, 0);
}
// The preferences as a game's scripts keep them: the calls registered by the
// player's own registrar during the runtime's start-up, the values in the
// player's store and its file.
class PlayerPrefsScriptingProcessTest : public ApplicationScriptingProcessTest
{
protected:
    void SetUp() override
    {
        ApplicationScriptingProcessTest::SetUp();
        ASSERT_EQ(GetRegisterAllModulesFunction(), &RegisterAllModules) << "the start-up's module registration";
        ASSERT_NE(StartedRuntime().prefsProbe, nullptr);
        home = std::make_unique<orvix::test::TemporaryHome>();
    }
    void TearDown() override
    {
        home.reset();
        ApplicationScriptingProcessTest::TearDown();
    }

    MonoObject* Probe(const char* method, std::vector<void*> arguments)
    {
        return InvokeOn(StartedRuntime().prefsProbe, method, arguments.data(),
                                                   static_cast<int>(arguments.size()));
    }
    template<class T> T Unboxed(MonoObject* boxed)
    {
        return boxed != nullptr ? *static_cast<T*>(GetMonoApi().mono_object_unbox(boxed)) : T{};
    }
    std::string StoredFile() const
    {
        return orvix::test::TemporaryFolder::ReadFile(std::string(GetPlayerPrefsFolder().c_str()) + "/prefs");
    }

    std::unique_ptr<orvix::test::TemporaryHome> home;
};

TEST_F(PlayerPrefsScriptingProcessTest, ScriptsStoreReadAndSaveTheirValuesInThePlayersStore)
{
    int32_t number = -3;
    float fraction = 0.1f;
    Probe("Store", {NewManagedString("a"), &number, &fraction, NewManagedString("h\xC3\xAF")});
    EXPECT_EQ(PlayerPrefsStore::GetInt("a.int", 0), -3);
    EXPECT_EQ(PlayerPrefsStore::GetFloat("a.float", 0.0f), 0.1f);
    EXPECT_STREQ(PlayerPrefsStore::GetString("a.text", "").c_str(), "h\xC3\xAF");

    PlayerPrefsStore::SetString("b.text", "from the engine");
    EXPECT_EQ(Text(Probe("Text", {NewManagedString("b")})), "from the engine");
    EXPECT_EQ(Text(Probe("Text", {NewManagedString("a")})), "h\xC3\xAF");
    EXPECT_EQ(Unboxed<int32_t>(Probe("Number", {NewManagedString("a")})), -3);
    EXPECT_EQ(Unboxed<float>(Probe("Fraction", {NewManagedString("a")})), 0.1f);
    EXPECT_EQ(Unboxed<int32_t>(Probe("Number", {NewManagedString("b")})), -1) << "the script's default";
    EXPECT_EQ(Text(Probe("Text", {NewManagedString("c")})), "none");
    EXPECT_EQ(Unboxed<int32_t>(Probe("Number", {NewManagedString("b.text")})), -1) << "another type";

    EXPECT_TRUE(Unboxed<bool>(Probe("Has", {NewManagedString("b.text")})));
    Probe("Forget", {NewManagedString("b.text")});
    EXPECT_FALSE(Unboxed<bool>(Probe("Has", {NewManagedString("b.text")})));

    Probe("Save", {});
    EXPECT_EQ(StoredFile(), "<orvix_prefs version_major=\"1\" version_minor=\"1\">\n"
                            "\t<pref name=\"a.float\" type=\"float\">0.1</pref>\n"
                            "\t<pref name=\"a.int\" type=\"int\">-3</pref>\n"
                            "\t<pref name=\"a.text\" type=\"string\">aMOv</pref>\n"
                            "</orvix_prefs>");
}

// Callbacks in registration order, with and without user data, around the
// clearing; what they set again is what the file keeps.
std::vector<std::string> g_DeleteAllCalls;
void RecordDeleteAll(bool done)
{
    g_DeleteAllCalls.push_back(std::string("plain ") + (done ? "after" : "before") + " " +
                               std::to_string(PlayerPrefsStore::HasKey("kept") ? 1 : 0));
}
void RestoreAfterDeleteAll(const void* userData, bool done)
{
    g_DeleteAllCalls.push_back(std::string(static_cast<const char*>(userData)) + (done ? " after" : " before"));
    if (done)
        PlayerPrefsStore::SetInt("restored", 1);
}

TEST_F(PlayerPrefsScriptingProcessTest, AScriptedDeleteAllTellsTheCallbacksAroundTheClearingAndSaves)
{
    PlayerPrefsDeleteAllCallbackList& callbacks = PlayerPrefsDeleteAllCallbacks();
    static const char kOwner[] = "analytics";
    ASSERT_TRUE(callbacks.Register(&RecordDeleteAll));
    ASSERT_TRUE(callbacks.Register(&RestoreAfterDeleteAll, kOwner));
    g_DeleteAllCalls.clear();
    PlayerPrefsStore::SetInt("kept", 4);
    PlayerPrefsStore::SetString("gone", "x");

    Probe("DeleteAll", {});
    EXPECT_EQ(g_DeleteAllCalls,
              (std::vector<std::string>{"plain before 1", "analytics before", "plain after 0", "analytics after"}));
    EXPECT_FALSE(PlayerPrefsStore::HasKey("kept"));
    EXPECT_EQ(StoredFile(), "<orvix_prefs version_major=\"1\" version_minor=\"1\">\n"
                            "\t<pref name=\"restored\" type=\"int\">1</pref>\n"
                            "</orvix_prefs>");
    callbacks.Unregister(&RecordDeleteAll);
    callbacks.Unregister(&RestoreAfterDeleteAll, kOwner);
    EXPECT_TRUE(callbacks.IsEmpty());
}
} // namespace
