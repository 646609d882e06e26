#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <cstring>
#include <ctime>

#include "Runtime/Core/StringFormatting.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderTargetSetup.h"
#include "Runtime/GfxDevice/ThreadCapableGfxDevice.h"
#include "Runtime/GfxDevice/ClientDeviceRegistry.h"
#include "Runtime/GfxDevice/threaded/GfxClientObjects.h"
#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"
#include "Runtime/GfxDevice/threaded/GfxClientTransientBuffer.h"
#include "Runtime/GfxDevice/threaded/GfxJobClientDevices.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Profiling/ProfilerTime.h"
#include "Runtime/Rendering/2D/GPUFencePool.h"
#include "Runtime/Rendering/ShaderValueBlock.h"
#include "Runtime/Threading/LockFreeQueue.h"
#include "Runtime/Threading/RingStreamBuffer.h"
#include "Runtime/Threading/Thread.h"

namespace
{
struct WaitClock
{
    int64_t accumulated = 0;
    int64_t start = -2;
};

WaitClock gRingWait;
WaitClock gWorkerWait;

int64_t MonotonicMicroseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void RecordWait(WaitClock& clock, int begin)
{
    const int64_t now = MonotonicMicroseconds();
    if (begin != 0)
    {
        clock.start = now;
        return;
    }
    if (clock.start >= 0)
        clock.accumulated += now - clock.start;
    clock.start = -2;
}

void WorkerError(const char* message)
{
    LogMessage(message, 0, __FILE__, __LINE__, kLogModeError, 0, 0, 0);
}

template<class T> T Value(const GfxCommandArgs& args, uint32_t index)
{
    return static_cast<T>(args.values[index]);
}

float FloatValue(const GfxCommandArgs& args, uint32_t index)
{
    const uint32_t bits = static_cast<uint32_t>(args.values[index]);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

template<class T> T* Pointer(const GfxCommandArgs& args, uint32_t index)
{
    return reinterpret_cast<T*>(static_cast<uintptr_t>(args.values[index]));
}

template<class T> T FromSpan(const GfxSpan& span, uint32_t offset = 0)
{
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(span.data) + offset, sizeof(T));
    return value;
}

template<class Description> void* RealState(const GfxCommandArgs& args, uint32_t index)
{
    const auto* record = Pointer<ClientStateRecord<Description>>(args, index);
    return record != nullptr ? record->Real() : nullptr;
}

// The reference a recorded fence command holds; the last one lets the
// device release its side of the fence.
void DropCommandFenceReference(GfxDevice& device, GPUFence* fence)
{
    if (fence == nullptr)
        return;
    if (fence->references.fetch_sub(1, std::memory_order_acq_rel) == 1 && fence->deviceFence != nullptr)
    {
        device.ReleaseGPUFence(fence->deviceFence);
        fence->deviceFence = nullptr;
    }
}

// The resources of a compute update, in arrays the size of the stream's
// limits, which the reader has already checked the counts against.
void ReplayComputeResources(GfxDevice& device, const GfxCommandArgs& a)
{
    TextureID textureIDs[kGfxComputeMaxTextures] = {};
    TextureDimension textureDimensions[kGfxComputeMaxTextures] = {};
    int32_t textureBindPoints[kGfxComputeMaxTextures] = {};
    uint32_t samplers[kGfxComputeMaxSamplers] = {};
    uint32_t bufferIDs[kGfxComputeMaxBuffers] = {};
    int32_t bufferBindPoints[kGfxComputeMaxBuffers] = {};
    ComputeBufferCounter bufferCounters[kGfxComputeMaxBuffers] = {};
    uint32_t targetBufferIDs[kGfxComputeMaxRandomWriteTargets] = {};
    TextureID targetTextureIDs[kGfxComputeMaxRandomWriteTargets] = {};
    TextureDimension targetDimensions[kGfxComputeMaxRandomWriteTargets] = {};
    int32_t targetBindPoints[kGfxComputeMaxRandomWriteTargets] = {};
    ComputeBufferCounter targetCounters[kGfxComputeMaxRandomWriteTargets] = {};

    ComputeResourceBindings bindings;
    uint32_t value = 0;
    uint32_t span = 0;
    bindings.textureCount = Value<uint32_t>(a, value++);
    for (uint32_t i = 0; i < bindings.textureCount; ++i)
    {
        textureIDs[i] = Value<TextureID>(a, value++);
        textureDimensions[i] = Value<TextureDimension>(a, value++);
        textureBindPoints[i] = Value<int32_t>(a, value++);
    }
    bindings.samplerCount = Value<uint32_t>(a, value++);
    for (uint32_t i = 0; i < bindings.samplerCount; ++i)
        samplers[i] = Value<uint32_t>(a, value++);
    bindings.bufferCount = Value<uint32_t>(a, value++);
    for (uint32_t i = 0; i < bindings.bufferCount; ++i)
    {
        bufferIDs[i] = Value<uint32_t>(a, value++);
        bufferBindPoints[i] = Value<int32_t>(a, value++);
        bufferCounters[i] = FromSpan<ComputeBufferCounter>(a.spans[span++]);
    }
    bindings.randomWriteTargetCount = Value<uint32_t>(a, value++);
    for (uint32_t i = 0; i < bindings.randomWriteTargetCount; ++i)
    {
        targetBufferIDs[i] = Value<uint32_t>(a, value++);
        targetTextureIDs[i] = Value<TextureID>(a, value++);
        targetDimensions[i] = Value<TextureDimension>(a, value++);
        targetBindPoints[i] = Value<int32_t>(a, value++);
        targetCounters[i] = FromSpan<ComputeBufferCounter>(a.spans[span++]);
    }
    bindings.textureIDs = textureIDs;
    bindings.textureDimensions = textureDimensions;
    bindings.textureBindPoints = textureBindPoints;
    bindings.samplers = samplers;
    bindings.bufferIDs = bufferIDs;
    bindings.bufferBindPoints = bufferBindPoints;
    bindings.bufferCounters = bufferCounters;
    bindings.randomWriteBufferIDs = targetBufferIDs;
    bindings.randomWriteTextureIDs = targetTextureIDs;
    bindings.randomWriteTextureDimensions = targetDimensions;
    bindings.randomWriteBindPoints = targetBindPoints;
    bindings.randomWriteCounters = targetCounters;
    device.UpdateComputeResources(bindings);
}

SurfaceRecord* RealSurface(uint64_t value)
{
    auto* surface = reinterpret_cast<ClientRenderSurface*>(static_cast<uintptr_t>(value));
    return surface != nullptr ? surface->Real() : nullptr;
}

bool CopyIndexSpan(const GfxSpan& span, uint64_t count, dynamic_array<int32_t>& out)
{
    if (!out.resize_uninitialized(static_cast<size_t>(count)))
        return false;
    if (count != 0)
        std::memcpy(out.data(), span.data, static_cast<size_t>(count) * sizeof(int32_t));
    return true;
}

// The setup of a recorded render-pass begin, in arrays of the worker's own,
// each attachment on its real surface.
bool RebuildRenderPassSetup(const GfxCommandArgs& a, RenderPassSetup& setup)
{
    uint32_t value = 0;
    uint32_t span = 0;
    const uint64_t subPassCount = a.values[value++];
    for (uint64_t s = 0; s < subPassCount; ++s)
    {
        RenderSubPass* subPass = setup.subPasses.emplace_back();
        if (subPass == nullptr)
            return false;
        const uint64_t inputs = a.values[value++];
        if (inputs != 0 && !CopyIndexSpan(a.spans[span++], inputs, subPass->inputs))
            return false;
        const uint64_t colors = a.values[value++];
        if (colors != 0 && !CopyIndexSpan(a.spans[span++], colors, subPass->colors))
            return false;
        subPass->flags = a.values[value++] != 0 ? 1 : 0;
    }
    const uint64_t attachments = a.values[value++];
    if (attachments != 0)
    {
        if (!setup.attachments.resize_uninitialized(static_cast<size_t>(attachments)))
            return false;
        std::memcpy(static_cast<void*>(setup.attachments.data()), a.spans[span].data,
                    static_cast<size_t>(attachments) * sizeof(RenderPassAttachment));
        for (RenderPassAttachment& attachment : setup.attachments)
            attachment.surface = RealSurface(reinterpret_cast<uint64_t>(attachment.surface));
    }
    setup.depthAttachment = static_cast<int32_t>(a.values[value]);
    return true;
}

// A name carried with its terminating zero, or null for bytes that lack it.
const char* StreamName(const GfxSpan& span)
{
    const char* text = static_cast<const char*>(span.data);
    return span.size != 0 && text[span.size - 1] == '\0' ? text : nullptr;
}

// The device sees no data for an upload that carried none.
const uint8_t* UploadData(const GfxSpan& span)
{
    return span.size != 0 ? static_cast<const uint8_t*>(span.data) : nullptr;
}

DeviceBuffer* RealBuffer(uint64_t value)
{
    ClientDeviceBuffer* buffer = ClientDeviceBuffer::FromStreamRecord(value);
    return buffer != nullptr ? buffer->Real() : nullptr;
}

void ReadStreamRecords(const GfxSpan& span, uint32_t count, VertexStreamSource* out)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        out[i].buffer = RealBuffer(FromSpan<uint64_t>(span, i * 16));
        out[i].stride = FromSpan<uint32_t>(span, i * 16 + 8);
    }
}

// The arrays a replayed call hands the device: the common small counts live
// in place, so a draw costs the worker no trip to its heap; larger ones take
// the worker's label.
template<class T, size_t InlineCount> class CommandScratch
{
public:
    explicit CommandScratch(size_t count) : m_Heap(kMemGfxThread), m_Data(m_Inline)
    {
        if (count > InlineCount)
        {
            m_Heap.resize_uninitialized(count);
            m_Data = m_Heap.data();
        }
    }
    CommandScratch(const CommandScratch&) = delete;
    CommandScratch& operator=(const CommandScratch&) = delete;

    T* data() { return m_Data; }
    T& operator[](size_t index) { return m_Data[index]; }

private:
    T m_Inline[InlineCount];
    dynamic_array<T> m_Heap;
    T* m_Data;
};

} // namespace

void RecordRingWaitTime(void*, int begin)
{
    RecordWait(gRingWait, begin);
}

void RecordWorkerWaitTime(void*, int begin)
{
    RecordWait(gWorkerWait, begin);
}

int64_t GetRingWaitMicroseconds()
{
    return gRingWait.accumulated;
}

void ResetRingWaitMicroseconds()
{
    gRingWait.accumulated = 0;
}

int64_t GetWorkerWaitMicroseconds()
{
    return gWorkerWait.accumulated;
}

void ResetWorkerWaitMicroseconds()
{
    gWorkerWait.accumulated = 0;
}

ClientDeviceBuffer* ClientDeviceBuffer::FromStreamRecord(uint64_t record)
{
    if (record == 0)
        return nullptr;
    static const ClientDeviceBuffer probe;
    const ptrdiff_t offset =
        reinterpret_cast<const char*>(&probe.desc) - reinterpret_cast<const char*>(&probe);
    return reinterpret_cast<ClientDeviceBuffer*>(static_cast<uintptr_t>(record) - offset);
}

GfxDeviceWorker::GfxDeviceWorker(RingStreamBuffer* stream)
    : m_ReadContext(kMemDynamicArray), m_Stream(stream), m_GpuProgramQueue(CreateLockFreeQueue(kMemThread))
{
    ResetDrawStatistics(m_Stats);
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    if (m_Thread != nullptr)
    {
        m_Thread->Join(true);
        DeleteLabelled(m_Thread, kMemThread);
        m_Thread = nullptr;
    }
    SetRealGfxDeviceThread(CurrentThreadId());
    if (m_RealDevice != nullptr && GetRealGfxDevice() == m_RealDevice)
        DestroyRealGfxDevice();
    else if (m_RealDevice != nullptr)
        DeleteLabelled(m_RealDevice, kMemGfxDevice);
    m_RealDevice = nullptr;
    DestroyGpuProgramRequestQueue(m_GpuProgramQueue);
}

void GfxDeviceWorker::StartThread()
{
    m_Thread = new (kMemThread, alignof(Thread), __FILE__, __LINE__) Thread();
    m_Thread->SetName(kGfxDeviceWorkerThreadName);
    m_Thread->SetTempAllocatorSize(kGfxDeviceWorkerTempAllocatorSize);
    // The worker thread takes the device as its first act.
    m_RealDevice->ReleaseThreadOwnership();
    m_Thread->Start(&GfxDeviceWorker::ThreadEntry, this, 0, GetThreadProcessor());
    m_Thread->ApplyPriority(GetThreadPriority());
}

void* GfxDeviceWorker::ThreadEntry(void* userData)
{
    GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(userData);
    worker->m_RealDevice->AcquireThreadOwnership();
    SetRealGfxDeviceThread(CurrentThreadId());
    if (ThreadCapableGfxDevice* device = dynamic_cast<ThreadCapableGfxDevice*>(worker->m_RealDevice))
        device->AcquireMainContext(1);
    worker->m_Stream->SetReaderWaitHook(&RecordWorkerWaitTime, nullptr);
    worker->RunCommandLoop(*worker->m_Stream);
    return nullptr;
}

void GfxDeviceWorker::RunCommandLoop(RingStreamBuffer& stream)
{
    int count = 1;
    int result = DispatchCommand(stream);
    while (result == 0)
    {
        ++count;
        result = DispatchCommand(stream);
        if (count >= kGfxDeviceWorkerReleaseInterval)
        {
            stream.ReleaseRead();
            count = 0;
        }
    }
}

void GfxDeviceWorker::OnUnknownCommand(uint32_t)
{
    // ReadGfxCommand has reported the id with the one before it.
}

void GfxDeviceWorker::FinishUpload(RingStreamBuffer& stream)
{
    // Texture data can be large: its gathering buffers are not kept for the next command.
    stream.ReleaseRead();
    for (dynamic_array<uint8_t>& gathered : m_ReadContext.gathered)
        gathered.FreeStorage();
}

int GfxDeviceWorker::DispatchCommand(RingStreamBuffer& stream)
{
    return DispatchCommandWith(stream, m_ReadContext, m_Args);
}

int GfxDeviceWorker::DispatchCommandWith(RingStreamBuffer& stream, GfxStreamReadContext& context, GfxCommandArgs& args)
{
    // Everything before this command may be reused while the worker sleeps for it.
    stream.MarkReadCommandStart();
    uint32_t id = 0;
    const GfxReadResult result = ReadGfxCommand(stream, context, id, args);
    if (result == GfxReadResult::NotHandled)
    {
        OnUnknownCommand(id);
        context.lastCommand = id;
        return 0;
    }
    if (result == GfxReadResult::Failed)
    {
        // The stream no longer agrees with the table; nothing after it can be read.
        context.lastCommand = id;
        return 1;
    }
    int ends = 0;
    if (id == kGfxCommandQuit || id == kGfxCommandEndOfDisplayList || id == kGfxCommandEndSecondaryStream)
        ends = 1;
    Execute(id, args, stream);
    // After a nested dispatch too: the command that entered it is the last one.
    context.lastCommand = id;
    return ends;
}

void GfxDeviceWorker::Execute(uint32_t id, const GfxCommandArgs& a, RingStreamBuffer& stream)
{
    GfxDevice& device = *m_RealDevice;
    switch (id)
    {
    case kGfxCommandInvalidateState:
        device.InvalidateState();
        break;
    case kGfxCommandSetMaxQueuedFrames:
        device.SetMaxQueuedFrames(Value<int32_t>(a, 0));
        break;
    case kGfxCommandClear:
    {
        const GfxSpan& block = a.spans[0];
        const ColorRGBA color(FromSpan<float>(block, 4), FromSpan<float>(block, 8), FromSpan<float>(block, 12),
                              FromSpan<float>(block, 16));
        device.Clear(FromSpan<uint32_t>(block, 0), color, FromSpan<float>(block, 20), FromSpan<uint32_t>(block, 24));
        break;
    }
    case kGfxCommandSetInvertCulling:
        device.SetInvertCulling(a.values[0] != 0);
        break;
    case kGfxCommandSetForceCullMode:
        device.SetForceCullMode(Value<int32_t>(a, 0));
        break;
    case kGfxCommandSetInvertProjectionMatrix:
        device.SetInvertProjectionMatrix(a.values[0] != 0);
        break;
    case kGfxCommandRenderTargetBarrier:
        device.RenderTargetBarrier();
        break;
    case kGfxCommandCreateBlendState:
    {
        auto* record = Pointer<ClientStateRecord<GfxBlendState>>(a, 0);
        record->SetReal(device.CreateBlendState(record->desc));
        break;
    }
    case kGfxCommandCreateDepthState:
    {
        auto* record = Pointer<ClientStateRecord<GfxDepthState>>(a, 0);
        record->SetReal(device.CreateDepthState(record->desc));
        break;
    }
    case kGfxCommandCreateStencilState:
    {
        auto* record = Pointer<ClientStateRecord<GfxStencilState>>(a, 0);
        record->SetReal(device.CreateStencilState(record->desc));
        break;
    }
    case kGfxCommandCreateRasterState:
    {
        auto* record = Pointer<ClientStateRecord<GfxRasterState>>(a, 0);
        record->SetReal(device.CreateRasterState(record->desc));
        break;
    }
    case kGfxCommandSetBlendState:
        device.SetBlendState(static_cast<const DeviceBlendState*>(RealState<GfxBlendState>(a, 0)));
        break;
    case kGfxCommandSetDepthState:
        device.SetDepthState(static_cast<const DeviceDepthState*>(RealState<GfxDepthState>(a, 0)));
        break;
    case kGfxCommandSetStencilState:
        device.SetStencilState(static_cast<const DeviceStencilState*>(RealState<GfxStencilState>(a, 0)),
                               Value<int32_t>(a, 1));
        break;
    case kGfxCommandSetRasterState:
        device.SetRasterState(static_cast<const DeviceRasterState*>(RealState<GfxRasterState>(a, 0)));
        break;
    case kGfxCommandSetSRGBWrite:
        device.SetSRGBWrite(a.values[0] != 0);
        break;
    case kGfxCommandSetWorldMatrix:
        device.SetWorldMatrix(FromSpan<Matrix4x4f>(a.spans[0]));
        break;
    case kGfxCommandSetViewMatrix:
        device.SetViewMatrix(FromSpan<Matrix4x4f>(a.spans[0]));
        break;
    case kGfxCommandSetProjectionMatrix:
        device.SetProjectionMatrix(FromSpan<Matrix4x4f>(a.spans[0]));
        break;
    case kGfxCommandUpdateViewProjectionMatrix:
        device.UpdateViewProjectionMatrix();
        break;
    case kGfxCommandSetWorldMirrored:
        device.SetWorldMirrored(a.values[0] != 0);
        break;
    case kGfxCommandSetViewport:
        device.SetViewport(FromSpan<RectInt>(a.spans[0]));
        break;
    case kGfxCommandSetScissorRect:
        device.SetScissorRect(FromSpan<RectInt>(a.spans[0]));
        break;
    case kGfxCommandDisableScissor:
        device.DisableScissor();
        break;
    case kGfxCommandSetTextures:
    {
        const int32_t count = FromSpan<int32_t>(a.spans[0], 4);
        CommandScratch<GfxTextureBinding, 16> bindings(count > 0 ? static_cast<size_t>(count) : 0);
        if (count > 0)
            std::memcpy(bindings.data(), a.spans[1].data, sizeof(GfxTextureBinding) * static_cast<size_t>(count));
        device.SetTextures(static_cast<ShaderType>(FromSpan<int32_t>(a.spans[0], 0)), count, bindings.data());
        break;
    }
    case kGfxCommandSetTextureParams:
        device.SetTextureParams(Value<TextureID>(a, 0), FromSpan<GfxTextureParams>(a.spans[0]));
        break;
    case kGfxCommandSetWireframe:
        device.SetWireframe(a.values[0] != 0);
        break;
    case kGfxCommandSetUserDepthBias:
        device.SetUserDepthBias(FromSpan<float>(a.spans[0], 0), FromSpan<float>(a.spans[0], 4));
        break;
    case kGfxCommandUploadTexture2D:
    {
        const GfxSpan& head = a.spans[0];
        device.UploadTexture2D(FromSpan<int32_t>(head, 0), FromSpan<int32_t>(head, 4), UploadData(a.spans[1]),
                               FromSpan<int32_t>(head, 8),
                               FromSpan<int32_t>(head, 12), FromSpan<int32_t>(head, 16), FromSpan<int32_t>(head, 20),
                               FromSpan<int32_t>(head, 24), FromSpan<uint32_t>(head, 28), FromSpan<uint32_t>(head, 32));
        FinishUpload(stream);
        break;
    }
    case kGfxCommandUploadSparseTextureTile:
    {
        const GfxSpan& head = a.spans[0];
        device.UploadSparseTextureTile(FromSpan<int32_t>(head, 0), FromSpan<int32_t>(head, 4),
                                       FromSpan<int32_t>(head, 8), FromSpan<int32_t>(head, 12),
                                       static_cast<const uint8_t*>(a.spans[1].data), FromSpan<int32_t>(head, 16),
                                       FromSpan<int32_t>(head, 20));
        FinishUpload(stream);
        break;
    }
    case kGfxCommandUploadTextureSubData2D:
    {
        const GfxSpan& head = a.spans[0];
        device.UploadTextureSubData2D(FromSpan<int32_t>(head, 0), UploadData(a.spans[1]), FromSpan<int32_t>(head, 4),
                                      FromSpan<int32_t>(head, 8), FromSpan<int32_t>(head, 12),
                                      FromSpan<int32_t>(head, 16), FromSpan<int32_t>(head, 20),
                                      FromSpan<int32_t>(head, 24), FromSpan<int32_t>(head, 28));
        FinishUpload(stream);
        break;
    }
    case kGfxCommandUploadTextureCube:
    {
        const GfxSpan& head = a.spans[0];
        device.UploadTextureCube(FromSpan<int32_t>(head, 0), UploadData(a.spans[1]), FromSpan<int32_t>(head, 4),
                                 FromSpan<int32_t>(head, 8), FromSpan<int32_t>(head, 12), FromSpan<int32_t>(head, 16),
                                 FromSpan<int32_t>(head, 20), FromSpan<uint32_t>(head, 24));
        FinishUpload(stream);
        break;
    }
    case kGfxCommandUploadTexture3D:
    {
        const GfxSpan& head = a.spans[0];
        device.UploadTexture3D(FromSpan<int32_t>(head, 0), UploadData(a.spans[1]), FromSpan<int32_t>(head, 4),
                               FromSpan<int32_t>(head, 8), FromSpan<int32_t>(head, 12), FromSpan<int32_t>(head, 16),
                               FromSpan<int32_t>(head, 20), FromSpan<int32_t>(head, 24), FromSpan<uint32_t>(head, 28));
        FinishUpload(stream);
        break;
    }
    case kGfxCommandUploadTexture2DArray:
    {
        const GfxSpan& head = a.spans[0];
        device.UploadTexture2DArray(FromSpan<int32_t>(head, 0), UploadData(a.spans[1]), FromSpan<uint64_t>(head, 8),
                                    FromSpan<int32_t>(head, 16), FromSpan<int32_t>(head, 20),
                                    FromSpan<int32_t>(head, 24), FromSpan<int32_t>(head, 28),
                                    FromSpan<int32_t>(head, 32), FromSpan<uint32_t>(head, 36));
        FinishUpload(stream);
        break;
    }
    case kGfxCommandUploadTextureCubeArray:
    {
        const GfxSpan& head = a.spans[0];
        device.UploadTextureCubeArray(FromSpan<int32_t>(head, 0), UploadData(a.spans[1]),
                                      FromSpan<uint64_t>(head, 8), FromSpan<int32_t>(head, 16),
                                      FromSpan<int32_t>(head, 20), FromSpan<int32_t>(head, 24),
                                      FromSpan<int32_t>(head, 28), FromSpan<uint32_t>(head, 32));
        FinishUpload(stream);
        break;
    }
    case kGfxCommandCaptureScreenshot:
    {
        const GfxSpan& block = a.spans[0];
        const bool captured = device.CaptureScreenshot(FromSpan<int32_t>(block, 0), FromSpan<int32_t>(block, 4),
                                                       FromSpan<int32_t>(block, 8), FromSpan<int32_t>(block, 12),
                                                       reinterpret_cast<uint8_t*>(FromSpan<uintptr_t>(block, 16)));
        *reinterpret_cast<uint8_t*>(FromSpan<uintptr_t>(block, 24)) = captured ? 1 : 0;
        PostSignal();
        break;
    }
    case kGfxCommandReadbackImage:
    {
        const GfxSpan& block = a.spans[0];
        const bool read = device.ReadbackImage(*reinterpret_cast<ImageReference*>(FromSpan<uintptr_t>(block, 0)),
                                               FromSpan<int32_t>(block, 8), FromSpan<int32_t>(block, 12),
                                               FromSpan<int32_t>(block, 16), FromSpan<int32_t>(block, 20),
                                               FromSpan<int32_t>(block, 24), FromSpan<int32_t>(block, 28));
        *reinterpret_cast<uint8_t*>(FromSpan<uintptr_t>(block, 32)) = read ? 1 : 0;
        PostSignal();
        break;
    }
    case kGfxCommandGrabIntoRenderTexture:
    {
        const GfxSpan& block = a.spans[0];
        device.GrabIntoRenderTexture(RealSurface(FromSpan<uint64_t>(block, 0)), RealSurface(FromSpan<uint64_t>(block, 8)),
                                     FromSpan<int32_t>(block, 16), FromSpan<int32_t>(block, 20),
                                     FromSpan<int32_t>(block, 24), FromSpan<int32_t>(block, 28));
        break;
    }
    case kGfxCommandUpdateConstantBuffer:
    {
        const uint64_t size = FromSpan<uint64_t>(a.spans[0], 8);
        device.UpdateConstantBuffer(FromSpan<uint64_t>(a.spans[0], 0), size != 0 ? a.spans[1].data : nullptr,
                                    static_cast<uint32_t>(size));
        stream.ReleaseRead();
        break;
    }
    case kGfxCommandReplaceConstantBuffers:
        device.ReplaceConstantBuffers(static_cast<const uint64_t*>(a.spans[0].data),
                                      static_cast<const uint64_t*>(a.spans[1].data), Value<uint32_t>(a, 0),
                                      Value<int32_t>(a, 1));
        break;
    case kGfxCommandReleaseSharedMeshData:
        device.ReleaseSharedMeshData(Pointer<SharedMeshData>(a, 0));
        break;
    case kGfxCommandReleaseAsyncTextureData:
        device.ReleaseAsyncTextureData(Pointer<AsyncTextureUploadData>(a, 0));
        break;
    case kGfxCommandReleaseGraphicsJobData:
        device.ReleaseGraphicsJobData(Pointer<GraphicsJobData>(a, 0));
        break;
    case kGfxCommandSetColorSurfaceOption:
        device.SetColorSurfaceOption(RealSurface(a.values[0]), a.values[1] != 0);
        stream.ReleaseRead();
        break;
    case kGfxCommandSetDepthSurfaceOption:
        device.SetDepthSurfaceOption(RealSurface(a.values[0]), a.values[1] != 0);
        stream.ReleaseRead();
        break;
    case kGfxCommandSetColorSurfaceRect:
        device.SetColorSurfaceRect(RealSurface(a.values[0]), Value<uint32_t>(a, 1), Value<uint32_t>(a, 2),
                                   a.values[3] != 0, FloatValue(a, 4));
        stream.ReleaseRead();
        break;
    case kGfxCommandSetDepthSurfaceRect:
        device.SetDepthSurfaceRect(RealSurface(a.values[0]), a.values[1] != 0, Value<uint32_t>(a, 2),
                                   Value<uint32_t>(a, 3), a.values[4] != 0, FloatValue(a, 5));
        stream.ReleaseRead();
        break;
    case kGfxCommandSetSurfaceScale:
        device.SetSurfaceScale(RealSurface(a.values[0]), FloatValue(a, 1), FloatValue(a, 2));
        stream.ReleaseRead();
        break;
    case kGfxCommandAliasRenderSurfacePlatform:
    {
        ClientRenderSurface* surface = Pointer<ClientRenderSurface>(a, 0);
        SurfaceRecord* real = surface != nullptr ? surface->Real() : nullptr;
        if (real == nullptr)
            break;
        std::memcpy(real, a.spans[0].data, sizeof(SurfaceRecord));
        device.AliasRenderSurfacePlatform(real, Value<TextureID>(a, 1));
        break;
    }
    case kGfxCommandResolveDepthIntoTexture:
        device.ResolveDepthIntoTexture(RealSurface(FromSpan<uint64_t>(a.spans[0], 0)),
                                       RealSurface(FromSpan<uint64_t>(a.spans[0], 8)));
        break;
    case kGfxCommandSetCameraSurfaceOption:
        device.SetCameraSurfaceOption(RealSurface(FromSpan<uint64_t>(a.spans[0], 0)), FromSpan<uint32_t>(a.spans[0], 8));
        break;
    case kGfxCommandGenerateMips:
        device.GenerateMips(RealSurface(a.values[0]));
        break;
    case kGfxCommandCopyTexture:
        device.CopyTexture(FromSpan<int32_t>(a.spans[0], 0), FromSpan<int32_t>(a.spans[0], 4));
        break;
    case kGfxCommandCopyTextureElement:
    {
        int32_t v[8];
        std::memcpy(v, a.spans[0].data, sizeof(v));
        device.CopyTextureElement(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        break;
    }
    case kGfxCommandCopyTextureRegion:
    {
        int32_t v[14];
        std::memcpy(v, a.spans[0].data, sizeof(v));
        device.CopyTextureRegion(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13]);
        break;
    }
    case kGfxCommandInsertPluginEvent:
        device.InsertPluginEvent(Value<int32_t>(a, 0));
        break;
    case kGfxCommandDrawNullGeometry:
        device.DrawNullGeometry(Value<GfxPrimitiveType>(a, 0), Value<int32_t>(a, 1), Value<int32_t>(a, 2));
        break;
    case kGfxCommandDrawNullGeometryIndirect:
        device.DrawNullGeometryIndirect(Value<GfxPrimitiveType>(a, 0), Value<uint32_t>(a, 1), Value<uint32_t>(a, 2));
        break;
    case kGfxCommandDrawIndexedNullGeometry:
        device.DrawIndexedNullGeometry(Value<GfxPrimitiveType>(a, 0), RealBuffer(a.values[1]), Value<int32_t>(a, 2),
                                       Value<int32_t>(a, 3), Value<int32_t>(a, 4));
        break;
    case kGfxCommandDrawIndexedNullGeometryIndirect:
        device.DrawIndexedNullGeometryIndirect(Value<GfxPrimitiveType>(a, 0), RealBuffer(a.values[1]),
                                               Value<uint32_t>(a, 2), Value<uint32_t>(a, 3));
        break;
    case kGfxCommandResolveColorSurface:
        device.ResolveColorSurface(RealSurface(a.values[0]), RealSurface(a.values[1]));
        break;
    case kGfxCommandCopySurfaceRecord:
    {
        SurfaceRecord* destination = RealSurface(a.values[0]);
        const SurfaceRecord* source = RealSurface(a.values[1]);
        if (destination != nullptr && source != nullptr)
            device.CopySurfaceRecord(destination, source);
        break;
    }
    case kGfxCommandDiscardContents:
        if (SurfaceRecord* real = RealSurface(a.values[0]))
            device.DiscardContents(real);
        break;
    case kGfxCommandBeginRenderPassImpl:
    {
        RenderPassSetup setup(kMemGfxThread);
        if (RebuildRenderPassSetup(a, setup))
            device.BeginRenderPass(setup);
        break;
    }
    case kGfxCommandNextSubPassImpl:
        device.NextSubPass();
        stream.ReleaseRead();
        break;
    case kGfxCommandEndRenderPassImpl:
        device.EndRenderPass();
        stream.ReleaseRead();
        break;
    case kGfxCommandDestroyShaderVariantProgram:
        device.DestroyShaderVariantProgram(Pointer<ShaderVariantProgram>(a, 0));
        break;
    case kGfxCommandSetTextureName:
        if (const char* name = StreamName(a.spans[1]))
            device.SetTextureName(FromSpan<TextureID>(a.spans[0], 0), name);
        break;
    case kGfxCommandSetRenderSurfaceName:
        if (const char* name = StreamName(a.spans[1]))
            device.SetRenderSurfaceName(RealSurface(FromSpan<uint64_t>(a.spans[0], 0)), name);
        break;
    case kGfxCommandSetBufferName:
        if (const char* name = StreamName(a.spans[1]))
            device.SetBufferName(RealBuffer(FromSpan<uint64_t>(a.spans[0], 0)), name);
        break;
    case kGfxCommandInsertGPUFence:
    case kGfxCommandWaitOnGPUFence:
    {
        GPUFence* fence = Pointer<GPUFence>(a, 0);
        if (id == kGfxCommandInsertGPUFence)
            device.InsertGPUFence(fence, Value<int32_t>(a, 1));
        else
            device.WaitOnGPUFence(fence, Value<int32_t>(a, 1));
        DropCommandFenceReference(device, fence);
        stream.ReleaseRead();
        break;
    }
    case kGfxCommandCreateComputeProgram:
        Pointer<ClientComputeProgram>(a, 0)->SetReal(device.CreateComputeProgram(
            static_cast<const uint8_t*>(a.spans[0].data), static_cast<size_t>(a.values[1])));
        break;
    case kGfxCommandDestroyComputeProgram:
        if (ClientComputeProgram* program = Pointer<ClientComputeProgram>(a, 0))
        {
            ComputeProgramHandle real = program->Real();
            if (real != nullptr)
                device.DestroyComputeProgram(real);
            DeleteLabelled(program, kMemGfxThread);
        }
        break;
    case kGfxCommandResolveComputeProgramResources:
    {
        auto* resources = reinterpret_cast<ComputeProgramResources*>(FromSpan<uintptr_t>(a.spans[0], 8));
        if (resources != nullptr)
            device.ResolveComputeProgramResources(
                RealProgramOf(reinterpret_cast<ComputeProgramHandle>(FromSpan<uintptr_t>(a.spans[0], 0))), *resources,
                reinterpret_cast<void*>(FromSpan<uintptr_t>(a.spans[0], 16)),
                reinterpret_cast<void*>(FromSpan<uintptr_t>(a.spans[0], 24)), FromSpan<uint32_t>(a.spans[0], 32) != 0);
        PostSignal();
        break;
    }
    case kGfxCommandCreateComputeConstantBuffers:
    {
        const auto count = static_cast<uint32_t>(a.values[0]);
        uint32_t sizes[16] = {};
        ConstantBufferHandle real[16] = {};
        for (uint32_t i = 0; i < count; ++i)
            sizes[i] = Pointer<ClientConstantBuffer>(a, 1 + i)->size;
        device.CreateComputeConstantBuffers(count, sizes, real);
        for (uint32_t i = 0; i < count; ++i)
            Pointer<ClientConstantBuffer>(a, 1 + i)->SetReal(real[i]);
        break;
    }
    case kGfxCommandDestroyComputeConstantBuffers:
    {
        const auto count = static_cast<uint32_t>(a.values[0]);
        ConstantBufferHandle real[16] = {};
        for (uint32_t i = 0; i < count; ++i)
        {
            if (ClientConstantBuffer* buffer = Pointer<ClientConstantBuffer>(a, 1 + i))
            {
                real[i] = buffer->Real();
                DeleteLabelled(buffer, kMemGfxThread);
            }
        }
        device.DestroyComputeConstantBuffers(count, real);
        break;
    }
    case kGfxCommandUpdateComputeConstantBuffers:
    {
        const auto count = static_cast<uint32_t>(a.values[0]);
        ConstantBufferHandle real[16] = {};
        uint32_t sizes[16] = {};
        uint32_t offsets[16] = {};
        int32_t bindPoints[16] = {};
        for (uint32_t i = 0; i < count; ++i)
        {
            const ClientConstantBuffer* buffer = Pointer<ClientConstantBuffer>(a, 2 + 4 * i);
            real[i] = buffer != nullptr ? buffer->Real() : nullptr;
            sizes[i] = Value<uint32_t>(a, 3 + 4 * i);
            offsets[i] = Value<uint32_t>(a, 4 + 4 * i);
            bindPoints[i] = Value<int32_t>(a, 5 + 4 * i);
        }
        device.UpdateComputeConstantBuffers(count, real, Value<uint32_t>(a, 1),
                                            static_cast<const uint8_t*>(a.spans[0].data), sizes, offsets, bindPoints);
        break;
    }
    case kGfxCommandUpdateComputeResources:
        ReplayComputeResources(device, a);
        break;
    case kGfxCommandReservedComputeOperation:
        device.ReservedComputeOperation(RealProgramOf(Pointer<ComputeProgramOpaque>(a, 0)));
        break;
    case kGfxCommandDispatchComputeProgram:
        device.DispatchComputeProgram(RealProgramOf(Pointer<ComputeProgramOpaque>(a, 0)), Value<int32_t>(a, 1),
                                      Value<int32_t>(a, 2), Value<int32_t>(a, 3));
        break;
    case kGfxCommandDispatchComputeProgramIndirect:
        device.DispatchComputeProgramIndirect(RealProgramOf(Pointer<ComputeProgramOpaque>(a, 0)),
                                              Value<uint32_t>(a, 1), Value<uint32_t>(a, 2));
        break;
    case kGfxCommandSetComputeProgramName:
        if (const char* name = StreamName(a.spans[1]))
            device.SetComputeProgramName(
                RealProgramOf(reinterpret_cast<ComputeProgramHandle>(FromSpan<uintptr_t>(a.spans[0], 0))), name);
        break;
    case kGfxCommandSetGpuProgramName:
        if (const char* name = StreamName(a.spans[1]))
            device.SetGpuProgramName(reinterpret_cast<GpuProgram*>(FromSpan<uintptr_t>(a.spans[0], 0)), name);
        break;
    case kGfxCommandSetComputeBufferData:
        device.SetComputeBufferData(RealBuffer(a.values[0]), a.values[1] != 0 ? a.spans[0].data : nullptr,
                                    static_cast<size_t>(a.values[1]), static_cast<size_t>(a.values[2]));
        break;
    case kGfxCommandGetComputeBufferData:
        device.GetComputeBufferData(RealBuffer(a.values[0]), Pointer<void>(a, 1), static_cast<size_t>(a.values[2]),
                                    static_cast<size_t>(a.values[3]));
        PostSignal();
        break;
    case kGfxCommandSetComputeBufferCounterValue:
        device.SetComputeBufferCounterValue(RealBuffer(a.values[0]), Value<uint32_t>(a, 1));
        break;
    case kGfxCommandCopyComputeBufferCount:
        device.CopyComputeBufferCount(RealBuffer(a.values[0]), RealBuffer(a.values[1]), Value<uint32_t>(a, 2));
        break;
    case kGfxCommandSetRandomWriteTargetTexture:
        device.SetRandomWriteTargetTexture(Value<int32_t>(a, 0), Value<TextureID>(a, 1));
        break;
    case kGfxCommandSetRandomWriteTargetBuffer:
        device.SetRandomWriteTargetBuffer(Value<int32_t>(a, 0), Value<uint32_t>(a, 1));
        break;
    case kGfxCommandClearRandomWriteTargets:
        device.ClearRandomWriteTargets();
        break;
    case kGfxCommandReservedCommandOperation:
        device.ReservedCommandOperation(Value<uint32_t>(a, 0));
        break;
    case kGfxCommandSetStereoTarget:
        device.SetStereoTarget(Value<int32_t>(a, 0));
        break;
    case kGfxCommandBindDefaultBackBuffer:
        device.BindDefaultBackBuffer(Value<int32_t>(a, 0));
        break;
    case kGfxCommandScheduleAsyncUpload:
        device.ScheduleAsyncUpload(Value<int32_t>(a, 0), Value<int32_t>(a, 1), Value<int32_t>(a, 2));
        break;
    case kGfxCommandCreateSparseTexture:
    {
        const GfxSpan& block = a.spans[0];
        const SparseTextureTileSize size = device.CreateSparseTexture(
            FromSpan<int32_t>(block, 0), FromSpan<int32_t>(block, 4), FromSpan<int32_t>(block, 8),
            FromSpan<int32_t>(block, 12), FromSpan<int32_t>(block, 16));
        std::memcpy(reinterpret_cast<void*>(FromSpan<uintptr_t>(block, 24)), &size, sizeof(size));
        PostSignal();
        break;
    }
    case kGfxCommandOnContextChanged:
        device.OnContextChanged(Pointer<void>(a, 0));
        Pointer<ClientRenderSurface>(a, 1)->SetReal(device.GetBackBufferColorSurface());
        Pointer<ClientRenderSurface>(a, 2)->SetReal(device.GetBackBufferDepthSurface());
        PostSignal();
        break;
    case kGfxCommandSendVRDeviceEvent:
        device.SendVRDeviceEvent(FromSpan<int32_t>(a.spans[0], 0), FromSpan<int32_t>(a.spans[0], 4));
        break;
    case kGfxCommandWaitForAsyncUpload:
        device.WaitForAsyncUpload(Value<int32_t>(a, 0), reinterpret_cast<void*>(FromSpan<uintptr_t>(a.spans[0], 0)),
                                  FromSpan<uint32_t>(a.spans[0], 8), Value<int32_t>(a, 1));
        break;
    case kGfxCommandSetShaderPropertiesCopied:
    {
        // A view over the stream's bytes, gone with this case.
        ShaderValueBlock properties(kMemGfxThread);
        if (properties.InitFromFlattened(a.spans[0].data, a.spans[0].size))
            device.SetShaderPropertiesCopied(properties);
        else
            WorkerError("Gfx command carries a property sheet that does not hold together");
        break;
    }
    case kGfxCommandDeleteTexture:
        device.DeleteTexture(Value<TextureID>(a, 0));
        break;
    case kGfxCommandBeginFrame:
        device.BeginFrame();
        break;
    case kGfxCommandEndFrame:
        device.EndFrame();
        break;
    case kGfxCommandPresentFrame:
    {
        const GfxSpan& block = a.spans[0];
        const int32_t interval = FromSpan<int32_t>(block, 4);
        if (interval == -1)
            device.PresentFrame();
        else
            device.PresentFrameWithInterval(interval);
        if (FromSpan<uint8_t>(block, 0) != 0)
            m_FrameSemaphore.Signal();
        stream.ReleaseRead();
        break;
    }
    case kGfxCommandFlush:
        device.Flush();
        break;
    case kGfxCommandFinishRendering:
        device.FinishRendering();
        PostSignal();
        break;
    case kGfxCommandInsertCPUFence:
    {
        uint32_t fence = m_ExecutedCPUFence.load(std::memory_order_relaxed) + 1;
        if (fence == 0)
            fence = 1;
        m_ExecutedCPUFence.store(fence, std::memory_order_release);
        m_FenceSemaphore.Signal();
        break;
    }
    case kGfxCommandResetFrameStats:
        device.ResetFrameStats();
        break;
    case kGfxCommandBeginFrameStats:
        device.BeginFrameStats();
        ResetWorkerWaitMicroseconds();
        break;
    case kGfxCommandEndFrameStats:
    {
        device.EndFrameStats();
        DrawStatistics& stats = device.GetFrameStats();
        const double waited = double(TicksToNanoseconds(uint64_t(GetWorkerWaitMicroseconds()))) * 1e-9;
        stats.timing.accumulated = static_cast<float>(stats.timing.accumulated - waited);
        break;
    }
    case kGfxCommandSaveStats:
        device.SaveStats();
        break;
    case kGfxCommandRestoreStats:
        device.RestoreStats();
        break;
    case kGfxCommandSynchronizeStats:
    {
        Mutex::AutoLock lock(m_StatsMutex);
        m_Stats = device.GetFrameStats();
        break;
    }
    case kGfxCommandQuit:
        m_SignalSemaphore.Signal();
        break;
    case kGfxCommandCreateBuffer:
    {
        ClientDeviceBuffer* buffer = ClientDeviceBuffer::FromStreamRecord(a.values[0]);
        const void* data = a.values[1] != 0 ? a.spans[0].data : nullptr;
        buffer->SetReal(device.CreateBuffer(buffer->desc, data, Value<uint32_t>(a, 2)));
        break;
    }
    case kGfxCommandDeleteBuffer:
    {
        ClientDeviceBuffer* buffer = ClientDeviceBuffer::FromStreamRecord(a.values[0]);
        if (buffer->Real() != nullptr)
            device.DeleteBuffer(buffer->Real());
        DeleteLabelled(buffer, kMemGfxThread);
        break;
    }
    case kGfxCommandUpdateBuffer:
    {
        const GfxSpan& head = a.spans[0];
        const void* data = FromSpan<uint32_t>(head, 12) != 0 ? a.spans[1].data : nullptr;
        device.UpdateBuffer(RealBuffer(FromSpan<uint64_t>(head, 0)), data, FromSpan<uint32_t>(head, 8));
        break;
    }
    case kGfxCommandEndBufferWrite:
    {
        const GfxSpan& head = a.spans[0];
        DeviceBuffer* real = RealBuffer(FromSpan<uint64_t>(head, 0));
        const uint64_t offset = FromSpan<uint64_t>(head, 8);
        const uint64_t size = FromSpan<uint64_t>(head, 16);
        const uint64_t capacity = real != nullptr ? real->desc.size : 0;
        if (offset > capacity || size > capacity || offset + size > capacity)
        {
            WorkerError("Illegal offset/size in BeginBufferWrite()");
            break;
        }
        if (void* target = device.BeginBufferWrite(real, static_cast<size_t>(offset), static_cast<size_t>(size)))
        {
            std::memcpy(target, a.spans[1].data, static_cast<size_t>(size));
            device.EndBufferWrite(real, static_cast<size_t>(size));
        }
        break;
    }
    case kGfxCommandDrawBuffers:
    {
        const GfxSpan& head = a.spans[0];
        const uint32_t streamCount = FromSpan<uint32_t>(head, 12);
        const uint32_t rangeCount = FromSpan<uint32_t>(head, 16);
        CommandScratch<VertexStreamSource, 8> streams(streamCount);
        ReadStreamRecords(a.spans[1], streamCount, streams.data());
        CommandScratch<DrawBuffersRange, 8> ranges(rangeCount);
        if (rangeCount > 0)
            std::memcpy(ranges.data(), a.spans[2].data, sizeof(DrawBuffersRange) * rangeCount);
        device.DrawBuffers(RealBuffer(FromSpan<uint64_t>(head, 0)), FromSpan<uint32_t>(head, 8), streams.data(),
                           static_cast<int32_t>(streamCount), ranges.data(), static_cast<int32_t>(rangeCount),
                           FromSpan<VertexDeclaration*>(head, 24), FromSpan<uint32_t>(head, 32));
        break;
    }
    case kGfxCommandDrawBuffersIndirect:
    {
        const GfxSpan& head = a.spans[0];
        const uint32_t streamCount = FromSpan<uint32_t>(head, 8);
        CommandScratch<VertexStreamSource, 8> streams(streamCount);
        ReadStreamRecords(a.spans[1], streamCount, streams.data());
        device.DrawBuffersIndirect(RealBuffer(FromSpan<uint64_t>(head, 0)), streams.data(),
                                   static_cast<int32_t>(streamCount), FromSpan<VertexDeclaration*>(head, 16),
                                   FromSpan<uint32_t>(head, 24), static_cast<GfxPrimitiveType>(FromSpan<int32_t>(head, 28)),
                                   FromSpan<uint32_t>(head, 32), FromSpan<uint32_t>(head, 36));
        stream.ReleaseRead();
        break;
    }
    case kGfxCommandSetRenderTargetsImpl:
    {
        RenderTargetSetup setup = FromSpan<RenderTargetSetup>(a.spans[0]);
        for (int i = 0; i < setup.colorCount && i < RenderTargetSetup::kMaxColorTargets; ++i)
        {
            SurfaceRecord* real = RealSurface(reinterpret_cast<uint64_t>(setup.color[i]));
            setup.color[i] = real != nullptr ? real : device.GetBackBufferColorSurface();
        }
        SurfaceRecord* depth = RealSurface(reinterpret_cast<uint64_t>(setup.depth));
        setup.depth = depth != nullptr ? depth : device.GetBackBufferDepthSurface();
        device.SetRenderTargets(setup);
        break;
    }
    case kGfxCommandSetBackBufferColorDepthSurface:
        device.SetBackBufferColorDepthSurface(RealSurface(a.values[0]), RealSurface(a.values[1]));
        break;
    case kGfxCommandAllocRenderSurface:
        Pointer<ClientRenderSurface>(a, 0)->SetReal(device.AllocRenderSurface(a.values[1] != 0));
        break;
    case kGfxCommandDeallocRenderSurface:
    {
        ClientRenderSurface* surface = Pointer<ClientRenderSurface>(a, 0);
        if (surface->Real() != nullptr)
            device.DeallocRenderSurface(surface->Real());
        FreeClientRenderSurface(surface);
        break;
    }
    case kGfxCommandCreateColorRenderSurfacePlatform:
    case kGfxCommandCreateDepthRenderSurfacePlatform:
    {
        ClientRenderSurface* surface = Pointer<ClientRenderSurface>(a, 0);
        SurfaceRecord* real = surface != nullptr ? surface->Real() : nullptr;
        if (real == nullptr)
            break;
        // The fields of the call, not the record's now: the main thread owns those.
        std::memcpy(real, a.spans[0].data, sizeof(SurfaceRecord));
        const bool made = id == kGfxCommandCreateColorRenderSurfacePlatform
                              ? device.CreateColorRenderSurfacePlatform(real, Value<int32_t>(a, 1))
                              : device.CreateDepthRenderSurfacePlatform(real, Value<int32_t>(a, 1));
        if (!made)
        {
            real->flags |= kSurfaceNoStorage;
            surface->flags |= kSurfaceNoStorage;
        }
        break;
    }
    case kGfxCommandDestroyRenderSurfacePlatform:
        if (SurfaceRecord* real = RealSurface(a.values[0]))
            device.DestroyRenderSurfacePlatform(real);
        break;
    case kGfxCommandReleaseThreadOwnership:
        device.AcquireThreadOwnership();
        SetRealGfxDeviceThread(CurrentThreadId());
        PostOwnershipSignal();
        break;
    case kGfxCommandAcquireThreadOwnership:
        device.ReleaseThreadOwnership();
        PostOwnershipSignal();
        break;
    case kGfxCommandCreateGpuProgram:
        ProcessGpuProgramCreateRequests(m_GpuProgramQueue, device);
        break;
    case kGfxCommandDestroyGpuProgram:
        device.DestroyGpuProgram(Pointer<GpuProgram>(a, 0));
        break;
    case kGfxCommandActivateDisplay:
        device.ActivateDisplay(Value<int32_t>(a, 0));
        Pointer<ClientRenderSurface>(a, 1)->SetReal(device.GetBackBufferColorSurface());
        Pointer<ClientRenderSurface>(a, 2)->SetReal(device.GetBackBufferDepthSurface());
        break;
    case kGfxCommandEndOfDisplayList:
        stream.ReleaseRead();
        break;
    case kGfxCommandSetShadersMainThread:
        ExecuteSetShaders(a);
        break;
    case kGfxCommandCallDisplayList:
        ExecuteCallDisplayList(a);
        break;
    case kGfxCommandReleaseTransientChunk:
        ReleaseTransientChunk(a);
        stream.ReleaseRead();
        break;
    case kGfxCommandDrawTransientChunk:
        DrawTransientChunk(a);
        break;
    case kGfxCommandAdvanceTransientGeometryFrame:
        device.AdvanceTransientGeometryFrame(Value<uint32_t>(a, 0));
        break;
    case kGfxCommandExecuteSecondaryStream:
        ExecuteSecondaryStream(Pointer<SecondaryCommandStream>(a, 0));
        break;
    case kGfxCommandEndSecondaryStream:
        ClientDeviceRegistry::ReleaseClientDevice(Pointer<GfxCommandRecorder>(a, 0));
        break;
    default:
    {
        // Read in step by the table; its replay belongs to a later device part.
        const EngineString message =
            PrintfToString("Gfx command not replayed: %d (%s)", static_cast<int>(id), GetGfxCommandName(id));
        WorkerError(message.c_str());
        break;
    }
    }
}

void GfxDeviceWorker::PostSignal()
{
    // A job's synchronous call waits on its own stream's signal, so that it
    // never wakes the main thread's wait.
    if (m_DispatchingSecondary != nullptr)
        m_DispatchingSecondary->PostSignal();
    else
        m_SignalSemaphore.Signal();
}

void GfxDeviceWorker::PostOwnershipSignal()
{
    // Only the main client waits for a hand-over.
    if (m_DispatchingSecondary == nullptr)
        m_SignalSemaphore.Signal();
}

void GfxDeviceWorker::ExecuteSecondaryStream(SecondaryCommandStream* stream)
{
    if (stream == nullptr)
        return;
    SecondaryCommandStream* outer = m_DispatchingSecondary;
    m_DispatchingSecondary = stream;
    // The job writes while the worker reads: the reader sleeps until it publishes.
    while (DispatchCommand(*stream) == 0)
    {
    }
    m_DispatchingSecondary = outer;
}

void GfxDeviceWorker::ReleaseTransientChunk(const GfxCommandArgs& a)
{
    m_HasTransientChunk = false;
    GfxDevice& device = *m_RealDevice;
    if (!device.IsValidState())
        return; // the streamed bytes were consumed with the command
    TransientGeometryBuffer* buffer = device.GetTransientGeometryBuffer();
    const GfxSpan& head = a.spans[0];
    const uint32_t vertexStride = FromSpan<uint32_t>(head, 0);
    const uint32_t indexStride = FromSpan<uint32_t>(head, 4);
    const uint32_t vertexCount = FromSpan<uint32_t>(head, 8);
    const uint32_t indexCount = FromSpan<uint32_t>(head, 12);
    const auto topology = static_cast<GfxPrimitiveType>(FromSpan<uint32_t>(head, 16));
    if (buffer == nullptr ||
        !buffer->GetChunk(vertexStride, vertexCount, indexStride, indexCount, topology, m_TransientChunk))
        return;
    uint32_t span = 1;
    if (vertexCount != 0)
    {
        const GfxSpan& vertices = a.spans[span++];
        if (m_TransientChunk.vertices != nullptr && vertices.size != 0)
            std::memcpy(m_TransientChunk.vertices, vertices.data, static_cast<size_t>(vertices.size));
    }
    if (indexCount != 0)
    {
        const GfxSpan& indices = a.spans[span];
        if (m_TransientChunk.indices != nullptr && indices.size != 0)
            std::memcpy(m_TransientChunk.indices, indices.data, static_cast<size_t>(indices.size));
    }
    buffer->ReleaseChunk(m_TransientChunk, vertexCount, indexCount);
    std::memcpy(m_TransientChunkClientDescriptor, static_cast<const uint8_t*>(head.data) + 24,
                kTransientChunkDescriptorSize);
    m_HasTransientChunk = true;
}

void GfxDeviceWorker::DrawTransientChunk(const GfxCommandArgs& a)
{
    GfxDevice& device = *m_RealDevice;
    const GfxSpan& head = a.spans[0];
    // Only the chunk the client released last is in the real buffer.
    if (!device.IsValidState() || !m_HasTransientChunk ||
        std::memcmp(m_TransientChunkClientDescriptor, static_cast<const uint8_t*>(head.data) + 16,
                    kTransientChunkDescriptorSize) != 0)
        return;
    TransientGeometryBuffer* buffer = device.GetTransientGeometryBuffer();
    if (buffer == nullptr)
        return;
    const uint32_t count = FromSpan<uint32_t>(head, 40);
    CommandScratch<DrawBuffersRange, 8> records(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        records[i] = DrawBuffersRange{};
        std::memcpy(&records[i], static_cast<const uint8_t*>(a.spans[1].data) + size_t(i) * kTransientDrawRecordSize,
                    kTransientDrawRecordSize);
    }
    buffer->DrawChunk(m_TransientChunk, FromSpan<uint32_t>(head, 0), FromSpan<uint32_t>(head, 4),
                      FromSpan<VertexDeclaration*>(head, 8), count != 0 ? records.data() : nullptr,
                      static_cast<int32_t>(count));
}

void GfxDeviceWorker::WaitForSignal()
{
    m_SignalSemaphore.WaitForSignal();
}

void GfxDeviceWorker::WaitForFrameSemaphore()
{
    m_FrameSemaphore.WaitForSignal();
}

void GfxDeviceWorker::WaitOnCPUFence(uint32_t fence)
{
    while (static_cast<int32_t>(fence - m_ExecutedCPUFence.load(std::memory_order_acquire)) > 0)
        m_FenceSemaphore.WaitForSignal();
}

void GfxDeviceWorker::GetStats(DrawStatistics& out)
{
    Mutex::AutoLock lock(m_StatsMutex);
    out = m_Stats;
}

GpuProgramCreateRequest* QueueGpuProgramCreateRequest(LockFreeQueue* queue, ShaderGpuProgramType type,
                                                      const uint8_t* code, size_t codeSize,
                                                      GpuProgramCreateParams& params, GpuProgram** result)
{
    auto* request = new (kMemTempJobAlloc, 16, __FILE__, __LINE__) GpuProgramCreateRequest{
        type, dynamic_array<uint8_t>(kMemDynamicArray), &params, result, {}, {false}};
    request->source.resize_uninitialized(codeSize);
    if (codeSize > 0)
        std::memcpy(request->source.data(), code, codeSize);
    auto* node = static_cast<LockFreeQueueNode*>(AllocateLabelled(sizeof(LockFreeQueueNode), kMemThread, 16,
                                                                   __FILE__, __LINE__));
    new (node) LockFreeQueueNode();
    node->StorePayload(0, request);
    queue->Enqueue(node);
    return request;
}

void ProcessGpuProgramCreateRequests(LockFreeQueue* queue, GfxDevice& device)
{
    while (!queue->IsEmpty())
    {
        LockFreeQueueNode* node = queue->Dequeue();
        if (node == nullptr)
            break;
        auto* request = static_cast<GpuProgramCreateRequest*>(node->LoadPayload(0));
        *request->result =
            device.CreateGpuProgram(request->type, request->source.data(), request->source.size(), *request->params);
        request->completed.store(true, std::memory_order_release);
        request->done.Signal();
        FreeMemory(node, kMemThread);
    }
}

void DestroyGpuProgramRequestQueue(LockFreeQueue* queue)
{
    if (queue != nullptr)
        DestroyLockFreeQueue(queue, kMemThread);
}

void GfxDeviceWorker::ExecuteSetShaders(const GfxCommandArgs& a)
{
    const GfxSpan& header = a.spans[0];
    GpuProgram* programs[kShaderTypeCount];
    const GpuProgramReflection* layouts[kShaderTypeCount];
    const uint8_t* values[kShaderTypeCount];
    uint32_t valueSpan = 1;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        programs[stage] = FromSpan<GpuProgram*>(header, stage * 8);
        layouts[stage] = FromSpan<const GpuProgramReflection*>(header, (kShaderTypeCount + stage) * 8);
        values[stage] = programs[stage] != nullptr ? static_cast<const uint8_t*>(a.spans[valueSpan++].data) : nullptr;
    }
    if (auto* threadable = dynamic_cast<ThreadCapableGfxDevice*>(m_RealDevice))
        threadable->SetShadersThreadable(programs, layouts, values);
    m_RealDevice->ClearMatrixChangedFlags();
}

void GfxDeviceWorker::ExecuteCallDisplayList(const GfxCommandArgs& a)
{
    RecordedDisplayList* list = RecordedDisplayList::FromStreamRecord(a.values[0]);
    if (list == nullptr)
        return;
    list->ApplyStreamedValues(a.spans);
    // The arguments are not read again: the list's commands reuse them.
    ReplayRecordedBlock(*list, m_ReadContext, m_Args);
    // The recorder took this reference for the call.
    list->Release();
}

void GfxDeviceWorker::ReplayRecordedBlock(const RecordedDisplayList& list, GfxStreamReadContext& context,
                                          GfxCommandArgs& args)
{
    RingStreamBuffer view(list.GetData(), list.GetSize());
    // A list ends with EndOfDisplayList; a view that runs out ends the read too.
    while (DispatchCommandWith(view, context, args) == 0)
    {
    }
}

void GfxDeviceWorker::CallRecordedBlock(const RecordedDisplayList& list)
{
    GfxStreamReadContext context(kMemDynamicArray);
    GfxCommandArgs args;
    ReplayRecordedBlock(list, context, args);
}
