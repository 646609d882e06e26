#include "Runtime/GfxDevice/threaded/GfxJobClientDevices.h"

#include "Runtime/GfxDevice/ClientDeviceRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/threaded/GfxClientTransientBuffer.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecorder.h"
#include "Runtime/GfxDevice/threaded/GfxCommandTable.h"
#include "Runtime/GfxDevice/threaded/GfxStreamBlockPool.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threading/JobSystem.h"

SecondaryCommandStream::SecondaryCommandStream() : BlockStreamBuffer(kMemGfxThread)
{
    Reset(StreamBlockPool::kBlockSize, &StreamBlockPool::Allocate, &StreamBlockPool::Free);
}

void SecondaryCommandStream::ReleaseBlocks()
{
    Reset(StreamBlockPool::kBlockSize, &StreamBlockPool::Allocate, &StreamBlockPool::Free);
}

void ExecuteAsyncJob(void* data)
{
    AsyncRenderJob* job = static_cast<AsyncRenderJob*>(data);
    GfxDevice* previous = GetGfxDeviceInThreadSlot();
    auto* secondary = static_cast<GfxCommandRecorder*>(job->command->device);
    SetGfxDeviceForThread(secondary);
    if (auto* transient = static_cast<ClientTransientGeometryBuffer*>(secondary->GetTransientGeometryBuffer()))
        transient->SetOwnerThread(CurrentThreadId());
    secondary->RecordRenderStateRefresh();
    job->callback(job->command, job->userData);
    job->command->OnComplete();
    // From here on the worker may hand the device to another job.
    secondary->EndSecondaryStream();
    job->command->device = nullptr;
    SetGfxDeviceForThread(previous);
    FreeMemory(job, kMemTempJobAlloc);
}

SecondaryCommandStream* GfxCommandRecorder::GetSecondaryStream() const
{
    return m_IsSecondaryClient ? static_cast<SecondaryCommandStream*>(m_MainStream) : nullptr;
}

void GfxCommandRecorder::RecordRenderStateRefresh()
{
    // Recorded whatever the client's copy says: the real device's value may differ.
    const bool invert = GetInvertProjectionMatrix();
    if (m_Serialize)
        RecordBool(kGfxCommandSetInvertProjectionMatrix, invert);
    else if (m_RealDevice != nullptr)
        m_RealDevice->SetInvertProjectionMatrix(invert);
    SetInvertCulling(GetInvertCulling());
    SetForceCullMode(GetForceCullMode());
    float bias = 0.0f;
    float slopeBias = 0.0f;
    GetUserDepthBias(bias, slopeBias);
    SetUserDepthBias(bias, slopeBias);
    SetSRGBWrite(m_SRGBWrite);
}

void GfxCommandRecorder::EndSecondaryStream()
{
    if (m_CurrentStream == nullptr)
        return;
    RecordValues(kGfxCommandEndSecondaryStream, {reinterpret_cast<uint64_t>(this)}, true);
}

void GfxCommandRecorder::CleanUpThroughStreamOf(GfxCommandRecorder* main)
{
    RingStreamBuffer* own = m_CurrentStream;
    const bool serialize = m_Serialize;
    if (main != nullptr && main->m_CurrentStream != nullptr && main->m_Serialize)
        m_CurrentStream = main->m_CurrentStream;
    else
        m_Serialize = false;
    DestroyHelpers();
    m_CurrentStream = own;
    m_Serialize = serialize;
}

void GfxCommandRecorder::AdvanceTransientGeometryFrame(uint32_t frame)
{
    GfxDevice::AdvanceTransientGeometryFrame(frame);
    // Stays in order with the chunks the worker builds, also inside an ownership bracket.
    if (m_Threaded && m_CurrentStream != nullptr)
        RecordValues(kGfxCommandAdvanceTransientGeometryFrame, {frame}, true);
    else if (m_RealDevice != nullptr)
        m_RealDevice->AdvanceTransientGeometryFrame(frame);
}

void GfxCommandRecorder::CopyContextDataFrom(const GfxDevice& source)
{
    if (&source == this)
        return;
    GfxDevice::CopyContextDataFrom(source);
    // The job binds its own targets; what this client bound before is not its state.
    for (ClientRenderSurface*& surface : m_BoundColorSurfaces)
        surface = nullptr;
    m_BoundDepthSurface = nullptr;
    m_BoundColorCount = 0;
    m_SRGBWrite = const_cast<GfxDevice&>(source).GetSRGBWrite();
}

void GfxCommandRecorder::ExecuteAsync(int32_t count, AsyncRenderFunction function, AsyncRenderCommand** commands,
                                      void* userData, const JobSyncPoint* dependency)
{
    const int mode = GetGfxThreadingMode();
    if (!m_Serialize || (mode != kGfxThreadingModeLegacyJobs && mode != kGfxThreadingModeNativeJobs) ||
        m_CurrentStream == nullptr)
    {
        GfxDevice::ExecuteAsync(count, function, commands, userData, dependency);
        return;
    }
    const JobSyncPoint after = dependency != nullptr ? *dependency : JobSyncPoint();
    for (int32_t i = 0; i < count; ++i)
    {
        auto* job = new (kMemTempJobAlloc, 16, __FILE__, __LINE__) AsyncRenderJob{function, commands[i], userData, 0};
        GfxCommandRecorder* secondary = ClientDeviceRegistry::AcquireClientDevice(m_Worker);
        secondary->CopyContextDataFrom(*this);
        commands[i]->device = secondary;
        RecordValues(kGfxCommandExecuteSecondaryStream, {reinterpret_cast<uint64_t>(secondary->GetSecondaryStream())}, false);
        // Submitted at once: the first jobs run while the later ones are set up.
        AddAsyncJob(&ExecuteAsyncJob, job, after);
    }
    // The jobs' streams run on the real device between this device's commands.
    RecordRenderStateRefresh();
    m_CurrentStream->PublishWritten();
}
