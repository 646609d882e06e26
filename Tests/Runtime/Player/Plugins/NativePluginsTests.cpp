#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/PluginInterfaceRegistry.h"
#include "Runtime/GfxDevice/RenderingExtensions.h"
#include "Runtime/Mono/ScriptingRuntimeVersion.h"
#include "Runtime/Player/Plugins/NativePlugins.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/NativePluginFixtures.h"
#include "Tests/Support/NullGfxDeviceFixture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
using orvix::test::CallFixture;
using orvix::test::CopyPluginFixture;
using orvix::test::EngineMessageCapture;
using orvix::test::TemporaryFolder;

const char kCounting[] = "libfixtureCountingPlugin.so";
const char kBare[] = "libfixtureBarePlugin.so";

std::string Text(const EngineString& text)
{
    return std::string(text.c_str(), text.size());
}

// A game folder "game" beside "game_Data" in a fresh temporary folder, with
// the interface registry made as the start-up makes it. Plug-in names are
// unique per test: the loader keeps every name it resolved.
class NativePluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (GetFileSystem() == nullptr)
            CreateFileSystem();
        m_Application = FileSystem::GetApplicationPath();
        FileSystem::SetApplicationPath(EngineString(m_Game.PathOf("game").c_str()));
        m_RuntimeVersion = GetScriptingRuntimeVersion();
        CreateInterfaceRegistry(nullptr);
        RegisterGraphicsInterface(nullptr);
        InitializeNativePlugins(nullptr);
    }
    void TearDown() override
    {
        SetScriptingRuntimeVersion(m_RuntimeVersion);
        FileSystem::SetApplicationPath(m_Application);
        SetCurrentPluginRenderer(kInitialPluginRenderer);
    }

    std::string UniqueName(const char* stem) const
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        return std::string(stem) + info->name();
    }
    // Copies a fixture into game_Data/Plugins as lib<name>.so.
    std::string PlacePlugin(const char* fixture, const std::string& name, const char* subFolder = "Plugins") const
    {
        return CopyPluginFixture(m_Game, fixture, std::string("game_Data/") + subFolder + "/lib" + name + ".so");
    }

    TemporaryFolder m_Game;
    EngineString m_Application;
    int32_t m_RuntimeVersion = 0;
};

TEST_F(NativePluginTest, LoadingTwiceKeepsOneRecordAndCallsTheLoadEntryOnce)
{
    const std::string name = UniqueName("twice");
    const std::string path = PlacePlugin(kCounting, name);
    const size_t before = GetNativePluginCount();

    void* first = nullptr;
    void* second = nullptr;
    EXPECT_EQ(Text(LoadNativePlugin(EngineString(name.c_str()), &first)), path);
    EXPECT_EQ(Text(LoadNativePlugin(EngineString(name.c_str()), &second)), path);

    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, first);
    EXPECT_EQ(GetNativePluginCount(), before + 1);
    EXPECT_EQ(CallFixture<int>(first, "FixtureLoads"), 1);
}

TEST_F(NativePluginTest, TheLoadEntryFindsTheGraphicsInterfaceByAddressAndBySplitIdentifier)
{
    const std::string name = UniqueName("graphics");
    PlacePlugin(kCounting, name);
    SetCurrentPluginRenderer(17);
    void* handle = nullptr;
    LoadNativePlugin(EngineString(name.c_str()), &handle);
    ASSERT_NE(handle, nullptr);

    void* engineTable = GetInterfaceRegistry()->GetInterface(&kGraphicsInterfaceGUID);
    ASSERT_NE(engineTable, nullptr);
    EXPECT_EQ(CallFixture<void*>(handle, "FixtureGraphicsByAddress"), engineTable);
    EXPECT_EQ(CallFixture<void*>(handle, "FixtureGraphicsSplit"), engineTable);
    EXPECT_EQ(CallFixture<int>(handle, "FixtureRendererAtLoad"), 17);
}

TEST_F(NativePluginTest, ANameWithoutALibraryComesBackUnchangedWithoutAMessage)
{
    EngineMessageCapture capture;
    const size_t before = GetNativePluginCount();
    void* handle = &handle;
    const std::string name = UniqueName("missing");
    EXPECT_EQ(Text(LoadNativePlugin(EngineString(name.c_str()), &handle)), name);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(GetNativePluginCount(), before);
    EXPECT_TRUE(capture.Messages().empty());
}

TEST_F(NativePluginTest, ALibraryThatCannotBeOpenedIsReportedAsAWarningAndTheNameComesBack)
{
    const std::string name = UniqueName("bad");
    const std::string path = m_Game.WriteFile("game_Data/Plugins/lib" + name + ".so", "not a shared library\n");
    EngineMessageCapture capture;
    const size_t before = GetNativePluginCount();

    EXPECT_EQ(Text(LoadNativePlugin(EngineString(name.c_str()), nullptr)), name);

    EXPECT_EQ(GetNativePluginCount(), before);
    ASSERT_EQ(capture.Messages().size(), 1u);
    const std::string prefix = "Plugins: Couldn't open " + path + ", error: ";
    EXPECT_EQ(capture.Messages()[0].text.compare(0, prefix.size(), prefix), 0) << capture.Messages()[0].text;
    // The loader's own text follows.
    EXPECT_GT(capture.Messages()[0].text.size(), prefix.size());
    EXPECT_EQ(capture.Messages()[0].mode, 512);
}

TEST_F(NativePluginTest, TheLatestRuntimeFolderIsPreferredOverThePluginsFolder)
{
    const struct
    {
        int32_t runtimeVersion;
        const char* runtimeFolder;
    } cases[] = {{1, "MonoBleedingEdge"}, {0, "Mono"}};
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.runtimeFolder);
        SetScriptingRuntimeVersion(row.runtimeVersion);
        const std::string name = UniqueName("runtime") + row.runtimeFolder;
        const std::string fileName = "lib" + name + ".so";
        PlacePlugin(kCounting, name);
        const std::string preferred =
            CopyPluginFixture(m_Game, kCounting, std::string("game_Data/") + row.runtimeFolder + "/x86_64/" + fileName);
        EXPECT_EQ(Text(LoadNativePlugin(EngineString(fileName.c_str()), nullptr)), preferred);
    }
}

TEST_F(NativePluginTest, APluginWithoutEntriesIsRegisteredAndOtherwiseIgnored)
{
    const std::string name = UniqueName("bare");
    PlacePlugin(kBare, name);
    const size_t before = GetNativePluginCount();
    void* handle = nullptr;
    LoadNativePlugin(EngineString(name.c_str()), &handle);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GetNativePluginCount(), before + 1);
    void* definitions = nullptr;
    EXPECT_EQ(GetPluginAudioEffectDefinitions(before, &definitions), 0);
    EXPECT_EQ(definitions, nullptr);
    // Events pass it by.
    SendGraphicsDeviceEventToPlugins(nullptr, 4, kGfxDeviceEventInitialize);
}

TEST_F(NativePluginTest, AudioEffectDefinitionsComeFromThePluginAtTheIndex)
{
    const std::string name = UniqueName("effects");
    PlacePlugin(kCounting, name);
    void* handle = nullptr;
    LoadNativePlugin(EngineString(name.c_str()), &handle);
    ASSERT_NE(handle, nullptr);
    const size_t index = GetNativePluginCount() - 1;

    void* definitions = nullptr;
    EXPECT_EQ(GetPluginAudioEffectDefinitions(index, &definitions), 2);
    EXPECT_EQ(definitions, CallFixture<void*>(handle, "FixtureEffectDefinition"));
    EXPECT_EQ(GetPluginAudioEffectDefinitions(index + 1, &definitions), 0);
}

TEST_F(NativePluginTest, DeviceEventsReachTheCallbacksAndTheEntriesAndSetTheRenderer)
{
    const std::string name = UniqueName("events");
    PlacePlugin(kCounting, name);
    void* handle = nullptr;
    LoadNativePlugin(EngineString(name.c_str()), &handle);
    ASSERT_NE(handle, nullptr);

    SendGraphicsDeviceEventToPlugins(nullptr, 21, kGfxDeviceEventInitialize);
    EXPECT_EQ(GetCurrentPluginRenderer(), 21);
    EXPECT_EQ(CallFixture<int>(handle, "FixtureLastRenderer"), 21);
    EXPECT_EQ(CallFixture<int>(handle, "FixtureLastEvent"), 0);
    EXPECT_EQ(CallFixture<int>(handle, "FixtureLastCallbackEvent"), 0);

    // A shutdown leaves the renderer the plug-ins were told.
    SendGraphicsDeviceEventToPlugins(nullptr, 21, kGfxDeviceEventShutdown);
    EXPECT_EQ(GetCurrentPluginRenderer(), 21);
    EXPECT_EQ(CallFixture<int>(handle, "FixtureLastEvent"), 1);
    EXPECT_EQ(CallFixture<int>(handle, "FixtureLastCallbackEvent"), 1);
    EXPECT_EQ(CallFixture<int>(handle, "FixtureCallbackEvents"), 2);
}

TEST_F(NativePluginTest, TwoPreloadedPluginsGiveTheFirstTwoNullRendererAnnouncements)
{
    const std::string first = UniqueName("preloadedfirst");
    const std::string second = UniqueName("preloadedsecond");
    PlacePlugin(kCounting, first);
    PlacePlugin(kCounting, second);
    BuildSettings settings;
    settings.preloadedPlugins.push_back(EngineString(first.c_str()));
    settings.preloadedPlugins.push_back(EngineString(second.c_str()));
    SetBuildSettingsInstance(&settings);
    SetCurrentPluginRenderer(17);

    LoadPreloadedPlugins();
    SetBuildSettingsInstance(nullptr);

    void* firstHandle = nullptr;
    void* secondHandle = nullptr;
    LoadNativePlugin(EngineString(first.c_str()), &firstHandle);
    LoadNativePlugin(EngineString(second.c_str()), &secondHandle);
    ASSERT_NE(firstHandle, nullptr);
    ASSERT_NE(secondHandle, nullptr);
    EXPECT_EQ(CallFixture<int>(firstHandle, "FixtureNullRendererInitializeCalls"), 2);
    EXPECT_EQ(CallFixture<int>(secondHandle, "FixtureNullRendererInitializeCalls"), 1);
    EXPECT_EQ(GetCurrentPluginRenderer(), 4);
}

TEST_F(NativePluginTest, WithoutBuildSettingsNothingIsPreloaded)
{
    SetBuildSettingsInstance(nullptr);
    const size_t before = GetNativePluginCount();
    SetCurrentPluginRenderer(17);
    LoadPreloadedPlugins();
    EXPECT_EQ(GetNativePluginCount(), before);
    EXPECT_EQ(GetCurrentPluginRenderer(), 17);
}

TEST_F(NativePluginTest, TheBuildSettingsPutTheLoaderInTheManagersLoadedListOnce)
{
    EngineCallbacks::EventList& list = GetEngineCallbacks().engineInitializedNoGraphics;
    BuildSettings first;
    const int index = list.IndexOf(&LoadPreloadedPlugins);
    ASSERT_GE(index, 0) << "the plug-in loader installs itself with the build settings";
    const unsigned count = list.Count();
    BuildSettings second;
    EXPECT_EQ(list.Count(), count);
    EXPECT_EQ(list.IndexOf(&LoadPreloadedPlugins), index);
}

TEST_F(NativePluginTest, UnloadingCallsEveryUnloadEntryAndForgetsThePlugins)
{
    const std::string name = UniqueName("unload");
    PlacePlugin(kCounting, name);
    void* handle = nullptr;
    LoadNativePlugin(EngineString(name.c_str()), &handle);
    ASSERT_NE(handle, nullptr);
    // Held open here so the counters can be read after the loader closes its handle.
    void* held = dlopen(std::string(m_Game.PathOf("game_Data/Plugins/lib" + name + ".so")).c_str(), RTLD_NOW);
    ASSERT_EQ(held, handle);
    using DeviceEventCallback = void (*)(int);
    const DeviceEventCallback callback = CallFixture<DeviceEventCallback>(held, "FixtureDeviceEventCallback");
    ASSERT_GE(GetEngineCallbacks().graphicsDeviceEvent.IndexOf(callback), 0);

    UnloadAllNativePlugins();

    EXPECT_EQ(GetNativePluginCount(), 0u);
    EXPECT_EQ(CallFixture<int>(held, "FixtureUnloads"), 1);
    // The plug-in took its device-event callback back in its unload entry.
    EXPECT_LT(GetEngineCallbacks().graphicsDeviceEvent.IndexOf(callback), 0);
    // The names resolve again: the same library loads as a new record.
    void* again = nullptr;
    LoadNativePlugin(EngineString(name.c_str()), &again);
    EXPECT_EQ(again, held);
    EXPECT_EQ(GetNativePluginCount(), 1u);
    dlclose(held);
}

class NativePluginDeviceTest : public orvix::test::NullGfxDeviceFixture
{
protected:
    void SetUp() override
    {
        orvix::test::NullGfxDeviceFixture::SetUp();
        if (GetFileSystem() == nullptr)
            CreateFileSystem();
        m_Application = FileSystem::GetApplicationPath();
        FileSystem::SetApplicationPath(EngineString(m_Game.PathOf("game").c_str()));
        CreateInterfaceRegistry(nullptr);
        RegisterGraphicsInterface(nullptr);
    }
    void TearDown() override
    {
        FileSystem::SetApplicationPath(m_Application);
        SetCurrentPluginRenderer(kInitialPluginRenderer);
        orvix::test::NullGfxDeviceFixture::TearDown();
    }
    void* Load(const char* stem)
    {
        const std::string name = std::string(stem) + testing::UnitTest::GetInstance()->current_test_info()->name();
        CopyPluginFixture(m_Game, kCounting, "game_Data/Plugins/lib" + name + ".so");
        void* handle = nullptr;
        LoadNativePlugin(EngineString(name.c_str()), &handle);
        return handle;
    }

    TemporaryFolder m_Game;
    EngineString m_Application;
};

TEST_F(NativePluginDeviceTest, APluginLoadedWhileADeviceExistsIsToldOfIt)
{
    void* handle = Load("withdevice");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(CallFixture<int>(handle, "FixtureDeviceCalls"), 1);
    EXPECT_EQ(CallFixture<int>(handle, "FixtureLastRenderer"), 4);
    EXPECT_EQ(CallFixture<int>(handle, "FixtureLastEvent"), 0);
}

TEST_F(NativePluginDeviceTest, APluginEventOfTheDeviceRunsEveryRenderEntry)
{
    void* handle = Load("renderevent");
    ASSERT_NE(handle, nullptr);
    GetGfxDevice().InsertPluginEvent(42);
    EXPECT_EQ(CallFixture<int>(handle, "FixtureRenderEvents"), 1);
    EXPECT_EQ(CallFixture<int>(handle, "FixtureLastRenderEventID"), 42);
}

TEST_F(NativePluginTest, APluginWithRenderingExtensionEntriesJoinsTheExtensionList)
{
    const std::string extended = UniqueName("extended");
    const std::string bare = UniqueName("plain");
    PlacePlugin(kCounting, extended);
    PlacePlugin(kBare, bare);
    const size_t before = GetRenderingExtensionCount();

    void* handle = nullptr;
    LoadNativePlugin(EngineString(extended.c_str()), &handle);
    LoadNativePlugin(EngineString(bare.c_str()), nullptr);

    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(GetRenderingExtensionCount(), before + 1);
    const RenderingExtensionEntry& entry = GetRenderingExtensions()[before];
    EXPECT_EQ(entry.pluginHandle, handle);
    EXPECT_EQ(reinterpret_cast<void*>(entry.eventFunction), dlsym(handle, "OrvixRenderingExtEvent"));
    EXPECT_EQ(reinterpret_cast<void*>(entry.queryFunction), dlsym(handle, "OrvixRenderingExtQuery"));
}

TEST_F(NativePluginTest, WithoutADeviceRenderEventsAreNotSent)
{
    const std::string name = UniqueName("nodevice");
    PlacePlugin(kCounting, name);
    void* handle = nullptr;
    LoadNativePlugin(EngineString(name.c_str()), &handle);
    ASSERT_NE(handle, nullptr);
    SendRenderEventToPlugins(5);
    EXPECT_EQ(CallFixture<int>(handle, "FixtureRenderEvents"), 0);
    EXPECT_EQ(CallFixture<int>(handle, "FixtureDeviceCalls"), 0);
}
} // namespace
