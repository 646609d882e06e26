// The OpenGL device on a real X server with Mesa's software driver (the
// CTest entries start a virtual one, once as it is and once each with the
// driver limited to OpenGL 4.1 and 3.1). Pixels are read back from the
// window's framebuffer, as a player's screenshot would.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/Linux/Displays.h"
#include "Platform/Linux/GLContext.h"
#include "Platform/Linux/SDLEventCalls.h"
#include "Platform/Linux/SDLWindowCalls.h"
#include "Platform/Linux/SDLWindowCalls.h"
#include "Platform/Linux/ScreenManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PluginInterfaceRegistry.h"
#include "Runtime/GfxDevice/opengles/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles/GLWindowOperations.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Player/PlayerGraphicsSteps.h"
#include "Runtime/Player/PlayerPrefsStore.h"
#include "Runtime/Player/Plugins/NativePlugins.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Rendering/Image/Image.h"
#include "Tests/Platform/Linux/X11TestSession.h"
#include "Tests/Support/DriverAllocations.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/NativePluginFixtures.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
using orvix::test::CallFixture;
using orvix::test::LogCapture;
using orvix::test::RunTool;
using orvix::test::StartSDLOnTheX11Driver;


bool DriverIs(const char* version)
{
    const char* override = std::getenv("MESA_GL_VERSION_OVERRIDE");
    return version == nullptr ? override == nullptr : override != nullptr && std::strcmp(override, version) == 0;
}

// The level the driver of this run gives the core renderer.
int32_t ExpectedCoreLevel()
{
    return DriverIs("4.1") ? 8 : 12;
}

// The player's data folder (and its plug-ins) beside a game of this process.
orvix::test::TemporaryFolder& TestGame()
{
    static orvix::test::TemporaryFolder game;
    static const bool made = [] {
        game.WriteFile("game_Data/globalgamemanagers", "x");
        if (GetFileSystem() == nullptr)
            CreateFileSystem();
        FileSystem::SetApplicationPath(EngineString(game.PathOf("game").c_str()));
        return true;
    }();
    (void)made;
    return game;
}

struct Pixel
{
    uint8_t r, g, b, a;
};

class GfxDeviceGLESTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display";
        TestGame();
        InstallScreenManagerHooks();
        ResetGfxDeviceOptions();
        PlayerPrefsStore::Reset();
        m_Settings.productName = EngineString("Orvix GL Device Test");
        SetPlayerSettingsInstance(&m_Settings);
        ASSERT_TRUE(StartSDLOnTheX11Driver()) << "the X11 video driver did not start: " << SDL_GetError();
        SDL_GL_ResetAttributes();
        EnumerateDisplays();
        CreateScreenManager();
        m_Started = true;
        ASSERT_TRUE(GetScreenManager().InitializeWindow(64, 48, false, -1, false));
        SetGLContextVersion(kHighestGLVersion);
    }
    void TearDown() override
    {
        DestroyDevice();
        if (!m_Started)
            return;
        GLContext* current = GetCurrentGLContext();
        if (current != nullptr && current != GetMasterGLContext())
            DeleteGLContext(current);
        SetCurrentGLContext(nullptr);
        DestroyMasterGLContext();
        ReleaseScreenManager();
        SetDisplaySource(GetSDLDisplaySource());
        ClearDisplayTable();
        ShutdownSDL();
        SetPlayerSettingsInstance(nullptr);
        PlayerPrefsStore::Reset();
        ResetGraphicsCaps();
    }

    // The device as creation makes it, installed as the main one.
    GfxDeviceGLES* MakeDevice(int32_t renderer)
    {
        GfxDevice* device = CreateGfxDeviceGLES(renderer, 0);
        m_Device = static_cast<GfxDeviceGLES*>(device);
        if (m_Device != nullptr)
        {
            SetGfxDevice(m_Device);
            SetRealGfxDevice(m_Device);
        }
        return m_Device;
    }
    void DestroyDevice()
    {
        if (m_Device == nullptr)
            return;
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        DeleteLabelled(m_Device, kMemGfxDevice);
        m_Device = nullptr;
    }
    Pixel BackBufferPixel(int32_t x, int32_t y)
    {
        Pixel pixel{};
        EXPECT_TRUE(m_Device->CaptureScreenshot(x, y, 1, 1, &pixel.r));
        return pixel;
    }

    // The GL driver and SDL keep blocks of their own until the process ends.
    orvix::test::DriverAllocations m_Driver;
    PlayerSettings m_Settings;
    GfxDeviceGLES* m_Device = nullptr;
    bool m_Started = false;
};

class GfxDeviceGLESCoreTest : public GfxDeviceGLESTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLESTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (DriverIs("3.1"))
            GTEST_SKIP() << "the driver gives no core profile";
    }
};

TEST_F(GfxDeviceGLESCoreTest, TheCoreRendererStartsAtTheContextsLevelWithTheDriversStrings)
{
    LogCapture log;
    ASSERT_NE(MakeDevice(kGfxRendererOpenGLCore), nullptr);
    EXPECT_EQ(m_Device->GetRenderer(), kGfxRendererOpenGLCore);
    EXPECT_EQ(m_Device->GetDeviceLevel(), ExpectedCoreLevel());
    EXPECT_TRUE(m_Device->IsValidState());
    EXPECT_EQ(GetCurrentGLContext(), GetMasterGLContext());
    EXPECT_EQ(GetSDLCurrentGLContext(), GetMasterGLContext()->handle);
    // The context's own first viewport (its window's drawable when first made
    // current), not an empty one.
    EXPECT_GT(m_Device->GetViewport().width, 0);
    EXPECT_GT(m_Device->GetViewport().height, 0);

    const GraphicsCaps& caps = *GetGraphicsCaps();
    EXPECT_FALSE(caps.rendererString.empty());
    EXPECT_FALSE(caps.vendorString.empty());
    EXPECT_EQ(std::string(caps.fixedVersionString.c_str()).rfind("OpenGL ", 0), 0u) << caps.fixedVersionString.c_str();
    EXPECT_STREQ(caps.driverVersionString.c_str(), "n/a") << "a desktop version text names no driver";
    EXPECT_EQ(caps.glContextLevel, ExpectedCoreLevel());
    EXPECT_EQ(caps.glMajorVersion, 4);
    EXPECT_EQ(caps.glMinorVersion, DriverIs("4.1") ? 1 : 5);
    EXPECT_EQ(caps.maxVSyncCount, 4);
    EXPECT_GE(caps.maxTextureSize, 1024);
    EXPECT_GE(caps.maxCubeMapSize, 1024);
    EXPECT_GE(caps.maxRenderTextureSize, 1024);
    EXPECT_GE(caps.maxMRTs, 4);
    EXPECT_GT(caps.maxTexUnits, 0);
    EXPECT_LE(caps.maxTexUnits, 32);
    EXPECT_EQ(caps.glProgramTypeCount, DriverIs("4.1") ? 2 : 3);
    EXPECT_TRUE(GetGpuRequirementMessage(caps).empty()) << GetGpuRequirementMessage(caps).c_str();
    EXPECT_GE(GetGLCaps().maxSamples, 1);
    EXPECT_EQ(GetGLCaps().hasBlitFramebuffer, 1);

    const std::string expectedLine = DriverIs("4.1")
        ? "OPENGL LOG: Creating OpenGL 4.1 graphics device ; Context level  <OpenGL 4.1> ; Context handle "
        : "OPENGL LOG: Creating OpenGL 4.5 graphics device ; Context level  <OpenGL 4.5> ; Context handle ";
    EXPECT_NE(log.Text().find(expectedLine), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("Renderer: " + std::string(caps.rendererString.c_str()) + "\n"), std::string::npos);
    EXPECT_NE(log.Text().find(" GL_ARB_"), std::string::npos) << "the extension list is logged";
}

TEST_F(GfxDeviceGLESCoreTest, TheESRenderersNameTheirFamilyOnACoreContext)
{
    // An ES level on a desktop context keeps the level; the renderer follows it.
    LogCapture log;
    ASSERT_NE(MakeDevice(kGfxRendererOpenGLES3x), nullptr);
    EXPECT_EQ(m_Device->GetRenderer(), kGfxRendererOpenGLES3x);
    EXPECT_EQ(m_Device->GetDeviceLevel(), 4);
    EXPECT_NE(log.Text().find("OPENGL LOG: Creating OpenGL ES 4."), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("Context level  <OpenGL ES 3.1 AEP>"), std::string::npos) << log.Text();
}

TEST_F(GfxDeviceGLESCoreTest, ARendererOutsideTheFamiliesHasNoLevelAndIsRefused)
{
    EXPECT_EQ(MakeDevice(9), nullptr);
}

TEST_F(GfxDeviceGLESCoreTest, AClearReachesTheBackBufferAndThePresentedFrame)
{
    ASSERT_NE(MakeDevice(kGfxRendererOpenGLCore), nullptr);
    m_Device->BeginFrame();
    m_Device->SetViewport(RectInt{0, 0, 64, 48});
    m_Device->Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, ColorRGBA(1.0f, 0.5f, 0.0f, 1.0f), 1.0f, 0);
    const Pixel cleared = BackBufferPixel(10, 10);
    EXPECT_EQ(cleared.r, 255);
    EXPECT_NEAR(cleared.g, 128, 1);
    EXPECT_EQ(cleared.b, 0);
    EXPECT_EQ(cleared.a, 255);
    m_Device->EndFrame();

    const uint64_t swaps = GetGLSwapCount();
    m_Device->PresentFrame();
    EXPECT_EQ(GetGLSwapCount(), swaps + 1);
    // The swapped frame is what the X server shows in the window.
    if (RunTool("command -v xwd").empty() || RunTool("command -v convert").empty())
        GTEST_SKIP() << "no xwd or convert to read the window";
    const std::string window = std::to_string(GetSystemWindowInfo(GetScreenManager().GetWindow()).window);
    const std::string shown = RunTool("xwd -silent -id " + window + " | convert xwd:- -crop 1x1+20+20 txt:-");
    EXPECT_NE(shown.find("#FF8"), std::string::npos) << shown;
}

TEST_F(GfxDeviceGLESCoreTest, AClearStaysInsideTheScissorRectangleUntilTheScissorIsDisabled)
{
    ASSERT_NE(MakeDevice(kGfxRendererOpenGLCore), nullptr);
    m_Device->SetViewport(RectInt{0, 0, 64, 48});
    m_Device->Clear(kGfxClearColor, ColorRGBA(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    m_Device->SetScissorRect(RectInt{8, 8, 16, 16});
    EXPECT_TRUE(m_Device->IsScissorEnabled());
    m_Device->Clear(kGfxClearColor, ColorRGBA(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    EXPECT_EQ(BackBufferPixel(10, 10).g, 255) << "inside";
    EXPECT_EQ(BackBufferPixel(10, 10).b, 0);
    EXPECT_EQ(BackBufferPixel(40, 30).b, 255) << "outside keeps the first clear";
    EXPECT_EQ(BackBufferPixel(40, 30).g, 0);

    m_Device->DisableScissor();
    EXPECT_FALSE(m_Device->IsScissorEnabled());
    m_Device->Clear(kGfxClearColor, ColorRGBA(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    EXPECT_EQ(BackBufferPixel(40, 30).r, 255);
    EXPECT_EQ(BackBufferPixel(10, 10).r, 255);
}

TEST_F(GfxDeviceGLESCoreTest, AReadbackFillsTheImageRectangleAndRefusesWhatDoesNotFit)
{
    ASSERT_NE(MakeDevice(kGfxRendererOpenGLCore), nullptr);
    m_Device->Clear(kGfxClearColor, ColorRGBA(0.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
    uint8_t pixels[4 * 4 * 4] = {};
    ImageReference image(4, 4, 16, 4, pixels);
    EXPECT_TRUE(m_Device->ReadbackImage(image, 0, 0, 2, 2, 1, 1));
    EXPECT_EQ(pixels[(1 * 4 + 1) * 4 + 1], 255) << "written at (1, 1)";
    EXPECT_EQ(pixels[(2 * 4 + 2) * 4 + 2], 255) << "written at (2, 2)";
    EXPECT_EQ(pixels[0], 0) << "outside the rectangle";
    EXPECT_EQ(pixels[(3 * 4 + 3) * 4 + 1], 0);
    EXPECT_FALSE(m_Device->ReadbackImage(image, 0, 0, 4, 4, 1, 1)) << "past the image";
    ImageReference other(4, 4, 12, 3, pixels);
    EXPECT_FALSE(m_Device->ReadbackImage(other, 0, 0, 2, 2, 0, 0)) << "not RGBA32";
}

TEST_F(GfxDeviceGLESCoreTest, TheWindowLayerHandsTheDeviceItsMainWindowContext)
{
    ASSERT_NE(MakeDevice(kGfxRendererOpenGLCore), nullptr);
    GLContext* window = CreateGLContext(GetScreenManager().GetWindow());
    ASSERT_NE(window, nullptr);
    SetCurrentGLContext(window);
    ASSERT_TRUE(ActivateCurrentGLContext());
    EXPECT_EQ(GetSDLCurrentGLContext(), window->handle);
    EXPECT_EQ(m_Device->GetCallLayer().GetContextKey(), GetCurrentGLContextKey());
    // The device's clears now land in the window context's framebuffer.
    m_Device->SetViewport(RectInt{0, 0, 64, 48});
    m_Device->Clear(kGfxClearColor, ColorRGBA(1.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    EXPECT_EQ(BackBufferPixel(5, 5).g, 255);
    const uint64_t swaps = GetGLSwapCount();
    m_Device->PresentFrame();
    EXPECT_EQ(GetGLSwapCount(), swaps + 1);

    // Giving the context up in direct mode keeps it; taking it again succeeds.
    m_Device->ReleaseThreadOwnership();
    EXPECT_EQ(GetSDLCurrentGLContext(), window->handle);
    m_Device->AcquireThreadOwnership();
    EXPECT_EQ(GetSDLCurrentGLContext(), window->handle);
    // Adopting the same context again changes no context.
    m_Device->OnContextChanged(window);
    EXPECT_EQ(GetSDLCurrentGLContext(), window->handle);
    EXPECT_TRUE(m_Device->HandleInvalidState());
}

TEST_F(GfxDeviceGLESCoreTest, DestroyingTheDeviceDestroysTheMasterContext)
{
    ASSERT_NE(MakeDevice(kGfxRendererOpenGLCore), nullptr);
    ASSERT_TRUE(HasMasterGLContext());
    DestroyDevice();
    EXPECT_FALSE(HasMasterGLContext());
    EXPECT_EQ(GetCurrentGLContext(), nullptr);
    EXPECT_EQ(GetCurrentGLCallLayer(), nullptr);
}

TEST_F(GfxDeviceGLESCoreTest, ThePluginsHearOfTheDevicesBirthAndDeath)
{
    const std::string name = "glDeviceEvents";
    orvix::test::CopyPluginFixture(TestGame(), "libfixtureCountingPlugin.so",
                                   "game_Data/Plugins/lib" + name + ".so");
    CreateInterfaceRegistry(nullptr);
    RegisterGraphicsInterface(nullptr);
    InitializeNativePlugins(nullptr);
    void* plugin = nullptr;
    LoadNativePlugin(EngineString(name.c_str()), &plugin);
    ASSERT_NE(plugin, nullptr);
    const int before = CallFixture<int>(plugin, "FixtureDeviceCalls");

    GfxDevice* device = CreateRealGfxDevice(kGfxRendererOpenGLCore);
    ASSERT_NE(device, nullptr);
    SetRealGfxDevice(device);
    EXPECT_EQ(CallFixture<int>(plugin, "FixtureDeviceCalls"), before + 1);
    EXPECT_EQ(CallFixture<int>(plugin, "FixtureLastRenderer"), kGfxRendererOpenGLCore);
    EXPECT_EQ(CallFixture<int>(plugin, "FixtureLastEvent"), 0);

    DestroyRealGfxDevice();
    EXPECT_EQ(CallFixture<int>(plugin, "FixtureDeviceCalls"), before + 2);
    EXPECT_EQ(CallFixture<int>(plugin, "FixtureLastRenderer"), kGfxRendererOpenGLCore);
    EXPECT_EQ(CallFixture<int>(plugin, "FixtureLastEvent"), 1);
    EXPECT_FALSE(HasMasterGLContext());
}

// Two monitors side by side, which a virtual X server cannot show itself.
DisplaySource TwoMonitorSource()
{
    DisplaySource source = GetSDLDisplaySource();
    source.count = [] { return 2; };
    source.desktopMode = [](int32_t, int32_t& width, int32_t& height, int32_t& refreshRate) {
        width = 640;
        height = 480;
        refreshRate = 60;
        return true;
    };
    source.bounds = [](int32_t display, DisplayBounds& bounds) {
        bounds = DisplayBounds{display * 640, 0, 640, 480};
        return true;
    };
    source.name = [](int32_t display) { return display == 0 ? "first" : "second"; };
    source.origin = [](int32_t display, int32_t& x, int32_t& y) {
        x = display * 640;
        y = 0;
        return true;
    };
    return source;
}

TEST_F(GfxDeviceGLESCoreTest, ASecondDisplayGetsAWindowOfItsOwnThatPresentsBesideTheMainOne)
{
    SetDisplaySource(TwoMonitorSource());
    ClearDisplayTable();
    EnumerateDisplays();
    ASSERT_EQ(GetDisplayCount(), 2);
    ASSERT_NE(MakeDevice(kGfxRendererOpenGLCore), nullptr);
    GLContext* master = GetMasterGLContext();

    EXPECT_FALSE(m_Device->ActivateDisplay(GetDisplayInfo(0)->deviceIndex)) << "the main window's display";
    EXPECT_FALSE(m_Device->ActivateDisplay(77)) << "no such display";
    EXPECT_TRUE(m_Device->ActivateDisplay(GetDisplayInfo(1)->deviceIndex));
    EXPECT_TRUE(m_Device->ActivateDisplay(GetDisplayInfo(1)->deviceIndex)) << "already open";
    EXPECT_EQ(GetSDLCurrentGLContext(), master->handle) << "the device's context stays current";

    const uint64_t swaps = GetGLSwapCount();
    m_Device->PresentFrame();
    EXPECT_EQ(GetGLSwapCount(), swaps + 1);
    EXPECT_EQ(GetSDLCurrentGLContext(), master->handle) << "the main context comes back after the second window";
    EXPECT_EQ(m_Device->GetCallLayer().GetContextKey(), GetCurrentGLContextKey());
}

TEST_F(GfxDeviceGLESTest, WithoutACoreProfileCreationMovesOnToTheNextRenderer)
{
    if (!DriverIs("3.1"))
        GTEST_SKIP() << "the driver gives a core profile";
    LogCapture log;
    EXPECT_EQ(MakeDevice(kGfxRendererOpenGLCore), nullptr);
    EXPECT_FALSE(HasMasterGLContext());
    EXPECT_NE(log.Text().find("Unable to find a supported OpenGL core profile\n"), std::string::npos) << log.Text();
    EXPECT_EQ(log.Text().find("OPENGL LOG: Creating"), std::string::npos) << log.Text();

    BuildSettings settings;
    settings.graphicsAPIs.push_back(kGfxRendererOpenGLCore);
    settings.graphicsAPIs.push_back(kGfxRendererNull);
    SetBuildSettingsInstance(&settings);
    SetGfxThreadingRequest(kGfxThreadingModeDirect);
    GfxDevice* device = CreateGfxDevice();
    SetBuildSettingsInstance(nullptr);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetRenderer(), kGfxRendererNull);
    DestroyMainGfxDevice();
}
} // namespace
