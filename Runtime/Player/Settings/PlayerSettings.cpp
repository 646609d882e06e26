#include "Runtime/Player/Settings/PlayerSettings.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/FieldRenameRegistry.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"
#include "Runtime/Player/Settings/StoredGUID.h"

namespace
{
TypeRecord s_PlayerSettingsType = ORVIX_UNREGISTERED_TYPE_RECORD;
DefaultCursorSetter g_DefaultCursorSetter = nullptr;
GraphicsDeviceQuery g_GraphicsDeviceQuery = nullptr;

// The five flags in their stored order, which differs from the index order.
struct StoredAspectRatios
{
    static const char* GetTypeString() { return "AspectRatios"; }
    template<class Visitor> void Transfer(Visitor& transfer)
    {
        transfer.Transfer(flags[kAspect4by3], "4:3");
        transfer.Transfer(flags[kAspect5by4], "5:4");
        transfer.Transfer(flags[kAspect16by10], "16:10");
        transfer.Transfer(flags[kAspect16by9], "16:9");
        transfer.Transfer(flags[kAspectOthers], "Others");
        transfer.Align();
    }
    bool flags[kAspectRatioCount] = {true, true, true, true, true};
};


constexpr char kClassName[] = "PlayerSettings";

void ResizeStackTraceTypes(dynamic_array<int32_t>& types)
{
    while (types.size() > static_cast<size_t>(kStackTraceLogTypeCount))
        types.pop_back();
    while (types.size() < static_cast<size_t>(kStackTraceLogTypeCount))
        types.push_back(1);
}

void RegisterOldFieldNames()
{
    RegisterRenamedSerializedField(kClassName, "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterRenamedSerializedField(kClassName, "defaultWebScreenHeight", "defaultScreenHeightWeb");
    RegisterRenamedSerializedField(kClassName, "iPhoneBundleVersion", "bundleVersion");
    RegisterRenamedSerializedField(kClassName, "enableHWStatistics", "submitAnalytics");
    RegisterRenamedSerializedField(kClassName, "preloadShaders", "keepLoadedShadersAlive");
    RegisterRenamedSerializedField(PlayerSettings::GetClassType()->className, "Override IPod Music",
                                   "muteOtherAudioSources");
    RegisterRenamedSerializedField(kClassName, "singlePassStereoRendering", "m_StereoRenderingPath");
}

void ApplyLoadedDefaultCursor()
{
    if (PlayerSettings* settings = PlayerSettingsInstanceOrNull())
        settings->ApplyDefaultCursor();
}
} // namespace

template<class Visitor> void VRGoogleCardboardSettings::Transfer(Visitor& transfer)
{
    transfer.Transfer(depthFormat, "depthFormat");
    transfer.Align();
    transfer.Transfer(enableTransitionView, "enableTransitionView");
    transfer.Align();
}

template<class Visitor> void VRGoogleDaydreamSettings::Transfer(Visitor& transfer)
{
    transfer.Transfer(depthFormat, "depthFormat");
    transfer.Transfer(useSustainedPerformanceMode, "useSustainedPerformanceMode");
    transfer.Transfer(enableVideoLayer, "enableVideoLayer");
    transfer.Transfer(useProtectedVideoMemory, "useProtectedVideoMemory");
    transfer.Align();
    transfer.Transfer(minimumSupportedHeadTracking, "minimumSupportedHeadTracking");
    transfer.Transfer(maximumSupportedHeadTracking, "maximumSupportedHeadTracking");
    transfer.Align();
}

template<class Visitor> void VRHoloLensSettings::Transfer(Visitor& transfer)
{
    transfer.Transfer(depthFormat, "depthFormat");
    transfer.Transfer(depthBufferSharingEnabled, "depthBufferSharingEnabled");
    transfer.Align();
}

template<class Visitor> void VROculusSettings::Transfer(Visitor& transfer)
{
    transfer.Transfer(sharedDepthBuffer, "sharedDepthBuffer");
    transfer.Transfer(dashSupport, "dashSupport");
    transfer.Align();
    transfer.Align();
}

template<class Visitor> void VRSettings::Transfer(Visitor& transfer)
{
    transfer.Transfer(none, "none");
    transfer.Transfer(cardboard, "cardboard");
    transfer.Transfer(daydream, "daydream");
    transfer.Transfer(hololens, "hololens");
    transfer.Transfer(oculus, "oculus");
}

template<class Visitor> void SplashScreenSettings::Transfer(Visitor& transfer)
{
    transfer.Transfer(m_SplashScreenBackgroundColor, "m_SplashScreenBackgroundColor");
    if constexpr (std::is_same_v<Visitor, SafeReadTransfer>)
    {
        if (transfer.StoredVersionAtMost(kLastVersionWithOldSplashColor) &&
            m_SplashScreenBackgroundColor == kLegacySplashBackgroundColor)
            m_SplashScreenBackgroundColor = kDefaultSplashBackgroundColor;
    }
    transfer.Transfer(m_ShowOrvixSplashScreen, "m_ShowOrvixSplashScreen");
    transfer.Transfer(m_ShowOrvixSplashLogo, "m_ShowOrvixSplashLogo");
    transfer.Align();
    transfer.Transfer(m_SplashScreenOverlayOpacity, "m_SplashScreenOverlayOpacity");
    transfer.Transfer(m_SplashScreenAnimation, "m_SplashScreenAnimation");
    transfer.Transfer(m_SplashScreenLogoStyle, "m_SplashScreenLogoStyle");
    transfer.Transfer(m_SplashScreenDrawMode, "m_SplashScreenDrawMode");
    transfer.Align();
    transfer.Transfer(m_SplashScreenBackgroundAnimationZoom, "m_SplashScreenBackgroundAnimationZoom");
    transfer.Transfer(m_SplashScreenLogoAnimationZoom, "m_SplashScreenLogoAnimationZoom");
    transfer.Transfer(m_SplashScreenBackgroundLandscapeAspect, "m_SplashScreenBackgroundLandscapeAspect");
    transfer.Transfer(m_SplashScreenBackgroundPortraitAspect, "m_SplashScreenBackgroundPortraitAspect");
    transfer.Transfer(m_SplashScreenBackgroundLandscapeUvs, "m_SplashScreenBackgroundLandscapeUvs");
    transfer.Transfer(m_SplashScreenBackgroundPortraitUvs, "m_SplashScreenBackgroundPortraitUvs");
    transfer.Transfer(m_SplashScreenLogos, "m_SplashScreenLogos");
    transfer.Transfer(m_SplashScreenBackgroundLandscape, "m_SplashScreenBackgroundLandscape");
    transfer.Transfer(m_SplashScreenBackgroundPortrait, "m_SplashScreenBackgroundPortrait");
    transfer.Transfer(m_VirtualRealitySplashScreen, "m_VirtualRealitySplashScreen");
}

PlayerSettings::PlayerSettings(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), splashScreen(this)
{
    Reset();
}

PlayerSettings::PlayerSettings() : PlayerSettings(kMemManager, kObjectCreateNormal) {}

PlayerSettings::~PlayerSettings()
{
    // A reader must not reach a manager that is gone.
    PlayerSettings* self = this;
    g_PlayerSettingsInstance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

const TypeRecord* PlayerSettings::GetClassType()
{
    return &s_PlayerSettingsType;
}

const TypeRecord* PlayerSettings::GetType() const
{
    return &s_PlayerSettingsType;
}

void PlayerSettings::Reset()
{
    GlobalGameManager::Reset();
    AndroidProfiler = false;
    AndroidFilterTouchesWhenObscured = false;
    defaultScreenOrientation = kAutoRotationOrientation;
    targetDevice = 2;
    useOnDemandResources = false;
    accelerometerFrequency = 60;
    defaultCursor = PPtr<StoredTexture2DClass>();
    cursorHotspot = Vector2f(0.0f, 0.0f);
    splashScreen.Reset();
    m_HolographicTrackingLossScreen = PPtr<StoredTexture2DClass>();
    defaultScreenWidth = 1024;
    defaultScreenHeight = 768;
    defaultScreenWidthWeb = 960;
    defaultScreenHeightWeb = 600;
    m_StereoRenderingPath = 0;
    m_ActiveColorSpace = 0;
    m_MTRendering = true;
    mobileMTRenderingBaked = false;
    ResizeStackTraceTypes(m_StackTraceTypes);
    iosShowActivityIndicatorOnLoading = -1;
    androidShowActivityIndicatorOnLoading = -1;
    tizenShowActivityIndicatorOnLoading = -1;
    iosAppInBackgroundBehavior = 0;
    displayResolutionDialog = 1;
    iosAllowHTTPDownload = true;
    allowedAutorotateToPortrait = true;
    allowedAutorotateToPortraitUpsideDown = true;
    allowedAutorotateToLandscapeRight = true;
    allowedAutorotateToLandscapeLeft = true;
    useOSAutorotation = true;
    use32BitDisplayBuffer = true;
    preserveFramebufferAlpha = false;
    disableDepthAndStencilBuffers = false;
    androidBlitType = 0;
    defaultIsFullScreen = true;
    defaultIsNativeResolution = true;
    macRetinaSupport = true;
    runInBackground = false;
    captureSingleScreen = false;
    muteOtherAudioSources = false;
    prepareIOSForRecording = false;
    forceIOSSpeakersWhenRecording = false;
    deferSystemGesturesMode = 0;
    hideHomeButton = false;
    submitAnalytics = true;
    usePlayerLog = true;
    bakeCollisionMeshes = false;
    forceSingleInstance = false;
    resizableWindow = false;
    useMacAppStoreValidation = false;
    macAppStoreCategory = "public.app-category.games";
    gpuSkinning = false;
    graphicsJobs = false;
    xboxPIXTextureCapture = false;
    xboxEnableAvatar = false;
    xboxEnableKinect = false;
    xboxEnableKinectAutoTracking = false;
    xboxEnableFitness = false;
    visibleInBackground = true;
    allowFullscreenSwitch = true;
    graphicsJobMode = 0;
    macFullscreenMode = 2;
    d3d11FullscreenMode = 1;
    xboxSpeechDB = 0;
    xboxEnableHeadOrientation = false;
    xboxEnableGuest = false;
    xboxEnablePIXSampling = false;
    metalFramebufferOnly = false;
    n3dsDisableStereoscopicView = false;
    n3dsEnableSharedListOpt = true;
    n3dsEnableVSync = false;
    xboxOneResolution = 0;
    xboxOneSResolution = 0;
    xboxOneXResolution = 3;
    xboxOneMonoLoggingLevel = 0;
    xboxOneLoggingLevel = 1;
    xboxOneDisableEsram = false;
    xboxOnePresentImmediateThreshold = 0;
    videoMemoryForVertexBuffers = 0;
    psp2PowerMode = 0;
    psp2AcquireBGM = true;
    wiiUTVResolution = 0;
    wiiUGamePadMSAA = 1;
    wiiUSupportsNunchuk = false;
    wiiUSupportsClassicController = false;
    wiiUSupportsBalanceBoard = false;
    wiiUSupportsMotionPlus = false;
    wiiUSupportsProController = false;
    wiiUAllowScreenCapture = true;
    wiiUControllerCount = 0;
    std::fill(m_SupportedAspectRatios, m_SupportedAspectRatios + kAspectRatioCount, true);
    bundleVersion = "1.0";
    FreeArrayStorage(preloadedAssets);
    metroInputSource = 0;
    wsaTransparentSwapchain = false;
    m_HolographicPauseOnTrackingLoss = true;
    xboxOneDisableKinectGpuReservation = false;
    xboxOneEnable7thCore = false;
    vrSettings = VRSettings();
    protectGraphicsMemory = false;
    useHDRDisplay = false;
    FreeArrayStorage(m_ColorGamuts);
    m_ColorGamuts.push_back(0);
    targetPixelDensity = 0;
    resolutionScalingMode = 0;
    androidSupportedAspectRatio = 1;
    androidMaxAspectRatio = 2.1f;
    cloudEnabled = false;
    enableNativePlatformBackendsForNewInputSystem = false;
    disableOldInputManagerSupport = false;
}

void PlayerSettings::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    m_ActiveColorSpace = std::clamp(m_ActiveColorSpace, 0, 1);
    targetPixelDensity = std::clamp(targetPixelDensity, 30, 1000);
    ResizeStackTraceTypes(m_StackTraceTypes);
    xboxOnePresentImmediateThreshold = std::min(xboxOnePresentImmediateThreshold, 100u);
}

void PlayerSettings::AwakeAfterLoad(int32_t mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    SetPlayerSettingsInstance(this);
    if ((mode == 1 || mode == 2) && g_GraphicsDeviceQuery != nullptr && g_GraphicsDeviceQuery())
        ApplyDefaultCursor();
    for (int32_t logType = 0; logType < kStackTraceLogTypeCount && static_cast<size_t>(logType) < m_StackTraceTypes.size();
         ++logType)
        SetStackTraceLogType(logType, m_StackTraceTypes[static_cast<size_t>(logType)]);
}

void PlayerSettings::SetStackTraceType(int32_t logType, int32_t mode)
{
    if (logType < 0 || logType >= kStackTraceLogTypeCount)
        return;
    SetStackTraceLogType(logType, mode);
    ResizeStackTraceTypes(m_StackTraceTypes);
    m_StackTraceTypes[static_cast<size_t>(logType)] = mode;
}

void PlayerSettings::SetSubmitAnalytics(bool enabled)
{
    if (submitAnalytics != enabled)
        submitAnalytics = enabled;
}

bool PlayerSettings::GetAutorotationAllowed(int32_t orientation) const
{
    switch (orientation)
    {
    case 0: return allowedAutorotateToPortrait;
    case 1: return allowedAutorotateToPortraitUpsideDown;
    case 2: return allowedAutorotateToLandscapeRight;
    case 3: return allowedAutorotateToLandscapeLeft;
    default:
        LogMessage("orientation out of range", 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return false;
    }
}

void PlayerSettings::SetAutorotationAllowed(int32_t orientation, bool allowed)
{
    switch (orientation)
    {
    case 0: allowedAutorotateToPortrait = allowed; break;
    case 1: allowedAutorotateToPortraitUpsideDown = allowed; break;
    case 2: allowedAutorotateToLandscapeRight = allowed; break;
    case 3: allowedAutorotateToLandscapeLeft = allowed; break;
    default: LogMessage("orientation out of range, ignoring", 0, "", __LINE__, kLogModeError, 0, 0, 0); break;
    }
    if (!allowedAutorotateToPortrait && !allowedAutorotateToPortraitUpsideDown && !allowedAutorotateToLandscapeRight &&
        !allowedAutorotateToLandscapeLeft && defaultScreenOrientation == kAutoRotationOrientation)
    {
        LogMessage("all orientations are disabled for auto-rotation. Enabling Portrait", 0, "", __LINE__,
                   kLogModeError, 0, 0, 0);
        allowedAutorotateToPortrait = true;
    }
}

bool PlayerSettings::IsAspectRatioEnabled(int32_t width, int32_t height) const
{
    if (width == 0 || height == 0)
        return m_SupportedAspectRatios[kAspectOthers];
    const float ratio = static_cast<float>(width) / static_cast<float>(height);
    struct Candidate
    {
        float ratio;
        AspectRatioIndex flag;
    };
    static constexpr Candidate kCandidates[] = {
        {4.0f / 3.0f, kAspect4by3}, {1.25f, kAspect5by4}, {1.6f, kAspect16by10}, {16.0f / 9.0f, kAspect16by9}};
    bool matched = false;
    for (const Candidate& candidate : kCandidates)
    {
        if (std::fabs(ratio - candidate.ratio) >= 0.05f)
            continue;
        if (m_SupportedAspectRatios[candidate.flag])
            return true;
        matched = true;
    }
    // A ratio that matched a disabled one never falls back to "Others".
    return matched ? false : m_SupportedAspectRatios[kAspectOthers];
}

void PlayerSettings::SetMacFullscreenMode(int32_t mode)
{
    if (mode == 0)
    {
        LogMessage("MacFullscreenMode.CaptureDisplay is deprecated and no longer supported. Will use "
                   "MacFullscreenMode.FullscreenWindow instead.",
                   0, "", __LINE__, kLogModeScriptWarning, 0, 0, 0);
        mode = 1;
    }
    macFullscreenMode = mode;
}

void PlayerSettings::SetOculusSharedDepthBuffer(bool enabled)
{
    if (IsPlayModeActive())
    {
        LogMessage("Oculus Shared Depth Buffer cannot be set while the Editor is in Play mode.", 0, "", __LINE__,
                   kLogModeScriptWarning, 0, 0, 0);
        return;
    }
    vrSettings.oculus.sharedDepthBuffer = enabled;
}

void PlayerSettings::SetOculusDashSupport(bool enabled)
{
    if (IsPlayModeActive())
    {
        LogMessage("Oculus Dash Support cannot be set while the Editor is in Play mode.", 0, "", __LINE__,
                   kLogModeScriptWarning, 0, 0, 0);
        return;
    }
    vrSettings.oculus.dashSupport = enabled;
}

void PlayerSettings::ApplyDefaultCursor()
{
    if (g_DefaultCursorSetter == nullptr)
        return;
    // A reference that no longer resolves is no texture: the system cursor.
    InstanceID texture = defaultCursor.GetInstanceID();
    if (texture != 0 && FindInObjectRegistry(texture) == nullptr && LoadObjectByInstanceID(texture) == nullptr)
        texture = 0;
    g_DefaultCursorSetter(texture, cursorHotspot);
}

template<class Visitor> void PlayerSettings::TransferLayout(Visitor& transfer)
{
    transfer.SetVersion(kPlayerSettingsVersion);
    StoredGUID guid;
    std::copy(productGUID.data, productGUID.data + 4, guid.data);
    transfer.Transfer(guid, "productGUID");
    if constexpr (kIsReadingTransfer<Visitor>)
        productGUID = GUID(guid.data[0], guid.data[1], guid.data[2], guid.data[3]);
    transfer.Transfer(AndroidProfiler, "AndroidProfiler");
    transfer.Transfer(AndroidFilterTouchesWhenObscured, "AndroidFilterTouchesWhenObscured");
    transfer.Align();
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    transfer.Transfer(useOnDemandResources, "useOnDemandResources");
    transfer.Align();
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(productName, "productName");
    transfer.Transfer(defaultCursor, "defaultCursor");
    transfer.Transfer(cursorHotspot, "cursorHotspot");
    splashScreen.Transfer(transfer);
    transfer.Transfer(m_HolographicTrackingLossScreen, "m_HolographicTrackingLossScreen");
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_StereoRenderingPath, "m_StereoRenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    // Older writers put a second flag into the padding; both forms take four bytes.
    if constexpr (kIsReadingTransfer<Visitor>)
        transfer.Transfer(mobileMTRenderingBaked, "mobileMTRenderingBaked");
    transfer.Align();
    transfer.Transfer(m_StackTraceTypes, "m_StackTraceTypes");
    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(tizenShowActivityIndicatorOnLoading, "tizenShowActivityIndicatorOnLoading");
    transfer.Transfer(iosAppInBackgroundBehavior, "iosAppInBackgroundBehavior");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(iosAllowHTTPDownload, "iosAllowHTTPDownload");
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(preserveFramebufferAlpha, "preserveFramebufferAlpha");
    transfer.Transfer(disableDepthAndStencilBuffers, "disableDepthAndStencilBuffers");
    transfer.Align();
    transfer.Transfer(androidBlitType, "androidBlitType");
    transfer.Align();
    transfer.Transfer(defaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(defaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(macRetinaSupport, "macRetinaSupport");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    transfer.Transfer(muteOtherAudioSources, "muteOtherAudioSources");
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(forceIOSSpeakersWhenRecording, "Force IOS Speakers When Recording");
    transfer.Align();
    transfer.Transfer(deferSystemGesturesMode, "deferSystemGesturesMode");
    transfer.Transfer(hideHomeButton, "hideHomeButton");
    transfer.Transfer(submitAnalytics, "submitAnalytics");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(bakeCollisionMeshes, "bakeCollisionMeshes");
    transfer.Transfer(forceSingleInstance, "forceSingleInstance");
    transfer.Transfer(resizableWindow, "resizableWindow");
    transfer.Transfer(useMacAppStoreValidation, "useMacAppStoreValidation");
    transfer.Align();
    transfer.Transfer(macAppStoreCategory, "macAppStoreCategory");
    transfer.Transfer(gpuSkinning, "gpuSkinning");
    transfer.Transfer(graphicsJobs, "graphicsJobs");
    transfer.Transfer(xboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(visibleInBackground, "visibleInBackground");
    transfer.Transfer(allowFullscreenSwitch, "allowFullscreenSwitch");
    transfer.Align();
    transfer.Transfer(graphicsJobMode, "graphicsJobMode");
    transfer.Transfer(macFullscreenMode, "macFullscreenMode");
    // The capture-display mode is gone; whatever stored or wrote it gets the window mode.
    if (macFullscreenMode == 0)
        macFullscreenMode = 1;
    transfer.Transfer(d3d11FullscreenMode, "d3d11FullscreenMode");
    transfer.Align();
    transfer.Transfer(xboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Align();
    transfer.Transfer(xboxEnableGuest, "xboxEnableGuest");
    transfer.Align();
    transfer.Transfer(xboxEnablePIXSampling, "xboxEnablePIXSampling");
    transfer.Align();
    transfer.Transfer(metalFramebufferOnly, "metalFramebufferOnly");
    transfer.Transfer(n3dsDisableStereoscopicView, "n3dsDisableStereoscopicView");
    transfer.Transfer(n3dsEnableSharedListOpt, "n3dsEnableSharedListOpt");
    transfer.Transfer(n3dsEnableVSync, "n3dsEnableVSync");
    transfer.Transfer(xboxOneResolution, "xboxOneResolution");
    transfer.Transfer(xboxOneSResolution, "xboxOneSResolution");
    transfer.Transfer(xboxOneXResolution, "xboxOneXResolution");
    transfer.Transfer(xboxOneMonoLoggingLevel, "xboxOneMonoLoggingLevel");
    transfer.Transfer(xboxOneLoggingLevel, "xboxOneLoggingLevel");
    transfer.Transfer(xboxOneDisableEsram, "xboxOneDisableEsram");
    transfer.Align();
    transfer.Transfer(xboxOnePresentImmediateThreshold, "xboxOnePresentImmediateThreshold");
    transfer.Transfer(videoMemoryForVertexBuffers, "videoMemoryForVertexBuffers");
    transfer.Transfer(psp2PowerMode, "psp2PowerMode");
    transfer.Transfer(psp2AcquireBGM, "psp2AcquireBGM");
    transfer.Align();
    transfer.Transfer(wiiUTVResolution, "wiiUTVResolution");
    transfer.Transfer(wiiUGamePadMSAA, "wiiUGamePadMSAA");
    transfer.Transfer(wiiUSupportsNunchuk, "wiiUSupportsNunchuk");
    transfer.Transfer(wiiUSupportsClassicController, "wiiUSupportsClassicController");
    transfer.Transfer(wiiUSupportsBalanceBoard, "wiiUSupportsBalanceBoard");
    transfer.Transfer(wiiUSupportsMotionPlus, "wiiUSupportsMotionPlus");
    transfer.Transfer(wiiUSupportsProController, "wiiUSupportsProController");
    transfer.Transfer(wiiUAllowScreenCapture, "wiiUAllowScreenCapture");
    transfer.Align();
    transfer.Transfer(wiiUControllerCount, "wiiUControllerCount");
    StoredAspectRatios ratios;
    std::copy(m_SupportedAspectRatios, m_SupportedAspectRatios + kAspectRatioCount, ratios.flags);
    transfer.Transfer(ratios, "m_SupportedAspectRatios");
    if constexpr (kIsReadingTransfer<Visitor>)
        std::copy(ratios.flags, ratios.flags + kAspectRatioCount, m_SupportedAspectRatios);
    transfer.Transfer(bundleVersion, "bundleVersion");
    transfer.Transfer(preloadedAssets, "preloadedAssets");
    transfer.Transfer(metroInputSource, "metroInputSource");
    transfer.Transfer(wsaTransparentSwapchain, "wsaTransparentSwapchain");
    transfer.Align();
    transfer.Transfer(m_HolographicPauseOnTrackingLoss, "m_HolographicPauseOnTrackingLoss");
    transfer.Transfer(xboxOneDisableKinectGpuReservation, "xboxOneDisableKinectGpuReservation");
    transfer.Transfer(xboxOneEnable7thCore, "xboxOneEnable7thCore");
    transfer.Align();
    transfer.Transfer(vrSettings, "vrSettings");
    transfer.Align();
    transfer.Transfer(protectGraphicsMemory, "protectGraphicsMemory");
    transfer.Align();
    transfer.Transfer(useHDRDisplay, "useHDRDisplay");
    transfer.Align();
    transfer.Transfer(m_ColorGamuts, "m_ColorGamuts");
    transfer.Transfer(targetPixelDensity, "targetPixelDensity");
    transfer.Transfer(resolutionScalingMode, "resolutionScalingMode");
    transfer.Transfer(androidSupportedAspectRatio, "androidSupportedAspectRatio");
    transfer.Transfer(androidMaxAspectRatio, "androidMaxAspectRatio");
    transfer.Align();
    transfer.Transfer(cloudProjectId, "cloudProjectId");
    transfer.Transfer(projectName, "projectName");
    transfer.Transfer(organizationId, "organizationId");
    transfer.Transfer(cloudEnabled, "cloudEnabled");
    transfer.Transfer(enableNativePlatformBackendsForNewInputSystem, "enableNativePlatformBackendsForNewInputSystem");
    transfer.Transfer(disableOldInputManagerSupport, "disableOldInputManagerSupport");
}

void PlayerSettings::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    TransferLayout(transfer);
}

void PlayerSettings::VirtualTransfer(BinaryReadTransfer& transfer)
{
    TransferLayout(transfer);
}

void PlayerSettings::VirtualTransfer(PPtrRemapTransfer& transfer)
{
    TransferLayout(transfer);
}

void PlayerSettings::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    TransferLayout(transfer);
}

void PlayerSettings::VirtualTransfer(SafeReadTransfer& transfer)
{
    TransferLayout(transfer);
}

void SetDefaultCursorSetter(DefaultCursorSetter setter)
{
    g_DefaultCursorSetter = setter;
}

void SetGraphicsDeviceQuery(GraphicsDeviceQuery query)
{
    g_GraphicsDeviceQuery = query;
}

void RegisterPlayerSettingsClass()
{
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = GlobalGameManager::GetClassType();
    descriptor.init.factory = &ProduceObjectOfClass<PlayerSettings>;
    descriptor.init.className = kClassName;
    descriptor.init.module = "Core";
    descriptor.init.persistentTypeID = kPlayerSettingsPersistentTypeID;
    descriptor.init.size = sizeof(PlayerSettings);
    descriptor.type = &s_PlayerSettingsType;
    descriptor.initializeCallback = &RegisterOldFieldNames;
    descriptor.postInitializeCallback = &ApplyLoadedDefaultCursor;
    RegisterType(descriptor);
}
