#pragma once
// The splash screen's description inside the player settings: shown or not,
// its background, its logos and their durations, and the VR loading image.
// Read with the settings and constant afterwards.
#include <cstdint>
#include <new>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Player/Settings/StoredReferenceClasses.h"

class PlayerSettings;

// Empties an array and gives back the storage it owns (clear keeps it).
template<class T> void FreeArrayStorage(dynamic_array<T>& array)
{
    const MemoryLabel label = array.GetMemoryLabel();
    array.~dynamic_array();
    new (&array) dynamic_array<T>(label);
}

inline constexpr ColorRGBA kDefaultSplashBackgroundColor(35.0f / 255.0f, 31.0f / 255.0f, 32.0f / 255.0f, 1.0f);
// The default of older layouts; data that still has it gets the current one.
inline constexpr ColorRGBA kLegacySplashBackgroundColor(34.0f / 255.0f, 44.0f / 255.0f, 54.0f / 255.0f, 1.0f);
// Layouts up to this version carry the old default colour.
inline constexpr int32_t kLastVersionWithOldSplashColor = 12;

struct SplashScreenLogo
{
    static const char* GetTypeString() { return "SplashScreenLogo"; }
    template<class Visitor> void Transfer(Visitor& transfer)
    {
        transfer.Transfer(logo, "logo");
        transfer.Transfer(duration, "duration");
        transfer.Align();
    }

    PPtr<StoredSpriteClass> logo;
    float duration = 0.0f;
};

class SplashScreenSettings
{
public:
    explicit SplashScreenSettings(PlayerSettings* owningSettings);

    void Reset();
    // The fields inline in the owner's layout, at the place the owner calls it.
    template<class Visitor> void Transfer(Visitor& transfer);

    PlayerSettings* owner;
    bool m_ShowOrvixSplashScreen;
    bool m_ShowOrvixSplashLogo;
    int32_t m_SplashScreenLogoStyle;
    int32_t m_SplashScreenAnimation;
    int32_t m_SplashScreenDrawMode;
    float m_SplashScreenBackgroundAnimationZoom;
    float m_SplashScreenLogoAnimationZoom;
    float m_SplashScreenBackgroundLandscapeAspect;
    float m_SplashScreenBackgroundPortraitAspect;
    float m_SplashScreenOverlayOpacity;
    Rectf m_SplashScreenBackgroundLandscapeUvs;
    Rectf m_SplashScreenBackgroundPortraitUvs;
    dynamic_array<SplashScreenLogo> m_SplashScreenLogos{kMemDynamicArray};
    PPtr<StoredTexture2DClass> m_SplashScreenBackgroundLandscape;
    PPtr<StoredTexture2DClass> m_SplashScreenBackgroundPortrait;
    ColorRGBA m_SplashScreenBackgroundColor;
    PPtr<StoredTexture2DClass> m_VirtualRealitySplashScreen;
};
