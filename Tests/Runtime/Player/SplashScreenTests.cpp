#include "Runtime/Player/SplashScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Platform/Linux/ScreenManager.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Core/VRModuleInterface.h"
#include "Runtime/Mono/ObjectAwakeQueue.h"
#include "Runtime/Objects/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Player/PlayerApplicationState.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerMainLoop.h"
#include "Runtime/Player/PlayerSplash.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Rendering/2D/Sprite.h"
#include "Runtime/Rendering/Material.h"
#include "Runtime/Rendering/Texture/BuiltinTextures.h"
#include "Runtime/Rendering/Texture/Texture2D.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "Tests/Runtime/Player/SplashRecordingDevice.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/NullGfxDeviceFixture.h"
#include "Tests/Support/SerializedFileWriter/FixtureAsset.h"

using namespace orvix::test;

namespace
{
double g_Now = 0;
double FakeClock()
{
    return g_Now;
}

void RegisterSplashClasses()
{
    RegisterTextureClass();
    RegisterSpriteClass();
    RegisterMaterialClass();
}

// The engine's cube logo: 4:1 in a 256 by 128 texture.
constexpr float kEngineLogoWidth = 200;
constexpr float kEngineLogoHeight = 50;

class SplashScreenTest : public NullGfxDeviceFixture
{
protected:
    void SetUp() override
    {
        NullGfxDeviceFixture::SetUp();
        SetUpFixtureWorld(&RegisterSplashClasses);
        CreatePersistentStore();
        DestroyBuiltinResourceManager();
        CreateBuiltinResourceManager();
        InitializeBuiltinResources();
        CreateScreenManager();
        SetScreenSize(1920, 1080);
        SetPlayerSettingsInstance(&settings);
        splash().m_SplashScreenAnimation = 0;
        splash().m_SplashScreenOverlayOpacity = 0;
        SplashScreen::Reset();
        g_Now = 0;
        SplashScreen::SetClock(&FakeClock);
        g_Now = 0;
        SetGfxDevice(&recorder);
    }
    void TearDown() override
    {
        SetGfxDevice(device);
        SplashScreen::Reset();
        g_Now = 0;
        SplashScreen::SetClock(nullptr);
        SetPlayerSettingsInstance(nullptr);
        ReleaseScreenManager();
        DestroyBuiltinResourceManager();
        ClearAwakeQueueBuckets();
        TearDownFixtureWorld();
        DestroyPersistentStore();
        NullGfxDeviceFixture::TearDown();
    }

    SplashScreenSettings& splash() { return settings.splashScreen; }
    static void SetScreenSize(int width, int height)
    {
        GetScreenManager().NotifyScreenSizeChanged(width, height, false, nullptr);
    }

    Texture2D* MakeTexture(int width, int height)
    {
        Texture2D* texture = new (kMemTexture, 16, __FILE__, __LINE__) Texture2D("SplashTexture");
        EXPECT_TRUE(texture->InitTexture(width, height, 4, 0, 1));
        AssignInstanceIDAndRegister(texture);
        return texture;
    }
    Sprite* MakeSprite(InstanceID id, Texture* texture, const Rectf& rect)
    {
        Object* object =
            ProduceObject(Sprite::GetClassType(), Sprite::GetClassType(), id, kMemSprites, kObjectCreateNormal);
        Sprite* sprite = static_cast<Sprite*>(object);
        sprite->SetRect(rect);
        sprite->SetRenderData(texture, rect);
        return sprite;
    }
    // The built-in cube logo, under the instance ID the resource table gave it.
    Sprite* MakeEngineLogo()
    {
        if (engineLogo != nullptr)
            return engineLogo;
        engineTexture = MakeTexture(256, 128);
        const InstanceID id =
            GetBuiltinResourceManager()->FindInstanceID(Sprite::GetClassType(), EngineString("OrvixSplash-cube.png"));
        EXPECT_NE(id, 0);
        engineLogo = MakeSprite(id, engineTexture, Rectf(0, 0, kEngineLogoWidth, kEngineLogoHeight));
        return engineLogo;
    }
    Sprite* AddLogo(float duration, Texture* texture, const Rectf& rect)
    {
        Sprite* sprite = MakeSprite(0, texture, rect);
        SplashScreenLogo logo;
        logo.logo.SetInstanceID(sprite->GetInstanceID());
        logo.duration = duration;
        splash().m_SplashScreenLogos.push_back(logo);
        return sprite;
    }
    // One frame at that time; the quads it drew.
    std::vector<RecordedQuad> FrameAt(double now, bool clear = true)
    {
        g_Now = now;
        recorder.quads.clear();
        SplashScreen::Draw(clear);
        return recorder.quads;
    }
    const RecordedQuad* QuadWith(const std::vector<RecordedQuad>& quads, const Texture* texture)
    {
        for (const RecordedQuad& quad : quads)
        {
            if (quad.texture == texture)
                return &quad;
        }
        return nullptr;
    }
    static Rectf ScreenRect(const RecordedQuad& quad)
    {
        return Rectf(quad.corners[0].x, quad.corners[0].y, quad.corners[2].x - quad.corners[0].x,
                     quad.corners[2].y - quad.corners[0].y);
    }
    static Rectf UVRect(const RecordedQuad& quad)
    {
        return Rectf(quad.corners[0].u, quad.corners[0].v, quad.corners[2].u - quad.corners[0].u,
                     quad.corners[2].v - quad.corners[0].v);
    }
    // The state after the clock reaches the time.
    static SplashScreen::State StateAt(double now)
    {
        g_Now = now;
        SplashScreen::Update();
        return SplashScreen::GetState();
    }

    PlayerSettings settings;
    SplashRecordingDevice recorder;
    Texture2D* engineTexture = nullptr;
    Sprite* engineLogo = nullptr;
};

TEST_F(SplashScreenTest, ShouldShowReadsTheShowSplashScreenField)
{
    for (bool show : {true, false})
    {
        splash().m_ShowOrvixSplashScreen = show;
        EXPECT_EQ(SplashScreen::ShouldShow(), show);
    }
    SetPlayerSettingsInstance(nullptr);
    EXPECT_FALSE(SplashScreen::ShouldShow());
}

TEST_F(SplashScreenTest, AShortLogoShowsForTwoSecondsThenTheSplashFadesOutForHalfASecond)
{
    MakeEngineLogo();
    splash().m_ShowOrvixSplashLogo = false;
    Texture2D* texture = MakeTexture(64, 64);
    AddLogo(1.2f, texture, Rectf(0, 0, 64, 64));
    SplashScreen::Begin();
    const std::vector<RecordedQuad> shown = FrameAt(1.0);
    EXPECT_NE(QuadWith(shown, texture), nullptr);
    EXPECT_EQ(StateAt(1.99), SplashScreen::kShowingLogos);
    EXPECT_FALSE(SplashScreen::IsFadingOrDone());
    EXPECT_EQ(StateAt(2.0), SplashScreen::kFadingOut);
    EXPECT_TRUE(SplashScreen::IsFadingOrDone());
    EXPECT_FALSE(SplashScreen::Update());
    EXPECT_EQ(StateAt(2.49), SplashScreen::kFadingOut);
    EXPECT_EQ(StateAt(2.5), SplashScreen::kDone);
    EXPECT_TRUE(SplashScreen::Update());
}

TEST_F(SplashScreenTest, AnEmptyListWithTheEngineLogoShowsTheEngineLogoAloneForTwoSeconds)
{
    MakeEngineLogo();
    splash().m_ShowOrvixSplashLogo = true;
    SplashScreen::Begin();
    const std::vector<RecordedQuad> quads = FrameAt(1.0);
    // The background, then the logo.
    ASSERT_EQ(quads.size(), 2u);
    ASSERT_EQ(quads[1].texture, engineTexture);
    // A strip of 0.21 of the shorter side, centred in the logo area, the
    // 4:1 logo fitted into it at full size.
    const Rectf rect = ScreenRect(quads[1]);
    const float m = 1080, stripHeight = 0.21f * m;
    EXPECT_NEAR(rect.height, stripHeight, 1e-3);
    EXPECT_NEAR(rect.width, stripHeight * 4, 1e-3);
    EXPECT_NEAR(rect.x + rect.width / 2, 960, 1e-3);
    EXPECT_NEAR(rect.y + rect.height / 2, 540, 1e-3);
    // Its area in the texture: 200 by 50 of 256 by 128.
    const Rectf uv = UVRect(quads[1]);
    EXPECT_FLOAT_EQ(uv.width, 200.0f / 256.0f);
    EXPECT_FLOAT_EQ(uv.height, 50.0f / 128.0f);
    EXPECT_EQ(StateAt(1.99), SplashScreen::kShowingLogos);
    EXPECT_EQ(StateAt(2.0), SplashScreen::kFadingOut);
}

TEST_F(SplashScreenTest, LogosFadeInAndOutOverEightTenthsOfASecond)
{
    MakeEngineLogo();
    splash().m_ShowOrvixSplashLogo = false;
    Texture2D* texture = MakeTexture(64, 64);
    AddLogo(3.0f, texture, Rectf(0, 0, 64, 64));
    SplashScreen::Begin();
    struct Case
    {
        double now;
        float alpha;
    };
    for (const Case& c :
         {Case{0.2, 0.25f}, Case{0.4, 0.5f}, Case{0.8, 1.0f}, Case{1.5, 1.0f}, Case{2.6, 0.5f}, Case{2.8, 0.25f}})
    {
        const std::vector<RecordedQuad> quads = FrameAt(c.now);
        const RecordedQuad* quad = QuadWith(quads, texture);
        ASSERT_NE(quad, nullptr) << c.now;
        // Drawn with the colour halved.
        EXPECT_NEAR(quad->corners[0].color.a, c.alpha / 2, 1e-5) << c.now;
    }
    // At its very start nothing shows.
    const std::vector<RecordedQuad> first = FrameAt(0.0);
    EXPECT_EQ(QuadWith(first, texture), nullptr);
}

TEST_F(SplashScreenTest, TheFadeOutTakesHalfASecondFromBeginFadeOutWithASmoothStep)
{
    MakeEngineLogo();
    AddLogo(10.0f, MakeTexture(64, 64), Rectf(0, 0, 64, 64));
    SplashScreen::Begin();
    g_Now = 0.7;
    SplashScreen::BeginFadeOut();
    Texture2D* white = GetBuiltinWhiteTexture();
    struct Case
    {
        double elapsed;
        float alpha;
    };
    for (const Case& c : {Case{0.0, 1.0f}, Case{0.125, 1.0f - (3 * 0.0625f - 2 * 0.015625f)}, Case{0.25, 0.5f},
                          Case{0.375, 1.0f - (3 * 0.5625f - 2 * 0.421875f)}, Case{0.49, 0.0f}})
    {
        const std::vector<RecordedQuad> quads = FrameAt(0.7 + c.elapsed, false);
        ASSERT_EQ(quads.size(), 1u) << c.elapsed;
        EXPECT_EQ(quads[0].texture, white);
        EXPECT_NEAR(quads[0].corners[0].color.a, c.alpha / 2, 2e-3) << c.elapsed;
    }
    EXPECT_EQ(StateAt(0.7 + 0.49), SplashScreen::kFadingOut);
    EXPECT_EQ(StateAt(0.7 + 0.5), SplashScreen::kDone);
    // Done: the frame has nothing left to draw.
    EXPECT_TRUE(FrameAt(2.0).empty());
}

TEST_F(SplashScreenTest, APauseOfThreeSecondsLengthensTheLogoByThreeSeconds)
{
    MakeEngineLogo();
    splash().m_ShowOrvixSplashLogo = false;
    AddLogo(2.0f, MakeTexture(64, 64), Rectf(0, 0, 64, 64));
    SplashScreen::Begin();
    g_Now = 1.0;
    SplashScreen::SetPaused(true);
    // Paused time does not count, even past the logo's end.
    EXPECT_EQ(StateAt(3.5), SplashScreen::kShowingLogos);
    g_Now = 4.0;
    SplashScreen::SetPaused(false);
    EXPECT_EQ(StateAt(4.99), SplashScreen::kShowingLogos);
    EXPECT_EQ(StateAt(5.0), SplashScreen::kFadingOut);
}

TEST_F(SplashScreenTest, TheAnimationModeSetsTheZoomOfLogosAndBackground)
{
    struct Case
    {
        int32_t mode;
        float logoZoom;
        float backgroundZoom;
    };
    const Case cases[] = {{0, 0.0f, 0.0f}, {1, 0.6f, 0.2f}, {2, 3.0f, 5.0f}, {7, 0.0f, 0.0f}};
    for (const Case& c : cases)
    {
        SplashScreen::Reset();
        g_Now = 0;
        MakeEngineLogo();
        Texture2D* background = MakeTexture(1920, 1080);
        splash().m_SplashScreenBackgroundLandscape.SetInstanceID(background->GetInstanceID());
        splash().m_SplashScreenBackgroundLandscapeAspect = 1920.0f / 1080.0f;
        splash().m_SplashScreenAnimation = c.mode;
        splash().m_SplashScreenLogoAnimationZoom = 3.0f;
        splash().m_SplashScreenBackgroundAnimationZoom = 5.0f;
        splash().m_ShowOrvixSplashLogo = false;
        splash().m_SplashScreenLogos.clear();
        Texture2D* texture = MakeTexture(64, 64);
        AddLogo(4.0f, texture, Rectf(0, 0, 64, 64));
        SplashScreen::Begin();
        const std::vector<RecordedQuad> quads = FrameAt(1.0);
        const RecordedQuad* logo = QuadWith(quads, texture);
        const RecordedQuad* back = QuadWith(quads, background);
        ASSERT_NE(logo, nullptr) << c.mode;
        ASSERT_NE(back, nullptr) << c.mode;
        // A square logo in the 1500 by 1080 logo area: its height is size times 1080.
        const float size = 0.8f / (0.05f * c.logoZoom * 3.0f + 1.0f);
        EXPECT_NEAR(ScreenRect(*logo).height, size * 1080.0f, 1e-2) << c.mode;
        // The whole image fits the screen; it shrinks by the zoom factor.
        const float z = 0.05f * c.backgroundZoom;
        const float factor = ((4.0f - 1.0f) * z + 1.0f) / (4.0f * z + 1.0f);
        EXPECT_NEAR(UVRect(*back).width, factor, 1e-5) << c.mode;
        EXPECT_NEAR(UVRect(*back).height, factor, 1e-5) << c.mode;
    }
}

TEST_F(SplashScreenTest, APortraitScreenTakesThePortraitBackgroundAndItsUVs)
{
    SetScreenSize(1080, 1920);
    MakeEngineLogo();
    Texture2D* landscape = MakeTexture(64, 64);
    Texture2D* portrait = MakeTexture(64, 64);
    splash().m_SplashScreenBackgroundLandscape.SetInstanceID(landscape->GetInstanceID());
    splash().m_SplashScreenBackgroundPortrait.SetInstanceID(portrait->GetInstanceID());
    splash().m_SplashScreenBackgroundLandscapeUvs = Rectf(0, 0, 1, 1);
    splash().m_SplashScreenBackgroundPortraitUvs = Rectf(0.1f, 0.2f, 0.6f, 0.8f);
    splash().m_SplashScreenBackgroundPortraitAspect = 0.5f;
    SplashScreen::Begin();
    const std::vector<RecordedQuad> quads = FrameAt(1.0);
    ASSERT_FALSE(quads.empty());
    EXPECT_EQ(quads[0].texture, portrait);
    // e = 1920 * 0.5 = 960 < 1080: full width, 960/1080 of the height.
    const Rectf uv = UVRect(quads[0]);
    EXPECT_NEAR(uv.width, 0.6f, 1e-5);
    EXPECT_NEAR(uv.height, 0.8f * 960.0f / 1080.0f, 1e-5);
    EXPECT_NEAR(uv.x, 0.1f, 1e-5);
    EXPECT_NEAR(uv.y + uv.height / 2, 0.6f, 1e-5);
    // The background is white under an image: the image shows as it is.
    EXPECT_FLOAT_EQ(quads[0].corners[0].color.r, 0.5f);
}

TEST_F(SplashScreenTest, BackgroundUVRectCoversTheScreenWithoutDistortion)
{
    struct Case
    {
        int width, height;
        float aspect;
        float uvWidth, uvHeight;
    };
    // Screen wider than the fitted image (W > e) and not (W <= e).
    const Case cases[] = {{1920, 1080, 1.0f, 1.0f, 1080.0f / 1920.0f},
                          {1920, 1080, 2.0f, 1920.0f / 2160.0f, 1.0f},
                          {1920, 1080, 1920.0f / 1080.0f, 1.0f, 1.0f}};
    for (const Case& c : cases)
    {
        SplashScreen::Reset();
        g_Now = 0;
        SetScreenSize(c.width, c.height);
        MakeEngineLogo();
        Texture2D* landscape = MakeTexture(64, 64);
        splash().m_SplashScreenBackgroundLandscape.SetInstanceID(landscape->GetInstanceID());
        splash().m_SplashScreenBackgroundLandscapeAspect = c.aspect;
        splash().m_SplashScreenBackgroundLandscapeUvs = Rectf(0, 0, 1, 1);
        SplashScreen::Begin();
        const std::vector<RecordedQuad> quads = FrameAt(1.0);
        ASSERT_FALSE(quads.empty());
        const Rectf uv = UVRect(quads[0]);
        EXPECT_NEAR(uv.width, c.uvWidth, 1e-5) << c.aspect;
        EXPECT_NEAR(uv.height, c.uvHeight, 1e-5) << c.aspect;
        EXPECT_NEAR(uv.x + uv.width / 2, 0.5f, 1e-5) << c.aspect;
        EXPECT_NEAR(uv.y + uv.height / 2, 0.5f, 1e-5) << c.aspect;
    }
}

TEST_F(SplashScreenTest, ColoursBecomeLinearOnRenderers16And21InTheLinearSpace)
{
    struct Case
    {
        int32_t renderer;
        int colorSpace;
        float value;
        float expected;
    };
    const Case cases[] = {
        {16, 1, 0.04045f, 0.04045f / 12.92f},
        {21, 1, 0.5f, std::pow((0.5f + 0.055f) / 1.055f, 2.4f)},
        {21, 1, 0.999f, std::pow((0.999f + 0.055f) / 1.055f, 2.4f)},
        {21, 1, 1.0f, 1.0f},
        {16, 1, 1.5f, std::pow(1.5f, 2.2f)},
        {17, 1, 0.5f, 0.5f},
        {21, 0, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
    {
        SplashScreen::Reset();
        g_Now = 0;
        SplashRecordingDevice device(c.renderer);
        SetGfxDevice(&device);
        settings.SetColorSpace(c.colorSpace);
        MakeEngineLogo();
        splash().m_SplashScreenBackgroundColor = ColorRGBA(c.value, c.value, c.value, 1.0f);
        SplashScreen::Begin();
        g_Now = 1.0;
        SplashScreen::Draw(true);
        SetGfxDevice(&recorder);
        ASSERT_FALSE(device.quads.empty()) << c.renderer;
        EXPECT_NEAR(device.quads[0].corners[0].color.r, c.expected / 2, 1e-6) << c.renderer << " " << c.value;
        EXPECT_NEAR(device.quads[0].corners[0].color.a, 0.5f, 1e-6);
    }
}

TEST_F(SplashScreenTest, QuadsHaveTheColourHalvedAndTheirCornersInOrder)
{
    MakeEngineLogo();
    splash().m_SplashScreenBackgroundColor = ColorRGBA(0.2f, 0.4f, 0.6f, 0.8f);
    SplashScreen::Begin();
    const std::vector<RecordedQuad> quads = FrameAt(1.0);
    ASSERT_FALSE(quads.empty());
    EXPECT_EQ(recorder.primitiveTypes[0], kPrimitiveQuads);
    const RecordedQuad& background = quads[0];
    EXPECT_EQ(background.texture, GetBuiltinWhiteTexture());
    ASSERT_EQ(background.corners.size(), 4u);
    const float expected[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1080}, {1, 1, 1920, 1080}, {1, 0, 1920, 0}};
    for (int i = 0; i < 4; ++i)
    {
        const RecordedCorner& corner = background.corners[static_cast<size_t>(i)];
        EXPECT_FLOAT_EQ(corner.u, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(corner.v, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(corner.x, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(corner.y, expected[i][3]) << i;
        EXPECT_FLOAT_EQ(corner.color.r, 0.1f);
        EXPECT_FLOAT_EQ(corner.color.g, 0.2f);
        EXPECT_FLOAT_EQ(corner.color.b, 0.3f);
        EXPECT_FLOAT_EQ(corner.color.a, 0.4f);
    }
    // The frame: begun, cleared to the background colour, ended and presented.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"begin", "clear 7", "end", "present"}));
    EXPECT_FLOAT_EQ(recorder.clearColor.b, 0.6f);
    EXPECT_EQ(recorder.viewport.width, 1920);
    EXPECT_EQ(recorder.viewport.height, 1080);
}

TEST_F(SplashScreenTest, TheGameLogoSitsAboveTheEngineLogoWhenTheListLacksIt)
{
    MakeEngineLogo();
    splash().m_ShowOrvixSplashLogo = true;
    Texture2D* texture = MakeTexture(64, 64);
    AddLogo(2.0f, texture, Rectf(0, 0, 64, 64));
    SplashScreen::Begin();
    const std::vector<RecordedQuad> quads = FrameAt(1.0);
    const RecordedQuad* game = QuadWith(quads, texture);
    const RecordedQuad* engine = QuadWith(quads, engineTexture);
    ASSERT_NE(game, nullptr);
    ASSERT_NE(engine, nullptr);
    // Anchored at the bottom of the upper half.
    EXPECT_NEAR(ScreenRect(*game).y, 540.0f, 1e-3);
    // The engine logo's strip is centred 0.275 of the area's height above its bottom.
    const Rectf strip = ScreenRect(*engine);
    EXPECT_NEAR(strip.y + strip.height / 2, 0.275f * 1080.0f, 1e-2);
    EXPECT_EQ(StateAt(2.0), SplashScreen::kFadingOut);
}

TEST_F(SplashScreenTest, WithoutTheEngineLogoNoQuadIsDrawnButTheTimersRun)
{
    // Mend: the material is never made; drawing must not use it.
    AddLogo(2.0f, MakeTexture(64, 64), Rectf(0, 0, 64, 64));
    SplashScreen::Begin();
    EXPECT_EQ(SplashScreen::GetMaterial(), nullptr);
    for (double now : {0.0, 0.5, 1.0, 1.5})
        EXPECT_TRUE(FrameAt(now).empty()) << now;
    EXPECT_EQ(recorder.calls[1], "clear 7");
    double now = 1.5;
    while (SplashScreen::GetState() != SplashScreen::kDone && now < 20)
        StateAt(now += 0.25);
    EXPECT_EQ(SplashScreen::GetState(), SplashScreen::kDone);
}

TEST_F(SplashScreenTest, BrokenSizesLeaveTheirElementUndrawnWithoutNaNGeometry)
{
    struct Case
    {
        const char* name;
        Rectf spriteRect;
        int textureSize;
        float backgroundAspect;
        int screenWidth;
        int screenHeight;
        size_t quads;
    };
    const Case cases[] = {
        {"zero-size sprite", Rectf(0, 0, 0, 0), 64, 1.0f, 1920, 1080, 1},
        {"zero-height sprite", Rectf(0, 0, 64, 0), 64, 1.0f, 1920, 1080, 1},
        {"zero-size texture", Rectf(0, 0, 64, 64), 0, 1.0f, 1920, 1080, 1},
        {"zero background aspect", Rectf(0, 0, 64, 64), 64, 0.0f, 1920, 1080, 1},
        {"zero-size screen", Rectf(0, 0, 64, 64), 64, 1.0f, 0, 0, 0},
        {"zero-width screen", Rectf(0, 0, 64, 64), 64, 1.0f, 0, 1080, 0},
    };
    for (const Case& c : cases)
    {
        SplashScreen::Reset();
        g_Now = 0;
        SetScreenSize(c.screenWidth, c.screenHeight);
        MakeEngineLogo();
        splash().m_ShowOrvixSplashLogo = false;
        splash().m_SplashScreenLogos.clear();
        Texture2D* background = MakeTexture(64, 64);
        splash().m_SplashScreenBackgroundLandscape.SetInstanceID(background->GetInstanceID());
        splash().m_SplashScreenBackgroundLandscapeAspect = c.backgroundAspect;
        Texture2D* texture = new (kMemTexture, 16, __FILE__, __LINE__) Texture2D("Logo");
        if (c.textureSize > 0)
            texture->InitTexture(c.textureSize, c.textureSize, 4, 0, 1);
        AssignInstanceIDAndRegister(texture);
        AddLogo(2.0f, texture, c.spriteRect);
        SplashScreen::Begin();
        const std::vector<RecordedQuad> quads = FrameAt(1.0);
        EXPECT_EQ(quads.size(), c.quads) << c.name;
        for (const RecordedQuad& quad : quads)
        {
            for (const RecordedCorner& corner : quad.corners)
            {
                EXPECT_TRUE(std::isfinite(corner.x) && std::isfinite(corner.y) && std::isfinite(corner.u) &&
                            std::isfinite(corner.v))
                    << c.name;
            }
        }
        EXPECT_EQ(StateAt(2.0), SplashScreen::kFadingOut) << c.name;
    }
}

TEST_F(SplashScreenTest, AnInvalidDeviceIsLeftToHandleItselfAndNothingIsDrawn)
{
    MakeEngineLogo();
    recorder.valid = false;
    SplashScreen::Begin();
    EXPECT_TRUE(FrameAt(1.0).empty());
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"handle invalid"}));
}

class SplashVR : public VRModuleInterface
{
public:
    explicit SplashVR(bool ownSplash) : m_OwnSplash(ownSplash) {}
    bool PacesFrames() override { return false; }
    bool ShowsOwnSplashScreen() override { return m_OwnSplash; }

private:
    bool m_OwnSplash;
};

TEST_F(SplashScreenTest, AVRDeviceWithASplashOfItsOwnEndsTheSplashAtOnce)
{
    struct Case
    {
        const char* name;
        bool ownSplash;
        SplashScreen::State after;
        bool drawn;
    };
    const Case cases[] = {
        {"the device shows its own splash", true, SplashScreen::kDone, false},
        {"the device leaves the splash to the engine", false, SplashScreen::kShowingLogos, true},
    };
    for (const Case& c : cases)
    {
        SplashScreen::Reset();
        g_Now = 0;
        MakeEngineLogo();
        SplashVR vr(c.ownSplash);
        SetVRInterface(&vr);
        SplashScreen::Begin();
        recorder.calls.clear();
        const std::vector<RecordedQuad> quads = FrameAt(0.5);
        SetVRInterface(nullptr);
        EXPECT_EQ(SplashScreen::GetState(), c.after) << c.name;
        EXPECT_EQ(!quads.empty(), c.drawn) << c.name;
        EXPECT_EQ(!recorder.calls.empty(), c.drawn) << c.name;
    }
}

TEST_F(SplashScreenTest, DrawOverFrameStartsTheSplashWhenItIsToBeShown)
{
    MakeEngineLogo();
    splash().m_ShowOrvixSplashScreen = false;
    SplashScreen::DrawOverFrame();
    EXPECT_EQ(SplashScreen::GetState(), SplashScreen::kNotStarted);
    EXPECT_TRUE(recorder.calls.empty());
    splash().m_ShowOrvixSplashScreen = true;
    g_Now = 1.0;
    SplashScreen::DrawOverFrame();
    EXPECT_EQ(SplashScreen::GetState(), SplashScreen::kShowingLogos);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"begin", "clear 7", "end", "present"}));
    // A frame the loop opened is neither ended nor presented here.
    recorder.calls.clear();
    recorder.BeginFrame();
    g_Now = 1.5;
    SplashScreen::DrawOverFrame();
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"begin", "clear 7"}));
}

// The player loop's frame step draws the splash into its own frame, after the
// displays' overlays, and presents once.
TEST_F(SplashScreenTest, TheFrameStepDrawsTheSplashOverTheFrameItOpened)
{
    MakeEngineLogo();
    const struct
    {
        bool show;
        SplashScreen::State after;
        std::vector<std::string> calls;
    } cases[] = {
        {false, SplashScreen::kNotStarted, {"begin", "end", "present"}},
        {true, SplashScreen::kShowingLogos, {"begin", "clear 7", "end", "present"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.show);
        SplashScreen::Reset();
        recorder.calls.clear();
        splash().m_ShowOrvixSplashScreen = c.show;
        g_Now = 1.0;
        RenderFrame(true);
        EXPECT_EQ(SplashScreen::GetState(), c.after);
        EXPECT_EQ(recorder.calls, c.calls);
    }
}

TEST_F(SplashScreenTest, UpdateBeforeTheStartAnswersWhetherThereIsNothingToShow)
{
    splash().m_ShowOrvixSplashScreen = false;
    EXPECT_TRUE(SplashScreen::Update());
    splash().m_ShowOrvixSplashScreen = true;
    EXPECT_FALSE(SplashScreen::Update());
    EXPECT_EQ(SplashScreen::GetState(), SplashScreen::kNotStarted);
}

// The player's own splash calls in the main loop: the splash branch draws the
// real splash on the device until it reports finished, then normal frames run.
TEST_F(SplashScreenTest, TheMainLoopsSplashBranchRunsTheRealSplash)
{
    MakeEngineLogo();
    splash().m_ShowOrvixSplashLogo = true;
    SetQuitRequested(false);
    PlayerMainLoopCalls calls;
    SetPlayerSplashCalls(calls);
    static int s_Passes = 0;
    static int s_InitialMessages = 0;
    s_Passes = 0;
    s_InitialMessages = 0;
    calls.processWindowEvents = [] {};
    calls.playerLoop = [] {
        if (++s_Passes == 2)
            SetQuitRequested(true);
    };
    calls.quitPlayer = [](bool) { return true; };
    calls.setScreenSaverEnabled = [](bool) {};
    calls.sendInitialApplicationMessages = [] { ++s_InitialMessages; };

    PlayerStartupState state;
    state.splashActive = true;
    SplashScreen::Begin();
    std::vector<size_t> quadsPerFrame;
    int iterations = 0;
    while (RunPlayerMainLoopIteration(state, calls) && iterations < 100)
    {
        ++iterations;
        quadsPerFrame.push_back(recorder.quads.size());
        recorder.quads.clear();
        g_Now += 0.25;
    }
    SetQuitRequested(false);
    EXPECT_FALSE(state.splashActive);
    // Two seconds of logo and half a second of fade at four frames a second.
    EXPECT_GE(iterations, 10);
    EXPECT_EQ(s_Passes, 2);
    ASSERT_GE(quadsPerFrame.size(), 4u);
    // The engine logo shows over the background once it has faded in.
    EXPECT_EQ(quadsPerFrame[3], 2u);
    EXPECT_EQ(SplashScreen::GetState(), SplashScreen::kDone);
    // No first scene was pending, so no initial messages came from the splash.
    EXPECT_EQ(s_InitialMessages, 0);
}

// The start-up's first-scene step: the splash branch is taken only outside
// batch mode with the splash to be shown; a load that gives no operation
// leaves the splash inactive.
TEST_F(SplashScreenTest, TheFirstSceneStepTakesTheSplashBranchOnlyWhenTheSplashIsToBeShown)
{
    MakeEngineLogo();
    struct Case
    {
        bool batchMode;
        bool show;
        bool taken;
    };
    for (const Case& c : {Case{false, false, false}, Case{true, true, false}, Case{false, true, true}})
    {
        SplashScreen::Reset();
        splash().m_ShowOrvixSplashScreen = c.show;
        PlayerStartupState state;
        state.batchMode = c.batchMode;
        GetScreenManagerPtr()->SetAllowCursorLock(false);
        LogCapture log;
        EXPECT_EQ(BeginFirstSceneBehindSplash(state), c.taken) << c.batchMode << c.show;
        // The branch allows the cursor lock whether or not a load started.
        EXPECT_EQ(GetScreenManagerPtr()->GetAllowCursorLock(), c.taken);
        // Without build settings no load starts: the splash stays off.
        EXPECT_FALSE(state.splashActive);
        EXPECT_EQ(GetPendingFirstSceneLoad(), nullptr);
        EXPECT_EQ(SplashScreen::GetState(), SplashScreen::kNotStarted);
        EXPECT_EQ(log.Contains("The build settings list no scene to load first."), c.taken);
    }
}
} // namespace
