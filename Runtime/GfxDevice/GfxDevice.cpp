#include "Runtime/GfxDevice/GfxDevice.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImmediateModeBuffer.h"
#include "Runtime/GfxDevice/RenderTargetSetup.h"
#include "Runtime/GfxDevice/ScalableBufferManager.h"
#include "Runtime/GfxDevice/TextureHandleTable.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Player/ElapsedWallClock.h"
#include "Runtime/Player/Plugins/NativePlugins.h"
#include "Runtime/Rendering/2D/GPUFencePool.h"
#include "Runtime/Rendering/FastPropertyName.h"
#include "Runtime/Rendering/MeshRenderingData.h"
#include "Runtime/Threading/JobScheduler.h"
#include "Runtime/Threading/JobSystem.h"
#include "Runtime/Threading/JobTypes.h"
#include "Runtime/Threading/Mutex.h"

namespace
{
enum BuiltinMatrixSlot
{
    kDeviceProjectionMatrix = 0,
    kViewMatrix = 1,
    kInverseViewMatrix = 2,
    kViewProjectionMatrix = 3,
};

// One element of each kind of default vertex buffer.
constexpr uint32_t kDefaultVertexElementSizes[GfxDevice::kDefaultVertexBufferKinds] = {16, 28};
constexpr uint8_t kDefaultVertexBytes[16] = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00,
                                             0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
constexpr float kDefaultVertexFloats[7] = {0.0f, 0.0f, -1.0f, 1.0f, 0.0f, 0.0f, -1.0f};

// Identifiers 1 to 10 are never handed out; buffer identifiers start at 1.
std::atomic<int32_t> gTextureIDCounter{10};
std::atomic<uint32_t> gBufferIDCounter{0};

bool IsScalableSurface(const SurfaceRecord& surface)
{
    const uint32_t flags = surface.flags;
    if ((flags & kSurfaceDynamicallyScalable) == 0 || (flags & kSurfaceNoStorage) != 0)
        return false;
    return surface.colorSurface || (flags & kSurfaceNotScalableDepth) == 0;
}

void FillSurface(SurfaceRecord& surface, TextureID textureID, int32_t width, int32_t height, int32_t samples,
                 int32_t depth, TextureDimension dimension, uint32_t flags)
{
    surface.textureID = textureID;
    surface.width = width;
    surface.height = height;
    surface.flags = flags;
    surface.depth = depth;
    surface.samples = samples;
    surface.dimension = dimension;
    surface.backBuffer = false;
    // Such a surface is neither loaded nor stored between passes.
    if ((flags & kSurfaceMemoryless) != 0 && GetGraphicsCaps()->hasMemorylessRenderTextures)
    {
        surface.loadAction = 2;
        surface.storeAction = 3;
    }
}

void RegisterScalable(SurfaceRecord* surface)
{
    if (!IsScalableSurface(*surface))
        return;
    if (ScalableBufferManager* manager = GetScalableBufferManager())
        manager->RegisterSurface(surface);
}
} // namespace

BuiltinContextState::BuiltinContextState()
    : worldMatrix(Matrix4x4f::identity), projectionMatrix(Matrix4x4f::identity), worldViewMatrix(Matrix4x4f::identity)
{
}

GfxDevice::GfxDevice()
    : m_AsyncJobs(kMemGfxDevice), m_CurrentRenderPass(kMemGfxDevice), m_SubPassActions(kMemGfxDevice),
      m_GeometryJobFences(kMemGfxDevice)
{
    // Virtual calls here reach the base operations only, which is what a
    // freshly built state asks of its device.
    ResetDrawStatistics(m_Stats);
    SetDefaultScreenStatistics(m_Stats);
    ResetDrawStatistics(m_SavedStats);
    SetDefaultScreenStatistics(m_SavedStats);
    static const char* const kFramebufferInputs[kFramebufferInputCount] = {
        "_OrvixFBInput0", "_OrvixFBInput1", "_OrvixFBInput2", "_OrvixFBInput3",
        "_OrvixFBInput4", "_OrvixFBInput5", "_OrvixFBInput6", "_OrvixFBInput7",
    };
    for (int i = 0; i < kFramebufferInputCount; ++i)
        m_FramebufferInputNames[i] = MakePropertyNameHandle(kFramebufferInputs[i]);
    m_Context.stateChanged = true;
    m_Buffers.prev = &m_Buffers;
    m_Buffers.next = &m_Buffers;
    m_Stereo.Init(nullptr, this);
    m_Immediate = new (kMemGfxDevice, 16, __FILE__, __LINE__) ImmediateModeBuffer(*this);
    m_GeometryJobs = new (kMemGfxDevice, 16, __FILE__, __LINE__) GeometryJobManager(kMemGfxDevice);
}

GfxDevice::~GfxDevice()
{
    // The jobs write into this device's memory: they end before it goes.
    // Their buffers were unmapped by DestroyHelpers while the device's own
    // operations still ran; what is left is only waited for here.
    m_GeometryJobs->WaitForAllJobs();
    m_GeometryJobFences.Reset();
    DeleteLabelled(m_GeometryJobs, kMemGfxDevice);
    SyncAsyncJobs();
    DeleteLabelled(m_Immediate, kMemGfxDevice);
    DestroyTransientGeometryBuffer();
    if (m_BackBufferColor != nullptr)
        FreeMemory(m_BackBufferColor, kMemGfxDevice);
    if (m_BackBufferDepth != nullptr)
        FreeMemory(m_BackBufferDepth, kMemGfxDevice);
}

void GfxDevice::InvalidateState()
{
    m_Context.invertCulling = false;
    m_Context.stateChanged = true;
    m_Context.forceCullMode = -1;
    if (m_Immediate != nullptr)
        m_Immediate->ResetAttributes();
}

void GfxDevice::ScheduleGeometryJobs(GeometryJobFunction function, GeometryBufferJob* jobs, int32_t count)
{
    m_GeometryJobs->ScheduleBufferGeometryJobs(*this, function, jobs, count, true);
}

void GfxDevice::ScheduleDynamicVBOGeometryJobs(GeometryJobForEachFunction function, GeometryJobCleanupFunction cleanup,
                                               GeometryJobPostFunction post, GeometryJobHeader* headers,
                                               int32_t count, GfxPrimitiveType topology,
                                               TransientGeometryChunk* outChunk)
{
    TransientGeometryChunk unused;
    m_GeometryJobs->ScheduleTransientGeometryJobs(*this, function, cleanup, post, headers, count, topology,
                                                  outChunk != nullptr ? *outChunk : unused);
}

void GfxDevice::PutGeometryJobFence(int32_t fence)
{
    const uint32_t handle = static_cast<uint32_t>(fence);
    if (m_GeometryJobFences.ReleaseHandle(handle))
        m_GeometryJobs->EndGeometryJob(*this, handle & VersionedIndexPool::kIndexMask);
}

void GfxDevice::ResetGeometryJobs()
{
    m_GeometryJobs->EndAllGeometryJobs(*this);
    m_GeometryJobFences.ReleaseAll();
}

void GfxDevice::ImmediateVertex(float x, float y, float z)
{
    m_Immediate->Vertex(x, y, z);
}

void GfxDevice::ImmediateNormal(float x, float y, float z)
{
    m_Immediate->Normal(x, y, z);
}

void GfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    m_Immediate->Color(r, g, b, a);
}

void GfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    m_Immediate->TexCoordAll(x, y, z);
}

void GfxDevice::ImmediateTexCoord(int32_t unit, float x, float y, float z)
{
    m_Immediate->TexCoord(static_cast<uint32_t>(unit), x, y, z);
}

void GfxDevice::ImmediateBegin(GfxPrimitiveType type, uint32_t channelMask)
{
    m_Immediate->Begin(type, channelMask, 0);
}

void GfxDevice::ImmediateEnd()
{
    m_Immediate->End();
}

void GfxDevice::SetActiveTier(int32_t tier)
{
    GetGraphicsCaps()->activeTier = tier;
}

void GfxDevice::SetInvertProjectionMatrix(bool invert)
{
    if (invert == m_Context.invertProjectionMatrix)
        return;
    m_Context.invertProjectionMatrix = invert;
    m_Context.stateChanged = true;
    BuiltinValueBlock& builtins = m_Context.builtins;
    builtins.changed = 1;
    builtins.vectors[kBuiltinVectorProjectionParams].x = invert ? -1.0f : 1.0f;
    m_MatrixChangedFlags |= kGfxProjectionMatrixChanged;
    // The whole y row, as the device form's invertY does: negating only some
    // of its elements would make an off-centre projection depend on whether
    // it was set before or after the flip.
    Matrix4x4f& projection = builtins.matrices[kDeviceProjectionMatrix];
    for (int column = 0; column < 4; ++column)
        projection.Get(1, column) = -projection.Get(1, column);
    UpdateViewProjectionMatrix();
}

int32_t GfxDevice::GetGraphicsJobsThreadCount() const
{
    const int mode = GetGfxThreadingMode();
    return (mode == 3 || mode == 4) ? GetJobWorkerCount() : 1;
}

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType)
{
    SetWorldMatrix(matrix);
    // Bit 2: an odd number of negative scales.
    SetWorldMirrored((transformType & 4) != 0);
}

void GfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_Context.worldMatrix = matrix;
    m_Context.worldViewDirty = true;
}

void GfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_Context.worldViewDirty = true;
    BuiltinValueBlock& builtins = m_Context.builtins;
    builtins.changed = 1;
    builtins.matrices[kViewMatrix] = matrix;
    matrix.InvertAffine(builtins.matrices[kInverseViewMatrix]);
    m_Context.worldMatrix = Matrix4x4f::identity;
    m_MatrixChangedFlags |= kGfxViewMatrixChanged;
    MultiplyMatrices4x4(&builtins.matrices[kDeviceProjectionMatrix], &matrix,
                        &builtins.matrices[kViewProjectionMatrix]);
}

void GfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    BuiltinValueBlock& builtins = m_Context.builtins;
    builtins.changed = 1;
    Matrix4x4f& deviceProjection = builtins.matrices[kDeviceProjectionMatrix];
    deviceProjection = matrix;
    // The real device decides the device form, also under the recording client.
    const GfxDevice* real = GetRealGfxDevice();
    const GfxDevice& converter = real != nullptr ? *real : *this;
    converter.CalculateDeviceProjectionMatrix(deviceProjection, GetGraphicsCaps()->usesOpenGLTextureCoords,
                                              m_Context.invertProjectionMatrix);
    m_Context.projectionMatrix = matrix;
    m_MatrixChangedFlags |= kGfxProjectionMatrixChanged;
}

void GfxDevice::UpdateViewProjectionMatrix()
{
    BuiltinValueBlock& builtins = m_Context.builtins;
    builtins.changed = 1;
    MultiplyMatrices4x4(&builtins.matrices[kDeviceProjectionMatrix], &builtins.matrices[kViewMatrix],
                        &builtins.matrices[kViewProjectionMatrix]);
}

const Matrix4x4f& GfxDevice::GetWorldViewMatrix()
{
    if (m_Context.worldViewDirty)
    {
        m_Context.worldViewDirty = false;
        MultiplyMatrices4x4(&m_Context.builtins.matrices[kViewMatrix], &m_Context.worldMatrix,
                            &m_Context.worldViewMatrix);
    }
    return m_Context.worldViewMatrix;
}

const Matrix4x4f& GfxDevice::GetViewMatrix() const
{
    return m_Context.builtins.matrices[kViewMatrix];
}

const Matrix4x4f& GfxDevice::GetDeviceProjectionMatrix() const
{
    return m_Context.builtins.matrices[kDeviceProjectionMatrix];
}

void GfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool nativeDepthRange, bool invertY) const
{
    const bool reversedDepth = GetGraphicsCaps()->usesReverseZ;
    if (nativeDepthRange)
    {
        if (reversedDepth)
        {
            for (int column = 0; column < 4; ++column)
                matrix.Get(2, column) = -matrix.Get(2, column);
        }
        return;
    }
    if (invertY)
    {
        for (int column = 0; column < 4; ++column)
            matrix.Get(1, column) = -matrix.Get(1, column);
    }
    // Clip depth from -w..w to 0..w (w..0 when reversed).
    const float scale = reversedDepth ? -0.5f : 0.5f;
    for (int column = 0; column < 4; ++column)
        matrix.Get(2, column) = scale * matrix.Get(2, column) + 0.5f * matrix.Get(3, column);
}

void GfxDevice::BeginConstantBufferWrites(void** outPointers, const uint64_t*, const uint32_t* sizes, uint32_t count)
{
    // Filled by a packing job on a worker and freed by the end of the writes,
    // which may run on the device worker: job-temporary memory.
    for (uint32_t i = 0; i < count; ++i)
        outPointers[i] = AllocateMemory(sizes[i], 16, kMemTempJobAlloc, kAllocateOptionNone, __FILE__, __LINE__);
}

void GfxDevice::EndConstantBufferWrites(JobSyncPoint* fence, void** pointers, const uint64_t* keys,
                                        const uint32_t* sizes, uint32_t count)
{
    if (fence != nullptr)
        CompleteJobSyncPoint(*fence);
    for (uint32_t i = 0; i < count; ++i)
    {
        UpdateConstantBuffer(keys[i], pointers[i], sizes[i]);
        FreeMemory(pointers[i], kMemTempJobAlloc);
        pointers[i] = nullptr;
    }
}

DefaultVertexBufferResult GfxDevice::GetDefaultVertexBuffer(int32_t kind, int32_t vertexCount)
{
    if (kind < 0 || kind >= kDefaultVertexBufferKinds)
        return {nullptr, 0};
    DeviceBuffer*& stored = m_DefaultVertexBuffers[kind];
    if (GetGraphicsCaps()->hasSharedDynamicBuffers)
        return {stored, 0};
    const uint32_t elementSize = kDefaultVertexElementSizes[kind];
    const uint32_t needed = static_cast<uint32_t>(std::max(vertexCount, 1));
    if (stored != nullptr && stored->desc.size >= uint64_t(elementSize) * needed)
        return {stored, elementSize};
    if (stored != nullptr)
    {
        DeleteBuffer(stored);
        stored = nullptr;
    }
    // Powers of two, so that growing requests rarely recreate the buffer.
    uint32_t elements = 1;
    while (elements < needed && elements < (1u << 31))
        elements <<= 1;
    stored = CreateDefaultVertexBuffer(kind, elements);
    return {stored, elementSize};
}

void GfxDevice::CreateDefaultVertexBuffers()
{
    for (int32_t kind = 0; kind < kDefaultVertexBufferKinds; ++kind)
        m_DefaultVertexBuffers[kind] = CreateDefaultVertexBuffer(kind, 1);
}

void GfxDevice::DestroyHelpers()
{
    m_GeometryJobs->EndAllGeometryJobs(*this);
    m_GeometryJobFences.Reset();
    for (DeviceBuffer*& buffer : m_DefaultVertexBuffers)
    {
        if (buffer != nullptr)
            DeleteBuffer(buffer);
        buffer = nullptr;
    }
}

DeviceBuffer* GfxDevice::CreateDefaultVertexBuffer(int32_t kind, uint32_t elementCount)
{
    const uint32_t elementSize = kDefaultVertexElementSizes[kind];
    const size_t size = size_t(elementSize) * elementCount;
    uint8_t* data =
        static_cast<uint8_t*>(AllocateMemory(size, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__));
    if (data == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < elementCount; ++i)
    {
        if (kind == 0)
            std::memcpy(data + size_t(i) * elementSize, kDefaultVertexBytes, elementSize);
        else
            std::memcpy(data + size_t(i) * elementSize, kDefaultVertexFloats, elementSize);
    }
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = 1;
    desc.usage = 0;
    desc.flags = 1;
    desc.stride = 0;
    desc.bufferID = 0;
    DeviceBuffer* buffer = CreateBuffer(desc, data, 0);
    FreeMemory(data, kMemTempAlloc);
    return buffer;
}

void GfxDevice::LinkBuffer(DeviceBuffer* buffer)
{
    if (IsBufferLinked(buffer))
        return;
    buffer->prev = m_Buffers.prev;
    buffer->next = &m_Buffers;
    m_Buffers.prev->next = buffer;
    m_Buffers.prev = buffer;
}

void GfxDevice::UnlinkBuffer(DeviceBuffer* buffer)
{
    if (!IsBufferLinked(buffer))
        return;
    buffer->prev->next = buffer->next;
    buffer->next->prev = buffer->prev;
    buffer->prev = nullptr;
    buffer->next = nullptr;
}

SurfaceRecord* GfxDevice::CreateRenderColorSurface(TextureID textureID, int32_t width, int32_t height, int32_t samples,
                                                   int32_t depth, TextureDimension dimension,
                                                   RenderTextureFormat format, uint32_t flags)
{
    SurfaceRecord* surface = AllocRenderSurface(true);
    if (surface == nullptr)
        return nullptr;
    FillSurface(*surface, textureID, width, height, samples, depth, dimension, flags);
    if (!CreateColorRenderSurfacePlatform(surface, format))
        surface->flags |= kSurfaceNoStorage;
    RegisterScalable(surface);
    return surface;
}

SurfaceRecord* GfxDevice::CreateRenderDepthSurface(TextureID textureID, int32_t width, int32_t height, int32_t samples,
                                                   int32_t depth, TextureDimension dimension, DepthBufferFormat format,
                                                   uint32_t flags)
{
    SurfaceRecord* surface = AllocRenderSurface(false);
    if (surface == nullptr)
        return nullptr;
    FillSurface(*surface, textureID, width, height, samples, depth, dimension, flags);
    if (!CreateDepthRenderSurfacePlatform(surface, format))
        surface->flags |= kSurfaceNoStorage;
    RegisterScalable(surface);
    return surface;
}

void GfxDevice::DestroyRenderSurface(SurfaceRecord*& surface)
{
    if (surface == nullptr || surface->backBuffer)
        return;
    if (GfxDevice* current = GetGfxDeviceForThread())
        current->SyncAsyncJobs();
    if (IsScalableSurface(*surface))
    {
        if (ScalableBufferManager* manager = GetScalableBufferManager())
            manager->UnregisterSurface(surface, false);
    }
    DestroyRenderSurfacePlatform(surface);
    DeallocRenderSurface(surface);
    surface = nullptr;
}

int32_t GfxDevice::GetActiveRenderTargets(SurfaceRecord** outColors, SurfaceRecord** outDepth) const
{
    const int32_t count = GetActiveRenderTargetCount();
    for (int32_t i = 0; i < count; ++i)
        outColors[i] = GetActiveRenderColorSurface(i);
    *outDepth = GetActiveRenderDepthSurface();
    return count;
}

int32_t GfxDevice::GetActiveRenderTargetWidth() const
{
    const SurfaceRecord* surface = GetActiveRenderColorSurface(0);
    return surface != nullptr ? surface->width : 0;
}

int32_t GfxDevice::GetActiveRenderTargetHeight() const
{
    const SurfaceRecord* surface = GetActiveRenderColorSurface(0);
    return surface != nullptr ? surface->height : 0;
}

bool GfxDevice::IsActiveRenderTargetBackBuffer() const
{
    const SurfaceRecord* surface = GetActiveRenderColorSurface(0);
    return surface != nullptr && surface->backBuffer;
}

void GfxDevice::SetBackBufferColorDepthSurface(SurfaceRecord* color, SurfaceRecord* depth)
{
    // The device's own records take copies; the caller keeps its records.
    SurfaceRecord* const sources[2] = {color, depth};
    SurfaceRecord** const targets[2] = {&m_BackBufferColor, &m_BackBufferDepth};
    for (int i = 0; i < 2; ++i)
    {
        if (sources[i] == nullptr)
            continue;
        if (*targets[i] == nullptr)
            *targets[i] = AllocRenderSurface(sources[i]->colorSurface);
        if (*targets[i] == nullptr)
            continue;
        CopySurfaceRecord(*targets[i], sources[i]);
        (*targets[i])->backBuffer = true;
    }
}

SurfaceRecord* GfxDevice::AllocRenderSurface(bool isColor)
{
    const size_t size = std::max(GetSurfaceRecordSize(isColor), sizeof(SurfaceRecord));
    void* memory = AllocateZeroed(1, size, 16, kMemGfxDevice, kAllocateOptionNone, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    SurfaceRecord* surface = static_cast<SurfaceRecord*>(memory);
    surface->samples = 1;
    surface->colorSurface = isColor;
    return surface;
}

void GfxDevice::DeallocRenderSurface(SurfaceRecord* surface)
{
    FreeMemory(surface, kMemGfxDevice);
}

void GfxDevice::CopySurfaceRecord(SurfaceRecord* destination, const SurfaceRecord* source)
{
    const size_t size = std::max(GetSurfaceRecordSize(source->colorSurface), sizeof(SurfaceRecord));
    std::memcpy(static_cast<void*>(destination), source, size);
}

bool GfxDevice::IsRenderTargetSizeSupported(int32_t width, int32_t height, RenderTextureFormat, DepthBufferFormat) const
{
    const int32_t limit = GetGraphicsCaps()->maxRenderTextureSize;
    return width <= limit && height <= limit;
}

TextureID GfxDevice::CreateTextureID()
{
    return gTextureIDCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void GfxDevice::RegisterNativeTexture(TextureID textureID, void* native, TextureDimension)
{
    if (TextureHandleTable* table = GetTextureHandleTable())
        table->Register(textureID, native);
}

void GfxDevice::UnregisterNativeTexture(TextureID textureID)
{
    if (TextureHandleTable* table = GetTextureHandleTable())
        table->Unregister(textureID);
}

void GfxDevice::SetUserDepthBias(float bias, float slopeBias)
{
    m_Context.userDepthBias = bias;
    m_Context.userSlopeDepthBias = slopeBias;
    m_Context.stateChanged = true;
}

void GfxDevice::GetUserDepthBias(float& outBias, float& outSlopeBias) const
{
    outBias = m_Context.userDepthBias;
    outSlopeBias = m_Context.userSlopeDepthBias;
}

void GfxDevice::InsertCustomMarkerCallbackAndData(RenderEventAndDataFunction callback, int32_t eventId, void* data,
                                                  int32_t)
{
    if (callback != nullptr)
        callback(eventId, data);
}

void GfxDevice::InsertPluginEvent(int32_t eventId)
{
    SendRenderEventToPlugins(eventId);
}

void GfxDevice::InsertCustomMarker(RenderEventFunction function, int32_t eventId)
{
    BeginPluginRendering();
    if (function != nullptr)
        function(eventId);
    EndPluginRendering();
}

uint32_t GfxDevice::CreateBufferID()
{
    return gBufferIDCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void GfxDevice::CopyContextDataFrom(const GfxDevice& source)
{
    BuiltinContextState state;
    source.SaveBuiltinParams(state);
    RestoreBuiltinParams(state);
}

void GfxDevice::ExecuteAsync(int32_t count, AsyncRenderFunction function, AsyncRenderCommand** commands, void* userData,
                             const JobSyncPoint* dependency)
{
    if (dependency != nullptr)
        WaitForJobSyncPoint(*dependency);
    for (int32_t i = 0; i < count; ++i)
    {
        commands[i]->device = this;
        function(commands[i], userData);
        commands[i]->OnComplete();
    }
}

void GfxDevice::SetStereoActiveEye(int32_t eye)
{
    m_Context.builtins.changed = 1;
    m_Context.builtins.vectors[kBuiltinVectorStereoEyeIndex].x = eye != 0 ? 1.0f : 0.0f;
    m_Context.stereoActiveEye = eye;
    m_Context.stateChanged = true;
}

SurfaceRecord* GfxDevice::DuplicateRenderSurface(const SurfaceRecord& source)
{
    SurfaceRecord* surface = AllocRenderSurface(source.colorSurface);
    if (surface != nullptr)
        CopySurfaceRecord(surface, &source);
    return surface;
}

SurfaceRecord* GfxDevice::CreateRenderSurfaceAlias(TextureID textureID, const SurfaceRecord& source)
{
    SurfaceRecord* surface = DuplicateRenderSurface(source);
    if (surface == nullptr)
        return nullptr;
    surface->textureID = textureID;
    AliasRenderSurfacePlatform(surface, source.textureID);
    RegisterScalable(surface);
    return surface;
}

void GfxDevice::DrawMeshGpuBuffers(DeviceBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                                   const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                                   uint32_t channelMask)
{
    const uint32_t indexStride = indexBuffer != nullptr ? indexBuffer->desc.stride : 2;
    DrawBuffers(indexBuffer, indexStride, streams, streamCount, ranges, rangeCount, declaration, channelMask);
}

bool GfxDevice::IsFullRenderTargetViewport() const
{
    const RectInt viewport = GetViewport();
    const int32_t mip = m_Context.activeMipLevel;
    const int32_t width = std::max(GetActiveRenderTargetWidth() >> mip, 1);
    const int32_t height = std::max(GetActiveRenderTargetHeight() >> mip, 1);
    return viewport.x == 0 && viewport.y == 0 && viewport.width == width && viewport.height == height;
}

void FlipRectForSurface(const SurfaceRecord* surface, RectInt& rect)
{
    if (surface == nullptr || (!surface->backBuffer && (surface->flags & kSurfaceUpsideDown) == 0))
        return;
    const int32_t d = surface->height - rect.y;
    rect.y = std::max(0, std::min(d - rect.height, d));
    rect.height = std::max(0, std::max(d - rect.height, d) - rect.y);
}

GpuProgram* GfxDevice::CreateGpuProgram(ShaderGpuProgramType type, const uint8_t* code, size_t codeSize,
                                        GpuProgramCreateParams& params)
{
    const GfxDevice* real = GetRealGfxDevice();
    return CreateGpuProgramForRenderer(real != nullptr ? real->GetRenderer() : m_Renderer, type, code, codeSize,
                                       params);
}

void GfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    // Every program is made with the device's label.
    DeleteLabelled(program, kMemGfxDevice);
}

void GfxDevice::SaveStats()
{
    CopyDrawStatistics(m_SavedStats, m_Stats);
    CopyScreenStatistics(m_SavedStats, m_Stats);
}

void GfxDevice::RestoreStats()
{
    CopyDrawStatistics(m_Stats, m_SavedStats);
    CopyScreenStatistics(m_Stats, m_SavedStats);
}

TransientGeometryBuffer* GfxDevice::GetTransientGeometryBuffer()
{
    // The device's own thread and its graphics jobs may ask at once: checked
    // again under the process-wide lock, so it is made once.
    TransientGeometryBuffer* buffer = __atomic_load_n(&m_TransientGeometry, __ATOMIC_ACQUIRE);
    if (buffer != nullptr)
        return buffer;
    Mutex::AutoLock lock(GetTransientGeometryCreationMutex());
    if (m_TransientGeometry == nullptr)
        __atomic_store_n(&m_TransientGeometry, CreateTransientGeometryBuffer(), __ATOMIC_RELEASE);
    return m_TransientGeometry;
}

void GfxDevice::DestroyTransientGeometryBuffer()
{
    DeleteLabelled(m_TransientGeometry, kMemGfxDevice);
    m_TransientGeometry = nullptr;
}

void GfxDevice::AdvanceTransientGeometryFrame(uint32_t frame)
{
    if (TransientGeometryBuffer* buffer = GetTransientGeometryBuffer())
        buffer->AdvanceFrame(frame);
}

JobSyncPoint GfxDevice::AddAsyncJob(void (*function)(void*), void* userData, const JobSyncPoint& dependency)
{
    JobSyncPoint* slot = m_AsyncJobs.emplace_back();
    if (slot == nullptr)
    {
        // No room to remember it: the job runs now, so nothing is left to wait on.
        WaitForJobSyncPoint(dependency);
        function(userData);
        return JobSyncPoint();
    }
    *slot = JobSyncPoint();
    SubmitJobAfter(*slot, function, userData, dependency);
    return *slot;
}

void GfxDevice::SyncAsyncJobs()
{
    for (size_t i = m_AsyncJobs.size(); i > 0; --i)
        CompleteJobSyncPoint(m_AsyncJobs[i - 1]);
    m_AsyncJobs.FreeStorage();
    const int mode = GetGfxThreadingMode();
    if (mode == 3 || mode == 4)
        MergeVertexDeclarations();
    if (IsGPUFencePoolCreated())
        ProcessGPUFencePool();
}

void GfxDevice::ReloadResources(int32_t flags)
{
    // Flag 4 re-uploads every texture the textures subsystem holds; it holds
    // no texture list yet, so there is nothing to upload.
    if ((flags & 2) != 0)
        LogMessage("Cannot reload shaders on this platform", 0, "", 0, kLogModeError, 0, 0, 0);
    if ((flags & 1) != 0)
    {
        RenderTargetSetup setup;
        setup.color[0] = GetBackBufferColorSurface();
        setup.colorCount = 1;
        setup.depth = GetBackBufferDepthSurface();
        SetRenderTargetsImpl(setup);
    }
}

namespace
{
uint32_t QuadIndexCount(uint64_t indices)
{
    return static_cast<uint32_t>(std::min<uint64_t>(indices / 4 * 6, UINT32_MAX));
}

uint32_t PrimitiveCount(GfxPrimitiveType topology, uint32_t indices)
{
    switch (topology)
    {
    case kPrimitiveTriangles:
    case kPrimitiveQuads:
        return indices / 3;
    case kPrimitiveTriangleStrip:
        return indices >= 2 ? indices - 2 : 0;
    case kPrimitiveLines:
        return indices / 2;
    case kPrimitiveLineStrip:
        return indices >= 1 ? indices - 1 : 0;
    case kPrimitivePoints:
        return indices;
    }
    return 0;
}

double NowMicroseconds()
{
    return ElapsedWallClockSeconds() * 1e6;
}
} // namespace

void GfxDevice::ReleaseSharedMeshData(SharedMeshData* data)
{
    ReleaseSharedMeshReference(data);
}

void GfxDevice::BeginDynamicBatching(uint32_t shaderChannels, uint32_t vertexChannels, uint32_t stride,
                                     VertexDeclaration* declaration, uint64_t maxVertices, uint64_t maxIndices,
                                     GfxPrimitiveType topology)
{
    m_Batch = DynamicBatch();
    m_Batch.startTime = NowMicroseconds();
    m_Batch.shaderChannels = shaderChannels;
    m_Batch.vertexChannels = vertexChannels;
    m_Batch.stride = stride;
    m_Batch.declaration = declaration;
    m_Batch.maxVertices = maxVertices;
    m_Batch.topology = topology;
    m_Batch.maxIndices = topology == kPrimitiveQuads ? QuadIndexCount(maxIndices) : maxIndices;
    TransientGeometryBuffer* buffer = GetTransientGeometryBuffer();
    if (buffer == nullptr || maxVertices > UINT32_MAX || m_Batch.maxIndices > UINT32_MAX)
        return;
    const GfxPrimitiveType chunkTopology = topology == kPrimitiveQuads ? kPrimitiveTriangles : topology;
    m_Batch.open = buffer->GetChunk(stride, static_cast<uint32_t>(maxVertices), 2,
                                    static_cast<uint32_t>(m_Batch.maxIndices), chunkTopology, m_Batch.chunk);
    m_Batch.vertexWrite = static_cast<uint8_t*>(m_Batch.chunk.vertices);
    m_Batch.indexWrite = static_cast<uint16_t*>(m_Batch.chunk.indices);
}

void GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const void* vertices, uint32_t firstVertex,
                                 uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount, int32_t, int32_t)
{
    if (!m_Batch.open)
        return;
    const bool quads = m_Batch.topology == kPrimitiveQuads;
    const uint32_t written = quads ? indexCount / 4 * 6 : indexCount;
    // A mesh that does not fit the chunk is left out rather than written past it.
    if (uint64_t(m_Batch.indicesWritten) + written > m_Batch.chunk.indexCount ||
        uint64_t(m_Batch.verticesWritten) + vertexCount > m_Batch.chunk.vertexCount)
        return;
    const uint16_t offset = static_cast<uint16_t>(m_Batch.verticesWritten);
    uint16_t* out = m_Batch.indexWrite;
    if (quads)
    {
        // Each quad a, b, c, d becomes the triangles a, b, c and a, c, d.
        for (uint32_t q = 0; q + 3 < indexCount; q += 4)
        {
            const uint16_t a = indices[q], b = indices[q + 1], c = indices[q + 2], d = indices[q + 3];
            const uint16_t triangles[6] = {a, b, c, a, c, d};
            for (uint16_t index : triangles)
                *out++ = static_cast<uint16_t>(index + offset);
        }
    }
    else
    {
        for (uint32_t i = 0; i < indexCount; ++i)
            *out++ = static_cast<uint16_t>(indices[i] + offset);
    }
    // Positions (channel 0, three floats first in each vertex) move to world
    // space; the other channels are copied as they are.
    const uint32_t stride = m_Batch.stride;
    const uint8_t* source = static_cast<const uint8_t*>(vertices) + size_t(firstVertex) * stride;
    std::memcpy(m_Batch.vertexWrite, source, size_t(vertexCount) * stride);
    if ((m_Batch.vertexChannels & 1) != 0 && stride >= 3 * sizeof(float))
    {
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            float* position = reinterpret_cast<float*>(m_Batch.vertexWrite + size_t(v) * stride);
            const Vector3f world = matrix.MultiplyPoint3(Vector3f(position[0], position[1], position[2]));
            position[0] = world.x;
            position[1] = world.y;
            position[2] = world.z;
        }
    }
    m_Batch.vertexWrite += size_t(vertexCount) * stride;
    m_Batch.indexWrite = out;
    m_Batch.indicesWritten += written;
    m_Batch.verticesWritten += vertexCount;
    ++m_Batch.meshesWritten;
}

void GfxDevice::EndDynamicBatching(uint32_t transformType)
{
    if (!m_Batch.open)
        return;
    TransientGeometryBuffer* buffer = GetTransientGeometryBuffer();
    buffer->ReleaseChunk(m_Batch.chunk, m_Batch.verticesWritten, m_Batch.indicesWritten);
    SetWorldMatrixAndType(Matrix4x4f::identity, transformType);
    buffer->DrawChunk(m_Batch.chunk, m_Batch.shaderChannels, m_Batch.vertexChannels, m_Batch.declaration, nullptr, 0);
    if (m_Stats.timing.running)
    {
        ++m_Stats.dynamicBatches;
        m_Stats.dynamicBatchedMeshes += static_cast<int32_t>(m_Batch.meshesWritten);
        m_Stats.dynamicBatchedPrimitives += PrimitiveCount(m_Batch.topology, m_Batch.indicesWritten);
        m_Stats.dynamicBatchedVertices += m_Batch.verticesWritten;
        m_Stats.dynamicBatchingMicroseconds += static_cast<int64_t>(NowMicroseconds() - m_Batch.startTime);
    }
    m_Batch = DynamicBatch();
}

int32_t SkinningKernelIndex(int32_t bonesPerVertex, uint32_t channelMask)
{
    constexpr uint32_t kPosition = 1u << 0, kNormal = 1u << 1, kTangent = 1u << 7;
    if ((channelMask & kPosition) == 0 || (channelMask & ~(kPosition | kNormal | kTangent)) != 0)
        return -1;
    if (bonesPerVertex != 1 && bonesPerVertex != 2 && bonesPerVertex != 4)
        return -1;
    return (bonesPerVertex / 2) * 4 + ((channelMask & kTangent) != 0 ? 2 : 0) + ((channelMask & kNormal) != 0 ? 1 : 0);
}

int32_t SkinningThreadGroupCount(int32_t vertexCount)
{
    return vertexCount <= 0 ? 0 : static_cast<int32_t>((int64_t(vertexCount) + 63) / 64);
}

void GfxDevice::SkinOnGPUCompute(DeviceBuffer*, DeviceBuffer*, DeviceBuffer*, DeviceBuffer*, int32_t, int32_t, uint32_t)
{
    // The skinning kernels live in the built-in compute shader
    // "internalskinning.compute"; no compute shader can be loaded in this
    // player yet, so there is nothing to dispatch.
}
