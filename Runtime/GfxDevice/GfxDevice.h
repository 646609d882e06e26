#pragma once
// The abstract graphics device. Its virtual operations follow the one order of
// GfxDeviceOperations.h: every device implements them in that order, and the
// recording client numbers its commands by it.

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/VersionedIndexPool.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/DrawStatistics.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxStereoState.h"
#include "Runtime/GfxDevice/RenderTargetSetup.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Rendering/TransientGeometryBuffer.h"
#include "Runtime/Threading/CurrentThreadId.h"
#include "Runtime/Threading/JobTypes.h"

class GfxTimerQuery;
class ImmediateModeBuffer;
class GeometryJobManager;

// What SaveBuiltinParams copies out as one block: the built-in values, the
// transforms and the frame and target state.
struct BuiltinContextState
{
    BuiltinContextState();

    BuiltinValueBlock builtins;
    Matrix4x4f worldMatrix;
    Matrix4x4f projectionMatrix;
    Matrix4x4f worldViewMatrix;
    bool worldViewDirty = false;
    bool insideFrame = false;
    int32_t activeCubeFace = -1;
    int32_t activeMipLevel = 0;
    int32_t activeDepthSlice = 0;
    int32_t stereoActiveEye = 0;
    int32_t singlePassStereo = 0;
    int32_t stereoTargetEyeMask = 3;
    bool invertProjectionMatrix = false;
    bool invertCulling = false;
    int32_t forceCullMode = -1;
    float userDepthBias = 0.0f;
    float userSlopeDepthBias = 0.0f;
    bool stateChanged = false;
};

// Which of the view and projection changed since the pass set-up last bound programs.
enum GfxMatrixChangedFlags : uint32_t
{
    kGfxViewMatrixChanged = 1,
    kGfxProjectionMatrixChanged = 2,
};

class GfxDevice
{
public:
    GfxDevice();
    virtual ~GfxDevice();

    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    virtual void InvalidateState();
    virtual void BeginPluginRendering() { InvalidateState(); }
    virtual void EndPluginRendering() { InvalidateState(); }
    virtual int32_t GetDeviceLevel() const { return 0; }
    // Stored in the capabilities record, where the scripting getter reads it.
    virtual void SetActiveTier(int32_t tier);
    virtual void SetMaxQueuedFrames(int32_t frames) { m_MaxQueuedFrames = frames; }
    virtual void Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, uint32_t stencil) = 0;
    virtual void SetInvertProjectionMatrix(bool invert);
    virtual void RenderTargetBarrier() {}
    virtual int32_t GetGraphicsJobsThreadCount() const;
    virtual int32_t GetGraphicsJobsMinBatchSize() const { return 128; }

    virtual DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
    virtual void SetBlendState(const DeviceBlendState* state) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) = 0;
    virtual void SetPassStencilRef(int32_t stencilRef) { m_PassStencilRef = stencilRef; }
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    virtual void SetInvertCulling(bool invert) = 0;
    virtual void SetForceCullMode(int32_t cullMode) = 0;
    virtual void SetWireframe(bool wireframe) = 0;
    virtual bool GetWireframe() const = 0;

    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType);
    virtual void SetWorldMatrix(const Matrix4x4f& matrix);
    virtual void SetViewMatrix(const Matrix4x4f& matrix);
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix);
    virtual void UpdateViewProjectionMatrix();

    virtual void UpdateStereoViewProjection(int32_t eye) { m_Stereo.UpdateStereoViewProjection(eye); }
    virtual void SetStereoMatrix(int32_t eye, int32_t kind, const Matrix4x4f& matrix)
    {
        m_Stereo.SetStereoMatrix(eye, kind, matrix);
    }
    virtual void GetStereoMatrix(int32_t eye, int32_t kind, Matrix4x4f& out) const
    {
        m_Stereo.GetStereoMatrix(eye, kind, out);
    }
    virtual void SetStereoViewport(int32_t eye, const RectInt& rect, bool deferApply)
    {
        m_Stereo.SetStereoViewport(eye, rect, deferApply);
    }
    virtual void SetStereoScissorRects(const RectInt rects[2]) { m_Stereo.SetStereoScissorRects(rects); }
    virtual void ReservedStereoOperation() {}
    virtual void SetStereoTargetEyeMask(int32_t mask)
    {
        m_Context.stereoTargetEyeMask = mask;
        m_Context.stateChanged = true;
    }
    virtual void SaveStereoMatrices() { m_Stereo.SaveStereoMatrices(); }
    virtual void RestoreStereoMatrices() { m_Stereo.RestoreStereoMatrices(); }

    virtual const Matrix4x4f& GetWorldViewMatrix();
    virtual const Matrix4x4f& GetWorldMatrix() const { return m_Context.worldMatrix; }
    virtual const Matrix4x4f& GetViewMatrix() const;
    virtual const Matrix4x4f& GetProjectionMatrix() const { return m_Context.projectionMatrix; }
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() const;
    virtual void CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool nativeDepthRange, bool invertY) const;
    virtual void SetWorldMirrored(bool mirrored) = 0;

    virtual void SetViewport(const RectInt& rect) = 0;
    virtual RectInt GetViewport() const = 0;
    virtual RectInt GetViewportForRendering() const { return GetViewport(); }
    virtual void SetScissorRect(const RectInt& rect) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual RectInt GetScissorRect() const = 0;

    virtual void SetTextures(ShaderType stage, int32_t count, const GfxTextureBinding* bindings) = 0;
    // No device of this player acts on sampler states of their own.
    virtual void SetSamplers(ShaderType, int32_t, const GfxSamplerBinding*) {}
    virtual void SetTextureParams(TextureID texture, const GfxTextureParams& params) = 0;

    virtual void SetShaderPropertiesCopied(const ShaderValueBlock& properties) = 0;
    virtual void SetShaderPropertiesShared(const ShaderValueBlock& properties)
    {
        SetShaderPropertiesCopied(properties);
    }
    // The program for the real device's renderer, or null; the caller owns it.
    virtual GpuProgram* CreateGpuProgram(ShaderGpuProgramType type, const uint8_t* code, size_t codeSize,
                                         GpuProgramCreateParams& params);
    virtual void SetShadersMainThread(const ShaderPassPrograms& programs, const ShaderValueBlock& properties,
                                      const ShaderKeywordData& keywords) = 0;
    virtual bool IsShaderActive(ShaderType stage) const = 0;
    virtual void DestroyShaderVariantProgram(ShaderVariantProgram* program) = 0;
    virtual void DestroyGpuProgram(GpuProgram* program);
    // key: size in the high 32 bits, property name in the low 32; null data only creates the buffer.
    virtual void UpdateConstantBuffer(uint64_t, const void*, uint32_t) {}
    virtual void ReplaceConstantBuffers(const uint64_t*, const uint64_t*, uint32_t, int32_t) {}
    // Job-temporary memory of each size, freed by EndConstantBufferWrites after the upload.
    virtual void BeginConstantBufferWrites(void** outPointers, const uint64_t* keys, const uint32_t* sizes,
                                           uint32_t count);
    virtual void EndConstantBufferWrites(JobSyncPoint* fence, void** pointers, const uint64_t* keys,
                                         const uint32_t* sizes, uint32_t count);

    // flags bit 0: the caller keeps the data alive until the device used it.
    virtual DeviceBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData, uint32_t flags) = 0;
    virtual void UpdateBuffer(DeviceBuffer* buffer, const void* data, uint32_t flags) = 0;
    // size 0: to the end.
    virtual void* BeginBufferWrite(DeviceBuffer* buffer, size_t offset, size_t size) = 0;
    virtual void EndBufferWrite(DeviceBuffer* buffer, size_t bytesWritten) = 0;
    virtual void DeleteBuffer(DeviceBuffer* buffer) = 0;
    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo&) { return nullptr; }
    // Stride 0 when the capabilities share dynamic buffers: every vertex reads the one element.
    virtual DefaultVertexBufferResult GetDefaultVertexBuffer(int32_t kind, int32_t vertexCount);
    virtual void DrawBuffers(DeviceBuffer*, uint32_t, const VertexStreamSource*, int32_t, const DrawBuffersRange*,
                             int32_t, VertexDeclaration*, uint32_t)
    {
    }
    virtual void DrawBuffersIndirect(DeviceBuffer*, const VertexStreamSource*, int32_t, VertexDeclaration*, uint32_t,
                                     GfxPrimitiveType, uint32_t, uint32_t)
    {
    }

    virtual void ScheduleGeometryJobs(GeometryJobFunction function, GeometryBufferJob* jobs, int32_t count);
    virtual void ScheduleDynamicVBOGeometryJobs(GeometryJobForEachFunction function, GeometryJobCleanupFunction cleanup,
                                                GeometryJobPostFunction post, GeometryJobHeader* headers,
                                                int32_t count, GfxPrimitiveType topology,
                                                TransientGeometryChunk* outChunk);
    // A fence that CreateGeometryJobFence handed out: waits for its job and recycles it.
    virtual void PutGeometryJobFence(int32_t fence);
    virtual void ResetGeometryJobs();
    virtual void SyncAsyncJobs();
    virtual void BeginDynamicBatching(uint32_t shaderChannels, uint32_t vertexChannels, uint32_t stride,
                                      VertexDeclaration* declaration, uint64_t maxVertices, uint64_t maxIndices,
                                      GfxPrimitiveType topology);
    // vertices: the mesh's vertices at the batch's stride; transformFlags and
    // transformValue reach the vertex transform.
    virtual void DynamicBatchMesh(const Matrix4x4f& matrix, const void* vertices, uint32_t firstVertex,
                                  uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                  int32_t transformFlags, int32_t transformValue);
    virtual void EndDynamicBatching(uint32_t transformType);
    virtual void AddSetPassCall() { ++m_Stats.setPassCalls; }
    // Drops one reference; the last frees the data.
    virtual void ReleaseSharedMeshData(SharedMeshData* data);
    virtual void ReleaseAsyncTextureData(AsyncTextureUploadData*) {}
    virtual void ReleaseGraphicsJobData(GraphicsJobData*) {}

    virtual GPUSkinningInfo* CreateGPUSkinningInfo() { return nullptr; }
    virtual void DeleteGPUSkinningInfo(GPUSkinningInfo*) {}
    virtual void SetSkinBonePoses(GPUSkinningInfo*, SkinPoseData*) {}
    virtual void SkinOnGPU(const VertexStreamSource&, DeviceBuffer*, GPUSkinningInfo*, DeviceBuffer*, int32_t, int32_t,
                           uint32_t, bool)
    {
    }
    // channelMask: position (bit 0) and at most normal (1) and tangent (7).
    virtual void SkinOnGPUCompute(DeviceBuffer* source, DeviceBuffer* skin, DeviceBuffer* bones, DeviceBuffer* output,
                                  int32_t vertexCount, int32_t bonesPerVertex, uint32_t channelMask);
    virtual void UpdateSkinBonePoses(DeviceBuffer*, SkinPoseData*) {}

    virtual SurfaceRecord* CreateRenderColorSurface(TextureID textureID, int32_t width, int32_t height, int32_t samples,
                                                    int32_t depth, TextureDimension dimension,
                                                    RenderTextureFormat format, uint32_t flags);
    virtual SurfaceRecord* CreateRenderDepthSurface(TextureID textureID, int32_t width, int32_t height, int32_t samples,
                                                    int32_t depth, TextureDimension dimension, DepthBufferFormat format,
                                                    uint32_t flags);
    // Back-buffer surfaces stay.
    virtual void DestroyRenderSurface(SurfaceRecord*& surface);
    virtual void ResolveColorSurface(SurfaceRecord* source, SurfaceRecord* destination) = 0;
    virtual void ResolveDepthIntoTexture(SurfaceRecord*, SurfaceRecord*) {}
    virtual void DiscardContents(SurfaceRecord*& surface) = 0;
    virtual void MarkActiveTargetsRestoreExpected() {}
    virtual void MarkRestoreExpected(SurfaceRecord*) {}
    virtual SurfaceRecord* GetActiveRenderColorSurface(int32_t index) const = 0;
    virtual SurfaceRecord* GetActiveRenderDepthSurface() const = 0;
    virtual int32_t GetActiveRenderTargetCount() const = 0;
    virtual int32_t GetActiveRenderTargets(SurfaceRecord** outColors, SurfaceRecord** outDepth) const;
    virtual int32_t GetActiveRenderTargetWidth() const;
    virtual int32_t GetActiveRenderTargetHeight() const;
    virtual bool IsActiveRenderTargetBackBuffer() const;
    virtual SurfaceRecord* GetBackBufferColorSurface() { return m_BackBufferColor; }
    virtual SurfaceRecord* GetBackBufferDepthSurface() { return m_BackBufferDepth; }
    virtual void SetBackBufferColorDepthSurface(SurfaceRecord* color, SurfaceRecord* depth);
    // The back buffer's size and bytes per pixel of colour, depth and
    // stencil, as the screen last reported them (what it takes in memory).
    struct BackBufferSize
    {
        int32_t width = 0;
        int32_t height = 0;
        int32_t colorBytes = 0;
        int32_t depthBytes = 0;
        int32_t stencilBytes = 0;
    };
    void SetBackBufferSize(int32_t width, int32_t height, int32_t colorBytes, int32_t depthBytes, int32_t stencilBytes)
    {
        m_BackBufferSize = {width, height, colorBytes, depthBytes, stencilBytes};
    }
    const BackBufferSize& GetBackBufferSize() const { return m_BackBufferSize; }
    // The dynamic-resolution scale changed; no device of this player acts on it.
    virtual void SetDynamicResolutionScale(const ScaleHistoryEntry*) {}
    virtual size_t GetSurfaceRecordSize(bool isColor) const = 0;
    virtual SurfaceRecord* AllocRenderSurface(bool isColor);
    virtual void DeallocRenderSurface(SurfaceRecord* surface);
    // False: the surface has no storage.
    virtual bool CreateColorRenderSurfacePlatform(SurfaceRecord* surface, RenderTextureFormat format) = 0;
    virtual bool CreateDepthRenderSurfacePlatform(SurfaceRecord* surface, DepthBufferFormat format) = 0;
    virtual void SetColorSurfaceOption(SurfaceRecord*, bool) {}
    virtual void SetDepthSurfaceOption(SurfaceRecord*, bool) {}
    virtual void SetColorSurfaceRect(SurfaceRecord*, uint32_t, uint32_t, bool, float) {}
    virtual void SetDepthSurfaceRect(SurfaceRecord*, bool, uint32_t, uint32_t, bool, float) {}
    virtual void SetSurfaceScale(SurfaceRecord*, float, float) {}
    virtual void DestroyRenderSurfacePlatform(SurfaceRecord* surface) = 0;
    virtual void CopySurfaceRecord(SurfaceRecord* destination, const SurfaceRecord* source);
    virtual void AliasRenderSurfacePlatform(SurfaceRecord*, TextureID) {}
    virtual bool IsRenderTargetSizeSupported(int32_t width, int32_t height, RenderTextureFormat format,
                                             DepthBufferFormat depthFormat) const;
    virtual void SetCameraSurfaceOption(SurfaceRecord*, uint32_t) {}

    // Any thread.
    virtual TextureID CreateTextureID();
    // Identifiers are never reused.
    virtual void FreeTextureID(TextureID) {}
    // Keeps the first native texture of an identifier already present.
    virtual void RegisterNativeTexture(TextureID textureID, void* native, TextureDimension dimension);
    virtual void UnregisterNativeTexture(TextureID textureID);
    // uploadFlags bit 0: the caller keeps the data alive until the device used it.
    virtual void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, int32_t size,
                                 int32_t width, int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                                 uint32_t passThrough) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int32_t size, int32_t mip, int32_t x,
                                        int32_t y, int32_t width, int32_t height, int32_t format) = 0;
    virtual void UploadTextureCube(TextureID texture, const uint8_t* data, int32_t size, int32_t faceDataSize,
                                   int32_t edgeSize, int32_t format, int32_t mipCount, uint32_t uploadFlags) = 0;
    virtual void UploadTexture3D(TextureID texture, const uint8_t* data, int32_t size, int32_t width, int32_t height,
                                 int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;
    virtual void UploadTexture2DArray(TextureID, const uint8_t*, uint64_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                      uint32_t)
    {
    }
    virtual void UploadTextureCubeArray(TextureID, const uint8_t*, uint64_t, int32_t, int32_t, int32_t, int32_t,
                                        uint32_t)
    {
    }
    virtual void GenerateMips(SurfaceRecord*) {}
    virtual void CopyTexture(TextureID, TextureID) {}
    virtual void CopyTextureElement(TextureID, int32_t, int32_t, int32_t, TextureID, int32_t, int32_t, int32_t) {}
    virtual void CopyTextureRegion(TextureID, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, TextureID,
                                   int32_t, int32_t, int32_t, int32_t, int32_t)
    {
    }
    virtual SparseTextureTileSize CreateSparseTexture(TextureID, int32_t, int32_t, int32_t, int32_t) { return {1, 1}; }
    virtual void UploadSparseTextureTile(TextureID, int32_t, int32_t, int32_t, const uint8_t*, int32_t, int32_t) {}

    // 0: a frame left unpresented is presented early in the next loop pass; 1: never.
    virtual int32_t GetFramePresentMode() const = 0;
    virtual void MergeVertexDeclarations() {}
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrame() = 0;
    virtual void PresentFrameWithInterval(int32_t) { PresentFrame(); }
    virtual void AdvanceTransientGeometryFrame(uint32_t frame);
    virtual bool IsValidState() { return true; }
    virtual bool HandleInvalidState() { return true; }
    virtual void Flush() {}
    virtual void FinishRendering() = 0;
    virtual uint32_t InsertCPUFence() { return 0; }
    virtual uint32_t GetNextCPUFence() { return 0; }
    virtual void WaitOnCPUFence(uint32_t) {}
    virtual void AcquireThreadOwnership() {}
    virtual void ReleaseThreadOwnership() {}

    // Immediate-mode geometry, through the device's ImmediateModeBuffer.
    virtual void ImmediateVertex(float x, float y, float z);
    virtual void ImmediateNormal(float x, float y, float z);
    virtual void ImmediateColor(float r, float g, float b, float a);
    virtual void ImmediateTexCoordAll(float x, float y, float z);
    virtual void ImmediateTexCoord(int32_t unit, float x, float y, float z);
    // channelMask -1: channels 0 to 6.
    virtual void ImmediateBegin(GfxPrimitiveType type, uint32_t channelMask);
    virtual void ImmediateEnd();

    virtual bool BeginRecording() { return false; }
    virtual bool EndRecording(DisplayList**, const DisplayListPatchData*) { return false; }
    virtual bool CaptureScreenshot(int32_t left, int32_t bottom, int32_t width, int32_t height, uint8_t* rgba32) = 0;
    virtual bool ReadbackImage(ImageReference& image, int32_t left, int32_t bottom, int32_t width, int32_t height,
                               int32_t destX, int32_t destY) = 0;
    virtual void GrabIntoRenderTexture(SurfaceRecord* color, SurfaceRecord* depth, int32_t x, int32_t y, int32_t width,
                                       int32_t height) = 0;
    virtual void BeforeDrawCall() = 0;
    virtual void AfterDrawCall() {}
    virtual void OnContextChanged(GfxContextHandle) {}

    virtual void ResetFrameStats() { ResetDrawStatistics(m_Stats); }
    virtual void BeginFrameStats() { BeginStatisticsTiming(m_Stats); }
    virtual void EndFrameStats() { EndStatisticsTiming(m_Stats); }
    virtual void SaveStats();
    virtual void RestoreStats();
    virtual void SynchronizeStats() {}

    virtual void SetUserDepthBias(float bias, float slopeBias);
    virtual void GetUserDepthBias(float& outBias, float& outSlopeBias) const;
    virtual void ReservedOperationA() {}
    virtual void ReservedOperationB() {}
    virtual void ReservedOperationC() {}

    // A GPU timing sample for the profiler; null here, so no GPU times are recorded.
    virtual GfxTimerQuery* CreateGpuProfilerContext() { return nullptr; }
    virtual void DestroyGpuProfilerContext(GfxTimerQuery*) {}
    virtual void BeginGpuProfilerFrame() {}
    virtual void EndGpuProfilerFrame() {}
    virtual int32_t GetGpuProfilerState() { return 0; }

    virtual void SetTextureName(TextureID, const char*) {}
    virtual void SetRenderSurfaceName(SurfaceRecord*, const char*) {}
    virtual void SetBufferName(DeviceBuffer*, const char*) {}
    virtual void SetGpuProgramName(GpuProgram*, const char*) {}
    virtual void SetComputeProgramName(ComputeProgramHandle, const char*) {}
    virtual RenderTextureFormat GetDefaultRTFormat() const { return 0; }
    virtual RenderTextureFormat GetDefaultHDRRTFormat() const { return 2; }
    virtual void* GetNativeGfxDevice() { return nullptr; }
    virtual void* GetNativeTexturePointer(TextureID) { return nullptr; }
    virtual void* GetNativeBufferPointer(DeviceBuffer*) { return nullptr; }
    // Plug-ins get the record itself as the surface handle.
    virtual void* GetNativeRenderBufferPointer(SurfaceRecord* surface) { return surface; }

    // dataSize 0: the pointer is passed as it is.
    virtual void InsertCustomMarkerCallbackAndData(RenderEventAndDataFunction callback, int32_t eventId, void* data,
                                                   int32_t dataSize);
    virtual void InsertCustomMarkerCallback(RenderEventAndDataFunction callback, void* data)
    {
        InsertCustomMarkerCallbackAndData(callback, 6, data, 0);
    }
    virtual void InsertTextureUpdateCallback(TextureUpdateCallback, const TextureUpdateParameters&) {}
    // Runs the plug-ins' render events; called on the thread that owns the real device.
    virtual void InsertPluginEvent(int32_t eventId);
    virtual void InsertCustomMarker(RenderEventFunction function, int32_t eventId);

    // Any thread.
    virtual uint32_t CreateBufferID();
    // Identifiers are never reused.
    virtual void FreeBufferID(uint32_t) {}
    virtual void SetComputeBufferData(DeviceBuffer*, const void*, size_t, size_t) {}
    virtual void GetComputeBufferData(DeviceBuffer*, void*, size_t, size_t) {}
    virtual void SetComputeBufferCounterValue(DeviceBuffer*, uint32_t) {}
    virtual void CopyComputeBufferCount(DeviceBuffer*, DeviceBuffer*, uint32_t) {}
    virtual void SetRandomWriteTargetTexture(int32_t, TextureID) {}
    virtual void SetRandomWriteTargetBuffer(int32_t, uint32_t) {}
    virtual void ClearRandomWriteTargets() {}
    virtual bool HasActiveRandomWriteTarget() const { return false; }
    virtual ComputeProgramHandle CreateComputeProgram(const uint8_t*, size_t) { return nullptr; }
    // Clears the caller's handle.
    virtual void DestroyComputeProgram(ComputeProgramHandle&) {}
    virtual void ResolveComputeProgramResources(ComputeProgramHandle, ComputeProgramResources&, void*, void*, bool) {}
    virtual void CreateComputeConstantBuffers(unsigned, const uint32_t*, ConstantBufferHandle*) {}
    virtual void DestroyComputeConstantBuffers(unsigned, ConstantBufferHandle*) {}
    virtual void SetComputeUniform(ComputeProgramHandle, const ComputeUniformDescription&, size_t, const void*) {}
    virtual void UpdateComputeConstantBuffers(unsigned, ConstantBufferHandle*, uint32_t, const uint8_t*,
                                              const uint32_t*, const uint32_t*, const int32_t*)
    {
    }
    virtual void UpdateComputeResources(const ComputeResourceBindings&) {}
    virtual void ReservedComputeOperation(ComputeProgramHandle) {}
    virtual void DispatchComputeProgram(ComputeProgramHandle, int32_t, int32_t, int32_t) {}
    virtual void DispatchComputeProgramIndirect(ComputeProgramHandle, uint32_t, uint32_t) {}
    virtual void ReservedCommandOperation(uint32_t) {}

    virtual void DrawNullGeometry(GfxPrimitiveType, int32_t, int32_t) {}
    virtual void DrawNullGeometryIndirect(GfxPrimitiveType, uint32_t, uint32_t) {}
    virtual void DrawIndexedNullGeometry(GfxPrimitiveType, DeviceBuffer*, int32_t, int32_t, int32_t) {}
    virtual void DrawIndexedNullGeometryIndirect(GfxPrimitiveType, DeviceBuffer*, uint32_t, uint32_t) {}
    virtual void SetStereoTarget(int32_t) {}
    virtual void BindDefaultBackBuffer(int32_t) {}
    // The stereo state does nothing with the mode in this player, so it is not stored.
    virtual void SetSinglePassStereo(int32_t mode)
    {
        if (mode != m_Context.singlePassStereo)
            m_Stereo.SetSinglePassStereo(mode);
    }
    // Null: no VR device answers.
    virtual void* SendVRDeviceEvent(int32_t, int32_t) { return nullptr; }
    virtual bool ReservedQueryA() { return true; }
    virtual int32_t ReservedQueryB() { return 0; }
    virtual bool EnableDisplay(int32_t) { return false; }
    virtual bool ActivateDisplay(int32_t) { return false; }
    // Nothing runs until the asynchronous upload manager reaches the device.
    virtual void ScheduleAsyncUpload(int32_t, int32_t, int32_t) {}
    virtual void WaitForAsyncUpload(int32_t, void*, uint32_t, int32_t) {}
    virtual void SaveBuiltinParams(BuiltinContextState& destination) const { destination = m_Context; }
    virtual void RestoreBuiltinParams(const BuiltinContextState& source) { m_Context = source; }
    // Graphics jobs take the built-in values and transforms of the device they serve.
    virtual void CopyContextDataFrom(const GfxDevice& source);
    // True: the per-frame maintenance runs after the frame is rendered.
    virtual bool DoesEndOfFrameUpdate() { return true; }
    virtual void SetRenderThread(ThreadId) {}
    // One after another here; the sync point is waited for first.
    virtual void ExecuteAsync(int32_t count, AsyncRenderFunction function, AsyncRenderCommand** commands,
                              void* userData, const JobSyncPoint* dependency);
    virtual AsyncHandle CreateAsyncHandle() { return nullptr; }
    // The value itself stands in for the handle.
    virtual void SetAsyncHandle(AsyncHandle& handle, void* value, int32_t) { handle = value; }
    virtual void ReleaseAsyncHandle(AsyncHandle& handle) { handle = nullptr; }
    virtual void InsertGPUFence(GPUFence*, int32_t) {}
    virtual void WaitOnGPUFence(GPUFence*, int32_t) {}
    virtual TransientGeometryBuffer* CreateTransientGeometryBuffer() = 0;
    virtual void SetRenderTargetsImpl(const RenderTargetSetup& setup) = 0;
    virtual bool HasGPUFencePassed(NativeGPUFence*) { return true; }
    virtual void ReleaseGPUFence(NativeGPUFence*) {}
    // The base emulates render passes with SetRenderTargets, Clear and the
    // framebuffer-input textures; a device with native passes overrides them.
    virtual void BeginRenderPassImpl(const RenderPassSetup& setup);
    virtual void NextSubPassImpl();
    virtual void EndRenderPassImpl() {}

    // Validated entry points: a refused request logs and changes nothing.
    void SetRenderTargets(const RenderTargetSetup& setup);
    void BeginRenderPass(const RenderPassSetup& setup);
    void NextSubPass();
    void EndRenderPass();
    // -1 outside a render pass.
    int32_t GetCurrentSubPass() const { return m_CurrentSubPass; }
    const RenderPassSetup& GetCurrentRenderPass() const { return m_CurrentRenderPass; }
    const dynamic_array<SubPassActions>& GetSubPassActions() const { return m_SubPassActions; }
    int32_t GetActiveMipLevel() const { return m_Context.activeMipLevel; }
    int32_t GetActiveCubeFace() const { return m_Context.activeCubeFace; }
    int32_t GetActiveDepthSlice() const { return m_Context.activeDepthSlice; }

    bool GetInvertProjectionMatrix() const { return m_Context.invertProjectionMatrix; }
    bool GetInvertCulling() const { return m_Context.invertCulling; }
    int32_t GetForceCullMode() const { return m_Context.forceCullMode; }
    int32_t GetSinglePassStereoMode() const { return m_Context.singlePassStereo; }
    int32_t GetStereoTargetEyeMask() const { return m_Context.stereoTargetEyeMask; }
    bool IsStateChanged() const { return m_Context.stateChanged; }
    int32_t GetPassStencilRef() const { return m_PassStencilRef; }
    int32_t GetMaxQueuedFrames() const { return m_MaxQueuedFrames; }
    uint32_t GetMatrixChangedFlags() const { return m_MatrixChangedFlags; }
    void ClearMatrixChangedFlags() { m_MatrixChangedFlags = 0; }
    const BuiltinValueBlock& GetBuiltinValues() const { return m_Context.builtins; }
    // Marks the block changed, as every writer of a built-in value must.
    void SetBuiltinVector(int32_t id, const Vector4f& value)
    {
        m_Context.builtins.vectors[id] = value;
        m_Context.builtins.changed = 1;
    }
    bool IsInsideFrame() const { return m_Context.insideFrame; }
    GfxStereoState& GetStereoState() { return m_Stereo; }
    // The GfxDeviceRenderer the device was made for.
    int32_t GetRenderer() const { return m_Renderer; }

    // Eye 0 or another; shaders read it from the built-in values.
    void SetStereoActiveEye(int32_t eye);
    // The same kind of record as the source, with its contents.
    SurfaceRecord* DuplicateRenderSurface(const SurfaceRecord& source);

    // A copy of the source that refers to another texture.
    SurfaceRecord* CreateRenderSurfaceAlias(TextureID textureID, const SurfaceRecord& source);
    // The index stride comes from the index buffer; 16-bit without one.
    void DrawMeshGpuBuffers(DeviceBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                            const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                            uint32_t channelMask);
    // Whether the viewport covers the active target at its mip level.
    bool IsFullRenderTargetViewport() const;

    // Made on first use, once even when the device's graphics jobs ask too.
    TransientGeometryBuffer* GetTransientGeometryBuffer();
    void DestroyTransientGeometryBuffer();
    // Runs the job after the dependency; SyncAsyncJobs waits for it.
    JobSyncPoint AddAsyncJob(void (*function)(void*), void* userData, const JobSyncPoint& dependency);
    // After a lost context came back: 4 textures, 2 shaders (refused here),
    // 1 the back buffer as the active target.
    void ReloadResources(int32_t flags);
    DrawStatistics& GetFrameStats() { return m_Stats; }
    // The property names of the framebuffer-fetch inputs "_OrvixFBInput0" to "_OrvixFBInput7".
    int32_t GetFramebufferInputName(int32_t index) const { return m_FramebufferInputNames[index]; }
    static constexpr int kFramebufferInputCount = 8;
    bool IsDynamicBatchOpen() const { return m_Batch.open; }
    // A fresh geometry-job identifier (its low 24 bits index the job's entry); 0 when none is left.
    uint32_t CreateGeometryJobFence() { return m_GeometryJobFences.Allocate(); }
    GeometryJobManager& GetGeometryJobManager() { return *m_GeometryJobs; }

    // Once the API is ready; one element each.
    void CreateDefaultVertexBuffers();
    // From a device's own destructor, while DeleteBuffer still reaches it.
    void DestroyHelpers();

    static constexpr int kDefaultVertexBufferKinds = 2;

protected:
    // Every buffer a device creates is linked until it is deleted.
    void LinkBuffer(DeviceBuffer* buffer);
    // An unlinked buffer is left alone.
    void UnlinkBuffer(DeviceBuffer* buffer);
    bool IsBufferLinked(const DeviceBuffer* buffer) const { return buffer->next != nullptr; }

    GfxStereoState m_Stereo;
    BuiltinContextState m_Context;
    int32_t m_PassStencilRef = 0;
    uint32_t m_MatrixChangedFlags = 0;
    int32_t m_Renderer = 0;
    int32_t m_MaxQueuedFrames = -1;
    int32_t m_BackBufferSampleCount = 0;
    SurfaceRecord* m_BackBufferColor = nullptr;
    SurfaceRecord* m_BackBufferDepth = nullptr;
    BackBufferSize m_BackBufferSize;
    DeviceBuffer* m_DefaultVertexBuffers[kDefaultVertexBufferKinds] = {};
    // Sentinel of the circular buffer list.
    DeviceBuffer m_Buffers;
    DrawStatistics m_Stats;
    DrawStatistics m_SavedStats;
    // Set by the recording client while it records a display list.
    bool m_RecordingDisplayList = false;
    // Set by devices whose passes bind programs through SetShadersThreadable.
    bool m_ThreadableShaders = false;
    dynamic_array<JobSyncPoint> m_AsyncJobs;
    int32_t m_FramebufferInputNames[kFramebufferInputCount];
    RenderPassSetup m_CurrentRenderPass;
    int32_t m_CurrentSubPass = -1;
    dynamic_array<SubPassActions> m_SubPassActions;
    TransientGeometryBuffer* m_TransientGeometry = nullptr;
    ImmediateModeBuffer* m_Immediate = nullptr;
    GeometryJobManager* m_GeometryJobs = nullptr;
    VersionedIndexPool m_GeometryJobFences;

    struct DynamicBatch
    {
        bool open = false;
        double startTime = 0.0;
        uint32_t shaderChannels = 0;
        uint32_t vertexChannels = 0;
        uint32_t stride = 0;
        uint64_t maxVertices = 0;
        uint64_t maxIndices = 0;
        GfxPrimitiveType topology = kPrimitiveTriangles;
        VertexDeclaration* declaration = nullptr;
        TransientGeometryChunk chunk;
        uint8_t* vertexWrite = nullptr;
        uint16_t* indexWrite = nullptr;
        uint32_t verticesWritten = 0;
        uint32_t indicesWritten = 0;
        uint32_t meshesWritten = 0;
    };
    DynamicBatch m_Batch;

private:
    DeviceBuffer* CreateDefaultVertexBuffer(int32_t kind, uint32_t elementCount);
};

// The kernel of the skinning compute shader: (bones / 2) * 4, + 2 with
// tangents, + 1 with normals; -1 for a mask other than position with
// optional normal and tangent, or a bone count other than 1, 2 or 4.
int32_t SkinningKernelIndex(int32_t bonesPerVertex, uint32_t channelMask);
// 64 vertices a group.
int32_t SkinningThreadGroupCount(int32_t vertexCount);

// Only a back-buffer surface or one stored upside down is flipped.
void FlipRectForSurface(const SurfaceRecord* surface, RectInt& rect);

// The calling thread's device; a thread that never set one must not call it.
GfxDevice& GetGfxDevice();
// The calling thread's device, else the main device; null when neither exists.
GfxDevice* GetGfxDeviceForThread();
bool IsGfxDeviceCreated();
// The main device, also installed for the calling thread.
void SetGfxDevice(GfxDevice* device);
// The calling thread's slot only (the worker and graphics-job threads).
void SetGfxDeviceForThread(GfxDevice* device);
// What the calling thread's slot holds, null when it holds nothing.
GfxDevice* GetGfxDeviceInThreadSlot();
GfxDevice* GetRealGfxDevice();
void SetRealGfxDevice(GfxDevice* device);
// Tells the real device, when there is one.
void SetRealGfxDeviceThread(ThreadId thread);
bool IsRealGfxDeviceThread();
int GetGfxThreadingMode();
void SetGfxThreadingMode(int mode);
// Guards the lazy creation of every device's transient geometry buffer.
class Mutex;
Mutex& GetTransientGeometryCreationMutex();

void DestroyRealGfxDevice();
// Shut-down: client devices, the main device, the capabilities and the tables.
void DestroyMainGfxDevice();
void SyncAsyncGfxJobs();
// The per-frame device maintenance of the player loop.
void GfxDeviceUpdate();
