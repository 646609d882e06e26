#include "Platform/Linux/ScreenManager.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "Platform/Linux/Displays.h"
#include "Platform/Linux/GLContext.h"
#include "Platform/Linux/GraphicsContextHold.h"
#include "Platform/Linux/SDLEventPump.h"
#include "Platform/Linux/SDLStartup.h"
#include "Platform/Linux/SDLWindow.h"
#include "Platform/Linux/SDLWindowCalls.h"
#include "Platform/Linux/ScreenInputCalls.h"
#include "Platform/Linux/ScreenPlayerCalls.h"
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/VRModuleInterface.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/GfxDevice/RenderTargetSetup.h"
#include "Runtime/GfxDevice/opengles/GLWindowOperations.h"
#include "Runtime/GfxDevice/vulkan/VulkanWindowTarget.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/QualitySetting.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/FastPropertyName.h"
#include "Runtime/Rendering/Material.h"
#include "Runtime/Rendering/ScriptMapper.h"
#include "Runtime/Rendering/Texture/LowerResBlitTexture.h"

namespace
{
// Main thread only.
ScreenManagerLinux* gScreenManager = nullptr;

constexpr char kWidthPreference[] = "Screenmanager Resolution Width";
constexpr char kHeightPreference[] = "Screenmanager Resolution Height";
constexpr char kFullscreenPreference[] = "Screenmanager Is Fullscreen mode";
constexpr char kMonitorPreference[] = "OrvixSelectMonitor";
constexpr char kIconFile[] = "Resources/OrvixPlayer.png";
constexpr int32_t kListedRefreshRate = 60;
constexpr uint32_t kLowerResBlitHideFlags = 61;
// Colour, depth and stencil each, as the back-buffer size record counts them.
constexpr int32_t kBackBufferBytesPerPixel = 4;
constexpr char kLowerResBlitShaderName[] = "Hidden/BlitCopy";
// The sRGB and plain 8-bit colour formats of the downscaled surface.
constexpr RenderTextureFormat kLinearDownscaleFormat = 2052;
constexpr RenderTextureFormat kGammaDownscaleFormat = 2048;
constexpr DepthBufferFormat kDownscaleDepthFormat = 2;
constexpr uint32_t kDownscaleDepthFlags = 2048;
constexpr TextureDimension kDimension2D = 2;
constexpr uint32_t kBackBufferTargetFlags = 16;

struct ListedSize
{
    int32_t width;
    int32_t height;
};

constexpr ListedSize kListedSizes[] = {
    {640, 480},     {720, 480},     {768, 480},     {800, 480},     {854, 480},     {960, 540},     {1024, 576},
    {800, 600},     {1024, 600},    {960, 640},     {1024, 640},    {1136, 640},    {960, 720},     {1152, 720},
    {1280, 720},    {1024, 768},    {1152, 768},    {1280, 768},    {1366, 768},    {1280, 800},    {1152, 864},
    {1280, 864},    {1440, 900},    {1600, 900},    {1280, 960},    {1440, 960},    {1280, 1024},   {1600, 1024},
    {1400, 1050},   {1680, 1050},   {1920, 1080},   {2560, 1080},   {2048, 1152},   {1600, 1200},   {1920, 1200},
    {1792, 1344},   {1856, 1392},   {1920, 1440},   {2160, 1440},   {2304, 1440},   {2560, 1440},   {3440, 1440},
    {2048, 1536},   {2560, 1600},   {2880, 1800},   {3200, 1800},   {2560, 1920},   {2560, 2048},   {3200, 2048},
    {3840, 2160},   {4096, 2160},   {5120, 2160},   {3200, 2400},   {3840, 2400},   {3200, 2560},   {4096, 2560},
    {5120, 2880},   {4096, 3072},   {5120, 3200},   {5760, 3240},   {5120, 4096},   {6400, 4096},   {7680, 4320},
    {10080, 4320},  {6400, 4800},   {7680, 4800},   {8192, 5120},   {15360, 8640},  {30720, 17280}, {61440, 34560},
    {122880, 69120},
};
static_assert(sizeof(kListedSizes) / sizeof(kListedSizes[0]) == 71);

bool IsRunningHeadless()
{
    return IsBatchMode() || GetForcedGfxRenderer() == kGfxRendererNull;
}

int32_t CurrentRenderer()
{
    return IsGfxDeviceCreated() ? GetGfxDevice().GetRenderer() : kGfxRendererNone;
}

const QualitySetting* CurrentQualityLevel()
{
    const ScreenPlayerCalls& player = GetScreenPlayerCalls();
    return player.currentQualityLevel != nullptr ? player.currentQualityLevel() : nullptr;
}

void SavePreference(const char* key, int32_t value)
{
    const ScreenPlayerCalls& player = GetScreenPlayerCalls();
    if (player.setPreferenceInt != nullptr)
        player.setPreferenceInt(key, value);
}

EngineString PlayerDataFolder()
{
    const ScreenPlayerCalls& player = GetScreenPlayerCalls();
    return player.dataFolder != nullptr ? player.dataFolder() : EngineString();
}

// The back buffer as the device's render target.
void MakeBackBufferActive()
{
    if (!IsGfxDeviceCreated())
        return;
    GfxDevice& device = GetGfxDevice();
    SurfaceRecord* color = device.GetBackBufferColorSurface();
    SurfaceRecord* depth = device.GetBackBufferDepthSurface();
    if (color == nullptr || depth == nullptr)
        return;
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = 1;
    setup.flags = kBackBufferTargetFlags;
    device.SetRenderTargets(setup);
}

// The device keeps its own back-buffer records and copies into them: the
// saved back buffer is a copy of its own.
SurfaceRecord* CopyOfSurface(GfxDevice& device, SurfaceRecord* source, bool color)
{
    if (source == nullptr)
        return nullptr;
    SurfaceRecord* copy = device.AllocRenderSurface(color);
    if (copy != nullptr)
        device.CopySurfaceRecord(copy, source);
    return copy;
}

void PutBackSavedBackBuffer(GfxDevice& device, SurfaceRecord*& color, SurfaceRecord*& depth)
{
    device.SetBackBufferColorDepthSurface(color, depth);
    for (SurfaceRecord** saved : {&color, &depth})
    {
        if (*saved != nullptr)
            device.DeallocRenderSurface(*saved);
        *saved = nullptr;
    }
}

bool IsStereoRequested()
{
    if (VRModuleInterface* vr = GetVRInterface())
        return vr->WantsStereoOutput();
    return HasCommandLineOption(EngineString("enable-stereoscopic3d"));
}
} // namespace

// ---- ScreenManager ----

void ScreenManager::RequestResolution(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullscreen = fullscreen ? 1 : 0;
    m_RequestedRefreshRate = refreshRate;
}

void ScreenManager::ResolvePending(int32_t& width, int32_t& height, bool& fullscreen, int32_t& refreshRate) const
{
    refreshRate = m_RequestedRefreshRate != -1 ? m_RequestedRefreshRate : GetCurrentResolution().refreshRate;
    fullscreen = m_RequestedFullscreen != -1 ? m_RequestedFullscreen == 1 : IsFullscreen();
    height = m_RequestedHeight != -1 ? m_RequestedHeight : GetHeight();
    width = m_RequestedWidth != -1 ? m_RequestedWidth : GetWidth();
}

bool ScreenManager::ApplyRequestedResolution()
{
    if (m_RequestedWidth == -1 && m_RequestedHeight == -1 && m_RequestedFullscreen == -1 &&
        m_RequestedRefreshRate == -1)
        return false;
    int32_t width = 0;
    int32_t height = 0;
    bool fullscreen = false;
    int32_t refreshRate = 0;
    ResolvePending(width, height, fullscreen, refreshRate);
    SetResolutionImmediate(width, height, fullscreen, refreshRate);
    m_RequestedWidth = -1;
    m_RequestedHeight = -1;
    m_RequestedFullscreen = -1;
    m_RequestedRefreshRate = -1;
    return true;
}

bool ScreenManager::SetResolutionImmediate(int32_t, int32_t, bool, int32_t)
{
    return false;
}

void ScreenManager::PrepareDisplayForRendering(int32_t) {}

void ScreenManager::GetResolutions(dynamic_array<Resolution>& out) const
{
    out.clear();
}

Resolution ScreenManager::GetCurrentResolution() const
{
    Resolution resolution;
    resolution.width = GetWidth();
    resolution.height = GetHeight();
    return resolution;
}

void ScreenManager::SetCursorVisible(bool) {}

void ScreenManager::SetCursorLock(int32_t) {}

void ScreenManager::SetCursorOverWindow(bool over)
{
    m_CursorOverWindow = over;
    SetCursorVisible(GetCursorVisible() && GetCursorLock() != 1);
}

Rectf ScreenManager::GetSafeArea() const
{
    return Rectf(0.0f, 0.0f, static_cast<float>(GetWidth()), static_cast<float>(GetHeight()));
}

void ScreenManager::ReapplyResolution()
{
    int32_t width = 0;
    int32_t height = 0;
    bool fullscreen = false;
    int32_t refreshRate = 0;
    ResolvePending(width, height, fullscreen, refreshRate);
    RequestResolution(width, height, fullscreen, refreshRate);
}

void ScreenManager::SetOrientationEnabled(uint32_t bits, bool enabled)
{
    if (enabled)
        m_EnabledOrientations |= bits;
    else
        m_EnabledOrientations &= ~bits;
}

void ScreenManager::SetFullscreenFromScript(bool fullscreen)
{
    const bool pending = m_RequestedFullscreen != -1 ? m_RequestedFullscreen == 1 : IsFullscreen();
    if (pending != fullscreen)
        SetRequestedFullscreen(fullscreen);
}

void ScreenManager::SetFocus(bool focus)
{
    m_HasFocus = focus;
    if (!focus)
        SetCursorLock(0);
}

void ScreenManager::SetAllowCursorLock(bool allow)
{
    m_AllowCursorLock = allow;
    if (!allow)
        SetCursorLock(0);
}

void ScreenManager::UpdateCursorOverWindow()
{
    const ScreenInputCalls& input = GetScreenInputCalls();
    float x = 0.0f;
    float y = 0.0f;
    if (input.getMousePosition == nullptr || !input.getMousePosition(x, y))
        return;
    const float width = static_cast<float>(GetWidth());
    const float height = static_cast<float>(GetHeight());
    SetCursorOverWindow(x >= 0.0f && x < width && y >= 0.0f && y < height);
}

void ScreenManager::GetTargetDisplaySize(int32_t displayIndex, float& width, float& height) const
{
    if (displayIndex == 0)
    {
        width = static_cast<float>(GetWidth());
        height = static_cast<float>(GetHeight());
        return;
    }
    if (const DisplayInfo* display = GetDisplayInfo(displayIndex))
    {
        width = static_cast<float>(display->renderingWidth);
        height = static_cast<float>(display->renderingHeight);
    }
}

int32_t ScreenManager::FindClosestResolution(const dynamic_array<Resolution>& list, int32_t width, int32_t height)
{
    int32_t best = -1;
    int64_t bestDistance = 0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const int64_t distance = std::llabs(static_cast<int64_t>(list[i].width) - width) +
                                 std::llabs(static_cast<int64_t>(list[i].height) - height);
        if (best == -1 || distance < bestDistance)
        {
            best = static_cast<int32_t>(i);
            bestDistance = distance;
        }
    }
    return best;
}

LowerResBlitTexture* ScreenManager::GetLowerResBlitTexture()
{
    if (m_LowerResBlitTexture == nullptr && GetObjectRegistry() != nullptr)
        m_LowerResBlitTexture = LowerResBlitTexture::Create(kLowerResBlitHideFlags);
    return m_LowerResBlitTexture;
}

int32_t ScreenManager::SetupLowerResBlit()
{
    LowerResBlitTexture* texture = GetLowerResBlitTexture();
    if (texture == nullptr)
        return 0;
    texture->SetSize(GetWidth(), GetHeight());
    if (m_LowerResBlitMaterial == nullptr)
    {
        ScriptMapper* mapper = GetScriptMapper();
        Shader* shader = mapper != nullptr ? mapper->FindShader(kLowerResBlitShaderName) : nullptr;
        m_LowerResBlitMaterial = Material::CreateMaterial(shader, kLowerResBlitHideFlags);
        if (m_LowerResBlitMaterial == nullptr)
            return 0;
        FastPropertyName mainTexture;
        mainTexture.Init("_MainTex");
        m_LowerResBlitMaterial->SetTexture(mainTexture, texture);
    }
    return m_LowerResBlitMaterial->SetPass(0);
}

void ScreenManager::DestroyLowerResBlitObjects()
{
    // After the object store's end the objects went with it.
    if (GetObjectRegistry() != nullptr)
    {
        Material::DestroyMaterial(m_LowerResBlitMaterial);
        if (m_LowerResBlitTexture != nullptr)
            DestroySingleObject(m_LowerResBlitTexture);
    }
    m_LowerResBlitMaterial = nullptr;
    m_LowerResBlitTexture = nullptr;
}

// ---- ScreenManagerLinux ----

ScreenManagerLinux::~ScreenManagerLinux()
{
    DestroyWindow();
    DestroyLowerResBlitObjects();
}

void ScreenManagerLinux::DestroyWindow()
{
    // Without a device, with the null one or after SDL's end, SDL's own
    // shutdown takes the window.
    const bool ownsTeardown = IsGfxDeviceCreated() && CurrentRenderer() != kGfxRendererNull && IsSDLVideoStarted();
    if (ownsTeardown && m_Window != nullptr)
    {
        ReleaseDownscaledViewport();
        DestroySDLWindow(m_Window);
    }
    m_Window = nullptr;
}

void ScreenManagerLinux::ReadDesktopMode(int32_t display)
{
    // A failing query leaves the fields as they were.
    const DisplaySource& source = GetDisplaySource();
    if (source.desktopMode != nullptr)
        source.desktopMode(std::max(display, 0), m_DesktopWidth, m_DesktopHeight, m_DesktopRefreshRate);
    LogPrintf("Desktop is %d x %d @ %d Hz\n", m_DesktopWidth, m_DesktopHeight, m_DesktopRefreshRate);
}

bool ScreenManagerLinux::InitializeWindow(int32_t width, int32_t height, bool fullscreen, int32_t displayIndex,
                                          bool popupWindow)
{
    m_PopupWindow = popupWindow;
    m_DisplayIndex = displayIndex;
    const bool stereo = IsStereoRequested();
    if (!IsGfxDeviceCreated() || CurrentRenderer() == kGfxRendererOpenGLCore)
        SetWindowGLAttributes(stereo);
    m_Stereoscopic3D = stereo;
    ReadDesktopMode(displayIndex);
    if (width == -1 && height == -1 && fullscreen)
    {
        width = m_DesktopWidth;
        height = m_DesktopHeight;
    }
    else if (width < kMinimumSize || height < kMinimumSize)
    {
        LogPrintf("Invalid initial resolution %d x %d - forcing to %d x %d\n", width, height, kMinimumSize,
                  kMinimumSize);
        width = kMinimumSize;
        height = kMinimumSize;
    }
    const DisplaySource& source = GetDisplaySource();
    if (displayIndex >= 0 && source.origin != nullptr)
        source.origin(displayIndex, m_WindowX, m_WindowY);
    CreateMainWindow(width, height, fullscreen);
    m_Resolutions.clear();
    BuildResolutionList(m_DesktopWidth, m_DesktopHeight);
    return true;
}

void ScreenManagerLinux::CreateMainWindow(int32_t width, int32_t height, bool fullscreen)
{
    const PlayerSettings* settings = PlayerSettingsInstance();
    const char* title = settings != nullptr ? settings->productName.c_str() : "";
    const EngineString icon = JoinPath(PlayerDataFolder(), EngineString(kIconFile, sizeof(kIconFile) - 1, kMemString));
    const bool resizable = !fullscreen && settings != nullptr && settings->resizableWindow;
    SDL_Window* window =
        CreateSDLWindow(title, icon.c_str(), m_WindowX, m_WindowY, width, height, fullscreen, resizable);
    m_RenderWidth = m_WindowWidth = width;
    m_RenderHeight = m_WindowHeight = height;
    m_IsFullscreen = fullscreen;
    SetWindow(window);
}

void ScreenManagerLinux::SetWindow(SDL_Window* window)
{
    GraphicsContextHold hold;
    m_Window = window;
    if (CurrentRenderer() == kGfxRendererOpenGLCore && HasMasterGLContext())
        SetMasterGLContextWindow(window);
}

bool ScreenManagerLinux::InitializeHeadless()
{
    m_IsFullscreen = false;
    NotifyScreenSizeChanged(kHeadlessWidth, kHeadlessHeight, false, nullptr);
    return true;
}

void ScreenManagerLinux::BuildResolutionList(int32_t maxWidth, int32_t maxHeight)
{
    BuildResolutionList(m_Resolutions, maxWidth, maxHeight);
}

void ScreenManagerLinux::BuildResolutionList(dynamic_array<Resolution>& list, int32_t maxWidth, int32_t maxHeight)
{
    const PlayerSettings* settings = PlayerSettingsInstance();
    for (const ListedSize& size : kListedSizes)
    {
        if (size.width > maxWidth || size.height > maxHeight)
            continue;
        if (settings != nullptr && !settings->IsAspectRatioEnabled(size.width, size.height))
            continue;
        Resolution resolution;
        resolution.width = size.width;
        resolution.height = size.height;
        resolution.refreshRate = kListedRefreshRate;
        list.push_back(resolution);
    }
}

void ScreenManagerLinux::GetResolutions(dynamic_array<Resolution>& out) const
{
    out.clear();
    for (const Resolution& resolution : m_Resolutions)
        out.push_back(resolution);
}

Resolution ScreenManagerLinux::GetCurrentResolution() const
{
    Resolution resolution;
    resolution.width = m_DesktopWidth;
    resolution.height = m_DesktopHeight;
    resolution.refreshRate = m_DesktopRefreshRate;
    return resolution;
}

bool ScreenManagerLinux::SetResolutionImmediate(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate)
{
    LogPrintf("requesting resize %d x %d\n", width, height);
    if (IsRunningHeadless())
        return false;
    if (m_QualityLevel == nullptr)
        m_QualityLevel = CurrentQualityLevel();
    m_RefreshRate = refreshRate;
    const int32_t renderer = CurrentRenderer();
    const bool glCore = renderer == kGfxRendererOpenGLCore;
    if (!fullscreen)
    {
        m_UsingNativeResolution = false;
        MakeBackBufferActive();
        ReleaseDownscaledViewport();
        RestoreBackBuffer();
        LogPrintf("resizing window to %d x %d\n", width, height);
        if (m_IsFullscreen)
            SetWindowFullscreen(m_Window, false);
        SetWindowSize(m_Window, width, height);
        m_RenderWidth = m_WindowWidth = width;
        m_RenderHeight = m_WindowHeight = height;
        m_IsFullscreen = false;
    }
    else
    {
        int32_t targetWidth = width;
        int32_t targetHeight = height;
        if ((width < 0 && height < 0) || width >= m_DesktopWidth || height >= m_DesktopHeight)
        {
            LogPrintf("Using native desktop resolution %d x %d\n", m_DesktopWidth, m_DesktopHeight);
            m_UsingNativeResolution = true;
            targetWidth = m_DesktopWidth;
            targetHeight = m_DesktopHeight;
        }
        else
            m_UsingNativeResolution = false;
        MakeBackBufferActive();
        ReleaseDownscaledViewport();
        m_WindowWidth = m_DesktopWidth;
        m_WindowHeight = m_DesktopHeight;
        if (m_DesktopWidth < targetWidth || m_DesktopHeight < targetHeight)
            LogPrintf("Clamping fullscreen resolution to %d x %d\n", m_DesktopWidth, m_DesktopHeight);
        targetWidth = std::min(targetWidth, m_WindowWidth);
        targetHeight = std::min(targetHeight, m_WindowHeight);
        RestoreBackBuffer();
        LogPrintf("requesting fullscreen %d x %d at %d Hz\n", targetWidth, targetHeight, refreshRate);
        m_RenderWidth = targetWidth;
        m_RenderHeight = targetHeight;
        m_IsFullscreen = true;
        SetWindowFullscreen(m_Window, true);
        if (glCore && (targetWidth < m_WindowWidth || targetHeight < m_WindowHeight))
            SetupDownscaledViewport(targetWidth, targetHeight);
    }
    m_QualityLevel = CurrentQualityLevel();
    ReadDesktopMode(m_DisplayIndex);
    GLContext* context = nullptr;
    if (glCore)
        context = GetCurrentGLContext();
    else if (renderer == kGfxRendererVulkan)
        RebuildVulkanSwapChain();
    ApplyResolutionChange(context, renderer);
    return true;
}

void ScreenManagerLinux::RebuildVulkanSwapChain()
{
    VulkanWindowTarget* target = GetVulkanWindowTarget();
    if (target == nullptr)
        return;
    VulkanSwapChainRequest request;
    request.window = m_Window;
    request.windowWidth = m_WindowWidth != 0 ? m_WindowWidth : m_RenderWidth;
    request.windowHeight = m_WindowHeight != 0 ? m_WindowHeight : m_RenderHeight;
    request.renderWidth = m_RenderWidth;
    request.renderHeight = m_RenderHeight;
    request.refreshRate = m_RefreshRate;
    request.fullscreen = m_IsFullscreen;
    request.reserved = 0;
    request.vSyncCount = m_QualityLevel != nullptr ? m_QualityLevel->vSyncCount : 0;
    VulkanSwapChainResult result;
    target->RebuildSwapChain(request, result);
}

void ScreenManagerLinux::OnWindowResized(int32_t width, int32_t height)
{
    if (AreDisplaysActivated())
        return;
    if (width == m_WindowWidth && height == m_WindowHeight)
        return;
    bool downscale = false;
    if (!m_IsFullscreen)
    {
        m_RenderWidth = m_WindowWidth = width;
        m_RenderHeight = m_WindowHeight = height;
    }
    else
    {
        LogPrintf("Changing real window size to %d x %d\n", width, height);
        m_WindowWidth = width;
        m_WindowHeight = height;
        if (m_UsingNativeResolution)
        {
            m_RenderWidth = width;
            m_RenderHeight = height;
        }
        else if (width > m_RenderWidth || height > m_RenderHeight)
            downscale = true;
        else
        {
            LogPrintf("Ignoring window size change to %dx%d : waiting for fullscreen at %dx%d\n", width, height,
                      m_RenderWidth, m_RenderHeight);
            return;
        }
    }
    const int32_t renderer = CurrentRenderer();
    if (renderer == kGfxRendererVulkan)
    {
        {
            GraphicsContextHold hold;
            RebuildVulkanSwapChain();
        }
        ApplyResolutionChange(GetCurrentGLContext(), kGfxRendererVulkan);
        return;
    }
    const bool glCoreFullscreen = m_IsFullscreen && renderer == kGfxRendererOpenGLCore;
    if (glCoreFullscreen)
        ReleaseDownscaledViewport();
    ApplyResolutionChange(GetCurrentGLContext(), renderer);
    if (glCoreFullscreen && downscale)
        SetupDownscaledViewport(m_RenderWidth, m_RenderHeight);
}

void ScreenManagerLinux::SaveScreenPreferences() const
{
    SavePreference(kWidthPreference, m_RenderWidth);
    SavePreference(kHeightPreference, m_RenderHeight);
    SavePreference(kFullscreenPreference, m_IsFullscreen ? 1 : 0);
    SavePreference(kMonitorPreference, m_DisplayIndex);
}

void ScreenManagerLinux::ApplyResolutionChange(GLContext* context, int32_t renderer)
{
    SaveScreenPreferences();
    if (renderer == kGfxRendererOpenGLCore)
        SetSwapIntervalForContext(context, m_QualityLevel != nullptr ? m_QualityLevel->vSyncCount : 0);
    NotifyScreenSizeChanged(m_RenderWidth, m_RenderHeight, m_IsFullscreen, context);
    ResetSDLInputAxes();
    SetCursorVisible(m_CursorVisibleRequested);
    SetCursorLock(m_CursorLockMode);
}

void ScreenManagerLinux::NotifyScreenSizeChanged(int32_t width, int32_t height, bool fullscreen, GLContext* context)
{
    GraphicsContextHold hold;
    if (context != nullptr && CurrentRenderer() == kGfxRendererOpenGLCore)
    {
        context->Activate(false);
        SetCurrentGLContext(context);
    }
    m_RenderWidth = width;
    m_RenderHeight = height;
    UpdateAutomaticCameraAspects(width, height);
    if (GfxDevice* device = GetGfxDeviceForThread())
        device->SetBackBufferSize(width, height, kBackBufferBytesPerPixel, kBackBufferBytesPerPixel,
                                  kBackBufferBytesPerPixel);
    GetEngineCallbacks().screenResized.Invoke(width, height, fullscreen);
}

void ScreenManagerLinux::SetCursorVisible(bool visible)
{
    m_CursorVisibleRequested = visible;
    bool decided = visible;
    if (!visible && !m_IsFullscreen && !m_CursorOverWindow)
        decided = true;
    if (decided == m_CursorVisibleApplied)
        return;
    if (decided != m_SDLCursorShown)
    {
        SetSDLCursorShown(decided);
        m_SDLCursorShown = decided;
    }
    m_CursorVisibleApplied = decided;
}

void ScreenManagerLinux::SetCursorLock(int32_t mode)
{
    // Locking needs the focus and the player's leave: without either the
    // pointer is let go whatever was asked.
    if (!m_HasFocus || !m_AllowCursorLock)
    {
        m_CursorLockMode = 0;
        SetRelativeMouseMode(false);
        CaptureMouse(false);
        return;
    }
    m_CursorLockMode = mode;
    switch (mode)
    {
    case 0:
        SetRelativeMouseMode(false);
        CaptureMouse(false);
        break;
    case 1:
        SetRelativeMouseMode(true);
        break;
    case 2:
        SetRelativeMouseMode(false);
        CaptureMouse(true);
        break;
    default:
        break;
    }
}

void ScreenManagerLinux::SetCurrentDisplay(int32_t displayIndex)
{
    if (m_DisplaysActivated || displayIndex == m_DisplayIndex)
        return;
    m_DisplayIndex = displayIndex;
    ReadDesktopMode(displayIndex);
    m_Resolutions.clear();
    BuildResolutionList(m_DesktopWidth, m_DesktopHeight);
    SavePreference(kMonitorPreference, displayIndex);
}

bool ScreenManagerLinux::ActivateDisplays()
{
    if (m_DisplaysActivationTried)
        return m_DisplaysActivated;
    m_DisplaysActivationTried = true;
    int32_t width = m_RenderWidth;
    int32_t height = m_RenderHeight;
    if (const DisplayInfo* display = GetDisplayInfo(0))
    {
        width = display->renderingWidth;
        height = display->renderingHeight;
    }
    m_DisplaysActivated = SetResolutionImmediate(width, height, true, 0);
    return m_DisplaysActivated;
}

Vector2f ScreenManagerLinux::WindowToRenderPosition(Vector2f position) const
{
    if (m_WindowWidth == 0 || m_WindowHeight == 0)
        return position;
    return Vector2f(position.x * static_cast<float>(m_RenderWidth) / static_cast<float>(m_WindowWidth),
                    position.y * static_cast<float>(m_RenderHeight) / static_cast<float>(m_WindowHeight));
}

void ScreenManagerLinux::SetupDownscaledViewport(int32_t width, int32_t height)
{
    LogPrintf("Setting up downscaled viewport at %d x %d\n", m_RenderWidth, m_RenderHeight);
    GraphicsContextHold hold;
    if (!IsGfxDeviceCreated())
        return;
    GfxDevice& device = GetGfxDevice();
    const PlayerSettings* settings = PlayerSettingsInstance();
    const bool linear = settings != nullptr && settings->GetColorSpace() == 1;
    m_DownscaleColor = device.CreateRenderColorSurface(0, width, height, 1, 1, kDimension2D,
                                                       linear ? kLinearDownscaleFormat : kGammaDownscaleFormat, 0);
    m_DownscaleDepth = device.CreateRenderDepthSurface(0, width, height, 1, 1, kDimension2D, kDownscaleDepthFormat,
                                                       kDownscaleDepthFlags);
    m_SavedBackBufferColor = CopyOfSurface(device, device.GetBackBufferColorSurface(), true);
    m_SavedBackBufferDepth = CopyOfSurface(device, device.GetBackBufferDepthSurface(), false);
    device.SetBackBufferColorDepthSurface(m_DownscaleColor, m_DownscaleDepth);
    MakeBackBufferActive();
}

void ScreenManagerLinux::RestoreBackBuffer()
{
    GraphicsContextHold hold;
    if (!IsGfxDeviceCreated())
        return;
    if (m_SavedBackBufferColor != nullptr)
    {
        PutBackSavedBackBuffer(GetGfxDevice(), m_SavedBackBufferColor, m_SavedBackBufferDepth);
        MakeBackBufferActive();
    }
    else if (CurrentRenderer() == kGfxRendererOpenGLCore)
        BindGLWindowFramebuffer();
}

bool ScreenManagerLinux::ReleaseDownscaledViewport()
{
    if (!IsGfxDeviceCreated())
        return false;
    GfxDevice& device = GetGfxDevice();
    if (m_SavedBackBufferColor != nullptr)
        PutBackSavedBackBuffer(device, m_SavedBackBufferColor, m_SavedBackBufferDepth);
    MakeBackBufferActive();
    if (m_DownscaleColor != nullptr)
        device.DestroyRenderSurface(m_DownscaleColor);
    if (m_DownscaleDepth != nullptr)
        device.DestroyRenderSurface(m_DownscaleDepth);
    m_DownscaleColor = nullptr;
    m_DownscaleDepth = nullptr;
    if (m_LowerResBlitTexture == nullptr)
        return false;
    // The screen texture holds no pixels of its own: what the device keeps
    // under its ID is dropped.
    device.DeleteTexture(m_LowerResBlitTexture->GetTextureID());
    return true;
}

void ScreenManagerLinux::BlitDownscaledViewport()
{
    if (m_DownscaleColor == nullptr)
        return;
    BlitGLFramebufferToWindow(m_RenderWidth, m_RenderHeight, m_WindowWidth, m_WindowHeight);
    ClearGLFramebuffer(0.0f, 0.0f, 0.0f, 1.0f);
}

// ---- the one instance ----

ScreenManagerLinux& GetScreenManager()
{
    return *gScreenManager;
}

ScreenManagerLinux* GetScreenManagerPtr()
{
    return gScreenManager;
}

void CreateScreenManager()
{
    if (gScreenManager != nullptr)
        return;
    void* memory = AllocateMemory(sizeof(ScreenManagerLinux), alignof(ScreenManagerLinux), kMemManager);
    if (memory == nullptr)
    {
        LogPrintf("Unable to allocate the screen manager\n");
        return;
    }
    gScreenManager = new (memory) ScreenManagerLinux();
}

void ReleaseScreenManager()
{
    if (gScreenManager == nullptr)
        return;
    gScreenManager->~ScreenManagerLinux();
    FreeMemory(gScreenManager, kMemManager);
    gScreenManager = nullptr;
}
