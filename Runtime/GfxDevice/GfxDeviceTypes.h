#pragma once
// Handles and records that cross the device interface. Records whose fields
// the base reads are small plain structs that a device extends by deriving;
// the rest are forward-declared until their owners define them.

#include <cstddef>
#include <cstdint>
#include "Runtime/Rendering/VertexChannelsInfo.h"

typedef int32_t TextureID;
typedef int32_t RenderTextureFormat;
typedef int32_t DepthBufferFormat;
typedef int32_t TextureDimension;
typedef int32_t ShaderGpuProgramType;

enum ShaderType : int32_t
{
    kShaderNone = 0,
    kShaderVertex = 1,
    kShaderFragment = 2,
    kShaderGeometry = 3,
    kShaderHull = 4,
    kShaderDomain = 5,
    kShaderTypeCount = 6,
};

enum GfxPrimitiveType : int32_t
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

enum GfxClearFlags : uint32_t
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
};

enum SurfaceFlags : uint32_t
{
    kSurfaceNoStorage = 0x40,
    kSurfaceDynamicallyScalable = 0x100,
    kSurfaceNotScalableDepth = 0x1000,
    kSurfaceMemoryless = 0x2000,
    kSurfaceUpsideDown = 0x8000,
};

struct GfxBufferDesc
{
    uint64_t size = 0;
    // 1 vertex, 2 index, 4 to 64 compute kinds (16 and 32 carry a counter).
    uint32_t target = 0;
    uint32_t usage = 0;
    // 1 for the device's own default vertex buffers.
    uint32_t flags = 0;
    uint32_t stride = 0;
    uint32_t bufferID = 0;
};

struct DeviceBuffer
{
    virtual ~DeviceBuffer() = default;

    // Links of the device's buffer list; null while unlinked.
    DeviceBuffer* prev = nullptr;
    DeviceBuffer* next = nullptr;
    GfxBufferDesc desc;
};

struct SurfaceRecord
{
    TextureID textureID;
    int32_t width;
    int32_t height;
    // Volume depth or element count.
    int32_t depth;
    int32_t samples;
    uint32_t flags;
    TextureDimension dimension;
    uint8_t loadAction;
    uint8_t storeAction;
    bool colorSurface;
    bool backBuffer;
};

struct GfxBlendTargetState
{
    // 8 red, 4 green, 2 blue, 1 alpha.
    uint8_t writeMask = 15;
    uint8_t srcBlend = 1;
    uint8_t dstBlend = 0;
    uint8_t srcBlendAlpha = 1;
    uint8_t dstBlendAlpha = 0;
    uint8_t blendOp = 0;
    uint8_t blendOpAlpha = 0;
};

struct GfxBlendState
{
    static constexpr int kTargetCount = 8;
    GfxBlendTargetState targets[kTargetCount];
    // Otherwise the first target's record applies to all.
    bool separateBlend = false;
    bool alphaToMask = false;
};

struct GfxDepthState
{
    bool depthWrite = true;
    uint8_t depthFunc = 4;
};

struct GfxStencilFaceState
{
    uint8_t func = 8;
    uint8_t passOp = 0;
    uint8_t failOp = 0;
    uint8_t zFailOp = 0;
};

struct GfxStencilState
{
    bool enabled = false;
    uint8_t readMask = 0xFF;
    uint8_t writeMask = 0xFF;
    GfxStencilFaceState front;
    GfxStencilFaceState back;
};

struct GfxRasterState
{
    // 0 off, 1 front, 2 back.
    int32_t cullMode = 2;
    int32_t depthBias = 0;
    float slopeScaledDepthBias = 0.0f;
    // False clamps depth instead of clipping it.
    bool depthClip = true;
};

// The device objects made from the descriptions above; each device defines them.
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceStencilState;
struct DeviceRasterState;

struct GfxTextureParams
{
    TextureDimension dimension = 0;
    // 0 point, 1 bilinear, 2 trilinear.
    int32_t filterMode = 0;
    // 0 repeat, 1 clamp, 2 mirror, 3 mirror once.
    int32_t wrapU = 0;
    int32_t wrapV = 0;
    int32_t wrapW = 0;
    int32_t anisoLevel = 1;
    float mipBias = 0.0f;
    bool hasMipMaps = false;
    // Handed through to the device.
    uint32_t passThrough0 = 0;
    uint32_t passThrough1 = 0;
};

struct GfxTextureBinding
{
    int32_t textureUnit;
    int32_t samplerIndex;
    int32_t multisampled;
    TextureID texture;
};

struct GfxSamplerBinding
{
    int32_t bindPoint;
    uint32_t samplerState;
};

struct VertexStreamSource
{
    DeviceBuffer* buffer;
    uint32_t stride;
};

struct DrawBuffersRange
{
    GfxPrimitiveType topology;
    uint32_t firstIndex;
    uint32_t indexCount;
    uint32_t baseVertex;
    uint32_t firstVertex;
    uint32_t vertexCount;
    uint32_t instanceCount;
    uint32_t baseInstance;
};

class VertexDeclaration;

// The device object of one compiled program (GpuProgram.h); ShaderVariantProgram owns one.
class GpuProgram;

class ShaderVariantProgram;
class GpuProgramParameters;
struct GpuProgramCreateParams;
struct ShaderValueBlock;
struct ShaderKeywordData;
struct ShaderPassPrograms;

typedef struct ComputeProgramOpaque* ComputeProgramHandle;
typedef struct ConstantBufferOpaque* ConstantBufferHandle;
struct ComputeProgramResources;
struct ComputeUniformDescription;
// Where a compute buffer's hidden counter binds and its byte offset; a
// negative bind point means the buffer has none.
struct ComputeBufferCounter
{
    int32_t bindPoint;
    int32_t offset;
};

// The resources a compute dispatch binds, as parallel arrays per kind; an
// array may be null when its count is 0. Buffers are named by device buffer
// id and textures by TextureID, both the same on every thread.
struct ComputeResourceBindings
{
    uint32_t textureCount = 0;
    const TextureID* textureIDs = nullptr;
    const TextureDimension* textureDimensions = nullptr;
    const int32_t* textureBindPoints = nullptr;

    // Each word: sampler number << 16 | bind point.
    uint32_t samplerCount = 0;
    const uint32_t* samplers = nullptr;

    uint32_t bufferCount = 0;
    const uint32_t* bufferIDs = nullptr;
    const int32_t* bufferBindPoints = nullptr;
    const ComputeBufferCounter* bufferCounters = nullptr;

    // A bind point with the top bit set binds the texture instead of the buffer.
    uint32_t randomWriteTargetCount = 0;
    const uint32_t* randomWriteBufferIDs = nullptr;
    const TextureID* randomWriteTextureIDs = nullptr;
    const TextureDimension* randomWriteTextureDimensions = nullptr;
    const int32_t* randomWriteBindPoints = nullptr;
    const ComputeBufferCounter* randomWriteCounters = nullptr;
};

struct GPUFence;
struct NativeGPUFence;
struct JobSyncPoint;
struct ScaleHistoryEntry;
class TransientGeometryBuffer;
struct TransientGeometryChunk;
struct RenderTargetSetup;
struct RenderPassSetup;
struct GPUSkinningInfo;
struct SkinPoseData;
struct SharedMeshData;
struct AsyncTextureUploadData;
struct GraphicsJobData;
struct GeometryBufferJob;
struct GeometryJobHeader;
struct DisplayList;
struct DisplayListPatchData;
struct TextureUpdateParameters;
struct BuiltinContextState;
class ImageReference;

typedef void* AsyncHandle;
typedef void* GfxContextHandle;

// Native plug-in callbacks at a point of rendering.
typedef void (*RenderEventFunction)(int32_t eventId);
typedef void (*RenderEventAndDataFunction)(int32_t eventId, void* data);
typedef void (*TextureUpdateCallback)(int32_t eventId, void* data);

// One command of ExecuteAsync; the device that runs it is stored before the callback.
class GfxDevice;
struct AsyncRenderCommand
{
    virtual ~AsyncRenderCommand() = default;
    virtual void OnComplete() {}
    GfxDevice* device = nullptr;
};
typedef void (*AsyncRenderFunction)(AsyncRenderCommand* command, void* userData);

// A buffer job's data is its GeometryJobOutput.
typedef void (*GeometryJobFunction)(void* jobData);
// Transient jobs: called once per header index, with the headers as data.
typedef void (*GeometryJobForEachFunction)(void* headers, unsigned index);
typedef void (*GeometryJobCleanupFunction)(void* headers);
// Given the sync point of a transient submission.
typedef void (*GeometryJobPostFunction)(const JobSyncPoint& fence);

struct SparseTextureTileSize
{
    int32_t width;
    int32_t height;
};

struct DefaultVertexBufferResult
{
    DeviceBuffer* buffer;
    uint32_t stride;
};
