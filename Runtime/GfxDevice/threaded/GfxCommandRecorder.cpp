#include "Runtime/GfxDevice/threaded/GfxCommandRecorder.h"

#include <cmath>
#include <cstring>

#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Core/VRModuleInterface.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ScalableBufferManager.h"
#include "Runtime/GfxDevice/ThreadCapableGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxClientTransientBuffer.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/GfxJobClientDevices.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Profiling/ProfilerTime.h"
#include "Runtime/Rendering/2D/GPUFencePool.h"
#include "Runtime/Rendering/ShaderValueBlock.h"
#include "Runtime/Threading/LockFreeQueue.h"
#include "Runtime/Threading/RingStreamBuffer.h"

static_assert(sizeof(RenderTargetSetup) == 112, "the stream carries the setup as 112 bytes");
static_assert(sizeof(SurfaceRecord) == kGfxStreamSurfaceFieldsSize, "the stream carries a surface's fields whole");

namespace
{
uint64_t Bits(const void* pointer)
{
    return reinterpret_cast<uint64_t>(pointer);
}

uint64_t Word(int32_t value)
{
    return static_cast<uint32_t>(value);
}

SurfaceRecord* RealOf(SurfaceRecord* surface)
{
    return surface != nullptr ? AsClientSurface(surface)->Real() : nullptr;
}

template<class Description> const void* RealOfState(const void* record)
{
    return record != nullptr ? static_cast<const ClientStateRecord<Description>*>(record)->Real() : nullptr;
}

// The words of a description, most significant first: the maps order keys
// by their last words first.
template<class Description, size_t Words> bool WordsLess(const Description& a, const Description& b)
{
    uint32_t wa[Words] = {};
    uint32_t wb[Words] = {};
    std::memcpy(wa, &a, sizeof(Description));
    std::memcpy(wb, &b, sizeof(Description));
    for (size_t i = Words; i-- > 0;)
    {
        if (wa[i] != wb[i])
            return wa[i] < wb[i];
    }
    return false;
}

uint64_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

uint64_t BufferRecord(DeviceBuffer* buffer)
{
    return buffer != nullptr ? static_cast<ClientDeviceBuffer*>(buffer)->StreamRecord() : 0;
}

// The stream's form of vertex streams: {client buffer record, stride, pad} each.
void WriteStreamRecords(uint8_t* out, const VertexStreamSource* streams, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const uint64_t record = BufferRecord(streams[i].buffer);
        std::memcpy(out + i * 16, &record, 8);
        std::memcpy(out + i * 16 + 8, &streams[i].stride, 4);
    }
}

// The bytes an upload carries: none without data, whatever the size says.
int32_t UploadSize(const void* data, int32_t size)
{
    return data != nullptr && size > 0 ? size : 0;
}

void RecorderError(const char* message)
{
    LogMessage(message, 0, __FILE__, __LINE__, kLogModeError, 0, 0, 0);
}
} // namespace

void InitClientRenderSurface(ClientRenderSurface& surface, bool isColor)
{
    std::memset(static_cast<SurfaceRecord*>(&surface), 0, sizeof(SurfaceRecord));
    surface.samples = 1;
    surface.dimension = 2;
    surface.colorSurface = isColor;
    surface.real.store(nullptr, std::memory_order_relaxed);
    surface.extra = 0;
    surface.contentsState = 0;
}

ClientRenderSurface* AllocateClientRenderSurface(bool isColor)
{
    auto* surface = new (kMemGfxThread, 16, __FILE__, __LINE__) ClientRenderSurface();
    InitClientRenderSurface(*surface, isColor);
    return surface;
}

void FreeClientRenderSurface(ClientRenderSurface* surface)
{
    DeleteLabelled(surface, kMemGfxThread);
}

bool GfxCommandRecorder::BlendKeyLess::operator()(const GfxBlendState& a, const GfxBlendState& b) const
{
    return WordsLess<GfxBlendState, (sizeof(GfxBlendState) + 3) / 4>(a, b);
}

bool GfxCommandRecorder::DepthKeyLess::operator()(const GfxDepthState& a, const GfxDepthState& b) const
{
    uint16_t ka = 0;
    uint16_t kb = 0;
    std::memcpy(&ka, &a, sizeof(GfxDepthState));
    std::memcpy(&kb, &b, sizeof(GfxDepthState));
    return ka < kb;
}

bool GfxCommandRecorder::StencilKeyLess::operator()(const GfxStencilState& a, const GfxStencilState& b) const
{
    return WordsLess<GfxStencilState, (sizeof(GfxStencilState) + 3) / 4>(a, b);
}

bool GfxCommandRecorder::RasterKeyLess::operator()(const GfxRasterState& a, const GfxRasterState& b) const
{
    uint64_t wa[2] = {};
    uint64_t wb[2] = {};
    std::memcpy(wa, &a, sizeof(GfxRasterState));
    std::memcpy(wb, &b, sizeof(GfxRasterState));
    if (wa[1] != wb[1])
        return wa[1] < wb[1];
    return wa[0] < wb[0];
}

GfxCommandRecorder::GfxCommandRecorder(MemoryLabel, uint32_t flags, size_t ringSize)
    : m_Threaded(GetGfxThreadingMode() != kGfxThreadingModeNonThreaded),
      m_Serialize(m_Threaded),
      m_IsSecondaryClient((flags & 1) != 0)
{
    if (m_Threaded && !m_IsSecondaryClient)
    {
        m_MainStream = new (kMemGfxThread, 64, __FILE__, __LINE__)
            RingStreamBuffer(RingStreamBuffer::kModeThreaded, ringSize, kMemGfxThread);
        m_MainStream->SetWriterWaitHook(&RecordRingWaitTime, nullptr);
    }
    else if (m_Threaded)
        m_MainStream = new (kMemGfxThread, 64, __FILE__, __LINE__) SecondaryCommandStream();
    m_CurrentStream = m_MainStream;
    m_RecordingStream = new (kMemGfxThread, 64, __FILE__, __LINE__)
        RingStreamBuffer(RingStreamBuffer::kModeGrowable, 0, kMemGfxThread);
    m_RecordingContexts[0].stream = m_MainStream;
    m_RecordingContexts[1].stream = m_RecordingStream;
    m_Context.stateChanged = true;
    if (!m_IsSecondaryClient)
        m_Worker = new (kMemGfxThread, 64, __FILE__, __LINE__) GfxDeviceWorker(m_MainStream);

    for (int color = 0; color < 2; ++color)
    {
        auto* surface = static_cast<ClientRenderSurface*>(
            AllocateMemory(sizeof(ClientRenderSurface), 16, kMemGfxDevice, 0, __FILE__, __LINE__));
        new (surface) ClientRenderSurface();
        InitClientRenderSurface(*surface, color == 0);
        surface->backBuffer = true;
        (color == 0 ? m_BackBufferColor : m_BackBufferDepth) = surface;
    }
}

GfxCommandRecorder::~GfxCommandRecorder()
{
    // The worker runs everything recorded before anything a command may name is freed.
    if (m_Threaded && !m_IsSecondaryClient && m_RealDevice != nullptr && m_Worker != nullptr && m_Worker->HasThread())
    {
        RecordEmpty(kGfxCommandQuit, true);
        WaitForWorkerSignal();
    }
    // The worker has stopped: what is left goes to the real device directly.
    m_Serialize = false;
    m_Threaded = false;
    DestroyHelpers();
    if (m_Worker != nullptr && !m_IsSecondaryClient)
    {
        // Joins the thread and destroys the real device on this thread.
        DeleteLabelled(m_Worker, kMemGfxThread);
        m_Worker = nullptr;
        m_RealDevice = nullptr;
    }
    DeleteLabelled(m_MainStream, kMemGfxThread);
    m_MainStream = nullptr;
    DeleteLabelled(m_RecordingStream, kMemGfxThread);
    m_RecordingStream = nullptr;
    m_CurrentStream = nullptr;
    FreeStates();
}

void GfxCommandRecorder::FreeStates()
{
    for (auto& entry : m_RasterStates)
        DeleteLabelled(entry.second, kMemGfxThread);
    m_RasterStates.clear();
    for (auto& entry : m_StencilStates)
        DeleteLabelled(entry.second, kMemGfxThread);
    m_StencilStates.clear();
    for (auto& entry : m_DepthStates)
        DeleteLabelled(entry.second, kMemGfxThread);
    m_DepthStates.clear();
    for (auto& entry : m_BlendStates)
        DeleteLabelled(entry.second, kMemGfxThread);
    m_BlendStates.clear();
}

void GfxCommandRecorder::AttachRealDevice(GfxDevice* real)
{
    m_RealDevice = real;
    if (real == nullptr)
    {
        m_Renderer = kGfxRendererNull;
        m_MaxQueuedFrames = 1;
        m_RealFrameValue = 0;
        return;
    }
    m_Renderer = real->GetRenderer();
    m_MaxQueuedFrames = real->GetMaxQueuedFrames();
    m_RealFrameValue = real->ReservedQueryB();
    BackBufferColor()->SetReal(real->GetBackBufferColorSurface());
    BackBufferDepth()->SetReal(real->GetBackBufferDepthSurface());
}

void GfxCommandRecorder::Record(uint32_t id, const GfxCommandArgs& args, bool publish)
{
    MarkNotCacheable(id);
    if (WriteGfxCommand(*m_CurrentStream, id, args) && publish)
        m_CurrentStream->PublishWritten();
}

void GfxCommandRecorder::RecordEmpty(uint32_t id, bool publish)
{
    GfxCommandArgs args;
    Record(id, args, publish);
}

void GfxCommandRecorder::WaitForWorkerSignal()
{
    if (m_Worker == nullptr || !m_Worker->HasThread())
        return;
    // A job's client has a signal of its own: the worker's belongs to the main thread.
    if (SecondaryCommandStream* secondary = GetSecondaryStream())
        secondary->WaitForSignal();
    else
        m_Worker->WaitForSignal();
}

GfxCommandRecorder::LiveRoutingScope::LiveRoutingScope(GfxCommandRecorder& recorder)
    : m_Recorder(recorder), m_Active(recorder.m_RecordingLevel > 0), m_Serialize(recorder.m_Serialize),
      m_Stream(recorder.m_CurrentStream), m_Context(recorder.m_CurrentContext)
{
    if (!m_Active)
        return;
    recorder.m_CurrentContext->notCacheable = 1;
    recorder.m_Serialize = recorder.m_SerializeBeforeRecording;
    recorder.m_CurrentContext = &recorder.m_RecordingContexts[0];
    recorder.m_CurrentStream = recorder.m_RecordingContexts[0].stream;
}

GfxCommandRecorder::LiveRoutingScope::~LiveRoutingScope()
{
    if (!m_Active)
        return;
    // An ownership hand-over changes the live routing the recording returns to.
    m_Recorder.m_SerializeBeforeRecording = m_Recorder.m_Serialize;
    m_Recorder.m_Serialize = m_Serialize;
    m_Recorder.m_CurrentStream = m_Stream;
    m_Recorder.m_CurrentContext = m_Context;
}

void GfxCommandRecorder::RecordValues(uint32_t command, std::initializer_list<uint64_t> values, bool publish)
{
    GfxCommandArgs args;
    for (uint64_t value : values)
        args.AddValue(value);
    Record(command, args, publish);
}

void GfxCommandRecorder::RecordBlock(uint32_t command, const void* block, size_t size, bool publish)
{
    GfxCommandArgs args;
    args.AddSpan(block, size);
    Record(command, args, publish);
}

void GfxCommandRecorder::RecordBool(uint32_t command, bool value)
{
    GfxCommandArgs args;
    args.AddValue(value ? 1 : 0);
    Record(command, args, false);
}

void GfxCommandRecorder::RecordMatrix(uint32_t command, const Matrix4x4f& matrix)
{
    // The matrix commands are one 64-byte block: written in place.
    GfxCommandFieldWriter writer(*m_CurrentStream, command);
    if (uint8_t* field = writer.Field(sizeof(Matrix4x4f), 4))
        std::memcpy(field, &matrix, sizeof(Matrix4x4f));
}

void GfxCommandRecorder::RecordRect(uint32_t command, const RectInt& rect)
{
    GfxCommandArgs args;
    args.AddSpan(&rect, sizeof(RectInt));
    Record(command, args, false);
}

// ---- state and transforms ----

void GfxCommandRecorder::InvalidateState()
{
    GfxDevice::InvalidateState();
    m_Context.worldMatrix.SetIdentity();
    m_Context.projectionMatrix.SetIdentity();
    m_Context.worldViewMatrix.SetIdentity();
    m_Context.worldViewDirty = false;
    if (m_Serialize)
        RecordEmpty(kGfxCommandInvalidateState, false);
    else
        m_RealDevice->InvalidateState();
}

int32_t GfxCommandRecorder::GetDeviceLevel() const
{
    return m_RealDevice != nullptr ? m_RealDevice->GetDeviceLevel() : 0;
}

void GfxCommandRecorder::SetMaxQueuedFrames(int32_t frames)
{
    GfxDevice::SetMaxQueuedFrames(frames);
    if (m_Serialize)
    {
        GfxCommandArgs args;
        args.AddValue(Word(frames));
        Record(kGfxCommandSetMaxQueuedFrames, args, false);
    }
    else
        m_RealDevice->SetMaxQueuedFrames(frames);
}

void GfxCommandRecorder::Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, uint32_t stencil)
{
    if (GatheringStats())
    {
        if ((clearFlags & kGfxClearColor) != 0)
        {
            for (ClientRenderSurface* surface : m_BoundColorSurfaces)
            {
                if (surface != nullptr)
                    surface->contentsState = 1;
            }
        }
        if ((clearFlags & (kGfxClearDepth | kGfxClearStencil)) != 0 && m_BoundDepthSurface != nullptr)
            m_BoundDepthSurface->contentsState = 1;
    }
    if (!m_Serialize)
    {
        m_RealDevice->Clear(clearFlags, color, depth, stencil);
        return;
    }
    uint8_t block[28];
    std::memcpy(block, &clearFlags, 4);
    std::memcpy(block + 4, &color.r, 4);
    std::memcpy(block + 8, &color.g, 4);
    std::memcpy(block + 12, &color.b, 4);
    std::memcpy(block + 16, &color.a, 4);
    std::memcpy(block + 20, &depth, 4);
    std::memcpy(block + 24, &stencil, 4);
    GfxCommandArgs args;
    args.AddSpan(block, sizeof(block));
    Record(kGfxCommandClear, args, true);
}

void GfxCommandRecorder::SetInvertProjectionMatrix(bool invert)
{
    if (invert == GetInvertProjectionMatrix())
        return;
    GfxDevice::SetInvertProjectionMatrix(invert);
    if (m_Serialize)
        RecordBool(kGfxCommandSetInvertProjectionMatrix, invert);
    else
        m_RealDevice->SetInvertProjectionMatrix(invert);
}

void GfxCommandRecorder::RenderTargetBarrier()
{
    if (m_Serialize)
        RecordEmpty(kGfxCommandRenderTargetBarrier, false);
    else
        m_RealDevice->RenderTargetBarrier();
}

int32_t GfxCommandRecorder::GetGraphicsJobsThreadCount() const
{
    return m_RealDevice != nullptr ? m_RealDevice->GetGraphicsJobsThreadCount() : 0;
}

int32_t GfxCommandRecorder::GetGraphicsJobsMinBatchSize() const
{
    return m_RealDevice != nullptr ? m_RealDevice->GetGraphicsJobsMinBatchSize() : 128;
}

template<class Description, class Less, class Create>
ClientStateRecord<Description>* GfxCommandRecorder::FindOrCreateState(StateMap<Description, Less>& map,
                                                                       const Description& desc, uint32_t command,
                                                                       Create create)
{
    auto found = map.find(desc);
    if (found != map.end())
        return found->second;
    auto* record = new (kMemGfxThread, 16, __FILE__, __LINE__) ClientStateRecord<Description>{desc, {nullptr}};
    map.emplace(desc, record);
    if (m_Serialize)
    {
        GfxCommandArgs args;
        args.AddValue(Bits(record));
        Record(command, args, true);
    }
    else
        record->SetReal(create(*m_RealDevice, desc));
    return record;
}

DeviceBlendState* GfxCommandRecorder::CreateBlendState(const GfxBlendState& state)
{
    return reinterpret_cast<DeviceBlendState*>(
        FindOrCreateState(m_BlendStates, state, kGfxCommandCreateBlendState,
                          [](GfxDevice& real, const GfxBlendState& desc) -> void* { return real.CreateBlendState(desc); }));
}

DeviceDepthState* GfxCommandRecorder::CreateDepthState(const GfxDepthState& state)
{
    return reinterpret_cast<DeviceDepthState*>(
        FindOrCreateState(m_DepthStates, state, kGfxCommandCreateDepthState,
                          [](GfxDevice& real, const GfxDepthState& desc) -> void* { return real.CreateDepthState(desc); }));
}

DeviceStencilState* GfxCommandRecorder::CreateStencilState(const GfxStencilState& state)
{
    return reinterpret_cast<DeviceStencilState*>(FindOrCreateState(
        m_StencilStates, state, kGfxCommandCreateStencilState,
        [](GfxDevice& real, const GfxStencilState& desc) -> void* { return real.CreateStencilState(desc); }));
}

DeviceRasterState* GfxCommandRecorder::CreateRasterState(const GfxRasterState& state)
{
    return reinterpret_cast<DeviceRasterState*>(FindOrCreateState(
        m_RasterStates, state, kGfxCommandCreateRasterState,
        [](GfxDevice& real, const GfxRasterState& desc) -> void* { return real.CreateRasterState(desc); }));
}

void GfxCommandRecorder::RecordStateSetter(uint32_t command, const void* record, bool withReference, int32_t reference)
{
    GfxCommandArgs args;
    args.AddValue(Bits(record));
    if (withReference)
        args.AddValue(Word(reference));
    Record(command, args, false);
}

void GfxCommandRecorder::SetBlendState(const DeviceBlendState* state)
{
    if (m_Serialize)
        RecordStateSetter(kGfxCommandSetBlendState, state, false, 0);
    else
        m_RealDevice->SetBlendState(static_cast<const DeviceBlendState*>(RealOfState<GfxBlendState>(state)));
}

void GfxCommandRecorder::SetRasterState(const DeviceRasterState* state)
{
    if (m_Serialize)
        RecordStateSetter(kGfxCommandSetRasterState, state, false, 0);
    else
        m_RealDevice->SetRasterState(static_cast<const DeviceRasterState*>(RealOfState<GfxRasterState>(state)));
}

void GfxCommandRecorder::SetDepthState(const DeviceDepthState* state)
{
    if (m_Serialize)
        RecordStateSetter(kGfxCommandSetDepthState, state, false, 0);
    else
        m_RealDevice->SetDepthState(static_cast<const DeviceDepthState*>(RealOfState<GfxDepthState>(state)));
}

void GfxCommandRecorder::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    if (m_Serialize)
        RecordStateSetter(kGfxCommandSetStencilState, state, true, stencilRef);
    else
        m_RealDevice->SetStencilState(static_cast<const DeviceStencilState*>(RealOfState<GfxStencilState>(state)),
                                      stencilRef);
}

void GfxCommandRecorder::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    if (m_Serialize)
        RecordBool(kGfxCommandSetSRGBWrite, enable);
    else
        m_RealDevice->SetSRGBWrite(enable);
}

void GfxCommandRecorder::SetInvertCulling(bool invert)
{
    m_Context.invertCulling = invert;
    m_Context.stateChanged = true;
    if (m_Serialize)
        RecordBool(kGfxCommandSetInvertCulling, invert);
    else
        m_RealDevice->SetInvertCulling(invert);
}

void GfxCommandRecorder::SetForceCullMode(int32_t cullMode)
{
    m_Context.forceCullMode = cullMode;
    m_Context.stateChanged = true;
    if (m_Serialize)
    {
        GfxCommandArgs args;
        args.AddValue(Word(cullMode));
        Record(kGfxCommandSetForceCullMode, args, false);
    }
    else
        m_RealDevice->SetForceCullMode(cullMode);
}

void GfxCommandRecorder::SetWireframe(bool wireframe)
{
    m_Wireframe = wireframe;
    if (m_Serialize)
        RecordBool(kGfxCommandSetWireframe, wireframe);
    else
        m_RealDevice->SetWireframe(wireframe);
}

void GfxCommandRecorder::SetWorldMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetWorldMatrix(matrix);
    if (m_Serialize)
        RecordMatrix(kGfxCommandSetWorldMatrix, matrix);
    else
        m_RealDevice->SetWorldMatrix(matrix);
}

void GfxCommandRecorder::SetViewMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetViewMatrix(matrix);
    if (m_Serialize)
        RecordMatrix(kGfxCommandSetViewMatrix, matrix);
    else
        m_RealDevice->SetViewMatrix(matrix);
}

void GfxCommandRecorder::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetProjectionMatrix(matrix);
    if (m_Serialize)
        RecordMatrix(kGfxCommandSetProjectionMatrix, matrix);
    else
        m_RealDevice->SetProjectionMatrix(matrix);
}

void GfxCommandRecorder::UpdateViewProjectionMatrix()
{
    GfxDevice::UpdateViewProjectionMatrix();
    if (m_Serialize)
        RecordEmpty(kGfxCommandUpdateViewProjectionMatrix, false);
    else
        m_RealDevice->UpdateViewProjectionMatrix();
}

void GfxCommandRecorder::SetWorldMirrored(bool mirrored)
{
    if (m_Serialize)
        RecordBool(kGfxCommandSetWorldMirrored, mirrored);
    else
        m_RealDevice->SetWorldMirrored(mirrored);
}

void GfxCommandRecorder::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    if (m_Serialize)
        RecordRect(kGfxCommandSetViewport, rect);
    else
        m_RealDevice->SetViewport(rect);
}

void GfxCommandRecorder::SetScissorRect(const RectInt& rect)
{
    m_Scissor = rect;
    m_ScissorEnabled = 1;
    if (m_Serialize)
        RecordRect(kGfxCommandSetScissorRect, rect);
    else
        m_RealDevice->SetScissorRect(rect);
}

void GfxCommandRecorder::DisableScissor()
{
    m_ScissorEnabled = 0;
    if (m_Serialize)
        RecordEmpty(kGfxCommandDisableScissor, false);
    else
        m_RealDevice->DisableScissor();
}

void GfxCommandRecorder::SetUserDepthBias(float bias, float slopeBias)
{
    GfxDevice::SetUserDepthBias(bias, slopeBias);
    if (!m_Serialize)
    {
        m_RealDevice->SetUserDepthBias(bias, slopeBias);
        return;
    }
    const float block[2] = {bias, slopeBias};
    GfxCommandArgs args;
    args.AddSpan(block, sizeof(block));
    Record(kGfxCommandSetUserDepthBias, args, false);
}

// ---- textures and programs ----

void GfxCommandRecorder::SetTextures(ShaderType stage, int32_t count, const GfxTextureBinding* bindings)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetTextures(stage, count, bindings);
        return;
    }
    const int32_t head[2] = {stage, count};
    GfxCommandArgs args;
    args.AddSpan(head, sizeof(head));
    args.AddSpan(count > 0 ? static_cast<const void*>(bindings) : head, sizeof(GfxTextureBinding) * uint64_t(count));
    Record(kGfxCommandSetTextures, args, false);
}

void GfxCommandRecorder::SetTextureParams(TextureID texture, const GfxTextureParams& params)
{
    static_assert(sizeof(GfxTextureParams) == 40, "the stream carries the parameters as 40 bytes");
    if (!m_Serialize && !m_Threaded)
    {
        m_RealDevice->SetTextureParams(texture, params);
        return;
    }
    if (!m_Serialize)
    {
        // Inside an ownership bracket this thread holds the device.
        m_RealDevice->SetTextureParams(texture, params);
        return;
    }
    GfxCommandArgs args;
    args.AddValue(Word(texture));
    args.AddSpan(&params, sizeof(params));
    Record(kGfxCommandSetTextureParams, args, true);
}

void GfxCommandRecorder::SetShaderPropertiesCopied(const ShaderValueBlock& properties)
{
    if (properties.GetPropertyCount() == 0)
        return;
    if (!m_Serialize)
    {
        m_RealDevice->SetShaderPropertiesCopied(properties);
        return;
    }
    const size_t size = properties.GetSerializedSize();
    if (!m_SheetScratch.resize_uninitialized(size))
        return;
    properties.Serialize(m_SheetScratch.data());
    GfxCommandArgs args;
    args.AddValue(size);
    args.AddSpan(m_SheetScratch.data(), size);
    Record(kGfxCommandSetShaderPropertiesCopied, args, false);
}

GpuProgram* GfxCommandRecorder::CreateGpuProgram(ShaderGpuProgramType type, const uint8_t* code, size_t codeSize,
                                                 GpuProgramCreateParams& params)
{
    if (!m_Threaded || IsRealGfxDeviceThread() || m_Worker == nullptr || !m_Worker->HasThread())
        return m_RealDevice->CreateGpuProgram(type, code, codeSize, params);
    GpuProgram* result = nullptr;
    GpuProgramCreateRequest* request =
        QueueGpuProgramCreateRequest(m_Worker->GetGpuProgramQueue(), type, code, codeSize, params, &result);
    // The live stream, never a recording.
    if (WriteGfxCommand(*m_MainStream, kGfxCommandCreateGpuProgram, GfxCommandArgs()))
        m_MainStream->PublishWritten();
    // A failed wait must not end it: the worker may still write the request.
    while (!request->completed.load(std::memory_order_acquire))
        request->done.WaitForSignal();
    DeleteLabelled(request, kMemTempJobAlloc);
    return result;
}

void GfxCommandRecorder::DestroyShaderVariantProgram(ShaderVariantProgram* program)
{
    if (m_Serialize)
        RecordValues(kGfxCommandDestroyShaderVariantProgram, {Bits(program)}, false);
    else
        m_RealDevice->DestroyShaderVariantProgram(program);
}

void GfxCommandRecorder::DestroyGpuProgram(GpuProgram* program)
{
    if (m_Serialize && m_Threaded && !IsRealGfxDeviceThread())
    {
        GfxCommandArgs args;
        args.AddValue(Bits(program));
        Record(kGfxCommandDestroyGpuProgram, args, false);
    }
    else
        m_RealDevice->DestroyGpuProgram(program);
}

// ---- buffers ----

void GfxCommandRecorder::RecordDataBlock(GfxCommandArgs& args, const void* data, uint64_t size, bool byPointer)
{
    // The writer copies or streams it by the size and the flags, as the reader expects.
    (void)byPointer;
    args.AddSpan(data, size);
}

DeviceBuffer* GfxCommandRecorder::CreateBuffer(const GfxBufferDesc& desc, const void* initialData, uint32_t flags)
{
    auto* buffer = new (kMemGfxThread, 16, __FILE__, __LINE__) ClientDeviceBuffer();
    buffer->desc = desc;
    LinkBuffer(buffer);
    if (!m_Serialize)
    {
        buffer->SetReal(m_RealDevice->CreateBuffer(desc, initialData, flags));
        return buffer;
    }
    GfxCommandArgs args;
    args.AddValue(buffer->StreamRecord());
    args.AddValue(initialData != nullptr ? 1 : 0);
    args.AddValue(flags);
    if (initialData != nullptr)
        RecordDataBlock(args, initialData, desc.size, (flags & 1) != 0);
    Record(kGfxCommandCreateBuffer, args, true);
    return buffer;
}

void GfxCommandRecorder::UpdateBuffer(DeviceBuffer* buffer, const void* data, uint32_t flags)
{
    if (buffer == nullptr)
        return;
    if (!m_Serialize)
    {
        m_RealDevice->UpdateBuffer(RealBufferOf(buffer), data, flags);
        return;
    }
    auto* client = static_cast<ClientDeviceBuffer*>(buffer);
    uint8_t head[16];
    const uint64_t record = client->StreamRecord();
    const uint32_t hasData = data != nullptr ? 1 : 0;
    std::memcpy(head, &record, 8);
    std::memcpy(head + 8, &flags, 4);
    std::memcpy(head + 12, &hasData, 4);
    GfxCommandArgs args;
    args.AddSpan(head, sizeof(head));
    if (data != nullptr)
        RecordDataBlock(args, data, client->desc.size, (flags & 1) != 0);
    Record(kGfxCommandUpdateBuffer, args, data != nullptr);
}

void* GfxCommandRecorder::BeginBufferWrite(DeviceBuffer* buffer, size_t offset, size_t size)
{
    if (buffer == nullptr)
        return nullptr;
    if (!m_Serialize)
        return m_RealDevice->BeginBufferWrite(RealBufferOf(buffer), offset, size);
    auto* client = static_cast<ClientDeviceBuffer*>(buffer);
    if (offset == 0 && size == 0)
        size = static_cast<size_t>(client->desc.size);
    FreeMemory(client->stagingMemory, kMemGfxThread);
    client->stagingMemory = AllocateMemory(size == 0 ? 1 : size, 32, kMemGfxThread, 0, __FILE__, __LINE__);
    client->stagingOffset = offset;
    client->stagingSize = size;
    return client->stagingMemory;
}

void GfxCommandRecorder::EndBufferWrite(DeviceBuffer* buffer, size_t bytesWritten)
{
    if (buffer == nullptr)
        return;
    if (!m_Serialize)
    {
        m_RealDevice->EndBufferWrite(RealBufferOf(buffer), bytesWritten);
        return;
    }
    auto* client = static_cast<ClientDeviceBuffer*>(buffer);
    if (bytesWritten != 0 && client->stagingMemory != nullptr)
    {
        uint8_t head[24];
        const uint64_t record = client->StreamRecord();
        const uint64_t size = bytesWritten;
        std::memcpy(head, &record, 8);
        std::memcpy(head + 8, &client->stagingOffset, 8);
        std::memcpy(head + 16, &size, 8);
        GfxCommandArgs args;
        args.AddSpan(head, sizeof(head));
        RecordDataBlock(args, client->stagingMemory, size, false);
        Record(kGfxCommandEndBufferWrite, args, true);
    }
    FreeMemory(client->stagingMemory, kMemGfxThread);
    client->stagingMemory = nullptr;
    client->stagingOffset = 0;
    client->stagingSize = 0;
}

void GfxCommandRecorder::DeleteBuffer(DeviceBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    auto* client = static_cast<ClientDeviceBuffer*>(buffer);
    UnlinkBuffer(client);
    FreeMemory(client->stagingMemory, kMemGfxThread);
    client->stagingMemory = nullptr;
    if (m_Serialize)
    {
        // The worker frees the client buffer after the real one.
        GfxCommandArgs args;
        args.AddValue(client->StreamRecord());
        Record(kGfxCommandDeleteBuffer, args, true);
        return;
    }
    if (DeviceBuffer* real = client->Real())
        m_RealDevice->DeleteBuffer(real);
    DeleteLabelled(client, kMemGfxThread);
}

VertexDeclaration* GfxCommandRecorder::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    return m_RealDevice != nullptr ? m_RealDevice->GetVertexDeclaration(channels) : nullptr;
}

void GfxCommandRecorder::DrawBuffers(DeviceBuffer* indexBuffer, uint32_t indexFormat,
                                     const VertexStreamSource* streams, int32_t streamCount,
                                     const DrawBuffersRange* ranges, int32_t rangeCount,
                                     VertexDeclaration* declaration, uint32_t channelMask)
{
    if (streamCount < 0 || rangeCount < 0 || streamCount > 64 || rangeCount > int32_t(kGfxStreamMaxList))
        return;
    if (!m_Serialize)
    {
        VertexStreamSource real[64];
        for (int32_t i = 0; i < streamCount; ++i)
            real[i] = VertexStreamSource{RealBufferOf(streams[i].buffer), streams[i].stride};
        m_RealDevice->DrawBuffers(RealBufferOf(indexBuffer), indexFormat, real, streamCount, ranges, rangeCount,
                                  declaration, channelMask);
        return;
    }
    uint8_t head[40] = {};
    const uint64_t index = BufferRecord(indexBuffer);
    const uint32_t counts[3] = {indexFormat, static_cast<uint32_t>(streamCount), static_cast<uint32_t>(rangeCount)};
    const uint64_t declarationBits = Bits(declaration);
    std::memcpy(head, &index, 8);
    std::memcpy(head + 8, counts, 12);
    std::memcpy(head + 24, &declarationBits, 8);
    std::memcpy(head + 32, &channelMask, 4);
    const uint64_t streamBytes = 16 * uint64_t(streamCount);
    const uint64_t rangeBytes = sizeof(DrawBuffersRange) * uint64_t(rangeCount);
    if (GfxDirectCommandFits(*m_CurrentStream, sizeof(head) + streamBytes + rangeBytes))
    {
        // The common draw: its fields go straight into the stream.
        GfxCommandFieldWriter writer(*m_CurrentStream, kGfxCommandDrawBuffers);
        if (uint8_t* field = writer.Field(sizeof(head), 8))
            std::memcpy(field, head, sizeof(head));
        if (uint8_t* field = writer.Field(streamBytes, 8))
        {
            std::memset(field, 0, static_cast<size_t>(streamBytes));
            WriteStreamRecords(field, streams, streamCount);
        }
        if (uint8_t* field = writer.Field(rangeBytes, 4); field != nullptr && rangeBytes != 0)
            std::memcpy(field, ranges, static_cast<size_t>(rangeBytes));
        if (writer.Ok())
            m_CurrentStream->PublishWritten();
        return;
    }
    uint8_t streamRecords[64 * 16] = {};
    WriteStreamRecords(streamRecords, streams, streamCount);
    GfxCommandArgs args;
    args.AddSpan(head, sizeof(head));
    args.AddSpan(streamRecords, streamBytes);
    args.AddSpan(rangeCount > 0 ? static_cast<const void*>(ranges) : head, rangeBytes);
    Record(kGfxCommandDrawBuffers, args, true);
}

// ---- surfaces ----

void GfxCommandRecorder::RecordSurfaceFlag(uint32_t command, SurfaceRecord* surface, uint64_t value, bool)
{
    GfxCommandArgs args;
    args.AddValue(Bits(surface));
    args.AddValue(value);
    Record(command, args, false);
}

void GfxCommandRecorder::RecordSurfaceWithFields(uint32_t command, SurfaceRecord* surface, uint32_t value)
{
    // Null stays null on the worker, which then skips the call.
    SurfaceRecord fields{};
    if (surface != nullptr)
        fields = *surface;
    GfxCommandArgs args;
    args.AddValue(Bits(surface));
    args.AddValue(value);
    args.AddSpan(&fields, sizeof(fields));
    Record(command, args, false);
}

void GfxCommandRecorder::ResolveColorSurface(SurfaceRecord* source, SurfaceRecord* destination)
{
    if (!m_Serialize)
    {
        m_RealDevice->ResolveColorSurface(RealOf(source), RealOf(destination));
        return;
    }
    GfxCommandArgs args;
    args.AddValue(Bits(source));
    args.AddValue(Bits(destination));
    Record(kGfxCommandResolveColorSurface, args, false);
}

void GfxCommandRecorder::DiscardContents(SurfaceRecord*& surface)
{
    if (surface == nullptr)
        return;
    ClientRenderSurface* client = AsClientSurface(surface);
    client->contentsState = 0;
    client->loadAction = kLoadActionDontCare;
    if (m_Serialize)
    {
        RecordValues(kGfxCommandDiscardContents, {Bits(client)}, false);
        return;
    }
    SurfaceRecord* real = client->Real();
    if (real != nullptr)
        m_RealDevice->DiscardContents(real);
}

void GfxCommandRecorder::MarkActiveTargetsRestoreExpected()
{
    for (ClientRenderSurface* surface : m_BoundColorSurfaces)
    {
        if (surface != nullptr)
            surface->contentsState = 0;
    }
    if (m_BoundDepthSurface != nullptr)
        m_BoundDepthSurface->contentsState = 0;
}

void GfxCommandRecorder::MarkRestoreExpected(SurfaceRecord* surface)
{
    if (surface != nullptr)
        AsClientSurface(surface)->contentsState = 0;
}

SurfaceRecord* GfxCommandRecorder::GetActiveRenderColorSurface(int32_t index) const
{
    if (m_CurrentSubPass >= 0)
    {
        const RenderSubPass& subPass = m_CurrentRenderPass.subPasses[static_cast<size_t>(m_CurrentSubPass)];
        if (index < 0 || static_cast<size_t>(index) >= subPass.colors.size())
            return nullptr;
        const int32_t attachment = subPass.colors[static_cast<size_t>(index)];
        if (attachment < 0 || static_cast<size_t>(attachment) >= m_CurrentRenderPass.attachments.size())
            return nullptr;
        return m_CurrentRenderPass.attachments[static_cast<size_t>(attachment)].surface;
    }
    if (index < 0 || index >= RenderTargetSetup::kMaxColorTargets)
        return nullptr;
    return m_BoundColorSurfaces[index];
}

SurfaceRecord* GfxCommandRecorder::GetActiveRenderDepthSurface() const
{
    if (m_CurrentSubPass >= 0)
    {
        const int32_t depth = m_CurrentRenderPass.depthAttachment;
        if (depth < 0 || static_cast<size_t>(depth) >= m_CurrentRenderPass.attachments.size())
            return nullptr;
        return m_CurrentRenderPass.attachments[static_cast<size_t>(depth)].surface;
    }
    return m_BoundDepthSurface;
}

int32_t GfxCommandRecorder::GetActiveRenderTargetCount() const
{
    if (m_CurrentSubPass >= 0)
        return static_cast<int32_t>(m_CurrentRenderPass.subPasses[static_cast<size_t>(m_CurrentSubPass)].colors.size());
    return m_BoundColorCount;
}

int32_t GfxCommandRecorder::ScaledTargetSize(bool width) const
{
    const ClientRenderSurface* surface = m_BoundColorSurfaces[0];
    if (surface == nullptr)
        return 0;
    int32_t size = width ? surface->width : surface->height;
    if (size == 0)
    {
        // The worker may be storing it now: read once, with acquire.
        const SurfaceRecord* real = surface->Real();
        if (real != nullptr)
            size = width ? real->width : real->height;
    }
    if ((surface->flags & kSurfaceDynamicallyScalable) != 0)
    {
        if (const ScalableBufferManager* manager = GetScalableBufferManager())
        {
            const float scale = width ? manager->GetWidthScaleFactor() : manager->GetHeightScaleFactor();
            size = static_cast<int32_t>(std::ceil(static_cast<float>(size) * scale));
        }
    }
    return size;
}

int32_t GfxCommandRecorder::GetActiveRenderTargetWidth() const
{
    return ScaledTargetSize(true);
}

int32_t GfxCommandRecorder::GetActiveRenderTargetHeight() const
{
    return ScaledTargetSize(false);
}

bool GfxCommandRecorder::IsActiveRenderTargetBackBuffer() const
{
    return m_BoundColorSurfaces[0] != nullptr && m_BoundColorSurfaces[0]->backBuffer;
}

void GfxCommandRecorder::SetBackBufferColorDepthSurface(SurfaceRecord* color, SurfaceRecord* depth)
{
    if (m_Serialize)
    {
        GfxCommandArgs args;
        args.AddValue(Bits(color));
        args.AddValue(Bits(depth));
        Record(kGfxCommandSetBackBufferColorDepthSurface, args, true);
    }
    else
        m_RealDevice->SetBackBufferColorDepthSurface(RealOf(color), RealOf(depth));
    ClientRenderSurface* pairs[2][2] = {{BackBufferColor(), AsClientSurface(color)},
                                        {BackBufferDepth(), AsClientSurface(depth)}};
    for (auto& pair : pairs)
    {
        if (pair[1] == nullptr || pair[0] == pair[1])
            continue;
        SurfaceRecord* keptReal = pair[0]->Real();
        std::memcpy(static_cast<SurfaceRecord*>(pair[0]), static_cast<const SurfaceRecord*>(pair[1]),
                    sizeof(SurfaceRecord));
        pair[0]->extra = pair[1]->extra;
        pair[0]->contentsState = pair[1]->contentsState;
        pair[0]->SetReal(keptReal);
        pair[0]->backBuffer = true;
    }
}

SurfaceRecord* GfxCommandRecorder::AllocRenderSurface(bool isColor)
{
    ClientRenderSurface* surface = AllocateClientRenderSurface(isColor);
    if (m_Serialize)
    {
        GfxCommandArgs args;
        args.AddValue(Bits(surface));
        args.AddValue(isColor ? 1 : 0);
        Record(kGfxCommandAllocRenderSurface, args, false);
    }
    else
        surface->SetReal(m_RealDevice->AllocRenderSurface(isColor));
    return surface;
}

void GfxCommandRecorder::DeallocRenderSurface(SurfaceRecord* surface)
{
    if (surface == nullptr)
        return;
    if (m_Serialize)
    {
        GfxCommandArgs args;
        args.AddValue(Bits(surface));
        Record(kGfxCommandDeallocRenderSurface, args, false);
        return;
    }
    if (SurfaceRecord* real = RealOf(surface))
        m_RealDevice->DeallocRenderSurface(real);
    FreeClientRenderSurface(AsClientSurface(surface));
}

bool GfxCommandRecorder::CreateColorRenderSurfacePlatform(SurfaceRecord* surface, RenderTextureFormat format)
{
    if (m_Serialize)
    {
        RecordSurfaceWithFields(kGfxCommandCreateColorRenderSurfacePlatform, surface, static_cast<uint32_t>(format));
        return true;
    }
    SurfaceRecord* real = RealOf(surface);
    if (real == nullptr)
        return false;
    AsClientSurface(surface)->CopyCommonFieldsTo(*real);
    return m_RealDevice->CreateColorRenderSurfacePlatform(real, format);
}

bool GfxCommandRecorder::CreateDepthRenderSurfacePlatform(SurfaceRecord* surface, DepthBufferFormat format)
{
    if (m_Serialize)
    {
        RecordSurfaceWithFields(kGfxCommandCreateDepthRenderSurfacePlatform, surface, static_cast<uint32_t>(format));
        return true;
    }
    SurfaceRecord* real = RealOf(surface);
    if (real == nullptr)
        return false;
    AsClientSurface(surface)->CopyCommonFieldsTo(*real);
    return m_RealDevice->CreateDepthRenderSurfacePlatform(real, format);
}

void GfxCommandRecorder::DestroyRenderSurfacePlatform(SurfaceRecord* surface)
{
    if (m_Serialize)
    {
        GfxCommandArgs args;
        args.AddValue(Bits(surface));
        Record(kGfxCommandDestroyRenderSurfacePlatform, args, false);
    }
    else if (SurfaceRecord* real = RealOf(surface))
        m_RealDevice->DestroyRenderSurfacePlatform(real);
}

void GfxCommandRecorder::CopySurfaceRecord(SurfaceRecord* destination, const SurfaceRecord* source)
{
    if (destination == nullptr || source == nullptr)
        return;
    ClientRenderSurface* to = AsClientSurface(destination);
    const ClientRenderSurface* from = static_cast<const ClientRenderSurface*>(source);
    std::memcpy(static_cast<SurfaceRecord*>(to), static_cast<const SurfaceRecord*>(from), sizeof(SurfaceRecord));
    to->extra = from->extra;
    to->contentsState = from->contentsState;
    if (m_Serialize)
    {
        GfxCommandArgs args;
        args.AddValue(Bits(destination));
        args.AddValue(Bits(source));
        Record(kGfxCommandCopySurfaceRecord, args, false);
        return;
    }
    SurfaceRecord* realTo = to->Real();
    SurfaceRecord* realFrom = from->Real();
    if (realTo != nullptr && realFrom != nullptr)
        m_RealDevice->CopySurfaceRecord(realTo, realFrom);
}

bool GfxCommandRecorder::IsRenderTargetSizeSupported(int32_t width, int32_t height, RenderTextureFormat format,
                                                     DepthBufferFormat depthFormat) const
{
    return m_RealDevice != nullptr && m_RealDevice->IsRenderTargetSizeSupported(width, height, format, depthFormat);
}

void GfxCommandRecorder::SetRenderTargetsImpl(const RenderTargetSetup& setup)
{
    const int32_t count = setup.colorCount < 0 ? 0 : (setup.colorCount > 8 ? 8 : setup.colorCount);
    if (GatheringStats())
    {
        for (int32_t i = 0; i < RenderTargetSetup::kMaxColorTargets; ++i)
        {
            ClientRenderSurface* previous = m_BoundColorSurfaces[i];
            if (i < count && AsClientSurface(setup.color[i]) == previous)
                continue;
            if (previous != nullptr && previous->contentsState != 0)
                previous->contentsState = 3;
        }
        ClientRenderSurface* previousDepth = m_BoundDepthSurface;
        if (previousDepth != AsClientSurface(setup.depth) && previousDepth != nullptr &&
            previousDepth->contentsState != 0)
            previousDepth->contentsState = 3;
    }
    for (int32_t i = 0; i < RenderTargetSetup::kMaxColorTargets; ++i)
        m_BoundColorSurfaces[i] = i < count ? AsClientSurface(setup.color[i]) : nullptr;
    m_BoundDepthSurface = AsClientSurface(setup.depth);
    m_BoundColorCount = count;

    const ClientRenderSurface* color = m_BoundColorSurfaces[0];
    if (color != nullptr && !color->backBuffer && m_BoundDepthSurface != nullptr &&
        (color->width != m_BoundDepthSurface->width || color->height != m_BoundDepthSurface->height))
        RecorderError("Dimensions of color surface does not match dimensions of depth surface");

    if (m_Serialize)
    {
        GfxCommandArgs args;
        args.AddSpan(&setup, sizeof(setup));
        Record(kGfxCommandSetRenderTargetsImpl, args, true);
        return;
    }
    RenderTargetSetup real = setup;
    for (int32_t i = 0; i < count; ++i)
    {
        SurfaceRecord* surface = RealOf(setup.color[i]);
        real.color[i] = surface != nullptr ? surface : m_RealDevice->GetBackBufferColorSurface();
    }
    SurfaceRecord* depth = RealOf(setup.depth);
    real.depth = depth != nullptr ? depth : m_RealDevice->GetBackBufferDepthSurface();
    m_RealDevice->SetRenderTargets(real);
}

void GfxCommandRecorder::BeginRenderPassImpl(const RenderPassSetup& setup)
{
    if (!GetGraphicsCaps()->hasNativeRenderPass)
    {
        GfxDevice::BeginRenderPassImpl(setup);
        return;
    }
    if (!m_Serialize)
    {
        RenderPassSetup copy(kMemGfxThread);
        if (!CopyRenderPassSetup(copy, setup))
            return;
        for (RenderPassAttachment& attachment : copy.attachments)
            attachment.surface = RealOf(attachment.surface);
        m_RealDevice->BeginRenderPass(copy);
        return;
    }
    // The attachments keep their client surfaces: the worker looks up the real ones.
    // A setup beyond the stream's limits overflows the arguments and is refused by the writer.
    GfxCommandArgs args;
    args.AddValue(setup.subPasses.size());
    for (const RenderSubPass& subPass : setup.subPasses)
    {
        args.AddValue(subPass.inputs.size());
        if (!subPass.inputs.empty())
            args.AddSpan(subPass.inputs.data(), 4 * subPass.inputs.size());
        args.AddValue(subPass.colors.size());
        if (!subPass.colors.empty())
            args.AddSpan(subPass.colors.data(), 4 * subPass.colors.size());
        args.AddValue(subPass.flags != 0 ? 1u : 0u);
    }
    static_assert(sizeof(RenderPassAttachment) == 40, "the stream carries an attachment as 40 bytes");
    args.AddValue(setup.attachments.size());
    if (!setup.attachments.empty())
        args.AddSpan(setup.attachments.data(), sizeof(RenderPassAttachment) * setup.attachments.size());
    args.AddValue(Word(setup.depthAttachment));
    Record(kGfxCommandBeginRenderPassImpl, args, true);
}

void GfxCommandRecorder::NextSubPassImpl()
{
    if (!GetGraphicsCaps()->hasNativeRenderPass)
        GfxDevice::NextSubPassImpl();
    else if (m_Serialize)
        RecordEmpty(kGfxCommandNextSubPassImpl, true);
    else
        m_RealDevice->NextSubPass();
}

void GfxCommandRecorder::EndRenderPassImpl()
{
    if (!GetGraphicsCaps()->hasNativeRenderPass)
        GfxDevice::EndRenderPassImpl();
    else if (m_Serialize)
        RecordEmpty(kGfxCommandEndRenderPassImpl, true);
    else
        m_RealDevice->EndRenderPass();
}

void GfxCommandRecorder::BeforeDrawCall()
{
    if (!GatheringStats())
        return;
    for (ClientRenderSurface* surface : m_BoundColorSurfaces)
    {
        if (surface != nullptr)
            surface->contentsState = 2;
    }
    if (m_BoundDepthSurface != nullptr)
        m_BoundDepthSurface->contentsState = 2;
}

void GfxCommandRecorder::GrabIntoRenderTexture(SurfaceRecord* color, SurfaceRecord* depth, int32_t x, int32_t y,
                                               int32_t width, int32_t height)
{
    if (!m_Serialize)
    {
        m_RealDevice->GrabIntoRenderTexture(RealOf(color), RealOf(depth), x, y, width, height);
        return;
    }
    struct
    {
        uint64_t color;
        uint64_t depth;
        int32_t rect[4];
    } block = {Bits(color), Bits(depth), {x, y, width, height}};
    static_assert(sizeof(block) == 32, "the stream carries the grab as 32 bytes");
    GfxCommandArgs args;
    args.AddSpan(&block, sizeof(block));
    Record(kGfxCommandGrabIntoRenderTexture, args, true);
}

bool GfxCommandRecorder::CaptureScreenshot(int32_t left, int32_t bottom, int32_t width, int32_t height,
                                           uint8_t* rgba32)
{
    LiveRoutingScope live(*this);
    if (!m_Serialize)
        return m_RealDevice->CaptureScreenshot(left, bottom, width, height, rgba32);
    // The worker writes the answer before it signals.
    uint8_t result = 0;
    struct
    {
        int32_t rect[4];
        uint64_t destination;
        uint64_t result;
    } block = {{left, bottom, width, height}, Bits(rgba32), Bits(&result)};
    static_assert(sizeof(block) == 32, "the stream carries the screenshot as 32 bytes");
    GfxCommandArgs args;
    args.AddSpan(&block, sizeof(block));
    Record(kGfxCommandCaptureScreenshot, args, true);
    WaitForWorkerSignal();
    return result != 0;
}

bool GfxCommandRecorder::ReadbackImage(ImageReference& image, int32_t left, int32_t bottom, int32_t width,
                                       int32_t height, int32_t destX, int32_t destY)
{
    LiveRoutingScope live(*this);
    if (!m_Serialize)
        return m_RealDevice->ReadbackImage(image, left, bottom, width, height, destX, destY);
    uint8_t result = 0;
    struct
    {
        uint64_t image;
        int32_t rect[6];
        uint64_t result;
    } block = {Bits(&image), {left, bottom, width, height, destX, destY}, Bits(&result)};
    static_assert(sizeof(block) == 40, "the stream carries the readback as 40 bytes");
    GfxCommandArgs args;
    args.AddSpan(&block, sizeof(block));
    Record(kGfxCommandReadbackImage, args, true);
    WaitForWorkerSignal();
    return result != 0;
}

// ---- texture uploads ----

void GfxCommandRecorder::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data,
                                         int32_t size, int32_t width, int32_t height, int32_t format, int32_t mipCount,
                                         uint32_t uploadFlags, uint32_t passThrough)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadTexture2D(texture, dimension, data, size, width, height, format, mipCount, uploadFlags,
                                      passThrough);
        return;
    }
    // No data travels as an empty block.
    const int32_t bytes = UploadSize(data, size);
    const int32_t head[9] = {texture, dimension, bytes, width, height, format, mipCount,
                             static_cast<int32_t>(uploadFlags), static_cast<int32_t>(passThrough)};
    GfxCommandArgs args;
    args.AddSpan(head, sizeof(head));
    args.AddSpan(bytes != 0 ? static_cast<const void*>(data) : head, uint64_t(bytes));
    Record(kGfxCommandUploadTexture2D, args, true);
}

void GfxCommandRecorder::RecordUpload(uint32_t command, const void* head, size_t headSize, const void* data,
                                      uint64_t size)
{
    GfxCommandArgs args;
    args.AddSpan(head, headSize);
    args.AddSpan(size != 0 ? data : head, size);
    Record(command, args, true);
}

void GfxCommandRecorder::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int32_t size, int32_t mip,
                                                int32_t x, int32_t y, int32_t width, int32_t height, int32_t format)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadTextureSubData2D(texture, data, size, mip, x, y, width, height, format);
        return;
    }
    const int32_t bytes = UploadSize(data, size);
    const int32_t head[8] = {texture, bytes, mip, x, y, width, height, format};
    RecordUpload(kGfxCommandUploadTextureSubData2D, head, sizeof(head), data, uint64_t(bytes));
}

void GfxCommandRecorder::UploadTextureCube(TextureID texture, const uint8_t* data, int32_t size, int32_t faceDataSize,
                                           int32_t edgeSize, int32_t format, int32_t mipCount, uint32_t uploadFlags)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadTextureCube(texture, data, size, faceDataSize, edgeSize, format, mipCount, uploadFlags);
        return;
    }
    const int32_t bytes = UploadSize(data, size);
    const int32_t head[7] = {texture, bytes, faceDataSize, edgeSize, format, mipCount,
                             static_cast<int32_t>(uploadFlags)};
    RecordUpload(kGfxCommandUploadTextureCube, head, sizeof(head), data, uint64_t(bytes));
}

void GfxCommandRecorder::UploadTexture3D(TextureID texture, const uint8_t* data, int32_t size, int32_t width,
                                         int32_t height, int32_t depth, int32_t format, int32_t mipCount,
                                         uint32_t uploadFlags)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadTexture3D(texture, data, size, width, height, depth, format, mipCount, uploadFlags);
        return;
    }
    const int32_t bytes = UploadSize(data, size);
    const int32_t head[8] = {texture, bytes, width, height, depth, format, mipCount, static_cast<int32_t>(uploadFlags)};
    RecordUpload(kGfxCommandUploadTexture3D, head, sizeof(head), data, uint64_t(bytes));
}

void GfxCommandRecorder::DeleteTexture(TextureID texture)
{
    if (GfxDevice* device = GetGfxDeviceForThread())
        device->SyncAsyncJobs();
    if (m_Serialize)
    {
        GfxCommandArgs args;
        args.AddValue(Word(texture));
        Record(kGfxCommandDeleteTexture, args, false);
    }
    else
        m_RealDevice->DeleteTexture(texture);
}

void GfxCommandRecorder::UploadSparseTextureTile(TextureID texture, int32_t x, int32_t y, int32_t mip,
                                                 const uint8_t* data, int32_t size, int32_t rowPitch)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadSparseTextureTile(texture, x, y, mip, data, size, rowPitch);
        return;
    }
    // A size without data carries no bytes: the reader would read what is not there.
    if (data == nullptr || size < 0)
        size = 0;
    const int32_t head[6] = {texture, x, y, mip, size, rowPitch};
    GfxCommandArgs args;
    args.AddSpan(head, sizeof(head));
    if (size != 0)
        args.AddSpan(data, uint64_t(size));
    else
        args.AddSpan(nullptr, 0);
    Record(kGfxCommandUploadSparseTextureTile, args, size != 0);
}

// ---- frames ----

int32_t GfxCommandRecorder::GetFramePresentMode() const
{
    if (m_Threaded)
        return 1;
    return m_RealDevice->GetFramePresentMode();
}

void GfxCommandRecorder::BeginFrame()
{
    m_InsideFrame = true;
    m_Context.insideFrame = true;
    m_Context.stateChanged = true;
    if (m_Serialize)
    {
        VRModuleInterface* vr = GetVRInterface();
        if ((vr == nullptr || !vr->PacesFrames()) && m_FramePending)
        {
            if (m_Worker != nullptr && m_Worker->HasThread())
                m_Worker->WaitForFrameSemaphore();
            m_FramePending = false;
        }
        RecordEmpty(kGfxCommandBeginFrame, false);
    }
    else
        m_RealDevice->BeginFrame();
    m_RealFrameValue = m_RealDevice->ReservedQueryB();
}

void GfxCommandRecorder::EndFrame()
{
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    m_Context.insideFrame = false;
    m_Context.stateChanged = true;
    if (m_Serialize)
        RecordEmpty(kGfxCommandEndFrame, false);
    else
        m_RealDevice->EndFrame();
    const int mode = GetGfxThreadingMode();
    if (mode != kGfxThreadingModeLegacyJobs && mode != kGfxThreadingModeNativeJobs)
        MergeVertexDeclarations();
}

void GfxCommandRecorder::RecordPresent(int32_t interval)
{
    BackBufferColor()->contentsState = 0;
    BackBufferDepth()->contentsState = 0;
    if (!m_Serialize)
    {
        m_RealDevice->PresentFrameWithInterval(interval);
        return;
    }
    ++m_PresentCount;
    const bool signal = !m_FramePending;
    m_FramePending = true;
    uint8_t block[12] = {};
    block[0] = signal ? 1 : 0;
    std::memcpy(block + 4, &interval, 4);
    std::memcpy(block + 8, &m_PresentCount, 4);
    GfxCommandArgs args;
    args.AddSpan(block, sizeof(block));
    Record(kGfxCommandPresentFrame, args, true);
}

void GfxCommandRecorder::PresentFrame()
{
    RecordPresent(-1);
}

void GfxCommandRecorder::PresentFrameWithInterval(int32_t interval)
{
    RecordPresent(interval);
}

bool GfxCommandRecorder::IsValidState()
{
    return m_RealDevice == nullptr || m_RealDevice->IsValidState();
}

bool GfxCommandRecorder::HandleInvalidState()
{
    if (IsValidState())
        return true;
    ResetGeometryJobs();
    const bool wasInFrame = m_InsideFrame;
    if (wasInFrame)
        EndFrame();
    AcquireThreadOwnership();
    const bool result = m_RealDevice->HandleInvalidState();
    ReleaseThreadOwnership();
    if (wasInFrame && result)
        BeginFrame();
    return result;
}

void GfxCommandRecorder::Flush()
{
    if (m_Serialize)
        RecordEmpty(kGfxCommandFlush, true);
    else
        m_RealDevice->Flush();
}

void GfxCommandRecorder::FinishRendering()
{
    LiveRoutingScope live(*this);
    if (!m_Serialize)
    {
        m_RealDevice->FinishRendering();
        return;
    }
    RecordEmpty(kGfxCommandFinishRendering, true);
    WaitForWorkerSignal();
}

// ---- fences and ownership ----

uint32_t GfxCommandRecorder::InsertCPUFence()
{
    // The worker numbers the fences of the main stream only: a job's client
    // inserts none, so the main thread's numbers stay in step with it.
    if (!m_Threaded || m_IsSecondaryClient)
        return 0;
    // A fence in a list would be executed once per call of the list.
    LiveRoutingScope live(*this);
    // Stays recorded inside an ownership bracket: the worker numbers it.
    RecordEmpty(kGfxCommandInsertCPUFence, true);
    ++m_LastCPUFence;
    if (m_LastCPUFence == 0)
        m_LastCPUFence = 1;
    return m_LastCPUFence;
}

uint32_t GfxCommandRecorder::GetNextCPUFence()
{
    if (!m_Threaded || m_IsSecondaryClient)
        return 0;
    return m_LastCPUFence == UINT32_MAX ? 1 : m_LastCPUFence + 1;
}

void GfxCommandRecorder::WaitOnCPUFence(uint32_t fence)
{
    if (!m_Threaded || m_IsSecondaryClient)
        return;
    if (static_cast<int32_t>(fence - m_LastCPUFence) > 0)
    {
        RecorderError("CPU fence is invalid or very old!");
        return;
    }
    if (m_Worker != nullptr && m_Worker->HasThread())
        m_Worker->WaitOnCPUFence(fence);
}

void GfxCommandRecorder::AcquireThreadOwnership()
{
    if (!m_Threaded)
        return;
    if (++m_OwnershipNesting > 1)
        return;
    LiveRoutingScope live(*this);
    RecordEmpty(kGfxCommandAcquireThreadOwnership, true);
    if (!m_IsSecondaryClient)
        WaitForWorkerSignal();
    m_RealDevice->AcquireThreadOwnership();
    SetRealGfxDeviceThread(CurrentThreadId());
    m_Serialize = false;
}

void GfxCommandRecorder::ReleaseThreadOwnership()
{
    if (!m_Threaded)
        return;
    if (--m_OwnershipNesting > 0)
        return;
    LiveRoutingScope live(*this);
    m_RealDevice->ReleaseThreadOwnership();
    m_Serialize = true;
    RecordEmpty(kGfxCommandReleaseThreadOwnership, true);
    if (!m_IsSecondaryClient)
        WaitForWorkerSignal();
}

// ---- statistics ----

void GfxCommandRecorder::ResetFrameStats()
{
    ResetDrawStatistics(m_Stats);
    if (m_Serialize)
        RecordEmpty(kGfxCommandResetFrameStats, false);
    else
        m_RealDevice->ResetFrameStats();
}

void GfxCommandRecorder::BeginFrameStats()
{
    BackBufferColor()->contentsState = 0;
    BackBufferDepth()->contentsState = 0;
    BeginStatisticsTiming(m_Stats);
    if (m_Serialize)
    {
        ResetRingWaitMicroseconds();
        RecordEmpty(kGfxCommandBeginFrameStats, false);
    }
    else
        m_RealDevice->BeginFrameStats();
}

void GfxCommandRecorder::EndFrameStats()
{
    EndStatisticsTiming(m_Stats);
    if (m_Serialize)
    {
        const double waited = double(TicksToNanoseconds(uint64_t(GetRingWaitMicroseconds()))) * 1e-9;
        m_Stats.timing.accumulated = static_cast<float>(m_Stats.timing.accumulated - waited);
        RecordEmpty(kGfxCommandEndFrameStats, false);
    }
    else
        m_RealDevice->EndFrameStats();
}

void GfxCommandRecorder::SaveStats()
{
    CopyDrawStatistics(m_SavedStats, m_Stats);
    if (m_Serialize)
        RecordEmpty(kGfxCommandSaveStats, false);
    else
        m_RealDevice->SaveStats();
}

void GfxCommandRecorder::RestoreStats()
{
    CopyDrawStatistics(m_Stats, m_SavedStats);
    if (m_Serialize)
        RecordEmpty(kGfxCommandRestoreStats, false);
    else
        m_RealDevice->RestoreStats();
}

void GfxCommandRecorder::SynchronizeStats()
{
    if (m_Threaded && m_Worker != nullptr)
    {
        m_Worker->GetStats(m_Stats);
        if (m_Serialize)
            RecordEmpty(kGfxCommandSynchronizeStats, false);
        return;
    }
    m_Stats = m_RealDevice->GetFrameStats();
}

// ---- queries and native access ----

RenderTextureFormat GfxCommandRecorder::GetDefaultRTFormat() const
{
    return m_RealDevice != nullptr ? m_RealDevice->GetDefaultRTFormat() : 0;
}

RenderTextureFormat GfxCommandRecorder::GetDefaultHDRRTFormat() const
{
    return m_RealDevice != nullptr ? m_RealDevice->GetDefaultHDRRTFormat() : 2;
}

bool GfxCommandRecorder::ReservedQueryA()
{
    return m_RealDevice == nullptr || m_RealDevice->ReservedQueryA();
}

void* GfxCommandRecorder::GetNativeGfxDevice()
{
    AcquireThreadOwnership();
    void* native = m_RealDevice->GetNativeGfxDevice();
    ReleaseThreadOwnership();
    return native;
}

void* GfxCommandRecorder::GetNativeTexturePointer(TextureID texture)
{
    AcquireThreadOwnership();
    void* native = m_RealDevice->GetNativeTexturePointer(texture);
    ReleaseThreadOwnership();
    return native;
}

void* GfxCommandRecorder::GetNativeBufferPointer(DeviceBuffer* buffer)
{
    if (buffer == nullptr)
        return nullptr;
    AcquireThreadOwnership();
    void* native = m_RealDevice->GetNativeBufferPointer(RealBufferOf(buffer));
    ReleaseThreadOwnership();
    return native;
}

void* GfxCommandRecorder::GetNativeRenderBufferPointer(SurfaceRecord* surface)
{
    return RealOf(surface);
}

bool GfxCommandRecorder::ActivateDisplay(int32_t displayIndex)
{
    if (m_Serialize)
    {
        GfxCommandArgs args;
        args.AddValue(Word(displayIndex));
        args.AddValue(Bits(BackBufferColor()));
        args.AddValue(Bits(BackBufferDepth()));
        Record(kGfxCommandActivateDisplay, args, true);
        return true;
    }
    m_RealDevice->ActivateDisplay(displayIndex);
    BackBufferColor()->SetReal(m_RealDevice->GetBackBufferColorSurface());
    BackBufferDepth()->SetReal(m_RealDevice->GetBackBufferDepthSurface());
    return true;
}

bool GfxCommandRecorder::DoesEndOfFrameUpdate()
{
    const int mode = GetGfxThreadingMode();
    return mode == kGfxThreadingModeNonThreaded || mode == kGfxThreadingModeThreaded;
}

TransientGeometryBuffer* GfxCommandRecorder::CreateTransientGeometryBuffer()
{
    return new (kMemGfxDevice, 16, __FILE__, __LINE__) ClientTransientGeometryBuffer(*this);
}

// ---- constant buffers, draws and reference drops ----

void GfxCommandRecorder::UpdateConstantBuffer(uint64_t key, const void* data, uint32_t size)
{
    if (!m_Serialize)
    {
        m_RealDevice->UpdateConstantBuffer(key, data, size);
        return;
    }
    const uint64_t head[2] = {key, data != nullptr ? size : 0u};
    GfxCommandArgs args;
    args.AddSpan(head, sizeof(head));
    args.AddSpan(head[1] != 0 ? data : nullptr, head[1]);
    Record(kGfxCommandUpdateConstantBuffer, args, false);
}

void GfxCommandRecorder::ReplaceConstantBuffers(const uint64_t* a, const uint64_t* b, uint32_t count,
                                                int32_t instances)
{
    if (!m_Serialize)
    {
        m_RealDevice->ReplaceConstantBuffers(a, b, count, instances);
        return;
    }
    // The writer refuses a count beyond the stream's limit, with a message.
    GfxCommandArgs args;
    args.AddValue(count);
    args.AddSpan(count != 0 ? static_cast<const void*>(a) : &count, 8 * uint64_t(count));
    args.AddSpan(count != 0 ? static_cast<const void*>(b) : &count, 8 * uint64_t(count));
    args.AddValue(static_cast<uint32_t>(instances));
    Record(kGfxCommandReplaceConstantBuffers, args, false);
}

void GfxCommandRecorder::DrawBuffersIndirect(DeviceBuffer* indexBuffer, const VertexStreamSource* streams,
                                             int32_t streamCount, VertexDeclaration* declaration,
                                             uint32_t channelMask, GfxPrimitiveType topology, uint32_t argumentBuffer,
                                             uint32_t argumentOffset)
{
    if (streamCount < 0 || streamCount > 64)
        return;
    if (!m_Serialize)
    {
        VertexStreamSource realStreams[64];
        for (int32_t i = 0; i < streamCount; ++i)
            realStreams[i] = VertexStreamSource{RealBufferOf(streams[i].buffer), streams[i].stride};
        m_RealDevice->DrawBuffersIndirect(RealBufferOf(indexBuffer), realStreams, streamCount, declaration,
                                          channelMask, topology, argumentBuffer, argumentOffset);
        return;
    }
    struct
    {
        uint64_t index;
        uint32_t streamCount;
        uint32_t pad;
        uint64_t declaration;
        uint32_t words[4];
    } head = {BufferRecord(indexBuffer), static_cast<uint32_t>(streamCount), 0, Bits(declaration),
              {channelMask, static_cast<uint32_t>(topology), argumentBuffer, argumentOffset}};
    static_assert(sizeof(head) == 40, "the stream carries the indirect draw as 40 bytes");
    uint8_t streamRecords[64 * 16] = {};
    WriteStreamRecords(streamRecords, streams, streamCount);
    GfxCommandArgs args;
    args.AddSpan(&head, sizeof(head));
    args.AddSpan(streamRecords, 16 * uint64_t(streamCount));
    Record(kGfxCommandDrawBuffersIndirect, args, true);
}

void GfxCommandRecorder::ReleaseSharedMeshData(SharedMeshData* data)
{
    // Recorded inside an ownership bracket too: the worker may still be using the data.
    if (m_Threaded)
        RecordValues(kGfxCommandReleaseSharedMeshData, {Bits(data)}, false);
    else
        m_RealDevice->ReleaseSharedMeshData(data);
}

void GfxCommandRecorder::ReleaseAsyncTextureData(AsyncTextureUploadData* data)
{
    // Recorded inside an ownership bracket too: the worker may still be using the data.
    if (m_Threaded)
        RecordValues(kGfxCommandReleaseAsyncTextureData, {Bits(data)}, false);
    else
        m_RealDevice->ReleaseAsyncTextureData(data);
}

void GfxCommandRecorder::ReleaseGraphicsJobData(GraphicsJobData* data)
{
    // Recorded inside an ownership bracket too: the worker may still be using the data.
    if (m_Threaded)
        RecordValues(kGfxCommandReleaseGraphicsJobData, {Bits(data)}, false);
    else
        m_RealDevice->ReleaseGraphicsJobData(data);
}

void GfxCommandRecorder::ResolveDepthIntoTexture(SurfaceRecord* a, SurfaceRecord* b)
{
    if (!m_Serialize)
    {
        m_RealDevice->ResolveDepthIntoTexture(RealOf(a), RealOf(b));
        return;
    }
    const uint64_t block[2] = {Bits(a), Bits(b)};
    RecordBlock(kGfxCommandResolveDepthIntoTexture, block, sizeof(block), false);
}

void GfxCommandRecorder::SetColorSurfaceOption(SurfaceRecord* surface, bool value)
{
    if (m_Serialize)
        RecordValues(kGfxCommandSetColorSurfaceOption, {Bits(surface), value ? 1u : 0u}, false);
    else
        m_RealDevice->SetColorSurfaceOption(RealOf(surface), value);
}

void GfxCommandRecorder::SetDepthSurfaceOption(SurfaceRecord* surface, bool value)
{
    if (m_Serialize)
        RecordValues(kGfxCommandSetDepthSurfaceOption, {Bits(surface), value ? 1u : 0u}, false);
    else
        m_RealDevice->SetDepthSurfaceOption(RealOf(surface), value);
}

void GfxCommandRecorder::SetColorSurfaceRect(SurfaceRecord* surface, uint32_t a, uint32_t b, bool c, float d)
{
    if (m_Serialize)
        RecordValues(kGfxCommandSetColorSurfaceRect, {Bits(surface), a, b, c ? 1u : 0u, FloatBits(d)}, false);
    else
        m_RealDevice->SetColorSurfaceRect(RealOf(surface), a, b, c, d);
}

void GfxCommandRecorder::SetDepthSurfaceRect(SurfaceRecord* surface, bool a, uint32_t b, uint32_t c, bool d, float e)
{
    if (m_Serialize)
        RecordValues(kGfxCommandSetDepthSurfaceRect, {Bits(surface), a ? 1u : 0u, b, c, d ? 1u : 0u, FloatBits(e)},
                     false);
    else
        m_RealDevice->SetDepthSurfaceRect(RealOf(surface), a, b, c, d, e);
}

void GfxCommandRecorder::SetSurfaceScale(SurfaceRecord* surface, float width, float height)
{
    if (m_Serialize)
        RecordValues(kGfxCommandSetSurfaceScale, {Bits(surface), FloatBits(width), FloatBits(height)}, false);
    else
        m_RealDevice->SetSurfaceScale(RealOf(surface), width, height);
}

void GfxCommandRecorder::AliasRenderSurfacePlatform(SurfaceRecord* surface, TextureID texture)
{
    if (m_Serialize)
    {
        RecordSurfaceWithFields(kGfxCommandAliasRenderSurfacePlatform, surface, static_cast<uint32_t>(texture));
        return;
    }
    SurfaceRecord* real = RealOf(surface);
    if (real == nullptr)
        return;
    AsClientSurface(surface)->CopyCommonFieldsTo(*real);
    m_RealDevice->AliasRenderSurfacePlatform(real, texture);
}

void GfxCommandRecorder::SetCameraSurfaceOption(SurfaceRecord* surface, uint32_t value)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetCameraSurfaceOption(RealOf(surface), value);
        return;
    }
    const uint64_t block[2] = {Bits(surface), value};
    RecordBlock(kGfxCommandSetCameraSurfaceOption, block, sizeof(block), false);
}

void GfxCommandRecorder::UploadTexture2DArray(TextureID texture, const uint8_t* data, uint64_t elementSize,
                                              int32_t width, int32_t height, int32_t depth, int32_t format,
                                              int32_t mipCount, uint32_t flags)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadTexture2DArray(texture, data, elementSize, width, height, depth, format, mipCount, flags);
        return;
    }
    // Without data (or with a negative depth) no bytes travel: the element size says so.
    if (data == nullptr || depth <= 0)
        elementSize = 0;
    struct
    {
        uint32_t texture;
        uint32_t pad;
        uint64_t elementSize;
        int32_t fields[6];
    } head = {static_cast<uint32_t>(texture), 0, elementSize,
              {width, height, depth, format, mipCount, static_cast<int32_t>(flags)}};
    static_assert(sizeof(head) == 40, "the stream carries the array upload as 40 bytes");
    RecordUpload(kGfxCommandUploadTexture2DArray, &head, sizeof(head), data,
                 elementSize * static_cast<uint64_t>(depth > 0 ? depth : 0));
}

void GfxCommandRecorder::UploadTextureCubeArray(TextureID texture, const uint8_t* data, uint64_t faceSize,
                                                int32_t width, int32_t count, int32_t format, int32_t mipCount,
                                                uint32_t flags)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadTextureCubeArray(texture, data, faceSize, width, count, format, mipCount, flags);
        return;
    }
    if (data == nullptr || count <= 0)
        faceSize = 0;
    struct
    {
        uint32_t texture;
        uint32_t pad;
        uint64_t faceSize;
        int32_t fields[5];
        uint32_t tail;
    } head = {static_cast<uint32_t>(texture), 0, faceSize, {width, count, format, mipCount, static_cast<int32_t>(flags)}, 0};
    static_assert(sizeof(head) == 40, "the stream carries the cube array upload as 40 bytes");
    RecordUpload(kGfxCommandUploadTextureCubeArray, &head, sizeof(head), data,
                 faceSize * 6 * static_cast<uint64_t>(count > 0 ? count : 0));
}

void GfxCommandRecorder::GenerateMips(SurfaceRecord* surface)
{
    if (m_Serialize)
        RecordValues(kGfxCommandGenerateMips, {Bits(surface)}, false);
    else
        m_RealDevice->GenerateMips(RealOf(surface));
}

void GfxCommandRecorder::CopyTexture(TextureID source, TextureID destination)
{
    if (!m_Serialize)
    {
        m_RealDevice->CopyTexture(source, destination);
        return;
    }
    const int32_t block[2] = {source, destination};
    RecordBlock(kGfxCommandCopyTexture, block, sizeof(block), false);
}

void GfxCommandRecorder::CopyTextureElement(TextureID source, int32_t a, int32_t b, int32_t c, TextureID destination,
                                            int32_t d, int32_t e, int32_t f)
{
    if (!m_Serialize)
    {
        m_RealDevice->CopyTextureElement(source, a, b, c, destination, d, e, f);
        return;
    }
    const int32_t block[8] = {source, a, b, c, destination, d, e, f};
    RecordBlock(kGfxCommandCopyTextureElement, block, sizeof(block), false);
}

void GfxCommandRecorder::CopyTextureRegion(TextureID source, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                                           int32_t f, int32_t g, TextureID destination, int32_t h, int32_t i,
                                           int32_t j, int32_t k, int32_t l)
{
    if (!m_Serialize)
    {
        m_RealDevice->CopyTextureRegion(source, a, b, c, d, e, f, g, destination, h, i, j, k, l);
        return;
    }
    const int32_t block[14] = {source, a, b, c, d, e, f, g, destination, h, i, j, k, l};
    RecordBlock(kGfxCommandCopyTextureRegion, block, sizeof(block), false);
}

SparseTextureTileSize GfxCommandRecorder::CreateSparseTexture(TextureID texture, int32_t width, int32_t height,
                                                              int32_t format, int32_t mipCount)
{
    LiveRoutingScope live(*this);
    if (!m_Serialize)
        return m_RealDevice->CreateSparseTexture(texture, width, height, format, mipCount);
    // The worker fills it before it signals.
    SparseTextureTileSize result = {1, 1};
    struct
    {
        int32_t fields[5];
        uint32_t pad;
        uint64_t result;
    } block = {{texture, width, height, format, mipCount}, 0, Bits(&result)};
    static_assert(sizeof(block) == 32, "the stream carries the sparse texture as 32 bytes");
    RecordBlock(kGfxCommandCreateSparseTexture, &block, sizeof(block), true);
    WaitForWorkerSignal();
    return result;
}

void GfxCommandRecorder::OnContextChanged(GfxContextHandle context)
{
    LiveRoutingScope live(*this);
    if (!m_Serialize)
    {
        m_RealDevice->OnContextChanged(context);
        BackBufferColor()->SetReal(m_RealDevice->GetBackBufferColorSurface());
        BackBufferDepth()->SetReal(m_RealDevice->GetBackBufferDepthSurface());
        return;
    }
    // The worker points the client back buffers at the context's own before it signals.
    RecordValues(kGfxCommandOnContextChanged, {Bits(context), Bits(BackBufferColor()), Bits(BackBufferDepth())}, true);
    WaitForWorkerSignal();
}

void GfxCommandRecorder::SetTextureName(TextureID texture, const char* name)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetTextureName(texture, name);
        return;
    }
    if (name == nullptr)
        return;
    // The name travels with its terminating zero.
    const uint32_t length = static_cast<uint32_t>(std::strlen(name) + 1);
    const uint32_t head[2] = {static_cast<uint32_t>(texture), length};
    GfxCommandArgs args;
    args.AddSpan(&head, sizeof(head));
    args.AddSpan(name, length);
    Record(kGfxCommandSetTextureName, args, false);
}

void GfxCommandRecorder::RecordObjectName(uint32_t command, uint64_t object, const char* name)
{
    if (name == nullptr)
        return;
    // The name travels with its terminating zero.
    const uint32_t length = static_cast<uint32_t>(std::strlen(name) + 1);
    struct
    {
        uint64_t object;
        uint32_t length;
        uint32_t pad;
    } head = {object, length, 0};
    GfxCommandArgs args;
    args.AddSpan(&head, sizeof(head));
    args.AddSpan(name, length);
    Record(command, args, false);
}

void GfxCommandRecorder::SetRenderSurfaceName(SurfaceRecord* surface, const char* name)
{
    if (m_Serialize)
        RecordObjectName(kGfxCommandSetRenderSurfaceName, Bits(surface), name);
    else
        m_RealDevice->SetRenderSurfaceName(RealOf(surface), name);
}

void GfxCommandRecorder::SetBufferName(DeviceBuffer* buffer, const char* name)
{
    if (m_Serialize)
        RecordObjectName(kGfxCommandSetBufferName, BufferRecord(buffer), name);
    else
        m_RealDevice->SetBufferName(RealBufferOf(buffer), name);
}

void GfxCommandRecorder::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (m_Serialize)
        RecordObjectName(kGfxCommandSetGpuProgramName, Bits(program), name);
    else
        m_RealDevice->SetGpuProgramName(program, name);
}

void GfxCommandRecorder::InsertPluginEvent(int32_t eventId)
{
    if (m_Serialize)
        RecordValues(kGfxCommandInsertPluginEvent, {Word(eventId)}, false);
    else
        m_RealDevice->InsertPluginEvent(eventId);
}

void GfxCommandRecorder::SetComputeBufferData(DeviceBuffer* buffer, const void* data, size_t size, size_t offset)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetComputeBufferData(RealBufferOf(buffer), data, size, offset);
        return;
    }
    if (data == nullptr)
        size = 0;
    GfxCommandArgs args;
    args.AddValue(BufferRecord(buffer));
    args.AddValue(size);
    args.AddValue(offset);
    args.AddSpan(size != 0 ? data : nullptr, size);
    Record(kGfxCommandSetComputeBufferData, args, true);
}

void GfxCommandRecorder::GetComputeBufferData(DeviceBuffer* buffer, void* destination, size_t size, size_t offset)
{
    LiveRoutingScope live(*this);
    if (!m_Serialize)
    {
        m_RealDevice->GetComputeBufferData(RealBufferOf(buffer), destination, size, offset);
        return;
    }
    RecordValues(kGfxCommandGetComputeBufferData, {BufferRecord(buffer), Bits(destination), size, offset}, true);
    WaitForWorkerSignal();
}

void GfxCommandRecorder::SetComputeBufferCounterValue(DeviceBuffer* buffer, uint32_t value)
{
    if (m_Serialize)
        RecordValues(kGfxCommandSetComputeBufferCounterValue, {BufferRecord(buffer), value}, false);
    else
        m_RealDevice->SetComputeBufferCounterValue(RealBufferOf(buffer), value);
}

void GfxCommandRecorder::CopyComputeBufferCount(DeviceBuffer* source, DeviceBuffer* destination, uint32_t offset)
{
    if (m_Serialize)
        RecordValues(kGfxCommandCopyComputeBufferCount, {BufferRecord(source), BufferRecord(destination), offset}, false);
    else
        m_RealDevice->CopyComputeBufferCount(RealBufferOf(source), RealBufferOf(destination), offset);
}

void GfxCommandRecorder::SetRandomWriteTargetTexture(int32_t index, TextureID texture)
{
    m_RandomWriteTargetActive = true;
    if (m_Serialize)
        RecordValues(kGfxCommandSetRandomWriteTargetTexture, {Word(index), Word(texture)}, false);
    else
        m_RealDevice->SetRandomWriteTargetTexture(index, texture);
}

void GfxCommandRecorder::SetRandomWriteTargetBuffer(int32_t index, uint32_t buffer)
{
    m_RandomWriteTargetActive = true;
    if (m_Serialize)
        RecordValues(kGfxCommandSetRandomWriteTargetBuffer, {Word(index), buffer}, false);
    else
        m_RealDevice->SetRandomWriteTargetBuffer(index, buffer);
}

void GfxCommandRecorder::ClearRandomWriteTargets()
{
    m_RandomWriteTargetActive = false;
    if (m_Serialize)
        RecordEmpty(kGfxCommandClearRandomWriteTargets, false);
    else
        m_RealDevice->ClearRandomWriteTargets();
}

bool GfxCommandRecorder::HasActiveRandomWriteTarget() const
{
    // Bit 15 of the shader capabilities: random-write targets in shaders.
    return (GetGraphicsCaps()->shaderCaps & (1 << 15)) != 0 && m_RandomWriteTargetActive;
}

void GfxCommandRecorder::ReservedCommandOperation(uint32_t value)
{
    if (m_Serialize)
        RecordValues(kGfxCommandReservedCommandOperation, {value}, false);
    else
        m_RealDevice->ReservedCommandOperation(value);
}

void GfxCommandRecorder::DrawNullGeometry(GfxPrimitiveType topology, int32_t vertices, int32_t instances)
{
    if (m_Serialize)
        RecordValues(kGfxCommandDrawNullGeometry, {Word(topology), Word(vertices), Word(instances)}, false);
    else
        m_RealDevice->DrawNullGeometry(topology, vertices, instances);
}

void GfxCommandRecorder::DrawNullGeometryIndirect(GfxPrimitiveType topology, uint32_t buffer, uint32_t offset)
{
    if (m_Serialize)
        RecordValues(kGfxCommandDrawNullGeometryIndirect, {Word(topology), buffer, offset}, false);
    else
        m_RealDevice->DrawNullGeometryIndirect(topology, buffer, offset);
}

void GfxCommandRecorder::DrawIndexedNullGeometry(GfxPrimitiveType topology, DeviceBuffer* indexBuffer, int32_t a,
                                                 int32_t b, int32_t c)
{
    if (m_Serialize)
        RecordValues(kGfxCommandDrawIndexedNullGeometry,
                     {Word(topology), BufferRecord(indexBuffer), Word(a), Word(b), Word(c)}, false);
    else
        m_RealDevice->DrawIndexedNullGeometry(topology, RealBufferOf(indexBuffer), a, b, c);
}

void GfxCommandRecorder::DrawIndexedNullGeometryIndirect(GfxPrimitiveType topology, DeviceBuffer* indexBuffer,
                                                         uint32_t buffer, uint32_t offset)
{
    if (m_Serialize)
        RecordValues(kGfxCommandDrawIndexedNullGeometryIndirect,
                     {Word(topology), BufferRecord(indexBuffer), buffer, offset}, false);
    else
        m_RealDevice->DrawIndexedNullGeometryIndirect(topology, RealBufferOf(indexBuffer), buffer, offset);
}

void GfxCommandRecorder::SetStereoTarget(int32_t value)
{
    if (m_Serialize)
        RecordValues(kGfxCommandSetStereoTarget, {Word(value)}, false);
    else
        m_RealDevice->SetStereoTarget(value);
}

void GfxCommandRecorder::BindDefaultBackBuffer(int32_t value)
{
    if (m_Serialize)
        RecordValues(kGfxCommandBindDefaultBackBuffer, {Word(value)}, false);
    else
        m_RealDevice->BindDefaultBackBuffer(value);
}

void* GfxCommandRecorder::SendVRDeviceEvent(int32_t type, int32_t data)
{
    if (!m_Serialize)
        return m_RealDevice->SendVRDeviceEvent(type, data);
    // A recorded event has no answer for the caller.
    const int32_t block[2] = {type, data};
    RecordBlock(kGfxCommandSendVRDeviceEvent, block, sizeof(block), false);
    return nullptr;
}

void GfxCommandRecorder::ScheduleAsyncUpload(int32_t a, int32_t b, int32_t c)
{
    if (m_Serialize)
        RecordValues(kGfxCommandScheduleAsyncUpload, {Word(a), Word(b), Word(c)}, true);
    else
        m_RealDevice->ScheduleAsyncUpload(a, b, c);
}

void GfxCommandRecorder::WaitForAsyncUpload(int32_t a, void* b, uint32_t c, int32_t d)
{
    if (!m_Serialize)
    {
        m_RealDevice->WaitForAsyncUpload(a, b, c, d);
        return;
    }
    GfxCommandArgs args;
    const uint64_t fence[2] = {Bits(b), c};
    args.AddValue(Word(a));
    args.AddSpan(fence, sizeof(fence));
    args.AddValue(Word(d));
    Record(kGfxCommandWaitForAsyncUpload, args, true);
}

void GfxCommandRecorder::RecordFence(uint32_t command, GPUFence* fence, int32_t stage, bool publish)
{
    // The worker drops this reference after the replay: the record outlives
    // the command whoever else lets it go. Taken before the command can be seen.
    if (fence != nullptr)
        fence->references.fetch_add(1, std::memory_order_relaxed);
    RecordValues(command, {Bits(fence), Word(stage)}, publish);
}

void GfxCommandRecorder::InsertGPUFence(GPUFence* fence, int32_t stage)
{
    if (m_Serialize)
        RecordFence(kGfxCommandInsertGPUFence, fence, stage, true);
    else
        m_RealDevice->InsertGPUFence(fence, stage);
}

void GfxCommandRecorder::WaitOnGPUFence(GPUFence* fence, int32_t stage)
{
    if (m_Serialize)
        RecordFence(kGfxCommandWaitOnGPUFence, fence, stage, false);
    else
        m_RealDevice->WaitOnGPUFence(fence, stage);
}

// ---- compute ----

ComputeProgramHandle GfxCommandRecorder::CreateComputeProgram(const uint8_t* code, size_t size)
{
    auto* program = new (kMemGfxThread, 16, __FILE__, __LINE__) ClientComputeProgram();
    if (!m_Serialize)
    {
        program->SetReal(m_RealDevice->CreateComputeProgram(code, size));
        return reinterpret_cast<ComputeProgramHandle>(program);
    }
    if (code == nullptr)
        size = 0;
    GfxCommandArgs args;
    args.AddValue(Bits(program));
    args.AddValue(size);
    args.AddSpan(code, size);
    Record(kGfxCommandCreateComputeProgram, args, false);
    return reinterpret_cast<ComputeProgramHandle>(program);
}

void GfxCommandRecorder::DestroyComputeProgram(ComputeProgramHandle& handle)
{
    if (handle == nullptr)
        return;
    ClientComputeProgram* program = AsClientProgram(handle);
    handle = nullptr;
    if (m_Serialize)
    {
        // The worker destroys the real program and frees the record.
        RecordValues(kGfxCommandDestroyComputeProgram, {Bits(program)}, false);
        return;
    }
    ComputeProgramHandle real = program->Real();
    if (real != nullptr)
        m_RealDevice->DestroyComputeProgram(real);
    DeleteLabelled(program, kMemGfxThread);
}

void GfxCommandRecorder::ResolveComputeProgramResources(ComputeProgramHandle handle, ComputeProgramResources& resources,
                                                        void* uniforms, void* buffers, bool keepExisting)
{
    LiveRoutingScope live(*this);
    if (!m_Serialize)
    {
        m_RealDevice->ResolveComputeProgramResources(RealProgramOf(handle), resources, uniforms, buffers, keepExisting);
        return;
    }
    // The worker fills the caller's tables before it signals.
    const uint64_t block[5] = {Bits(handle), Bits(&resources), Bits(uniforms), Bits(buffers), keepExisting ? 1u : 0u};
    RecordBlock(kGfxCommandResolveComputeProgramResources, block, sizeof(block), true);
    WaitForWorkerSignal();
}

void GfxCommandRecorder::CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes,
                                                      ConstantBufferHandle* handles)
{
    // The stream and the direct path's table take at most 16 per call.
    constexpr unsigned kMaxBuffers = 16;
    if (count > kMaxBuffers)
    {
        RecorderError("CreateComputeConstantBuffers: more than 16 constant buffers in one call");
        for (unsigned i = 0; i < count; ++i)
            handles[i] = nullptr;
        return;
    }
    ClientConstantBuffer* buffers[kMaxBuffers] = {};
    for (unsigned i = 0; i < count; ++i)
    {
        buffers[i] = new (kMemGfxThread, 16, __FILE__, __LINE__) ClientConstantBuffer();
        buffers[i]->size = sizes[i];
        handles[i] = reinterpret_cast<ConstantBufferHandle>(buffers[i]);
    }
    if (m_Serialize)
    {
        GfxCommandArgs args;
        args.AddValue(count);
        for (unsigned i = 0; i < count; ++i)
            args.AddValue(Bits(buffers[i]));
        Record(kGfxCommandCreateComputeConstantBuffers, args, false);
        return;
    }
    ConstantBufferHandle real[kMaxBuffers] = {};
    m_RealDevice->CreateComputeConstantBuffers(count, sizes, real);
    for (unsigned i = 0; i < count; ++i)
        buffers[i]->SetReal(real[i]);
}

void GfxCommandRecorder::DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* handles)
{
    constexpr unsigned kMaxBuffers = 16;
    if (count > kMaxBuffers)
    {
        RecorderError("DestroyComputeConstantBuffers: more than 16 constant buffers in one call");
        return;
    }
    ClientConstantBuffer* buffers[kMaxBuffers] = {};
    for (unsigned i = 0; i < count; ++i)
    {
        buffers[i] = AsClientConstantBuffer(handles[i]);
        handles[i] = nullptr;
    }
    if (m_Serialize)
    {
        // The worker destroys the real buffers and frees the records.
        GfxCommandArgs args;
        args.AddValue(count);
        for (unsigned i = 0; i < count; ++i)
            args.AddValue(Bits(buffers[i]));
        Record(kGfxCommandDestroyComputeConstantBuffers, args, false);
        return;
    }
    ConstantBufferHandle real[kMaxBuffers] = {};
    for (unsigned i = 0; i < count; ++i)
    {
        if (buffers[i] != nullptr)
        {
            real[i] = buffers[i]->Real();
            DeleteLabelled(buffers[i], kMemGfxThread);
        }
    }
    m_RealDevice->DestroyComputeConstantBuffers(count, real);
}

void GfxCommandRecorder::UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* handles, uint32_t bindMask,
                                                      const uint8_t* data, const uint32_t* sizes,
                                                      const uint32_t* offsets, const int32_t* bindPoints)
{
    constexpr unsigned kMaxBuffers = 16;
    if (count > kMaxBuffers)
    {
        RecorderError("UpdateComputeConstantBuffers: more than 16 constant buffers in one call");
        return;
    }
    if (!m_Serialize)
    {
        ConstantBufferHandle real[kMaxBuffers] = {};
        for (unsigned i = 0; i < count; ++i)
            real[i] = handles[i] != nullptr ? AsClientConstantBuffer(handles[i])->Real() : nullptr;
        m_RealDevice->UpdateComputeConstantBuffers(count, real, bindMask, data, sizes, offsets, bindPoints);
        return;
    }
    // The bytes the call reads: each buffer's range of the caller's block.
    uint64_t dataSize = 0;
    for (unsigned i = 0; i < count && data != nullptr; ++i)
    {
        const uint64_t end = uint64_t(offsets[i]) + sizes[i];
        dataSize = end > dataSize ? end : dataSize;
    }
    GfxCommandArgs args;
    args.AddValue(count);
    args.AddValue(bindMask);
    for (unsigned i = 0; i < count; ++i)
    {
        args.AddValue(Bits(handles[i]));
        args.AddValue(sizes[i]);
        args.AddValue(offsets[i]);
        args.AddValue(static_cast<uint32_t>(bindPoints[i]));
    }
    args.AddValue(dataSize);
    args.AddSpan(data, dataSize);
    Record(kGfxCommandUpdateComputeConstantBuffers, args, false);
}

void GfxCommandRecorder::UpdateComputeResources(const ComputeResourceBindings& bindings)
{
    // Refused in every mode, so a dispatch binds the same in each of them.
    if (bindings.textureCount > kGfxComputeMaxTextures || bindings.samplerCount > kGfxComputeMaxSamplers ||
        bindings.bufferCount > kGfxComputeMaxBuffers || bindings.randomWriteTargetCount > kGfxComputeMaxRandomWriteTargets)
    {
        RecorderError("UpdateComputeResources: more than 16 textures, 16 samplers, 8 buffers or 8 random-write "
                      "targets in one call");
        return;
    }
    if (!m_Serialize)
    {
        m_RealDevice->UpdateComputeResources(bindings);
        return;
    }
    GfxCommandArgs args;
    args.AddValue(bindings.textureCount);
    for (uint32_t i = 0; i < bindings.textureCount; ++i)
    {
        args.AddValue(Word(bindings.textureIDs[i]));
        args.AddValue(Word(bindings.textureDimensions[i]));
        args.AddValue(Word(bindings.textureBindPoints[i]));
    }
    args.AddValue(bindings.samplerCount);
    for (uint32_t i = 0; i < bindings.samplerCount; ++i)
        args.AddValue(bindings.samplers[i]);
    args.AddValue(bindings.bufferCount);
    for (uint32_t i = 0; i < bindings.bufferCount; ++i)
    {
        args.AddValue(bindings.bufferIDs[i]);
        args.AddValue(Word(bindings.bufferBindPoints[i]));
        args.AddSpan(&bindings.bufferCounters[i], sizeof(ComputeBufferCounter));
    }
    args.AddValue(bindings.randomWriteTargetCount);
    for (uint32_t i = 0; i < bindings.randomWriteTargetCount; ++i)
    {
        args.AddValue(bindings.randomWriteBufferIDs[i]);
        args.AddValue(Word(bindings.randomWriteTextureIDs[i]));
        args.AddValue(Word(bindings.randomWriteTextureDimensions[i]));
        args.AddValue(Word(bindings.randomWriteBindPoints[i]));
        args.AddSpan(&bindings.randomWriteCounters[i], sizeof(ComputeBufferCounter));
    }
    Record(kGfxCommandUpdateComputeResources, args, false);
}

void GfxCommandRecorder::ReservedComputeOperation(ComputeProgramHandle handle)
{
    if (m_Serialize)
        RecordValues(kGfxCommandReservedComputeOperation, {Bits(handle)}, false);
    else
        m_RealDevice->ReservedComputeOperation(RealProgramOf(handle));
}

void GfxCommandRecorder::DispatchComputeProgram(ComputeProgramHandle handle, int32_t x, int32_t y, int32_t z)
{
    if (handle == nullptr)
        return;
    if (m_Serialize)
        RecordValues(kGfxCommandDispatchComputeProgram, {Bits(handle), Word(x), Word(y), Word(z)}, false);
    else
        m_RealDevice->DispatchComputeProgram(RealProgramOf(handle), x, y, z);
}

void GfxCommandRecorder::DispatchComputeProgramIndirect(ComputeProgramHandle handle, uint32_t buffer, uint32_t offset)
{
    if (handle == nullptr)
        return;
    if (m_Serialize)
        RecordValues(kGfxCommandDispatchComputeProgramIndirect, {Bits(handle), buffer, offset}, false);
    else
        m_RealDevice->DispatchComputeProgramIndirect(RealProgramOf(handle), buffer, offset);
}

void GfxCommandRecorder::SetComputeProgramName(ComputeProgramHandle handle, const char* name)
{
    if (m_Serialize)
        RecordObjectName(kGfxCommandSetComputeProgramName, Bits(handle), name);
    else
        m_RealDevice->SetComputeProgramName(RealProgramOf(handle), name);
}

// ---- creation ----

GfxDevice* CreateRecordingClientDevice(int32_t renderer, uint32_t flags)
{
    const int mode = GetGfxThreadingMode();
    if (mode != kGfxThreadingModeNonThreaded && mode != kGfxThreadingModeThreaded &&
        mode != kGfxThreadingModeLegacyJobs)
    {
        GfxDevice* real = CreateRealGfxDevice(renderer);
        SetRealGfxDevice(real);
        SetRealGfxDeviceThread(CurrentThreadId());
        return real;
    }
    LogPrintf("GfxDevice: creating device client; threaded=%i\n", mode == kGfxThreadingModeNonThreaded ? 0 : 1);
    if ((flags & 1) != 0)
    {
        // Shares the calling thread's worker; detached while that has no real device.
        auto* primary = dynamic_cast<GfxCommandRecorder*>(GetGfxDeviceForThread());
        GfxDeviceWorker* worker = primary != nullptr ? primary->GetWorker() : nullptr;
        auto* client = new (kMemGfxDevice, 32, __FILE__, __LINE__) GfxCommandRecorder(kMemGfxDevice, 1, 0);
        client->BorrowWorker(worker);
        client->AttachRealDevice(worker != nullptr ? worker->GetRealDevice() : nullptr);
        return client;
    }
    return CreateRecordingClient(CreateRealGfxDevice(renderer), kGfxMainCommandRingSize);
}

GfxCommandRecorder* CreateRecordingClient(GfxDevice* real, size_t ringSize)
{
    if (real == nullptr)
        return nullptr;
    auto* client = new (kMemGfxDevice, 32, __FILE__, __LINE__) GfxCommandRecorder(kMemGfxDevice, 0, ringSize);
    client->GetWorker()->SetRealDevice(real);
    client->AttachRealDevice(real);
    SetRealGfxDevice(real);
    if (client->IsThreaded())
        client->GetWorker()->StartThread();
    client->AcquireThreadOwnership();
    if (auto* threadCapable = dynamic_cast<ThreadCapableGfxDevice*>(real))
        threadCapable->AcquireMainContext(0);
    client->ReleaseThreadOwnership();
    return client;
}
