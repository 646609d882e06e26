#pragma once
// Native side of OrvixEngine.SystemInfo: no state of its own. Each call reads
// the machine (the platform layer), the graphics capabilities and device,
// the render loops' support tests, the build settings or the audio module.
#include <cstddef>
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

namespace SystemInfoBindings
{
float get_batteryLevel();
int32_t get_batteryStatus();
ManagedStringRef get_operatingSystem();
int32_t get_operatingSystemFamily();
ManagedStringRef get_processorType();
int32_t get_processorFrequency();
int32_t get_processorCount();
int32_t get_systemMemorySize();
ManagedStringRef get_deviceUniqueIdentifier();
ManagedStringRef get_deviceName();
ManagedStringRef get_deviceModel();
bool get_supportsAccelerometer();
bool get_supportsGyroscope();
bool get_supportsLocationService();
bool get_supportsVibration();
bool get_supportsAudio();
int32_t get_deviceType();
int32_t get_graphicsMemorySize();
ManagedStringRef get_graphicsDeviceName();
ManagedStringRef get_graphicsDeviceVendor();
int32_t get_graphicsDeviceID();
int32_t get_graphicsDeviceVendorID();
int32_t get_graphicsDeviceType();
bool get_graphicsUVStartsAtTop();
ManagedStringRef get_graphicsDeviceVersion();
int32_t get_graphicsShaderLevel();
bool get_graphicsMultiThreaded();
bool get_supportsShadows();
bool get_supportsRawShadowDepthSampling();
bool get_supportsRenderTextures();
bool get_supportsMotionVectors();
bool get_supportsRenderToCubemap();
bool get_supportsImageEffects();
bool get_supports3DTextures();
bool get_supports2DArrayTextures();
bool get_supports3DRenderTextures();
bool get_supportsCubemapArrayTextures();
int32_t get_copyTextureSupport();
bool get_supportsComputeShaders();
bool get_supportsInstancing();
bool get_supportsSparseTextures();
int32_t get_supportedRenderTargetCount();
bool get_supportsMultisampledTextures();
bool get_supportsTextureWrapMirrorOnce();
bool get_usesReversedZBuffer();
bool get_supportsStencil();
bool SupportsRenderTextureFormat(int32_t format);
bool SupportsBlendingOnRenderTextureFormat(int32_t format);
bool SupportsTextureFormat(int32_t format);
int32_t get_npotSupport();
int32_t get_maxTextureSize();
int32_t get_maxCubemapSize();
int32_t get_maxRenderTextureSize();
bool get_supportsAsyncCompute();
bool get_supportsGPUFence();

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace SystemInfoBindings
