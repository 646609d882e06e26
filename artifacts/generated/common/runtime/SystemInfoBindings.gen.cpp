#include "artifacts/generated/common/runtime/SystemInfoBindings.gen.h"

#include "Platform/Linux/SystemInfo.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Mono/ManagedArgumentErrors.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Rendering/RenderLoops/RenderLoopSupport.h"

namespace
{
// Shader capability bits that the scripts ask about one by one.
constexpr uint32_t kShaderCaps2DArray = 1u << 10;
constexpr uint32_t kShaderCapsInstancing = 1u << 11;
constexpr uint32_t kShaderCapsCubemapArray = 1u << 13;
constexpr uint32_t kShaderCapsCompute = 1u << 14;

const GraphicsCaps& Caps()
{
    return *GetGraphicsCaps();
}

bool HasShaderCaps(uint32_t bits)
{
    return (static_cast<uint32_t>(Caps().shaderCaps) & bits) != 0;
}

bool BuildHasShadows()
{
    const BuildSettings* settings = BuildSettingsInstance();
    return settings == nullptr || settings->hasShadows;
}

ManagedStringRef ToManaged(const EngineString& text)
{
    return NewManagedStringLen(text.c_str(), static_cast<int32_t>(text.size()));
}

bool IsRenderTextureFormat(int32_t format)
{
    return format >= 0 && format < kCapsRenderTextureFormatCount;
}
} // namespace

namespace SystemInfoBindings
{
float get_batteryLevel()
{
    return GetBatteryLevel();
}

int32_t get_batteryStatus()
{
    return GetBatteryStatus();
}

ManagedStringRef get_operatingSystem()
{
    return ToManaged(GetOperatingSystem());
}

int32_t get_operatingSystemFamily()
{
    return GetOperatingSystemFamily();
}

ManagedStringRef get_processorType()
{
    return ToManaged(GetProcessorType());
}

int32_t get_processorFrequency()
{
    return GetProcessorFrequencyMHz();
}

int32_t get_processorCount()
{
    return GetProcessorCount();
}

int32_t get_systemMemorySize()
{
    return GetSystemMemoryMB();
}

ManagedStringRef get_deviceUniqueIdentifier()
{
    return ToManaged(GetDeviceUniqueIdentifier());
}

ManagedStringRef get_deviceName()
{
    return ToManaged(GetDeviceName());
}

ManagedStringRef get_deviceModel()
{
    return ToManaged(GetDeviceModel());
}

bool get_supportsAccelerometer()
{
    return false;
}

bool get_supportsGyroscope()
{
    return false;
}

bool get_supportsLocationService()
{
    return false;
}

bool get_supportsVibration()
{
    return false;
}

bool get_supportsAudio()
{
    return SupportsAudio();
}

int32_t get_deviceType()
{
    return 3;
}

int32_t get_graphicsMemorySize()
{
    return static_cast<int32_t>(Caps().videoMemoryMB);
}

ManagedStringRef get_graphicsDeviceName()
{
    return ToManaged(Caps().rendererString);
}

ManagedStringRef get_graphicsDeviceVendor()
{
    return ToManaged(Caps().vendorString);
}

int32_t get_graphicsDeviceID()
{
    return Caps().rendererID;
}

int32_t get_graphicsDeviceVendorID()
{
    return Caps().vendorID;
}

int32_t get_graphicsDeviceType()
{
    // Without a device of its own or a main device, the thread answers as the null device.
    const GfxDevice* device = GetGfxDeviceForThread();
    return device != nullptr ? device->GetRenderer() : kGfxRendererNull;
}

bool get_graphicsUVStartsAtTop()
{
    return !Caps().usesOpenGLTextureCoords;
}

ManagedStringRef get_graphicsDeviceVersion()
{
    return ToManaged(Caps().driverVersionString);
}

int32_t get_graphicsShaderLevel()
{
    return ShaderLevelFromCaps(Caps().shaderCaps);
}

bool get_graphicsMultiThreaded()
{
    return GetGfxThreadingMode() == 2;
}

bool get_supportsShadows()
{
    return BuildHasShadows() && DeviceSupportsShadows(Caps());
}

bool get_supportsRawShadowDepthSampling()
{
    return Caps().hasRawShadowDepthSampling != 0 && BuildHasShadows() && DeviceSupportsShadows(Caps());
}

bool get_supportsRenderTextures()
{
    return true;
}

bool get_supportsMotionVectors()
{
    // No graphics settings are loaded yet, so there is no motion-vector shader entry to use.
    return SupportsMotionVectors(Caps(), nullptr);
}

bool get_supportsRenderToCubemap()
{
    return Caps().hasRenderToCubemap != 0;
}

bool get_supportsImageEffects()
{
    return Caps().renderTextureSupport > 0;
}

bool get_supports3DTextures()
{
    return Caps().has3DTextures != 0;
}

bool get_supports2DArrayTextures()
{
    return HasShaderCaps(kShaderCaps2DArray);
}

bool get_supports3DRenderTextures()
{
    return Caps().has3DRenderTextures != 0;
}

bool get_supportsCubemapArrayTextures()
{
    return HasShaderCaps(kShaderCapsCubemapArray);
}

int32_t get_copyTextureSupport()
{
    return Caps().copyTextureSupport;
}

bool get_supportsComputeShaders()
{
    return HasShaderCaps(kShaderCapsCompute);
}

bool get_supportsInstancing()
{
    return HasShaderCaps(kShaderCapsInstancing);
}

bool get_supportsSparseTextures()
{
    return Caps().sparseTextureSupport != 0;
}

int32_t get_supportedRenderTargetCount()
{
    return Caps().maxMRTs;
}

bool get_supportsMultisampledTextures()
{
    return Caps().hasMultiSampleTextures != 0;
}

bool get_supportsTextureWrapMirrorOnce()
{
    return Caps().hasMirrorOnceWrap != 0;
}

bool get_usesReversedZBuffer()
{
    return Caps().usesReverseZ;
}

bool get_supportsStencil()
{
    return true;
}

bool SupportsRenderTextureFormat(int32_t format)
{
    if (!IsRenderTextureFormat(format))
    {
        RaiseArgumentError("Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat");
        return false;
    }
    return Caps().supportsRenderTextureFormat[format] != 0;
}

bool SupportsBlendingOnRenderTextureFormat(int32_t format)
{
    if (!IsRenderTextureFormat(format))
    {
        RaiseArgumentError("Failed SupportsBlendingOnRenderTextureFormat; format is not a valid RenderTextureFormat");
        return false;
    }
    return Caps().supportsRenderTextureFormat[format] != 0 && Caps().supportsBlendingOnRenderTextureFormat[format] != 0;
}

bool SupportsTextureFormat(int32_t format)
{
    if (format < 1 || format >= kCapsTextureFormatCount)
    {
        RaiseArgumentError("Failed SupportsTextureFormat; format is not a valid TextureFormat");
        return false;
    }
    return Caps().supportsTextureFormat[format] != 0;
}

int32_t get_npotSupport()
{
    return Caps().npotSupport;
}

int32_t get_maxTextureSize()
{
    return Caps().maxTextureSize;
}

int32_t get_maxCubemapSize()
{
    return Caps().maxCubeMapSize;
}

int32_t get_maxRenderTextureSize()
{
    return Caps().maxRenderTextureSize;
}

bool get_supportsAsyncCompute()
{
    return Caps().supportsAsyncCompute != 0;
}

bool get_supportsGPUFence()
{
    return Caps().supportsGPUFence != 0;
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.SystemInfo::get_batteryLevel", InternalCallAddress(&get_batteryLevel)},
    {"OrvixEngine.SystemInfo::get_batteryStatus", InternalCallAddress(&get_batteryStatus)},
    {"OrvixEngine.SystemInfo::get_operatingSystem", InternalCallAddress(&get_operatingSystem)},
    {"OrvixEngine.SystemInfo::get_operatingSystemFamily", InternalCallAddress(&get_operatingSystemFamily)},
    {"OrvixEngine.SystemInfo::get_processorType", InternalCallAddress(&get_processorType)},
    {"OrvixEngine.SystemInfo::get_processorFrequency", InternalCallAddress(&get_processorFrequency)},
    {"OrvixEngine.SystemInfo::get_processorCount", InternalCallAddress(&get_processorCount)},
    {"OrvixEngine.SystemInfo::get_systemMemorySize", InternalCallAddress(&get_systemMemorySize)},
    {"OrvixEngine.SystemInfo::get_deviceUniqueIdentifier", InternalCallAddress(&get_deviceUniqueIdentifier)},
    {"OrvixEngine.SystemInfo::get_deviceName", InternalCallAddress(&get_deviceName)},
    {"OrvixEngine.SystemInfo::get_deviceModel", InternalCallAddress(&get_deviceModel)},
    {"OrvixEngine.SystemInfo::get_supportsAccelerometer", InternalCallAddress(&get_supportsAccelerometer)},
    {"OrvixEngine.SystemInfo::get_supportsGyroscope", InternalCallAddress(&get_supportsGyroscope)},
    {"OrvixEngine.SystemInfo::get_supportsLocationService", InternalCallAddress(&get_supportsLocationService)},
    {"OrvixEngine.SystemInfo::get_supportsVibration", InternalCallAddress(&get_supportsVibration)},
    {"OrvixEngine.SystemInfo::get_supportsAudio", InternalCallAddress(&get_supportsAudio)},
    {"OrvixEngine.SystemInfo::get_deviceType", InternalCallAddress(&get_deviceType)},
    {"OrvixEngine.SystemInfo::get_graphicsMemorySize", InternalCallAddress(&get_graphicsMemorySize)},
    {"OrvixEngine.SystemInfo::get_graphicsDeviceName", InternalCallAddress(&get_graphicsDeviceName)},
    {"OrvixEngine.SystemInfo::get_graphicsDeviceVendor", InternalCallAddress(&get_graphicsDeviceVendor)},
    {"OrvixEngine.SystemInfo::get_graphicsDeviceID", InternalCallAddress(&get_graphicsDeviceID)},
    {"OrvixEngine.SystemInfo::get_graphicsDeviceVendorID", InternalCallAddress(&get_graphicsDeviceVendorID)},
    {"OrvixEngine.SystemInfo::get_graphicsDeviceType", InternalCallAddress(&get_graphicsDeviceType)},
    {"OrvixEngine.SystemInfo::get_graphicsUVStartsAtTop", InternalCallAddress(&get_graphicsUVStartsAtTop)},
    {"OrvixEngine.SystemInfo::get_graphicsDeviceVersion", InternalCallAddress(&get_graphicsDeviceVersion)},
    {"OrvixEngine.SystemInfo::get_graphicsShaderLevel", InternalCallAddress(&get_graphicsShaderLevel)},
    {"OrvixEngine.SystemInfo::get_graphicsMultiThreaded", InternalCallAddress(&get_graphicsMultiThreaded)},
    {"OrvixEngine.SystemInfo::get_supportsShadows", InternalCallAddress(&get_supportsShadows)},
    {"OrvixEngine.SystemInfo::get_supportsRawShadowDepthSampling", InternalCallAddress(&get_supportsRawShadowDepthSampling)},
    {"OrvixEngine.SystemInfo::get_supportsRenderTextures", InternalCallAddress(&get_supportsRenderTextures)},
    {"OrvixEngine.SystemInfo::get_supportsMotionVectors", InternalCallAddress(&get_supportsMotionVectors)},
    {"OrvixEngine.SystemInfo::get_supportsRenderToCubemap", InternalCallAddress(&get_supportsRenderToCubemap)},
    {"OrvixEngine.SystemInfo::get_supportsImageEffects", InternalCallAddress(&get_supportsImageEffects)},
    {"OrvixEngine.SystemInfo::get_supports3DTextures", InternalCallAddress(&get_supports3DTextures)},
    {"OrvixEngine.SystemInfo::get_supports2DArrayTextures", InternalCallAddress(&get_supports2DArrayTextures)},
    {"OrvixEngine.SystemInfo::get_supports3DRenderTextures", InternalCallAddress(&get_supports3DRenderTextures)},
    {"OrvixEngine.SystemInfo::get_supportsCubemapArrayTextures", InternalCallAddress(&get_supportsCubemapArrayTextures)},
    {"OrvixEngine.SystemInfo::get_copyTextureSupport", InternalCallAddress(&get_copyTextureSupport)},
    {"OrvixEngine.SystemInfo::get_supportsComputeShaders", InternalCallAddress(&get_supportsComputeShaders)},
    {"OrvixEngine.SystemInfo::get_supportsInstancing", InternalCallAddress(&get_supportsInstancing)},
    {"OrvixEngine.SystemInfo::get_supportsSparseTextures", InternalCallAddress(&get_supportsSparseTextures)},
    {"OrvixEngine.SystemInfo::get_supportedRenderTargetCount", InternalCallAddress(&get_supportedRenderTargetCount)},
    {"OrvixEngine.SystemInfo::get_supportsMultisampledTextures", InternalCallAddress(&get_supportsMultisampledTextures)},
    {"OrvixEngine.SystemInfo::get_supportsTextureWrapMirrorOnce", InternalCallAddress(&get_supportsTextureWrapMirrorOnce)},
    {"OrvixEngine.SystemInfo::get_usesReversedZBuffer", InternalCallAddress(&get_usesReversedZBuffer)},
    {"OrvixEngine.SystemInfo::get_supportsStencil", InternalCallAddress(&get_supportsStencil)},
    {"OrvixEngine.SystemInfo::SupportsRenderTextureFormat", InternalCallAddress(&SupportsRenderTextureFormat)},
    {"OrvixEngine.SystemInfo::SupportsBlendingOnRenderTextureFormat", InternalCallAddress(&SupportsBlendingOnRenderTextureFormat)},
    {"OrvixEngine.SystemInfo::SupportsTextureFormat", InternalCallAddress(&SupportsTextureFormat)},
    {"OrvixEngine.SystemInfo::get_npotSupport", InternalCallAddress(&get_npotSupport)},
    {"OrvixEngine.SystemInfo::get_maxTextureSize", InternalCallAddress(&get_maxTextureSize)},
    {"OrvixEngine.SystemInfo::get_maxCubemapSize", InternalCallAddress(&get_maxCubemapSize)},
    {"OrvixEngine.SystemInfo::get_maxRenderTextureSize", InternalCallAddress(&get_maxRenderTextureSize)},
    {"OrvixEngine.SystemInfo::get_supportsAsyncCompute", InternalCallAddress(&get_supportsAsyncCompute)},
    {"OrvixEngine.SystemInfo::get_supportsGPUFence", InternalCallAddress(&get_supportsGPUFence)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace SystemInfoBindings
