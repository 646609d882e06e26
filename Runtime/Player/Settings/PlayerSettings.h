#pragma once
// The global manager of the game's player-level settings: company and
// product, the default window, the start-up dialog, colour space,
// orientations and aspect ratios, the default cursor, the splash screen,
// stack-trace modes, cloud identifiers, VR options, and the fields of other
// platforms, which are only stored. Read once from the global game managers
// (manager slot 0) and treated as constant afterwards.
//
// Libraries below the player read it (profiler, device selection, folders):
// the lookups are inline here.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/GUID.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Player/Settings/SplashScreenSettings.h"
#include "Runtime/Player/Settings/StoredReferenceClasses.h"

inline constexpr int32_t kPlayerSettingsVersion = 14;
inline constexpr int32_t kPlayerSettingsPersistentTypeID = 129;
inline constexpr int32_t kStackTraceLogTypeCount = 6;
inline constexpr int32_t kAutoRotationOrientation = 4;

// Indices of PlayerSettings::m_SupportedAspectRatios.
enum AspectRatioIndex : int32_t
{
    kAspectOthers = 0,
    kAspect4by3 = 1,
    kAspect5by4 = 2,
    kAspect16by10 = 3,
    kAspect16by9 = 4,
    kAspectRatioCount = 5,
};

struct VRGoogleCardboardSettings
{
    static const char* GetTypeString() { return "Google"; }
    template<class Visitor> void Transfer(Visitor& transfer);
    int32_t depthFormat = 0;
    bool enableTransitionView = false;
};

struct VRGoogleDaydreamSettings
{
    static const char* GetTypeString() { return "Google"; }
    template<class Visitor> void Transfer(Visitor& transfer);
    int32_t depthFormat = 0;
    bool useSustainedPerformanceMode = false;
    bool enableVideoLayer = false;
    bool useProtectedVideoMemory = false;
    int32_t minimumSupportedHeadTracking = 0;
    int32_t maximumSupportedHeadTracking = 1;
};

struct VRHoloLensSettings
{
    static const char* GetTypeString() { return "HoloLens"; }
    template<class Visitor> void Transfer(Visitor& transfer);
    int32_t depthFormat = 1;
    bool depthBufferSharingEnabled = false;
};

struct VROculusSettings
{
    static const char* GetTypeString() { return "Oculus"; }
    template<class Visitor> void Transfer(Visitor& transfer);
    bool sharedDepthBuffer = false;
    bool dashSupport = false;
};

struct VRDeviceNoneSettings
{
    static const char* GetTypeString() { return "DeviceNone"; }
    template<class Visitor> void Transfer(Visitor& transfer) { transfer.Align(); }
};

struct VRSettings
{
    static const char* GetTypeString() { return "VRSettings"; }
    template<class Visitor> void Transfer(Visitor& transfer);
    VRDeviceNoneSettings none;
    VRGoogleCardboardSettings cardboard;
    VRGoogleDaydreamSettings daydream;
    VRHoloLensSettings hololens;
    VROculusSettings oculus;
};

class PlayerSettings : public GlobalGameManager
{
public:
    PlayerSettings(MemoryLabel label, ObjectCreationMode mode);
    PlayerSettings();
    ~PlayerSettings() override;
    PlayerSettings(const PlayerSettings&) = delete;
    PlayerSettings& operator=(const PlayerSettings&) = delete;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    void AwakeAfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void AdjustDefaultsAfterReset() override {}
    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualTransfer(SafeReadTransfer& transfer) override;

    int GetColorSpace() const { return m_ActiveColorSpace; }
    void SetColorSpace(int colorSpace) { m_ActiveColorSpace = colorSpace; }
    bool GetMTRendering() const { return m_MTRendering; }
    void SetMTRendering(bool enabled) { m_MTRendering = enabled; }
    int32_t GetStackTraceType(int32_t logType) const { return m_StackTraceTypes[static_cast<size_t>(logType)]; }
    // The logger learns the mode first.
    void SetStackTraceType(int32_t logType, int32_t mode);
    bool GetSubmitAnalytics() const { return submitAnalytics; }
    void SetSubmitAnalytics(bool enabled);
    // Orientations 0 portrait, 1 upside down, 2 landscape right, 3 landscape left.
    bool GetAutorotationAllowed(int32_t orientation) const;
    void SetAutorotationAllowed(int32_t orientation, bool allowed);
    bool IsAspectRatioEnabled(int32_t width, int32_t height) const;
    void SetMacFullscreenMode(int32_t mode);
    void SetOculusSharedDepthBuffer(bool enabled);
    void SetOculusDashSupport(bool enabled);
    void SetWiiUTVResolution(int32_t resolution) { wiiUTVResolution = resolution; }
    // Hands the default cursor texture (or none) to the installed cursor setter.
    void ApplyDefaultCursor();

    GUID productGUID;
    bool AndroidProfiler;
    bool AndroidFilterTouchesWhenObscured;
    int32_t defaultScreenOrientation;
    int32_t targetDevice;
    bool useOnDemandResources;
    int32_t accelerometerFrequency;
    EngineString companyName{kMemString};
    EngineString productName{kMemString};
    PPtr<StoredTexture2DClass> defaultCursor;
    Vector2f cursorHotspot;
    SplashScreenSettings splashScreen;
    PPtr<StoredTexture2DClass> m_HolographicTrackingLossScreen;
    int32_t defaultScreenWidth;
    int32_t defaultScreenHeight;
    int32_t defaultScreenWidthWeb;
    int32_t defaultScreenHeightWeb;
    int32_t m_StereoRenderingPath;
    int32_t m_ActiveColorSpace;
    bool m_MTRendering;
    // Read by the binary reader in the padding after "m_MTRendering"; unused.
    bool mobileMTRenderingBaked;
    dynamic_array<int32_t> m_StackTraceTypes{kMemDynamicArray};
    int32_t iosShowActivityIndicatorOnLoading;
    int32_t androidShowActivityIndicatorOnLoading;
    int32_t tizenShowActivityIndicatorOnLoading;
    int32_t iosAppInBackgroundBehavior;
    int32_t displayResolutionDialog;
    bool iosAllowHTTPDownload;
    bool allowedAutorotateToPortrait;
    bool allowedAutorotateToPortraitUpsideDown;
    bool allowedAutorotateToLandscapeRight;
    bool allowedAutorotateToLandscapeLeft;
    bool useOSAutorotation;
    bool use32BitDisplayBuffer;
    bool preserveFramebufferAlpha;
    bool disableDepthAndStencilBuffers;
    int32_t androidBlitType;
    bool defaultIsFullScreen;
    bool defaultIsNativeResolution;
    bool macRetinaSupport;
    bool runInBackground;
    bool captureSingleScreen;
    bool muteOtherAudioSources;
    bool prepareIOSForRecording;
    bool forceIOSSpeakersWhenRecording;
    int32_t deferSystemGesturesMode;
    bool hideHomeButton;
    bool submitAnalytics;
    bool usePlayerLog;
    bool bakeCollisionMeshes;
    bool forceSingleInstance;
    bool resizableWindow;
    bool useMacAppStoreValidation;
    EngineString macAppStoreCategory{kMemString};
    bool gpuSkinning;
    // While set, GPU sampling stays off.
    bool graphicsJobs;
    bool xboxPIXTextureCapture;
    bool xboxEnableAvatar;
    bool xboxEnableKinect;
    bool xboxEnableKinectAutoTracking;
    bool xboxEnableFitness;
    bool visibleInBackground;
    bool allowFullscreenSwitch;
    // 0 native graphics jobs, else legacy ones.
    int32_t graphicsJobMode;
    int32_t macFullscreenMode;
    int32_t d3d11FullscreenMode;
    uint32_t xboxSpeechDB;
    bool xboxEnableHeadOrientation;
    bool xboxEnableGuest;
    bool xboxEnablePIXSampling;
    bool metalFramebufferOnly;
    bool n3dsDisableStereoscopicView;
    bool n3dsEnableSharedListOpt;
    bool n3dsEnableVSync;
    int32_t xboxOneResolution;
    int32_t xboxOneSResolution;
    int32_t xboxOneXResolution;
    int32_t xboxOneMonoLoggingLevel;
    int32_t xboxOneLoggingLevel;
    bool xboxOneDisableEsram;
    uint32_t xboxOnePresentImmediateThreshold;
    int32_t videoMemoryForVertexBuffers;
    int32_t psp2PowerMode;
    bool psp2AcquireBGM;
    int32_t wiiUTVResolution;
    int32_t wiiUGamePadMSAA;
    bool wiiUSupportsNunchuk;
    bool wiiUSupportsClassicController;
    bool wiiUSupportsBalanceBoard;
    bool wiiUSupportsMotionPlus;
    bool wiiUSupportsProController;
    bool wiiUAllowScreenCapture;
    int32_t wiiUControllerCount;
    // Indexed by AspectRatioIndex; stored in another order.
    bool m_SupportedAspectRatios[kAspectRatioCount] = {true, true, true, true, true};
    EngineString bundleVersion{kMemString};
    dynamic_array<PPtr<Object>> preloadedAssets{kMemDynamicArray};
    int32_t metroInputSource;
    bool wsaTransparentSwapchain;
    bool m_HolographicPauseOnTrackingLoss;
    bool xboxOneDisableKinectGpuReservation;
    bool xboxOneEnable7thCore;
    VRSettings vrSettings;
    bool protectGraphicsMemory;
    bool useHDRDisplay;
    dynamic_array<int32_t> m_ColorGamuts{kMemDynamicArray};
    int32_t targetPixelDensity;
    int32_t resolutionScalingMode;
    int32_t androidSupportedAspectRatio;
    float androidMaxAspectRatio;
    EngineString cloudProjectId{kMemString};
    EngineString projectName{kMemString};
    EngineString organizationId{kMemString};
    bool cloudEnabled;
    bool enableNativePlatformBackendsForNewInputSystem;
    bool disableOldInputManagerSupport;
    // Not serialized: the application's absolute URL.
    EngineString absoluteURL{kMemString};

private:
    template<class Visitor> void TransferLayout(Visitor& transfer);
};

// Registers the class (persistent type ID 129, module "Core") with its hooks.
void RegisterPlayerSettingsClass();

// What applies a default cursor: the platform's cursor layer, installed by the
// player's start-up (texture instance ID 0 is the system cursor).
using DefaultCursorSetter = void (*)(InstanceID texture, const Vector2f& hotspot);
void SetDefaultCursorSetter(DefaultCursorSetter setter);
// Whether a graphics device exists, installed by the device layer above.
using GraphicsDeviceQuery = bool (*)();
void SetGraphicsDeviceQuery(GraphicsDeviceQuery query);

inline std::atomic<PlayerSettings*> g_PlayerSettingsInstance{nullptr};

// The manager of manager-context slot 0 once the global game managers are
// loaded (it installs itself when awoken), else null. Callers that run only
// after loading use it untested.
inline PlayerSettings* PlayerSettingsInstanceOrNull()
{
    // Acquire: readers on other threads (the profiler) see the loaded fields.
    return g_PlayerSettingsInstance.load(std::memory_order_acquire);
}

inline PlayerSettings* PlayerSettingsInstance()
{
    return PlayerSettingsInstanceOrNull();
}

inline void SetPlayerSettingsInstance(PlayerSettings* settings)
{
    g_PlayerSettingsInstance.store(settings, std::memory_order_release);
}
