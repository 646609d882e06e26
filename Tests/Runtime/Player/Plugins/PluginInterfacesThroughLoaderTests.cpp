// The interface registry, the graphics interface and the extension lists as a
// native plug-in reaches them: a real shared library loaded through the
// player's plug-in loader.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/PluginInterfaceRegistry.h"
#include "Runtime/GfxDevice/RenderingExtensions.h"
#include "Runtime/GfxDevice/ShaderCompilerExtensions.h"
#include "Runtime/Player/Plugins/NativePlugins.h"
#include "Runtime/Rendering/ShaderKeywords.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/NativePluginFixtures.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
using orvix::test::CallFixture;
using orvix::test::CopyPluginFixture;
using orvix::test::EngineMessageCapture;
using orvix::test::TemporaryFolder;

const char kExtension[] = "libfixtureExtensionPlugin.so";
const char kMaskOnly[] = "libfixtureMaskOnlyExtensionPlugin.so";
using DeviceEventCallback = void (*)(int);

// Each test starts from empty extension lists and loads its plug-ins from a
// game folder of its own, under names of its own (the loader keeps every
// name it resolved).
class PluginInterfacesThroughLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (GetFileSystem() == nullptr)
            CreateFileSystem();
        m_Application = FileSystem::GetApplicationPath();
        FileSystem::SetApplicationPath(EngineString(m_Game.PathOf("game").c_str()));
        // A registry of its own: every copy of the fixture registers under one identifier.
        DestroyInterfaceRegistry(nullptr);
        CreateInterfaceRegistry(nullptr);
        RegisterGraphicsInterface(nullptr);
        InitializeNativePlugins(nullptr);
        DestroyRenderingExtensions(nullptr);
        CreateRenderingExtensions(nullptr);
        DestroyShaderCompilerExtensions(nullptr);
        CreateShaderCompilerExtensions(nullptr);
    }
    void TearDown() override
    {
        for (DeviceEventCallback callback : m_Callbacks)
        {
            while (GetEngineCallbacks().graphicsDeviceEvent.Unregister(callback))
            {
            }
        }
        DestroyRenderingExtensions(nullptr);
        CreateRenderingExtensions(nullptr);
        DestroyShaderCompilerExtensions(nullptr);
        CreateShaderCompilerExtensions(nullptr);
        FileSystem::SetApplicationPath(m_Application);
        SetCurrentPluginRenderer(kInitialPluginRenderer);
    }

    void* Load(const char* fixture, const char* stem)
    {
        const std::string name = std::string(stem) + testing::UnitTest::GetInstance()->current_test_info()->name();
        CopyPluginFixture(m_Game, fixture, "game_Data/Plugins/lib" + name + ".so");
        void* handle = nullptr;
        LoadNativePlugin(EngineString(name.c_str()), &handle);
        if (handle != nullptr)
            m_Callbacks.push_back(CallFixture<DeviceEventCallback>(handle, "FixtureDeviceEventCallback"));
        return handle;
    }

    TemporaryFolder m_Game;
    EngineString m_Application;
    std::vector<DeviceEventCallback> m_Callbacks;
};

TEST_F(PluginInterfacesThroughLoaderTest, TheGraphicsInterfaceIsFoundByAddressAndSplitAndAFirstRegistrationStays)
{
    SetCurrentPluginRenderer(21);
    const InterfaceGUID ownGuid = {0xF1C7A5E000000001ULL, 0x00000000000000F2ULL};
    ASSERT_EQ(GetInterfaceRegistry()->GetInterface(&ownGuid), nullptr);
    void* handle = Load(kExtension, "graphics");
    ASSERT_NE(handle, nullptr);

    void* engineTable = GetInterfaceRegistry()->GetInterfaceSplit(0x7CBA0A9CA4DDB544ULL, 0x8C5AD4926EB17B11ULL);
    ASSERT_NE(engineTable, nullptr);
    EXPECT_EQ(CallFixture<void*>(handle, "FixtureGraphicsByAddress"), engineTable);
    EXPECT_EQ(CallFixture<void*>(handle, "FixtureGraphicsSplit"), engineTable);
    EXPECT_EQ(CallFixture<int>(handle, "FixtureRenderer"), 21);

    // The plug-in registered its own table by address, then another under
    // the same identifier split: both it and the engine see the first.
    void* first = CallFixture<void*>(handle, "FixtureFirstTable");
    EXPECT_EQ(CallFixture<void*>(handle, "FixtureOwnInterfaceAfterLoad"), first);
    const InterfaceGUID own = {CallFixture<uint64_t>(handle, "FixtureOwnGuidHigh"),
                               CallFixture<uint64_t>(handle, "FixtureOwnGuidLow")};
    EXPECT_EQ(GetInterfaceRegistry()->GetInterface(&own), first);
}

TEST_F(PluginInterfacesThroughLoaderTest, TheSixtyFifthDeviceCallbackIsAddedAndTheSixtySixthIsReported)
{
    void* handle = Load(kExtension, "callbacks");
    ASSERT_NE(handle, nullptr);
    EngineCallbacks::IntList& list = GetEngineCallbacks().graphicsDeviceEvent;
    ASSERT_LE(list.Count(), kMaxCallback);
    EngineMessageCapture capture;
    int added = 0;
    while (list.Count() < kMaxCallback + 1)
    {
        CallFixture<void>(handle, "FixtureRegisterDeviceCallback");
        ++added;
    }
    EXPECT_TRUE(capture.Messages().empty());
    EXPECT_GE(list.IndexOf(m_Callbacks.back()), 0);

    CallFixture<void>(handle, "FixtureRegisterDeviceCallback");
    EXPECT_EQ(list.Count(), kMaxCallback + 1);
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.CountStartingWith("Callback registration failed. Increase kMaxCallback."), 1);
    EXPECT_EQ(capture.Messages()[0].mode, 0x11);

    // Every registration that made it is called once per event, the refused one never.
    SendGraphicsDeviceEventToPlugins(nullptr, 17, kGfxDeviceEventShutdown);
    EXPECT_EQ(CallFixture<int>(handle, "FixtureDeviceEvents"), added);
    EXPECT_EQ(CallFixture<int>(handle, "FixtureLastDeviceEvent"), kGfxDeviceEventShutdown);
}

TEST_F(PluginInterfacesThroughLoaderTest, ANullDeviceCallbackIsNeverCalled)
{
    void* handle = Load(kExtension, "nullcallback");
    ASSERT_NE(handle, nullptr);
    EngineCallbacks::IntList& list = GetEngineCallbacks().graphicsDeviceEvent;
    const unsigned count = list.Count();
    EngineMessageCapture capture;
    CallFixture<void>(handle, "FixtureRegisterNullDeviceCallback");
    EXPECT_EQ(list.Count(), count);
    CallFixture<void>(handle, "FixtureRegisterDeviceCallback");

    // Both event kinds pass over the refused registration and reach the real one.
    SendGraphicsDeviceEventToPlugins(nullptr, 17, kGfxDeviceEventInitialize);
    SendGraphicsDeviceEventToPlugins(nullptr, 17, kGfxDeviceEventShutdown);
    EXPECT_EQ(CallFixture<int>(handle, "FixtureDeviceEvents"), 2);
    EXPECT_TRUE(capture.Messages().empty());
}

// The counter is process-wide: the first reservations run in a process of
// their own.
TEST_F(PluginInterfacesThroughLoaderTest, TheFirstReservedRangesEndAtTwelveThenThirteen)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            void* handle = Load(kExtension, "reserve");
            using Reserve = int32_t (*)(int32_t);
            Reserve reserve =
                handle != nullptr ? reinterpret_cast<Reserve>(dlsym(handle, "FixtureReserveEventIDRange")) : nullptr;
            const bool expected = reserve != nullptr && reserve(3) == 12 && reserve(1) == 13;
            std::exit(expected ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(PluginInterfacesThroughLoaderTest, QueriesInModeZeroAnswerZeroWithoutPluginsAndOneWhenAllAnswerZero)
{
    EXPECT_EQ(QueryRenderingExtensions(8, kRenderingQueryNoneAnswered), 0u);
    void* first = Load(kExtension, "queryfirst");
    void* second = Load(kMaskOnly, "querysecond");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(GetRenderingExtensionCount(), 2u);

    EXPECT_EQ(QueryRenderingExtensions(8, kRenderingQueryNoneAnswered), 1u);
    EXPECT_EQ(QueryRenderingExtensions(8, kRenderingQueryAnyAnswered), 0u);
    EXPECT_EQ(CallFixture<int>(first, "FixtureQueries"), 2);
    EXPECT_EQ(CallFixture<int>(second, "FixtureQueries"), 2);

    using SetAnswer = void (*)(uint32_t);
    reinterpret_cast<SetAnswer>(dlsym(second, "FixtureSetQueryAnswer"))(1);
    EXPECT_EQ(QueryRenderingExtensions(32, kRenderingQueryNoneAnswered), 0u);
    EXPECT_EQ(QueryRenderingExtensions(32, kRenderingQueryAnyAnswered), 1u);

    SendRenderingExtensionEvent(1, nullptr);
    EXPECT_EQ(CallFixture<int>(first, "FixtureRenderingEvents"), 1);
    EXPECT_EQ(CallFixture<int>(second, "FixtureRenderingEvents"), 1);
}

TEST_F(PluginInterfacesThroughLoaderTest, ACompilerExtensionReservingNoKeywordIsNotAdded)
{
    void* maskOnly = Load(kMaskOnly, "maskonly");
    ASSERT_NE(maskOnly, nullptr);
    EXPECT_EQ(CallFixture<int>(maskOnly, "FixtureConfigureEvents"), 1) << "it was asked to configure itself";
    EXPECT_EQ(GetShaderCompilerExtensionCount(), 0u);
    EXPECT_FALSE(AnyPluginHandlesProgramType(5));
    EXPECT_FALSE(AnyPluginHandlesShaderStage(1));
    EXPECT_EQ(GetCombinedShaderCompilerExtensions().programTypeMask, 0u);

    void* keyworded = Load(kExtension, "keyworded");
    ASSERT_NE(keyworded, nullptr);
    ASSERT_EQ(GetShaderCompilerExtensionCount(), 1u);
    const ShaderCompilerExtensionEntry& entry = GetShaderCompilerExtensions()[0];
    EXPECT_EQ(entry.pluginHandle, keyworded);
    EXPECT_EQ(reinterpret_cast<void*>(entry.eventFunction), dlsym(keyworded, "OrvixShaderCompilerExtEvent"));
    EXPECT_EQ(entry.programTypeMask, 1u << 5);
    EXPECT_EQ(entry.shaderStageMask, 1u << 1);

    const int keyword = KeywordRegistry::Find("ORVIX_FIXTURE_PLUGIN_KEYWORD");
    ASSERT_GE(keyword, 0);
    EXPECT_EQ(GetPluginKeywords().Count(), 1);
    EXPECT_TRUE(GetPluginKeywords().IsSet(keyword));
    KeywordBitSet variant;
    variant.Set(keyword);
    EXPECT_TRUE(UsesPluginKeywords(variant));
    EXPECT_TRUE(AnyPluginHandlesProgramType(5));
    EXPECT_TRUE(AnyPluginHandlesProgramType(37)) << "program types are taken mod 32";
    EXPECT_FALSE(AnyPluginHandlesProgramType(4));
    EXPECT_TRUE(AnyPluginHandlesShaderStage(1));
    EXPECT_FALSE(AnyPluginHandlesShaderStage(0));
}
} // namespace
