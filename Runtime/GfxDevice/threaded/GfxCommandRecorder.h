#pragma once
// The device the engine talks to in threading modes 1 to 3. Each call is
// answered from client-side state, recorded into the command ring that the
// worker replays on the real device, or made on the real device at once, as
// fixed per operation. With a worker thread (modes 2 and 3) the main thread
// only fills the ring and runs at most one frame ahead; in mode 1 every
// recordable call goes to the real device directly.

#include <cstdint>
#include <initializer_list>
#include <map>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxClientObjects.h"
#include "Runtime/GfxDevice/threaded/GfxCommandArgs.h"
#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"

class GfxDeviceWorker;
class RingStreamBuffer;
class SecondaryCommandStream;

inline constexpr size_t kGfxMainCommandRingSize = 8388608;

class GfxCommandRecorder : public GfxDevice
{
public:
    // flags bit 0: a secondary client of a graphics job, whose stream is a
    // chain of pool blocks and whose worker is borrowed from its primary.
    GfxCommandRecorder(MemoryLabel label, uint32_t flags, size_t ringSize);
    ~GfxCommandRecorder() override;

    // Ties the client to the real device; null leaves it detached.
    void AttachRealDevice(GfxDevice* real);
    GfxDeviceWorker* GetWorker() const { return m_Worker; }
    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    RingStreamBuffer* GetCommandStream() const { return m_CurrentStream; }
    bool IsThreaded() const { return m_Threaded; }
    bool IsSerializing() const { return m_Serialize; }
    bool IsFramePending() const { return m_FramePending; }
    bool IsSecondaryClient() const { return m_IsSecondaryClient; }
    // Graphics-job clients (GfxJobClientDevices.cpp).
    void BorrowWorker(GfxDeviceWorker* worker) { m_Worker = worker; }
    SecondaryCommandStream* GetSecondaryStream() const;
    // The render state a job's commands may have changed on the real device,
    // recorded again: invert projection, culling, forced cull mode, depth
    // bias and sRGB write.
    void RecordRenderStateRefresh();
    // Ends a secondary stream: the worker gives this device back to the registry.
    void EndSecondaryStream();
    // The base clean-up of a secondary client, recorded into the main
    // device's stream, which the worker still replays.
    void CleanUpThroughStreamOf(GfxCommandRecorder* main);
    void CopyContextDataFrom(const GfxDevice& source) override;
    // The client's buffer here, the real device's on the worker.
    void AdvanceTransientGeometryFrame(uint32_t frame) override;
    void ExecuteAsync(int32_t count, AsyncRenderFunction function, AsyncRenderCommand** commands, void* userData,
                      const JobSyncPoint* dependency) override;
    // For tests that start the counter near the wrap.
    void StartFencesAt(uint32_t fence) { m_LastCPUFence = fence; }

    // Display lists: a recording captures calls into its own growable
    // stream; a call of a list records it with fresh values, or patches and
    // replays it here when the recorder is not serializing.
    bool BeginRecording() override;
    bool EndRecording(DisplayList** outList, const DisplayListPatchData* patchData) override;
    void CallDisplayList(RecordedDisplayList& list, const ShaderValueBlock& properties);
    const RecordingContext& GetCurrentRecordingContext() const { return *m_CurrentContext; }
    int32_t GetRecordingLevel() const { return m_RecordingLevel; }
    void SetPassStencilRef(int32_t stencilRef) override;

    void InvalidateState() override;
    void BeginPluginRendering() override {}
    void EndPluginRendering() override {}
    int32_t GetDeviceLevel() const override;
    void SetMaxQueuedFrames(int32_t frames) override;
    void Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, uint32_t stencil) override;
    void SetInvertProjectionMatrix(bool invert) override;
    void RenderTargetBarrier() override;
    int32_t GetGraphicsJobsThreadCount() const override;
    int32_t GetGraphicsJobsMinBatchSize() const override;

    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetInvertCulling(bool invert) override;
    void SetForceCullMode(int32_t cullMode) override;
    void SetWireframe(bool wireframe) override;
    bool GetWireframe() const override { return m_Wireframe; }

    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void UpdateViewProjectionMatrix() override;
    void SetWorldMirrored(bool mirrored) override;

    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled == 1; }
    RectInt GetScissorRect() const override { return m_Scissor; }

    void SetTextures(ShaderType stage, int32_t count, const GfxTextureBinding* bindings) override;
    void SetTextureParams(TextureID texture, const GfxTextureParams& params) override;
    void SetShaderPropertiesCopied(const ShaderValueBlock& properties) override;
    GpuProgram* CreateGpuProgram(ShaderGpuProgramType type, const uint8_t* code, size_t codeSize,
                                 GpuProgramCreateParams& params) override;
    void SetShadersMainThread(const ShaderPassPrograms& programs, const ShaderValueBlock& properties,
                              const ShaderKeywordData& keywords) override;
    bool IsShaderActive(ShaderType stage) const override;
    void DestroyShaderVariantProgram(ShaderVariantProgram* program) override;
    void DestroyGpuProgram(GpuProgram* program) override;

    DeviceBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData, uint32_t flags) override;
    void UpdateBuffer(DeviceBuffer* buffer, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(DeviceBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(DeviceBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(DeviceBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override;
    void DrawBuffers(DeviceBuffer* indexBuffer, uint32_t indexFormat, const VertexStreamSource* streams,
                     int32_t streamCount, const DrawBuffersRange* ranges, int32_t rangeCount,
                     VertexDeclaration* declaration, uint32_t channelMask) override;

    void ResolveColorSurface(SurfaceRecord* source, SurfaceRecord* destination) override;
    void DiscardContents(SurfaceRecord*& surface) override;
    void MarkActiveTargetsRestoreExpected() override;
    void MarkRestoreExpected(SurfaceRecord* surface) override;
    SurfaceRecord* GetActiveRenderColorSurface(int32_t index) const override;
    SurfaceRecord* GetActiveRenderDepthSurface() const override;
    int32_t GetActiveRenderTargetCount() const override;
    int32_t GetActiveRenderTargetWidth() const override;
    int32_t GetActiveRenderTargetHeight() const override;
    bool IsActiveRenderTargetBackBuffer() const override;
    void SetBackBufferColorDepthSurface(SurfaceRecord* color, SurfaceRecord* depth) override;
    size_t GetSurfaceRecordSize(bool) const override { return sizeof(ClientRenderSurface); }
    SurfaceRecord* AllocRenderSurface(bool isColor) override;
    void DeallocRenderSurface(SurfaceRecord* surface) override;
    bool CreateColorRenderSurfacePlatform(SurfaceRecord* surface, RenderTextureFormat format) override;
    bool CreateDepthRenderSurfacePlatform(SurfaceRecord* surface, DepthBufferFormat format) override;
    void DestroyRenderSurfacePlatform(SurfaceRecord* surface) override;
    void CopySurfaceRecord(SurfaceRecord* destination, const SurfaceRecord* source) override;
    bool IsRenderTargetSizeSupported(int32_t width, int32_t height, RenderTextureFormat format,
                                     DepthBufferFormat depthFormat) const override;

    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, int32_t size,
                         int32_t width, int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                         uint32_t passThrough) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int32_t size, int32_t mip, int32_t x,
                                int32_t y, int32_t width, int32_t height, int32_t format) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int32_t size, int32_t faceDataSize,
                           int32_t edgeSize, int32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, int32_t size, int32_t width, int32_t height,
                         int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    void UploadSparseTextureTile(TextureID texture, int32_t x, int32_t y, int32_t mip, const uint8_t* data,
                                 int32_t size, int32_t rowPitch) override;

    int32_t GetFramePresentMode() const override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void PresentFrameWithInterval(int32_t interval) override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void Flush() override;
    void FinishRendering() override;
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override;
    void WaitOnCPUFence(uint32_t fence) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    bool CaptureScreenshot(int32_t left, int32_t bottom, int32_t width, int32_t height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int32_t left, int32_t bottom, int32_t width, int32_t height,
                       int32_t destX, int32_t destY) override;
    void GrabIntoRenderTexture(SurfaceRecord* color, SurfaceRecord* depth, int32_t x, int32_t y, int32_t width,
                               int32_t height) override;
    void BeforeDrawCall() override;

    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveStats() override;
    void RestoreStats() override;
    void SynchronizeStats() override;
    void SetUserDepthBias(float bias, float slopeBias) override;

    RenderTextureFormat GetDefaultRTFormat() const override;
    RenderTextureFormat GetDefaultHDRRTFormat() const override;
    void* GetNativeGfxDevice() override;
    void* GetNativeTexturePointer(TextureID texture) override;
    void* GetNativeBufferPointer(DeviceBuffer* buffer) override;
    void* GetNativeRenderBufferPointer(SurfaceRecord* surface) override;

    bool ReservedQueryA() override;
    int32_t ReservedQueryB() override { return m_RealFrameValue; }
    bool ActivateDisplay(int32_t displayIndex) override;
    bool DoesEndOfFrameUpdate() override;
    TransientGeometryBuffer* CreateTransientGeometryBuffer() override;
    void SetRenderTargetsImpl(const RenderTargetSetup& setup) override;
    void BeginRenderPassImpl(const RenderPassSetup& setup) override;
    void NextSubPassImpl() override;
    void EndRenderPassImpl() override;

    void UpdateConstantBuffer(uint64_t key, const void* data, uint32_t size) override;
    void ReplaceConstantBuffers(const uint64_t* a, const uint64_t* b, uint32_t count, int32_t instances) override;
    void DrawBuffersIndirect(DeviceBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                             VertexDeclaration* declaration, uint32_t channelMask, GfxPrimitiveType topology,
                             uint32_t argumentBuffer, uint32_t argumentOffset) override;
    void ReleaseSharedMeshData(SharedMeshData* data) override;
    void ReleaseAsyncTextureData(AsyncTextureUploadData* data) override;
    void ReleaseGraphicsJobData(GraphicsJobData* data) override;
    void ResolveDepthIntoTexture(SurfaceRecord* a, SurfaceRecord* b) override;
    void SetColorSurfaceOption(SurfaceRecord* surface, bool value) override;
    void SetDepthSurfaceOption(SurfaceRecord* surface, bool value) override;
    void SetColorSurfaceRect(SurfaceRecord* surface, uint32_t a, uint32_t b, bool c, float d) override;
    void SetDepthSurfaceRect(SurfaceRecord* surface, bool a, uint32_t b, uint32_t c, bool d, float e) override;
    void SetSurfaceScale(SurfaceRecord* surface, float width, float height) override;
    void AliasRenderSurfacePlatform(SurfaceRecord* surface, TextureID texture) override;
    void SetCameraSurfaceOption(SurfaceRecord* surface, uint32_t value) override;
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, uint64_t elementSize, int32_t width,
                              int32_t height, int32_t depth, int32_t format, int32_t mipCount, uint32_t flags) override;
    void UploadTextureCubeArray(TextureID texture, const uint8_t* data, uint64_t faceSize, int32_t width,
                                int32_t count, int32_t format, int32_t mipCount, uint32_t flags) override;
    void GenerateMips(SurfaceRecord* surface) override;
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureElement(TextureID source, int32_t a, int32_t b, int32_t c, TextureID destination, int32_t d,
                            int32_t e, int32_t f) override;
    void CopyTextureRegion(TextureID source, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f,
                           int32_t g, TextureID destination, int32_t h, int32_t i, int32_t j, int32_t k,
                           int32_t l) override;
    SparseTextureTileSize CreateSparseTexture(TextureID texture, int32_t width, int32_t height, int32_t format,
                                              int32_t mipCount) override;
    void OnContextChanged(GfxContextHandle context) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(SurfaceRecord* surface, const char* name) override;
    void SetBufferName(DeviceBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void InsertPluginEvent(int32_t eventId) override;
    void SetComputeBufferData(DeviceBuffer* buffer, const void* data, size_t size, size_t offset) override;
    void GetComputeBufferData(DeviceBuffer* buffer, void* destination, size_t size, size_t offset) override;
    void SetComputeBufferCounterValue(DeviceBuffer* buffer, uint32_t value) override;
    void CopyComputeBufferCount(DeviceBuffer* source, DeviceBuffer* destination, uint32_t offset) override;
    void SetRandomWriteTargetTexture(int32_t index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int32_t index, uint32_t buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasActiveRandomWriteTarget() const override;
    void ReservedCommandOperation(uint32_t value) override;
    void DrawNullGeometry(GfxPrimitiveType topology, int32_t vertices, int32_t instances) override;
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, uint32_t buffer, uint32_t offset) override;
    void DrawIndexedNullGeometry(GfxPrimitiveType topology, DeviceBuffer* indexBuffer, int32_t a, int32_t b,
                                 int32_t c) override;
    void DrawIndexedNullGeometryIndirect(GfxPrimitiveType topology, DeviceBuffer* indexBuffer, uint32_t buffer,
                                         uint32_t offset) override;
    void SetStereoTarget(int32_t value) override;
    void BindDefaultBackBuffer(int32_t value) override;
    void* SendVRDeviceEvent(int32_t type, int32_t data) override;
    void ScheduleAsyncUpload(int32_t a, int32_t b, int32_t c) override;
    void WaitForAsyncUpload(int32_t a, void* b, uint32_t c, int32_t d) override;
    void InsertGPUFence(GPUFence* fence, int32_t stage) override;
    void WaitOnGPUFence(GPUFence* fence, int32_t stage) override;

    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size) override;
    void DestroyComputeProgram(ComputeProgramHandle& handle) override;
    void ResolveComputeProgramResources(ComputeProgramHandle handle, ComputeProgramResources& resources,
                                        void* uniforms, void* buffers, bool keepExisting) override;
    void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ConstantBufferHandle* handles) override;
    void DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* handles) override;
    void UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* handles, uint32_t bindMask,
                                      const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                      const int32_t* bindPoints) override;
    void UpdateComputeResources(const ComputeResourceBindings& bindings) override;
    void ReservedComputeOperation(ComputeProgramHandle handle) override;
    void DispatchComputeProgram(ComputeProgramHandle handle, int32_t x, int32_t y, int32_t z) override;
    void DispatchComputeProgramIndirect(ComputeProgramHandle handle, uint32_t buffer, uint32_t offset) override;
    void SetComputeProgramName(ComputeProgramHandle handle, const char* name) override;

private:
    struct BlendKeyLess
    {
        bool operator()(const GfxBlendState& a, const GfxBlendState& b) const;
    };
    struct DepthKeyLess
    {
        bool operator()(const GfxDepthState& a, const GfxDepthState& b) const;
    };
    struct StencilKeyLess
    {
        bool operator()(const GfxStencilState& a, const GfxStencilState& b) const;
    };
    struct RasterKeyLess
    {
        bool operator()(const GfxRasterState& a, const GfxRasterState& b) const;
    };
    template<class Description, class Less> using StateMap =
        std::map<Description, ClientStateRecord<Description>*, Less>;

    // Writes one command; publishes when asked. Only while serializing.
    void Record(uint32_t id, const GfxCommandArgs& args, bool publish);
    void RecordEmpty(uint32_t id, bool publish);
    void RecordValues(uint32_t command, std::initializer_list<uint64_t> values, bool publish);
    void RecordBlock(uint32_t command, const void* block, size_t size, bool publish);
    // The name command of a surface, buffer or program: its record, then the name.
    void RecordObjectName(uint32_t command, uint64_t object, const char* name);
    void RecordFence(uint32_t command, GPUFence* fence, int32_t stage, bool publish);
    void WaitForWorkerSignal();
    // A synchronous call made while a display list records goes the live
    // way: the recording's stream reaches no worker until the list is
    // called, so a wait for it would never end, and a later replay would
    // write the answer into a caller's frame that has returned. The list,
    // which lacks the call, is not kept.
    class LiveRoutingScope
    {
    public:
        explicit LiveRoutingScope(GfxCommandRecorder& recorder);
        ~LiveRoutingScope();
        LiveRoutingScope(const LiveRoutingScope&) = delete;
        LiveRoutingScope& operator=(const LiveRoutingScope&) = delete;

    private:
        GfxCommandRecorder& m_Recorder;
        bool m_Active;
        bool m_Serialize;
        RingStreamBuffer* m_Stream;
        RecordingContext* m_Context;
    };
    template<class Description, class Less, class Create>
    ClientStateRecord<Description>* FindOrCreateState(StateMap<Description, Less>& map, const Description& desc,
                                                      uint32_t command, Create create);
    void RecordStateSetter(uint32_t command, const void* record, bool withReference, int32_t reference);
    void RecordMatrix(uint32_t command, const Matrix4x4f& matrix);
    void RecordBool(uint32_t command, bool value);
    void RecordRect(uint32_t command, const RectInt& rect);
    void RecordSurfaceFlag(uint32_t command, SurfaceRecord* surface, uint64_t value, bool isBool);
    // The surface, a value, and the surface's common fields as they are now.
    void RecordSurfaceWithFields(uint32_t command, SurfaceRecord* surface, uint32_t value);
    void RecordDataBlock(GfxCommandArgs& args, const void* data, uint64_t size, bool byPointer);
    void RecordUpload(uint32_t command, const void* head, size_t headSize, const void* data, uint64_t size);
    void RecordPresent(int32_t interval);
    void MarkNotCacheable(uint32_t command);
    void RecordShaders(const ShaderPassPrograms& programs, const ShaderValueBlock& properties);
    void SetShadersDirect(const ShaderPassPrograms& programs, const ShaderValueBlock& properties,
                          const ShaderKeywordData& keywords);
    bool GatheringStats() const { return m_Stats.timing.running != 0; }
    ClientRenderSurface* BackBufferColor() const { return AsClientSurface(m_BackBufferColor); }
    ClientRenderSurface* BackBufferDepth() const { return AsClientSurface(m_BackBufferDepth); }
    int32_t ScaledTargetSize(bool width) const;
    void FreeStates();

    GfxDeviceWorker* m_Worker = nullptr;
    GfxDevice* m_RealDevice = nullptr;
    bool m_Threaded;
    bool m_Serialize;
    bool m_IsSecondaryClient;
    int32_t m_RecordingLevel = 0;
    RingStreamBuffer* m_CurrentStream = nullptr;
    RingStreamBuffer* m_MainStream = nullptr;
    StateMap<GfxBlendState, BlendKeyLess> m_BlendStates;
    StateMap<GfxDepthState, DepthKeyLess> m_DepthStates;
    StateMap<GfxStencilState, StencilKeyLess> m_StencilStates;
    StateMap<GfxRasterState, RasterKeyLess> m_RasterStates;
    RectInt m_Viewport{0, 0, 0, 0};
    RectInt m_Scissor{0, 0, 0, 0};
    int32_t m_ScissorEnabled = -1;
    ClientRenderSurface* m_BoundColorSurfaces[RenderTargetSetup::kMaxColorTargets] = {};
    ClientRenderSurface* m_BoundDepthSurface = nullptr;
    int32_t m_BoundColorCount = 1;
    int32_t m_OwnershipNesting = 0;
    uint32_t m_LastCPUFence = 0;
    int32_t m_RealFrameValue = 0;
    bool m_FramePending = false;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    bool m_InsideFrame = false;
    bool m_RandomWriteTargetActive = false;
    uint32_t m_PresentCount = 0;
    // A property sheet is flattened here before the stream takes its copy.
    dynamic_array<uint8_t> m_SheetScratch{kMemGfxThread};
    // Context 0: the live stream; context 1: the recording's growable stream.
    RecordingContext m_RecordingContexts[2];
    RecordingContext* m_CurrentContext = &m_RecordingContexts[0];
    RingStreamBuffer* m_RecordingStream = nullptr;
    // A recording inside an ownership bracket gives the direct routing back.
    bool m_SerializeBeforeRecording = false;
    // The stages' values are packed here before the stream takes its copy.
    dynamic_array<uint8_t> m_StageValueScratch{kMemGfxThread};
};

// The recording client and its worker in modes 1 to 3; the real device in 0 and 4.
GfxDevice* CreateRecordingClientDevice(int32_t renderer, uint32_t flags);
// The client in the current mode (1 to 3) over a real device made by the
// caller, which the client's worker owns from now on; null for a null device.
GfxCommandRecorder* CreateRecordingClient(GfxDevice* real, size_t ringSize);
