#include "Runtime/Player/Settings/SplashScreenSettings.h"

namespace
{
TypeRecord s_StoredTexture2DType = {nullptr, nullptr, "Texture2D", "", "", -1, -1, kNoTypeIndex, 0, 0, 0, 0, 0,
                                    nullptr, 0};
TypeRecord s_StoredSpriteType = {nullptr, nullptr, "Sprite", "", "", -1, -1, kNoTypeIndex, 0, 0, 0, 0, 0, nullptr, 0};
} // namespace

const TypeRecord* StoredTexture2DClass::GetClassType()
{
    return &s_StoredTexture2DType;
}

const TypeRecord* StoredSpriteClass::GetClassType()
{
    return &s_StoredSpriteType;
}

SplashScreenSettings::SplashScreenSettings(PlayerSettings* owningSettings)
    : owner(owningSettings), m_SplashScreenBackgroundLandscapeUvs(0.0f, 0.0f, 0.0f, 0.0f),
      m_SplashScreenBackgroundPortraitUvs(0.0f, 0.0f, 0.0f, 0.0f)
{
    Reset();
}

void SplashScreenSettings::Reset()
{
    m_ShowOrvixSplashScreen = true;
    m_ShowOrvixSplashLogo = true;
    m_SplashScreenLogoStyle = 1;
    m_SplashScreenAnimation = 1;
    m_SplashScreenDrawMode = 0;
    m_SplashScreenBackgroundAnimationZoom = 1.0f;
    m_SplashScreenLogoAnimationZoom = 1.0f;
    m_SplashScreenBackgroundLandscapeAspect = 1.0f;
    m_SplashScreenBackgroundPortraitAspect = 1.0f;
    m_SplashScreenOverlayOpacity = 1.0f;
    m_SplashScreenBackgroundLandscapeUvs = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_SplashScreenBackgroundPortraitUvs = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    FreeArrayStorage(m_SplashScreenLogos);
    m_SplashScreenBackgroundLandscape = PPtr<StoredTexture2DClass>();
    m_SplashScreenBackgroundPortrait = PPtr<StoredTexture2DClass>();
    m_SplashScreenBackgroundColor = kDefaultSplashBackgroundColor;
    m_VirtualRealitySplashScreen = PPtr<StoredTexture2DClass>();
}
