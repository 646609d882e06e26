// The main window and its OpenGL contexts on a real X server (the CTest
// entries start a 1920 x 1080 virtual one with Mesa's software driver, once
// as it is and once each with the driver limited to OpenGL 4.1 and 3.1).
// Window facts are read back with the X tools, as a user's desktop sees them.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Core/VRModuleInterface.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Platform/Linux/CursorManager.h"
#include "Platform/Linux/DisplayWindows.h"
#include "Platform/Linux/Displays.h"
#include "Platform/Linux/GLContext.h"
#include "Platform/Linux/SDLEventCalls.h"
#include "Platform/Linux/SDLWindowCalls.h"
#include "Platform/Linux/ScreenManager.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Core/VRModuleInterface.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/opengles/GLWindowOperations.h"
#include "Runtime/Player/PlayerDataFolder.h"
#include "Runtime/Player/PlayerGraphicsSteps.h"
#include "Runtime/Player/PlayerPrefsStore.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Rendering/Image/Image.h"
#include "Runtime/Rendering/Texture/Texture.h"
#include "Tests/Platform/Linux/RendererTestDevice.h"
#include "Tests/Platform/Linux/X11TestSession.h"
#include "Tests/Support/DriverAllocations.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
using orvix::test::DriverAllocations;
using orvix::test::InstalledRendererDevice;
using orvix::test::LogCapture;
using orvix::test::RunTool;
using orvix::test::StartSDLOnTheX11Driver;

constexpr char kProductName[] = "Orvix Window Test";

// A 2 x 2 RGBA image.
constexpr unsigned char kIconPNG[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x10, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x0a, 0x21, 0x14, 0x00, 0x45, 0xcc, 0x07, 0xf9,
    0x66, 0xcb, 0xff, 0x39, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

const char* DriverVersionOverride()
{
    return std::getenv("MESA_GL_VERSION_OVERRIDE");
}

bool DriverIs(const char* version)
{
    const char* override = DriverVersionOverride();
    return version == nullptr ? override == nullptr : override != nullptr && std::strcmp(override, version) == 0;
}


// The player takes its data folder (where the icon lies) from beside its
// executable, once per process: this process gets a game of its own, made
// before the first look.
void UseTestDataFolder()
{
    static orvix::test::TemporaryFolder game;
    static const bool made = [] {
        game.WriteFile("game_Data/globalgamemanagers", "x");
        FileSystem::SetApplicationPath(EngineString(game.PathOf("game").c_str()));
        return true;
    }();
    (void)made;
}

std::string IconPath()
{
    return std::string(GetPlayerDataFolder().c_str()) + "/Resources/OrvixPlayer.png";
}

void WriteIconFile(const void* bytes, size_t size)
{
    const std::string folder = GetPlayerDataFolder().c_str();
    mkdir(folder.c_str(), 0755);
    mkdir((folder + "/Resources").c_str(), 0755);
    FILE* file = std::fopen(IconPath().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes, 1, size, file), size);
    std::fclose(file);
}

unsigned long XWindowOf(SDL_Window* window)
{
    return static_cast<unsigned long>(GetSystemWindowInfo(window).window);
}

std::string XProperty(SDL_Window* window, const char* property)
{
    SDL_PumpEvents();
    return RunTool("xprop -id " + std::to_string(XWindowOf(window)) + " " + property);
}

class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display";
        UseTestDataFolder();
        // The player's start-up connects the screen manager to the preferences.
        InstallScreenManagerHooks();
        ResetGfxDeviceOptions();
        PlayerPrefsStore::Reset();
        m_Settings.productName = EngineString(kProductName, sizeof(kProductName) - 1, kMemString);
        SetPlayerSettingsInstance(&m_Settings);
        ASSERT_TRUE(StartSDLOnTheX11Driver()) << "the X11 video driver did not start: " << SDL_GetError();
        SDL_GL_ResetAttributes();
        EnumerateDisplays();
        CreateScreenManager();
        m_Started = true;
    }
    void TearDown() override
    {
        if (!m_Started)
            return;
        GLContext* current = GetCurrentGLContext();
        if (current != nullptr && current != GetMasterGLContext())
            DeleteGLContext(current);
        SetCurrentGLContext(nullptr);
        DestroyMasterGLContext();
        ReleaseScreenManager();
        ClearDisplayTable();
        ShutdownSDL();
        SetPlayerSettingsInstance(nullptr);
        PlayerPrefsStore::Reset();
        std::remove(IconPath().c_str());
    }

    ScreenManagerLinux& Screen() { return GetScreenManager(); }

    // The X server's own answer, once it has acted on the request.
    std::string WaitForGeometry(const char* width, const char* height)
    {
        std::string geometry;
        for (int attempt = 0; attempt < 60; ++attempt)
        {
            SDL_PumpEvents();
            geometry = RunTool("xwininfo -id " + std::to_string(XWindowOf(Screen().GetWindow())));
            if (geometry.find(std::string("Width: ") + width) != std::string::npos &&
                geometry.find(std::string("Height: ") + height) != std::string::npos)
                break;
            usleep(50 * 1000);
        }
        return geometry;
    }


    DriverAllocations m_Driver;
    PlayerSettings m_Settings;
    bool m_Started = false;
};

TEST_F(WindowTest, TheWindowOpensCentredAtItsSizeWithTheProductNameAndTheIcon)
{
    WriteIconFile(kIconPNG, sizeof(kIconPNG));
    LogCapture log;
    ASSERT_TRUE(Screen().InitializeWindow(1280, 720, false, -1, false));
    EXPECT_TRUE(log.Contains("Desktop is 1920 x 1080 @ 0 Hz\n")) << log.Text();
    SDL_Window* window = Screen().GetWindow();
    ASSERT_NE(window, nullptr);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 180);
    // The focus flags are the window manager's to give.
    EXPECT_EQ((SDL_GetWindowFlags(window) & 0x6u), 0x6u) << "OpenGL, shown";
    const std::string geometry = RunTool("xwininfo -id " + std::to_string(XWindowOf(window)));
    EXPECT_NE(geometry.find("Width: 1280"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Height: 720"), std::string::npos) << geometry;
    const std::string found = RunTool(std::string("xdotool search --name '") + kProductName + "'");
    EXPECT_NE(found.find(std::to_string(XWindowOf(window))), std::string::npos) << found;
    const std::string icon = XProperty(window, "_NET_WM_ICON");
    EXPECT_NE(icon.find("Icon (2 x 2)"), std::string::npos) << icon;
    EXPECT_EQ(Screen().GetWidth(), 1280);
    EXPECT_FALSE(Screen().IsFullscreen());
}

TEST_F(WindowTest, AWindowedStartIsResizableOnlyWhenThePlayerSettingsSaySo)
{
    for (const bool resizable : {false, true})
    {
        SCOPED_TRACE(resizable ? "resizable" : "fixed size");
        m_Settings.resizableWindow = resizable;
        ASSERT_TRUE(Screen().InitializeWindow(640, 480, false, -1, false));
        SDL_Window* window = Screen().GetWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ((SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE) != 0, resizable);
        SDL_DestroyWindow(window);
        Screen().SetWindow(nullptr);
    }
}

TEST_F(WindowTest, AnInstalledVRModuleDecidesWhetherTheWindowIsStereo)
{
    class StereoChoice : public VRModuleInterface
    {
    public:
        explicit StereoChoice(bool stereo) : m_Stereo(stereo) {}
        bool PacesFrames() override { return false; }
        bool WantsStereoOutput() override { return m_Stereo; }

    private:
        bool m_Stereo;
    };
    for (const bool stereo : {true, false})
    {
        SCOPED_TRACE(stereo ? "stereo asked" : "mono asked");
        StereoChoice vr(stereo);
        SetVRInterface(&vr);
        // The virtual X server may have no stereo visual: the window may
        // then fail, the decision stands.
        Screen().InitializeWindow(320, 240, false, -1, false);
        SetVRInterface(nullptr);
        EXPECT_EQ(Screen().IsStereoscopic3D(), stereo);
        if (SDL_Window* window = Screen().GetWindow())
            SDL_DestroyWindow(window);
        Screen().SetWindow(nullptr);
        SDL_GL_ResetAttributes();
    }
}

// A screen manager that outlives SDL's video (a shutdown order, a test that
// ended SDL) may still change the cursor's visibility: nothing is shown or
// hidden then, and nothing breaks.
TEST(CursorAfterVideoTest, ShowingOrHidingTheCursorAfterSDLEndedDoesNothing)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";
    ASSERT_TRUE(StartSDLOnTheX11Driver()) << SDL_GetError();
    ShutdownSDL();
    const int32_t before = GetSDLCursorShownCallCount();
    SetSDLCursorShown(false);
    SetSDLCursorShown(true);
    EXPECT_EQ(GetSDLCursorShownCallCount(), before + 2);
}

TEST_F(WindowTest, AMissingOrNonPNGIconGivesNoIconAndNoMessage)
{
    const char notAnImage[] = "GIF89a not a png";
    for (bool present : {false, true})
    {
        SCOPED_TRACE(present ? "not a PNG" : "missing");
        if (present)
            WriteIconFile(notAnImage, sizeof(notAnImage));
        LogCapture log;
        const std::string icon = IconPath();
        SDL_Window* window = CreateSDLWindow(kProductName, icon.c_str(), 0, 0, 200, 200, false, false);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(log.Text(), "");
        const std::string property = XProperty(window, "_NET_WM_ICON");
        EXPECT_NE(property.find("not found"), std::string::npos) << property;
        DestroySDLWindow(window);
    }
    // The file was closed: it can be removed and written again at once.
    EXPECT_EQ(std::remove(IconPath().c_str()), 0);
}

TEST_F(WindowTest, InitialSizesBelow100OrMissingAreCorrected)
{
    const struct
    {
        const char* name;
        int32_t width;
        int32_t height;
        bool fullscreen;
        int32_t expectedWidth;
        int32_t expectedHeight;
        bool corrected;
    } cases[] = {
        {"windowed -1", -1, -1, false, 100, 100, true},
        {"too narrow", 99, 800, false, 100, 100, true},
        {"smallest", 100, 100, false, 100, 100, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ReleaseScreenManager();
        CreateScreenManager();
        LogCapture log;
        ASSERT_TRUE(Screen().InitializeWindow(c.width, c.height, c.fullscreen, -1, false));
        ASSERT_NE(Screen().GetWindow(), nullptr);
        SDL_PumpEvents();
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(Screen().GetWindow(), &width, &height);
        EXPECT_EQ(width, c.expectedWidth);
        EXPECT_EQ(height, c.expectedHeight);
        EXPECT_EQ(Screen().GetWidth(), c.expectedWidth);
        const std::string corrected = "Invalid initial resolution " + std::to_string(c.width) + " x " +
                                      std::to_string(c.height) + " - forcing to 100 x 100\n";
        EXPECT_EQ(log.Contains(corrected), c.corrected) << log.Text();
        DestroySDLWindow(Screen().GetWindow());
    }
}

TEST_F(WindowTest, AWindowedResolutionChangeResizesTheXWindow)
{
    ASSERT_TRUE(Screen().InitializeWindow(1280, 720, false, -1, false));
    LogCapture log;
    ASSERT_TRUE(Screen().SetResolutionImmediate(800, 600, false, 0));
    EXPECT_TRUE(log.Contains("requesting resize 800 x 600\n")) << log.Text();
    const std::string geometry = WaitForGeometry("800", "600");
    EXPECT_NE(geometry.find("Width: 800"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Height: 600"), std::string::npos) << geometry;
    EXPECT_EQ(PlayerPrefsStore::GetInt("Screenmanager Resolution Width", 0), 800);
    EXPECT_EQ(PlayerPrefsStore::GetInt("Screenmanager Resolution Height", 0), 600);
}

TEST_F(WindowTest, TheSystemWindowInfoNamesTheXDisplayAndWindow)
{
    ASSERT_TRUE(Screen().InitializeWindow(320, 240, false, -1, false));
    const SystemWindowInfo info = GetSystemWindowInfo(Screen().GetWindow());
    EXPECT_EQ(info.kind, kSystemWindowX11);
    EXPECT_NE(info.display, 0u);
    EXPECT_NE(info.window, 0u);
    EXPECT_EQ(info.surface, 0u);
    LogCapture log;
    const SystemWindowInfo none = GetSystemWindowInfo(nullptr);
    EXPECT_EQ(none.kind, kSystemWindowNone);
    EXPECT_EQ(none.window, 0u);
    EXPECT_EQ(log.Text().rfind("Error getting system window info: ", 0), 0u) << log.Text();
}

TEST_F(WindowTest, TheLadderFindsTheHighestCoreProfileTheDriverGives)
{
    const struct
    {
        const char* driver;
        bool made;
        int32_t version;
    } cases[] = {{nullptr, true, 12}, {"4.1", true, 8}, {"3.1", false, 0}};
    ASSERT_TRUE(Screen().InitializeWindow(320, 240, false, -1, false));
    for (const auto& c : cases)
    {
        if (!DriverIs(c.driver))
            continue;
        SCOPED_TRACE(c.driver != nullptr ? c.driver : "as it is");
        SetGLContextVersion(kHighestGLVersion);
        LogCapture log;
        CreateMasterGLContext(kHighestGLVersion, Screen().GetWindow());
        EXPECT_EQ(HasMasterGLContext(), c.made);
        EXPECT_EQ(GetMasterGLVersion(), c.version);
        if (c.made)
            EXPECT_EQ(log.Text().rfind("New context ", 0), 0u) << log.Text();
        else
            EXPECT_EQ(log.Text(), "Unable to find a supported OpenGL core profile\n");
        return;
    }
    GTEST_SKIP() << "no case for the driver limit " << DriverVersionOverride();
}

extern "C" char** environ;

// A window manager makes fullscreen real: it gives the window the screen.
class WindowManagerTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (RunTool("command -v openbox").empty())
            GTEST_SKIP() << "no window manager";
        // The last manager's check window may still be named on the root: the
        // wait below must see this one's, or the window opens while it starts.
        RunTool("xprop -root -remove _NET_SUPPORTING_WM_CHECK");
        char program[] = "openbox";
        char* arguments[] = {program, nullptr};
        ASSERT_EQ(posix_spawnp(&m_WindowManager, "openbox", nullptr, nullptr, arguments, environ), 0);
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            if (RunTool("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos)
            {
                // The manager names its check window before it takes over the
                // screen; a window opened in between stays unmanaged, and the
                // video layer then waits for ever on the manager's answer.
                usleep(750 * 1000);
                return;
            }
            usleep(50 * 1000);
        }
        FAIL() << "the window manager did not start";
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        if (m_WindowManager > 0)
        {
            kill(m_WindowManager, SIGTERM);
            waitpid(m_WindowManager, nullptr, 0);
        }
    }

    pid_t m_WindowManager = 0;
};

TEST_F(WindowManagerTest, AFullscreenStartOpensAtTheDesktopSize)
{
    ASSERT_TRUE(Screen().InitializeWindow(-1, -1, true, -1, false));
    const std::string geometry = WaitForGeometry("1920", "1080");
    EXPECT_NE(geometry.find("Width: 1920"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Height: 1080"), std::string::npos) << geometry;
    EXPECT_TRUE(Screen().IsFullscreen());
}

TEST_F(WindowManagerTest, ADownscaledFullscreenRendersAt1280By720InTheDesktopSizedWindow)
{
    InstalledRendererDevice gl(kGfxRendererOpenGLCore);
    ASSERT_TRUE(Screen().InitializeWindow(800, 600, false, -1, false));
    LogCapture log;
    ASSERT_TRUE(Screen().SetResolutionImmediate(1280, 720, true, 0));
    EXPECT_TRUE(log.Contains("Setting up downscaled viewport at 1280 x 720\n")) << log.Text();
    const std::string geometry = WaitForGeometry("1920", "1080");
    EXPECT_NE(geometry.find("Width: 1920"), std::string::npos) << geometry;
    EXPECT_EQ(Screen().GetWidth(), 1280);
    EXPECT_EQ(Screen().GetHeight(), 720);
    // Back to a window: the window manager gives the window its size back.
    ASSERT_TRUE(Screen().SetResolutionImmediate(1024, 768, false, 0));
    const std::string windowed = WaitForGeometry("1024", "768");
    EXPECT_NE(windowed.find("Width: 1024"), std::string::npos) << windowed;
    EXPECT_FALSE(Screen().HasDownscaledViewport());
}

using GLClearColorFunction = void (*)(float, float, float, float);
using GLClearFunction = void (*)(unsigned int);
using GLReadPixelsFunction = void (*)(int, int, int, int, unsigned int, unsigned int, void*);
using GLReadBufferFunction = void (*)(unsigned int);

class GLContextTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (DriverIs("3.1"))
            GTEST_SKIP() << "the driver gives no core profile";
        ASSERT_TRUE(Screen().InitializeWindow(64, 48, false, -1, false));
        SetGLContextVersion(kHighestGLVersion);
        CreateMasterGLContext(kHighestGLVersion, Screen().GetWindow());
        ASSERT_TRUE(HasMasterGLContext());
    }
};

TEST_F(GLContextTest, TheMainWindowContextClearsPresentsAndReadsBack)
{
    GLContext* context = CreateGLContext(Screen().GetWindow());
    ASSERT_NE(context, nullptr);
    EXPECT_NE(context->handle, GetMasterGLContext()->handle);
    SetCurrentGLContext(context);
    ASSERT_TRUE(ActivateCurrentGLContext());
    EXPECT_EQ(GetSDLCurrentGLContext(), context->handle);
    auto clearColor = reinterpret_cast<GLClearColorFunction>(GetGLProcAddress("glClearColor"));
    auto clear = reinterpret_cast<GLClearFunction>(GetGLProcAddress("glClear"));
    auto readPixels = reinterpret_cast<GLReadPixelsFunction>(GetGLProcAddress("glReadPixels"));
    auto readBuffer = reinterpret_cast<GLReadBufferFunction>(GetGLProcAddress("glReadBuffer"));
    ASSERT_TRUE(clearColor && clear && readPixels && readBuffer);
    clearColor(1.0f, 0.5f, 0.0f, 1.0f);
    clear(0x4000);
    unsigned char back[4] = {};
    readPixels(10, 10, 1, 1, 0x1908, 0x1401, back);
    EXPECT_EQ(back[0], 255);
    EXPECT_NEAR(back[1], 128, 1);
    EXPECT_EQ(back[2], 0);
    const uint64_t swaps = GetGLSwapCount();
    PresentCurrentGLContext();
    EXPECT_EQ(GetGLSwapCount(), swaps + 1);
    // The window library's own clear, used after the downscaled blit.
    ClearGLFramebuffer(0.0f, 0.0f, 0.0f, 1.0f);
    readBuffer(0x0405);
    readPixels(10, 10, 1, 1, 0x1908, 0x1401, back);
    EXPECT_EQ(back[0], 0);
    EXPECT_EQ(back[3], 255);
}

TEST_F(GLContextTest, DeletingTheCurrentContextMakesTheMasterCurrentAndTheMasterIsRefused)
{
    GLContext* context = CreateGLContext(Screen().GetWindow());
    ASSERT_NE(context, nullptr);
    SetCurrentGLContext(context);
    ASSERT_TRUE(ActivateCurrentGLContext());
    DeleteGLContext(context);
    EXPECT_EQ(context, nullptr);
    ASSERT_EQ(GetCurrentGLContext(), GetMasterGLContext());
    EXPECT_EQ(GetSDLCurrentGLContext(), GetMasterGLContext()->handle);

    LogCapture log;
    GLContext* master = GetMasterGLContext();
    DeleteGLContext(master);
    EXPECT_TRUE(log.Contains("GetMasterGraphicsContext() == contextHandle")) << log.Text();
    EXPECT_EQ(master, GetMasterGLContext()) << "the master stays";
    EXPECT_TRUE(HasMasterGLContext());
    GLContext* none = nullptr;
    DeleteGLContext(none);
    SetCurrentGLContext(nullptr);
}

TEST_F(GLContextTest, ReleasingInDirectModeKeepsTheContextAndAcquiringNeedsACurrentContext)
{
    EXPECT_FALSE(AcquireGLContextOnThisThread()) << "no current context";
    SetCurrentGLContext(GetMasterGLContext());
    ASSERT_TRUE(AcquireGLContextOnThisThread());
    ASSERT_EQ(GetGfxThreadingMode(), kGfxThreadingModeDirect);
    ReleaseGLContextOnThisThread();
    EXPECT_EQ(GetSDLCurrentGLContext(), GetMasterGLContext()->handle);
    bool lost = true;
    EXPECT_TRUE(QueryGLContextLost(lost));
    EXPECT_FALSE(lost);
    SetSwapIntervalForContext(GetMasterGLContext(), 0);
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
    SetCurrentGLContext(nullptr);
}

TEST_F(GLContextTest, AnAdditionalDisplayWindowHasItsOwnContextAndPresents)
{
    ASSERT_GE(GetDisplayCount(), 1);
    DisplayInfo display = *GetDisplayInfo(0);
    display.renderingWidth = 200;
    display.renderingHeight = 150;
    DisplayWindowGL window;
    EXPECT_FALSE(window.Present()) << "no window yet";
    ASSERT_TRUE(window.Create(display, 0));
    ASSERT_NE(window.GetWindow(), nullptr);
    ASSERT_NE(window.GetContext(), nullptr);
    SDL_Window* first = window.GetWindow();
    EXPECT_TRUE(window.Create(display, 0)) << "made once";
    EXPECT_EQ(window.GetWindow(), first);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(first, &width, &height);
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 150);
    EXPECT_EQ(SDL_GetWindowFlags(first) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u) << "display 0 is windowed";
    const uint64_t swaps = GetGLSwapCount();
    EXPECT_TRUE(window.Present());
    EXPECT_EQ(GetSDLCurrentGLContext(), window.GetContext()->handle);
    EXPECT_EQ(GetGLSwapCount(), swaps) << "the main window's count is not this window's";
    window.Destroy();
    EXPECT_EQ(window.GetContext(), nullptr);
    MakeSDLGLContextCurrent(Screen().GetWindow(), GetMasterGLContext()->handle);
    DestroySDLWindow(first);
}
// SDL's colour-cursor calls as the layer makes them: the test binary links
// with SDL_CreateColorCursor wrapped.
struct ColorCursorCalls
{
    int count = 0;
    int hotspotX = -1;
    int hotspotY = -1;
};
ColorCursorCalls g_ColorCursorCalls;
} // namespace

extern "C" SDL_Cursor* __real_SDL_CreateColorCursor(SDL_Surface* surface, int hotspotX, int hotspotY);
extern "C" SDL_Cursor* __wrap_SDL_CreateColorCursor(SDL_Surface* surface, int hotspotX, int hotspotY)
{
    ++g_ColorCursorCalls.count;
    g_ColorCursorCalls.hotspotX = hotspotX;
    g_ColorCursorCalls.hotspotY = hotspotY;
    return __real_SDL_CreateColorCursor(surface, hotspotX, hotspotY);
}

namespace
{
// A texture of one colour with the GPU texture ID a device would give it.
class CursorTexture final : public Texture
{
public:
    CursorTexture(int size, TextureID id) : Texture(kMemTexture, kObjectCreateNormal), m_Size(size)
    {
        SetTextureID(id);
    }
    int GetGPUWidth() const override { return m_Size; }
    int GetGPUHeight() const override { return m_Size; }
    bool HasMipMap() const override { return false; }
    bool ExtractImage(ImageReference* image, int, bool) const override
    {
        std::memset(image->GetImageData(), 0xC0, static_cast<size_t>(image->GetRowBytes() * image->GetHeight()));
        return true;
    }
    void AwakeAfterLoad(int32_t) override {}

private:
    int m_Size;
};

TEST_F(WindowTest, HardwareCursorsAreMadeOncePerTextureAndHotSpotAndNullRestoresTheSystemCursor)
{
    ASSERT_TRUE(Screen().InitializeWindow(64, 48, false, -1, false));
    ReleaseCursors();
    EXPECT_EQ(GetCachedCursorCount(), 0u) << "a release before any cursor leaves no manager";
    SDL_Cursor* system = SDL_GetCursor();
    SetDefaultCursor(nullptr, Vector2f(0.0f, 0.0f));
    CursorTexture small(16, 101);
    CursorTexture large(48, 102);
    g_ColorCursorCalls = ColorCursorCalls{};

    SetCursor(&small, Vector2f(3.9f, 7.2f), 0);
    SDL_Cursor* first = SDL_GetCursor();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, system);
    EXPECT_EQ(g_ColorCursorCalls.count, 1);
    EXPECT_EQ(g_ColorCursorCalls.hotspotX, 3) << "the hot spot is truncated";
    EXPECT_EQ(g_ColorCursorCalls.hotspotY, 7);
    SetCursor(&small, Vector2f(3.9f, 7.2f), 0);
    EXPECT_EQ(SDL_GetCursor(), first) << "the same texture and hot spot reuse their cursor";
    EXPECT_EQ(g_ColorCursorCalls.count, 1);
    EXPECT_EQ(GetCachedCursorCount(), 1u);
    SetCursor(&small, Vector2f(4.4f, 7.2f), 0);
    EXPECT_NE(SDL_GetCursor(), first) << "a hot spot half a pixel away makes another";
    EXPECT_EQ(g_ColorCursorCalls.count, 2);
    EXPECT_EQ(GetCachedCursorCount(), 1u) << "which replaces the first in the cache";
    SetCursor(&large, Vector2f(0.0f, 0.0f), 0);
    EXPECT_EQ(GetCachedCursorCount(), 2u);
    EXPECT_EQ(GetCursorHotspot().x, 0.0f);

    SetCursor(nullptr, Vector2f(9.0f, 9.0f), 0);
    EXPECT_EQ(SDL_GetCursor(), system) << "no texture: the default, here the system cursor";
    EXPECT_EQ(GetSoftwareCursorTexture(), nullptr);

    // A software cursor hides the system one and draws no SDL cursor of its own.
    const int madeBefore = g_ColorCursorCalls.count;
    SetCursor(&large, Vector2f(2.0f, 5.0f), 1);
    EXPECT_EQ(g_ColorCursorCalls.count, madeBefore);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(GetCursorHotspot().y, 5.0f);
    SDL_ShowCursor(SDL_ENABLE);
    ReleaseCursors();
    EXPECT_EQ(GetCachedCursorCount(), 0u);
}

TEST_F(WindowTest, TheClipboardTextComesBackAsTheEnginesText)
{
    ASSERT_TRUE(Screen().InitializeWindow(64, 48, false, -1, false));
    ASSERT_TRUE(SetClipboardText(EngineString("copied \xC3\xA9"))) << SDL_GetError();
    EXPECT_STREQ(GetClipboardText().c_str(), "copied \xC3\xA9");
}
} // namespace
