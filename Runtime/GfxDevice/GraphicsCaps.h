#pragma once
// What the current graphics device can do: one process-wide record, written
// while a device is created or destroyed and read from every thread without
// a lock.

#include <cstdint>

#include "Runtime/Core/EngineString.h"

inline constexpr int kGraphicsFormatCapsCount = 146;
inline constexpr int kCapsTextureFormatCount = 66;
inline constexpr int kCapsRenderTextureFormatCount = 28;
inline constexpr int kCapsDepthFormatCount = 3;
inline constexpr int kCapsVertexFormatCount = 13;
inline constexpr int kMaxGLProgramTypes = 10;

// Bits of a formatCaps word; usages 0 to 3 take bits 4 to 7.
enum GraphicsFormatCapsBit : uint32_t
{
    kFormatCapsSample = 1u << 1,
    kFormatCapsRender = 1u << 2,
    kFormatCapsBlend = 1u << 3,
};

struct GraphicsCapsStrings
{
    EngineString rendererString;
    EngineString vendorString;
    EngineString driverVersionString;
    EngineString fixedVersionString;
    EngineString driverInfoString;
};

struct GraphicsCapsFields
{
    GraphicsCapsFields();

    int32_t vendorID = 0;
    int32_t rendererID = 0;
    int32_t shaderCaps = 1;
    int32_t activeTier = 2;
    int32_t suppliedVertexChannels = 1 << 2;
    float videoMemoryMB = 16.0f;
    bool usesOpenGLTextureCoords = false;
    bool usesReverseZ = false;
    int32_t maxVSyncCount = 0;
    int32_t maxAnisoLevel = 1;
    int32_t maxTexUnits = 8;
    int32_t maxConstantBufferSize = 0;
    int32_t maxTextureSize = 256;
    int32_t maxCubeMapSize = 64;
    int32_t maxRenderTextureSize = 128;
    int32_t maxMRTs = 1;
    int32_t maxRandomWriteTargets = 0;

    uint8_t hasAnisoFilter = 0;
    uint8_t hasMipLevelBias = 1;
    uint8_t hasMipMaxLevel = 0;
    uint8_t hasMultiSample = 0;
    uint8_t hasMultiSampleAutoResolve = 0;
    uint8_t hasMultiSample2DArray = 0;
    uint8_t hasMultiSampleAutoResolve2DArray = 0;
    uint8_t hasMemorylessRenderTextures = 0;
    uint8_t hasMemorylessMultiSample = 0;
    uint8_t hasSeparateMRTBlend = 0;
    uint8_t hasBlendMinMax = 1;
    uint8_t hasBlendLogicOps = 0;
    uint8_t hasBlendAdvanced = 0;
    uint8_t hasBlendAdvancedCoherent = 0;
    uint8_t has32BitIndexBuffer = 1;
    uint8_t hasTimerQuery = 0;
    uint8_t hasRenderTargetMipMaps = 1;
    uint8_t hasMultiSampleTextures = 1;

    uint32_t formatCaps[kGraphicsFormatCapsCount] = {};
    uint8_t supportsTextureFormat[kCapsTextureFormatCount] = {};
    uint8_t supportsRenderTextureFormat[kCapsRenderTextureFormatCount] = {};
    uint8_t supportsBlendingOnRenderTextureFormat[kCapsRenderTextureFormatCount];
    uint8_t supportsRandomWriteOnRenderTextureFormat[kCapsRenderTextureFormatCount];
    uint64_t msaaSampleMasks[kCapsRenderTextureFormatCount];
    uint64_t msaaSampleMasksSRGB[kCapsRenderTextureFormatCount];
    uint64_t msaaDepthSampleMasks[kCapsDepthFormatCount];

    uint8_t hasHalfFloatFiltering = 1;
    uint8_t hasFloatFiltering = 1;
    uint8_t hasDepthFiltering = 1;
    uint8_t hasMirrorOnceWrap = 1;
    uint8_t prefersARGB32ForDepthTarget = 0;
    uint8_t hasNativeQuads = 0;
    uint8_t has3DTextures = 0;
    uint8_t prefersShadowMapFormatForDepthTarget = 0;
    int32_t npotSupport = 0;
    int32_t renderTextureSupport = 0;
    uint8_t padsNPOTCompressedTextures = 0;
    uint8_t hasSRGBReadWrite = 0;
    uint8_t hasClearThroughDevice = 1;
    uint8_t presentsWithVSyncCount = 0;
    uint8_t hasRenderToCubemap = 1;
    uint8_t has3DRenderTextures = 0;
    uint8_t hasShadows = 1;
    uint8_t hasRawShadowDepthSampling = 1;
    uint8_t validatesRandomWriteFormats = 0;
    uint8_t hasStereoInstancing = 0;
    uint8_t hasNativeDepthTexture = 0;
    uint8_t hasStencilInDepthTexture = 0;
    uint8_t hasNativeShadowMap = 1;
    uint8_t clearRenderTargetsOnBind = 0;
    uint8_t defaultOpaqueSortNoDistance = 0;
    uint8_t hasGPUSkinning = 0;
    uint8_t hasComputeSkinning = 0;
    uint32_t vertexFormatDimensionMasks[kCapsVertexFormatCount] = {};
    uint8_t hasSharedDynamicBuffers = 0;
    uint8_t updatesFontTextureThroughImage = 0;
    uint8_t clearRenderTargetsOnBindAlt = 0;
    uint8_t supportsAsyncCompute = 0;
    uint8_t supportsGPUFence = 0;
    uint8_t supportsDynamicResolution = 0;
    uint8_t hasNativeRenderPass = 0;
    uint8_t hasPrePassLighting = 0;
    uint8_t hasDeferredShading = 0;
    int32_t singlePassStereoMode = 0;
    int32_t sparseTextureSupport = 0;
    int32_t copyTextureSupport = 0;
    uint8_t limitedShadowPath = 0;
    uint8_t noMipMapsOnDepthRenderTextures = 0;
    uint8_t skipDeviceClear = 0;
    uint8_t useUserDepthBiasForShadows = 0;
    float depthEpsilonScale = 1.0f;

    // The OpenGL device's block.
    int32_t glContextLevel = 0;
    int32_t glMajorVersion = 0;
    int32_t glMinorVersion = 0;
    int32_t glProgramTypes[kMaxGLProgramTypes] = {};
    int32_t glProgramTypeCount = 0;
};

// The strings first, then the plain fields.
struct GraphicsCaps : GraphicsCapsStrings, GraphicsCapsFields
{
    GraphicsCaps() = default;
    GraphicsCaps(const GraphicsCaps&) = delete;
    GraphicsCaps& operator=(const GraphicsCaps&) = delete;
};

GraphicsCaps* GetGraphicsCaps();
// Every field back to its default (the main device was destroyed).
void ResetGraphicsCaps();
// Pre-pass and deferred support, then the GraphicsCapsInitialized callbacks.
void FinishGraphicsCaps(GraphicsCaps& caps);
// Pre-pass lighting and deferred shading for a machine of memoryMB megabytes.
void ApplyRenderingPathCaps(GraphicsCaps& caps, int memoryMB);
int ShaderLevelFromCaps(int shaderCaps);
// Empty when the device meets the player's requirements.
EngineString GetGpuRequirementMessage(const GraphicsCaps& caps);

// Graphics-format queries along each format's fallback chain (0 ends it).
int FindSampleableFormat(int format);
int FindRenderableFormat(int format);
int FindFormatForUsage(int format, int usage);
// Mode 1 also accepts a later format of the chain; any other mode only the format itself.
bool IsFormatSampleable(int format, int mode);
bool IsFormatRenderable(int format, int mode);
bool IsFormatBlendable(int format, int mode);
bool IsFormatSupportedForUsage(int format, int usage, int mode);

// The chain walk behind the queries, over a given fallback lookup: the first
// format from format on whose word has a bit of mask, else 0.
using GraphicsFormatFallbackFunction = int (*)(int format);
int FindFormatAlongFallbacks(const GraphicsCaps& caps, int format, uint32_t mask,
                             GraphicsFormatFallbackFunction fallback);

// The scripting queries; a value outside the enumeration gets its message and false.
bool SupportsTextureFormat(int format);
bool SupportsRenderTextureFormat(int format);
bool SupportsBlendingOnRenderTextureFormat(int format);
