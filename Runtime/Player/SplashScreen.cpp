#include "Runtime/Player/SplashScreen.h"

#include <algorithm>
#include <cmath>

#include "Platform/Linux/ScreenManager.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/VRModuleInterface.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/SavedDeviceMatrices.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Objects/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Player/ElapsedWallClock.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Rendering/2D/Sprite.h"
#include "Runtime/Rendering/FastPropertyName.h"
#include "Runtime/Rendering/Material.h"
#include "Runtime/Rendering/ScriptMapper.h"
#include "Runtime/Rendering/Texture/BuiltinTextures.h"
#include "Runtime/Rendering/Texture/Texture2D.h"

namespace
{
constexpr char kEngineLogoName[] = "OrvixSplash-cube.png";
constexpr char kSplashShaderName[] = "Hidden/Internal-GUITexture";
// Hidden and never saved: the material is the splash's own.
constexpr uint32_t kSplashMaterialHideFlags = 61;
constexpr double kMinimumLogoSeconds = 2.0;
constexpr double kFadeOutSeconds = 0.5;
constexpr float kLogoFadeSeconds = 0.8f;
constexpr float kEngineLogoStripHeight = 0.21f;
constexpr float kEngineLogoStripCentre = 0.275f;
constexpr float kLogoSize = 0.8f;
constexpr float kZoomScale = 0.05f;
constexpr ColorRGBA kWhite(1, 1, 1, 1);
constexpr ColorRGBA kBlack(0, 0, 0, 1);
// The renderers whose back buffers take linear values in the linear space.
constexpr int32_t kLinearRendererA = 16;
constexpr int32_t kLinearRendererB = 21;

struct SplashState
{
    SplashScreen::State state = SplashScreen::kNotStarted;
    bool paused = false;
    double pauseStart = 0;
    double phaseStart = 0;
    double splashStart = 0;
    double phaseDuration = 0;
    float totalDuration = 0;
    int32_t logoIndex = 0;
    Texture* currentTexture = nullptr;
    Rectf currentUV{0, 0, 0, 0};
    float currentAspect = 0;
    ColorRGBA currentColor = kWhite;
    Sprite* engineLogo = nullptr;
    float engineLogoAspect = 0;
    bool engineLogoBelow = false;
    float backgroundZoom = 0;
    float logoZoom = 0;
    // By instance ID: the registry may have freed the objects before the
    // runtime clean-up resets the splash.
    InstanceID materialID = 0;
};

SplashState g_Splash;
double (*g_Clock)() = &ElapsedWallClockSeconds;

// The material goes with the engine's other objects at shut-down.
void ResetSplashScreen(void*)
{
    SplashScreen::Reset();
}
const RegisterRuntimeInitializeAndCleanup s_SplashCleanup(nullptr, &ResetSplashScreen);

double Now()
{
    return g_Clock();
}

const SplashScreenSettings* Settings()
{
    const PlayerSettings* settings = PlayerSettingsInstanceOrNull();
    return settings != nullptr ? &settings->splashScreen : nullptr;
}

template<class T> T* Resolve(InstanceID id)
{
    if (id == 0)
        return nullptr;
    Object* object = FindInObjectRegistry(id);
    if (object == nullptr)
        object = LoadObjectByInstanceID(id);
    return dynamic_cast<T*>(object);
}

// Zero or broken sizes give 0, which the drawing takes as nothing to draw.
float Ratio(float width, float height)
{
    const float ratio = width / height;
    return std::isfinite(ratio) && ratio > 0 ? ratio : 0.0f;
}

// The sprite's texture and its area there in texture coordinates; false
// when the sprite cannot be drawn.
bool SpriteTextureArea(const Sprite& sprite, Texture*& texture, Rectf& uv)
{
    const Sprite::RenderData& data = sprite.GetRenderData();
    texture = data.texture;
    if (texture == nullptr)
        return false;
    const float width = static_cast<float>(texture->GetGPUWidth());
    const float height = static_cast<float>(texture->GetGPUHeight());
    if (!(width > 0) || !(height > 0))
        return false;
    uv = Rectf(data.textureRect.x / width, data.textureRect.y / height, data.textureRect.width / width,
               data.textureRect.height / height);
    return std::isfinite(uv.x) && std::isfinite(uv.y) && std::isfinite(uv.width) && std::isfinite(uv.height);
}

ColorRGBA EngineLogoColor(const SplashScreenSettings& settings)
{
    return settings.m_SplashScreenLogoStyle != 0 ? kWhite : kBlack;
}

double LogoSeconds(float duration)
{
    return std::max(static_cast<double>(duration), kMinimumLogoSeconds);
}

void SetupEngineLogo(const SplashScreenSettings& settings, const SplashScreenLogo* entry)
{
    g_Splash.phaseDuration = entry != nullptr ? LogoSeconds(entry->duration) : kMinimumLogoSeconds;
    g_Splash.currentAspect = g_Splash.engineLogoAspect;
    g_Splash.currentColor = EngineLogoColor(settings);
    if (g_Splash.engineLogo == nullptr ||
        !SpriteTextureArea(*g_Splash.engineLogo, g_Splash.currentTexture, g_Splash.currentUV))
        g_Splash.currentTexture = nullptr;
}

bool SetupLogo(const SplashScreenSettings& settings, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= settings.m_SplashScreenLogos.size())
    {
        g_Splash.currentTexture = nullptr;
        return false;
    }
    const SplashScreenLogo& entry = settings.m_SplashScreenLogos[static_cast<size_t>(index)];
    Sprite* sprite = Resolve<Sprite>(entry.logo.GetInstanceID());
    if (sprite != nullptr && sprite == g_Splash.engineLogo)
    {
        SetupEngineLogo(settings, &entry);
        return true;
    }
    g_Splash.currentTexture = nullptr;
    if (sprite != nullptr)
    {
        g_Splash.currentAspect = Ratio(sprite->GetRect().width, sprite->GetRect().height);
        g_Splash.currentColor = kWhite;
        if (!SpriteTextureArea(*sprite, g_Splash.currentTexture, g_Splash.currentUV))
            g_Splash.currentTexture = nullptr;
    }
    g_Splash.phaseDuration = LogoSeconds(entry.duration);
    return true;
}

Material* SplashMaterial()
{
    return g_Splash.materialID != 0 ? dynamic_cast<Material*>(FindInObjectRegistry(g_Splash.materialID)) : nullptr;
}

void ReleaseMaterial()
{
    Material::DestroyMaterial(SplashMaterial());
    g_Splash.materialID = 0;
}

void Initialize(const SplashScreenSettings& settings)
{
    switch (settings.m_SplashScreenAnimation)
    {
    case 1:
        g_Splash.backgroundZoom = 0.2f;
        g_Splash.logoZoom = 0.6f;
        break;
    case 2:
        g_Splash.backgroundZoom = settings.m_SplashScreenBackgroundAnimationZoom;
        g_Splash.logoZoom = settings.m_SplashScreenLogoAnimationZoom;
        break;
    default:
        g_Splash.backgroundZoom = 0;
        g_Splash.logoZoom = 0;
        break;
    }
    ReleaseMaterial();
    g_Splash.engineLogo = GetBuiltinResource<Sprite>(EngineString(kEngineLogoName));
    if (g_Splash.engineLogo == nullptr)
        return;
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(kSplashShaderName) : nullptr;
    if (Material* material = Material::CreateMaterial(shader, kSplashMaterialHideFlags))
        g_Splash.materialID = material->GetInstanceID();
    g_Splash.engineLogoAspect = Ratio(g_Splash.engineLogo->GetRect().width, g_Splash.engineLogo->GetRect().height);

    double total = 0;
    bool listHasEngineLogo = false;
    for (const SplashScreenLogo& entry : settings.m_SplashScreenLogos)
    {
        total += LogoSeconds(entry.duration);
        if (Resolve<Sprite>(entry.logo.GetInstanceID()) == g_Splash.engineLogo)
            listHasEngineLogo = true;
    }
    g_Splash.totalDuration = static_cast<float>(std::max(total, kMinimumLogoSeconds));

    g_Splash.logoIndex = 0;
    if (!settings.m_ShowOrvixSplashLogo)
    {
        g_Splash.engineLogoBelow = false;
        SetupLogo(settings, 0);
        return;
    }
    g_Splash.engineLogoBelow = !listHasEngineLogo;
    if (!SetupLogo(settings, 0))
    {
        g_Splash.engineLogoBelow = false;
        SetupEngineLogo(settings, nullptr);
    }
}

void Start(const SplashScreenSettings& settings, double now)
{
    g_Splash.state = SplashScreen::kShowingLogos;
    g_Splash.splashStart = now;
    g_Splash.phaseStart = now;
    Initialize(settings);
}

// The end of the current logo or of the fade, once its time is up.
void AdvancePhase(const SplashScreenSettings* settings, double now)
{
    if (static_cast<float>(now - g_Splash.phaseStart) < g_Splash.phaseDuration)
        return;
    if (g_Splash.state == SplashScreen::kShowingLogos)
    {
        ++g_Splash.logoIndex;
        if (settings == nullptr || !SetupLogo(*settings, g_Splash.logoIndex))
        {
            g_Splash.state = SplashScreen::kFadingOut;
            g_Splash.phaseDuration = kFadeOutSeconds;
        }
    }
    else if (g_Splash.state == SplashScreen::kFadingOut)
    {
        g_Splash.state = SplashScreen::kDone;
    }
    g_Splash.phaseStart = now;
}

void Advance(const SplashScreenSettings& settings, double now)
{
    if (g_Splash.paused)
        return;
    if (g_Splash.state == SplashScreen::kNotStarted)
        Start(settings, now);
    if (g_Splash.state == SplashScreen::kDone)
        return;
    AdvancePhase(&settings, now);
}

float SRGBToLinear(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    if (value > 1.0f)
        return std::pow(value, 2.2f);
    return value;
}

ColorRGBA ForDevice(const GfxDevice& device, ColorRGBA color)
{
    const int32_t renderer = device.GetRenderer();
    if (GetActiveColorSpace() == 1 && (renderer == kLinearRendererA || renderer == kLinearRendererB))
    {
        color.r = SRGBToLinear(color.r);
        color.g = SRGBToLinear(color.g);
        color.b = SRGBToLinear(color.b);
    }
    return color;
}

ColorRGBA BackgroundColor(const SplashScreenSettings& settings, bool hasTexture)
{
    if (hasTexture)
        return kWhite;
    ColorRGBA color = settings.m_SplashScreenBackgroundColor;
    const float opacity = settings.m_SplashScreenOverlayOpacity;
    if (!(opacity > 0))
        return color;
    if (settings.m_SplashScreenLogoStyle == 1)
    {
        const float highest = std::max({color.r, color.g, color.b});
        if (highest > 0.5f)
        {
            const float t = (1.0f - 0.5f / highest) * opacity;
            color = ColorRGBA(color.r * (1 - t), color.g * (1 - t), color.b * (1 - t), color.a * (1 - t) + t);
        }
        return color;
    }
    const float lowest = std::min({color.r, color.g, color.b});
    if (lowest < 0.5f)
    {
        const float t = (1.0f - 0.5f / (1.0f - lowest)) * opacity;
        color = ColorRGBA(color.r * (1 - t) + t, color.g * (1 - t) + t, color.b * (1 - t) + t, color.a * (1 - t) + t);
    }
    return color;
}

bool UsesPortrait(const SplashScreenSettings& settings, float width, float height)
{
    return height > width && Resolve<Texture>(settings.m_SplashScreenBackgroundPortrait.GetInstanceID()) != nullptr;
}

Texture* ChooseBackgroundTexture(const SplashScreenSettings& settings, float width, float height)
{
    Texture* landscape = Resolve<Texture>(settings.m_SplashScreenBackgroundLandscape.GetInstanceID());
    if (landscape == nullptr)
        return nullptr;
    if (UsesPortrait(settings, width, height))
        return Resolve<Texture>(settings.m_SplashScreenBackgroundPortrait.GetInstanceID());
    return landscape;
}

Rectf ShrinkAboutCentre(const Rectf& rect, float widthFactor, float heightFactor)
{
    const float width = rect.width * widthFactor;
    const float height = rect.height * heightFactor;
    return Rectf(rect.x + (rect.width - width) * 0.5f, rect.y + (rect.height - height) * 0.5f, width, height);
}

void DrawTexturedQuad(GfxDevice& device, Texture* texture, const ColorRGBA& color, const Rectf& uv, const Rectf& screen)
{
    // Without the engine logo the splash never made its material.
    Material* material = SplashMaterial();
    if (material == nullptr || texture == nullptr)
        return;
    // Looked up each time: a handle kept across runtime clean-ups would go stale.
    FastPropertyName mainTexture;
    mainTexture.Init("_MainTex");
    material->SetTexture(mainTexture, texture);
    material->SetPass(0);
    const ColorRGBA half(color.r * 0.5f, color.g * 0.5f, color.b * 0.5f, color.a * 0.5f);
    const float corners[4][4] = {
        {uv.x, uv.y, screen.x, screen.y},
        {uv.x, uv.y + uv.height, screen.x, screen.y + screen.height},
        {uv.x + uv.width, uv.y + uv.height, screen.x + screen.width, screen.y + screen.height},
        {uv.x + uv.width, uv.y, screen.x + screen.width, screen.y},
    };
    device.ImmediateBegin(kPrimitiveQuads, static_cast<uint32_t>(-1));
    for (const float(&corner)[4] : corners)
    {
        device.ImmediateColor(half.r, half.g, half.b, half.a);
        device.ImmediateTexCoordAll(corner[0], corner[1], 0);
        device.ImmediateVertex(corner[2], corner[3], 0);
    }
    device.ImmediateEnd();
}

struct LogoDraw
{
    Texture* texture;
    Rectf uv;
    bool zoom;
    bool anchoredAtBottom;
    ColorRGBA color;
    float aspect;
    float size;
    double start;
    double end;
};

void DrawLogo(GfxDevice& device, const LogoDraw& logo, const Rectf& area, double now)
{
    const float t = static_cast<float>(std::min(logo.end - now, now - logo.start)) / kLogoFadeSeconds;
    if (t < 0)
        return;
    const float alpha = std::min(t, 1.0f);
    if (!(alpha > 0) || !(logo.aspect > 0) || !(area.width > 0) || !(area.height > 0))
        return;
    float size = logo.size;
    if (logo.zoom)
        size = logo.size / (kZoomScale * g_Splash.logoZoom * static_cast<float>(logo.end - now) + 1.0f);
    Rectf box(0, 0, size * area.width, size * area.height);
    box.x = area.x + (area.width - box.width) * 0.5f;
    box.y = logo.anchoredAtBottom ? area.y : area.y + (area.height - box.height) * 0.5f;
    if (box.width > logo.aspect * box.height)
    {
        const float width = logo.aspect * box.height;
        box.x += (box.width - width) * 0.5f;
        box.width = width;
    }
    else
    {
        const float height = box.width / logo.aspect;
        box.y += (box.height - height) * 0.5f;
        box.height = height;
    }
    if (!std::isfinite(box.x) || !std::isfinite(box.y) || !std::isfinite(box.width) || !std::isfinite(box.height))
        return;
    ColorRGBA color = logo.color;
    color.a = alpha;
    DrawTexturedQuad(device, logo.texture, ForDevice(device, color), logo.uv, box);
}

void DrawBackground(GfxDevice& device, const SplashScreenSettings& settings, float width, float height, double now)
{
    Texture* texture = ChooseBackgroundTexture(settings, width, height);
    ColorRGBA color = ForDevice(device, BackgroundColor(settings, texture != nullptr));
    if (g_Splash.state == SplashScreen::kFadingOut && !g_Splash.paused)
    {
        const float x = std::clamp(2.0f * static_cast<float>(now - g_Splash.phaseStart), 0.0f, 1.0f);
        color.a = 1.0f - (3 * x * x - 2 * x * x * x);
    }
    Rectf uv(0, 0, 1, 1);
    if (texture != nullptr)
    {
        const bool portrait = UsesPortrait(settings, width, height);
        const float imageAspect = portrait ? settings.m_SplashScreenBackgroundPortraitAspect
                                           : settings.m_SplashScreenBackgroundLandscapeAspect;
        if (!(imageAspect > 0) || !std::isfinite(imageAspect))
            return;
        const float fitted = height * imageAspect;
        const float widthFactor = width > fitted ? 1.0f : width / fitted;
        const float heightFactor = width > fitted ? fitted / width : 1.0f;
        uv = ShrinkAboutCentre(portrait ? settings.m_SplashScreenBackgroundPortraitUvs
                                        : settings.m_SplashScreenBackgroundLandscapeUvs,
                               widthFactor, heightFactor);
        const float total = g_Splash.totalDuration;
        const float z = kZoomScale * g_Splash.backgroundZoom;
        const float zoom = ((total - static_cast<float>(now - g_Splash.splashStart)) * z + 1.0f) / (total * z + 1.0f);
        if (std::isfinite(zoom))
            uv = ShrinkAboutCentre(uv, zoom, zoom);
    }
    else
    {
        texture = GetBuiltinWhiteTexture();
    }
    DrawTexturedQuad(device, texture, color, uv, Rectf(0, 0, width, height));
}

void DrawLogos(GfxDevice& device, const SplashScreenSettings& settings, float width, float height, double now)
{
    const float m = std::min(width, height);
    const Rectf area((width - m) / 4, (height - m) / 4, (m + width) / 2, (m + height) / 2);
    const LogoDraw current = {g_Splash.currentTexture,
                              g_Splash.currentUV,
                              true,
                              false,
                              g_Splash.currentColor,
                              g_Splash.currentAspect,
                              kLogoSize,
                              g_Splash.phaseStart,
                              g_Splash.phaseStart + g_Splash.phaseDuration};
    if (g_Splash.engineLogoBelow)
    {
        LogoDraw upper = current;
        upper.anchoredAtBottom = true;
        DrawLogo(device, upper, Rectf(area.x, height / 2, area.width, height / 2), now);

        LogoDraw engine = current;
        engine.zoom = false;
        engine.color = EngineLogoColor(settings);
        engine.aspect = g_Splash.engineLogoAspect;
        engine.size = 1.0f;
        engine.start = g_Splash.splashStart;
        engine.end = g_Splash.splashStart + g_Splash.totalDuration;
        if (g_Splash.engineLogo != nullptr && SpriteTextureArea(*g_Splash.engineLogo, engine.texture, engine.uv))
        {
            const float stripHeight = kEngineLogoStripHeight * m;
            const float centre = area.y + kEngineLogoStripCentre * area.height;
            DrawLogo(device, engine, Rectf(area.x, centre - stripHeight / 2, area.width, stripHeight), now);
        }
        return;
    }
    LogoDraw logo = current;
    Rectf logoArea = area;
    Texture* engineTexture = nullptr;
    Rectf engineUV;
    if (g_Splash.engineLogo != nullptr && SpriteTextureArea(*g_Splash.engineLogo, engineTexture, engineUV) &&
        logo.texture == engineTexture)
    {
        const float stripHeight = kEngineLogoStripHeight * m;
        logoArea = Rectf(area.x, area.y + (area.height - stripHeight) / 2, area.width, stripHeight);
        logo.size = 1.0f;
    }
    DrawLogo(device, logo, logoArea, now);
}
} // namespace

bool SplashScreen::ShouldShow()
{
    const SplashScreenSettings* settings = Settings();
    return settings != nullptr && settings->m_ShowOrvixSplashScreen;
}

void SplashScreen::Begin()
{
    const SplashScreenSettings* settings = Settings();
    if (settings == nullptr)
        return;
    Start(*settings, Now());
}

void SplashScreen::BeginFadeOut()
{
    g_Splash.state = kFadingOut;
    g_Splash.phaseDuration = kFadeOutSeconds;
    g_Splash.phaseStart = Now();
}

void SplashScreen::Stop()
{
    g_Splash.state = kDone;
}

bool SplashScreen::IsFadingOrDone()
{
    return g_Splash.state > kShowingLogos;
}

void SplashScreen::SetPaused(bool paused)
{
    const double now = Now();
    if (paused)
    {
        g_Splash.paused = true;
        g_Splash.pauseStart = now;
        return;
    }
    if (g_Splash.paused)
        g_Splash.phaseStart += now - g_Splash.pauseStart;
    g_Splash.paused = false;
}

bool SplashScreen::Update()
{
    if (g_Splash.state == kNotStarted)
        return !ShouldShow();
    if (!g_Splash.paused && g_Splash.state != kDone)
        AdvancePhase(Settings(), Now());
    return g_Splash.state == kDone;
}

void SplashScreen::Draw(bool clear)
{
    if (VRModuleInterface* vr = GetVRInterface(); vr != nullptr && vr->ShowsOwnSplashScreen())
    {
        g_Splash.state = kDone;
        return;
    }
    const SplashScreenSettings* settings = Settings();
    if (settings == nullptr)
        return;
    const double now = Now();
    Advance(*settings, now);
    if (!IsGfxDeviceCreated())
        return;
    GfxDevice& device = GetGfxDevice();
    if (!device.IsValidState())
    {
        device.HandleInvalidState();
        return;
    }
    BuiltinContextState context;
    device.SaveBuiltinParams(context);
    const bool beganFrame = !context.insideFrame;
    if (beganFrame)
        device.BeginFrame();
    if (clear)
        GraphicsHelper::Clear(7, settings->m_SplashScreenBackgroundColor, 1.0f, 0, nullptr);
    {
        SavedDeviceMatrices saved(device);
        const ScreenManagerLinux* screen = GetScreenManagerPtr();
        const int32_t screenWidth = screen != nullptr ? screen->GetWidth() : 0;
        const int32_t screenHeight = screen != nullptr ? screen->GetHeight() : 0;
        // A screen without pixels has nothing to show.
        if (screenWidth > 0 && screenHeight > 0)
        {
            const float width = static_cast<float>(screenWidth);
            const float height = static_cast<float>(screenHeight);
            device.SetViewport(RectInt(0, 0, screenWidth, screenHeight));
            Matrix4x4f projection;
            projection.SetOrtho(0, width, 0, height, -1, 100);
            Matrix4x4f identity;
            identity.SetIdentity();
            device.SetProjectionMatrix(projection);
            device.SetViewMatrix(identity);
            device.SetWorldMatrix(identity);
            if (g_Splash.state != kDone)
                DrawBackground(device, *settings, width, height, now);
            if (g_Splash.state == kShowingLogos)
                DrawLogos(device, *settings, width, height, now);
        }
        if (beganFrame)
        {
            device.EndFrame();
            device.PresentFrame();
        }
    }
}

void SplashScreen::DrawOverFrame()
{
    if (g_Splash.state != kNotStarted)
    {
        if (const SplashScreenSettings* settings = Settings())
            Advance(*settings, Now());
    }
    const bool toBeShown = g_Splash.state == kNotStarted && ShouldShow();
    if ((g_Splash.state != kNotStarted || toBeShown) && g_Splash.state != kDone)
        Draw(g_Splash.state < kFadingOut);
}

SplashScreen::State SplashScreen::GetState()
{
    return g_Splash.state;
}

const Material* SplashScreen::GetMaterial()
{
    return SplashMaterial();
}

void SplashScreen::Reset()
{
    ReleaseMaterial();
    g_Splash = SplashState();
}

void SplashScreen::SetClock(double (*clock)())
{
    g_Clock = clock != nullptr ? clock : &ElapsedWallClockSeconds;
}
