#include "Runtime/Profiling/ThreadProfilerStream.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxTimerQuery.h"
#include "Runtime/Profiling/ProfilerDataFormat.h"
#include "Runtime/Profiling/ProfilerDispatcher.h"

ThreadProfilerStream::ThreadProfilerStream(uint64_t threadId, ProfilerDispatcher* dispatcher, MemoryLabel label)
    : ProfilerStreamWriter(threadId, true, true),
      m_Counter(0), m_GPUQueries{dynamic_array<GPUQueryEntry>(label), dynamic_array<GPUQueryEntry>(label),
                                 dynamic_array<GPUQueryEntry>(label)},
      m_CurrentGPUList(0), m_FreeQueries(label), m_Dispatcher(dispatcher), m_Label(label)
{
}

ThreadProfilerStream::~ThreadProfilerStream()
{
    ReleaseGPUQueries();
    WriteGuard guard(*this);
    SubmitCurrentBlock();
}

ProfilerBlock* ThreadProfilerStream::AcquireBlock(uint32_t size)
{
    return m_Dispatcher->AcquireBlock(size);
}

void ThreadProfilerStream::SubmitBlock(ProfilerBlock* block)
{
    m_Dispatcher->SubmitBlock(block);
}

uint32_t ThreadProfilerStream::WriteCounterRecord()
{
    if (!Reserve(kProfilerCounterRecordSize))
        return 0;
    ++m_Counter;
    Put(static_cast<uint16_t>(kProfilerRecordCounter));
    Put(m_Counter);
    return m_Counter;
}

void ThreadProfilerStream::BeginGPUSample(uint8_t byte)
{
    const uint32_t sampleId = WriteCounterRecord();
    GfxTimerQuery* query = nullptr;
    if (!m_FreeQueries.empty())
    {
        query = m_FreeQueries.back();
        m_FreeQueries.pop_back();
    }
    else if (GfxDevice* device = GetGfxDeviceForThread())
    {
        query = device->CreateGpuProfilerContext();
    }
    // Without a device, or a device without timing samples: the GPU sample is skipped.
    if (query == nullptr)
        return;
    if (!m_GPUQueries[m_CurrentGPUList].push_back(GPUQueryEntry{query, sampleId, byte}))
    {
        m_FreeQueries.push_back(query);
        return;
    }
    query->Issue();
}

void ThreadProfilerStream::BeginFrameGPUTiming()
{
    if (GfxDevice* device = GetGfxDeviceForThread())
        device->BeginGpuProfilerFrame();
    BeginGPUSample(0);
}

void ThreadProfilerStream::ResolveGPUSamples()
{
    if (!m_GPUQueries[m_CurrentGPUList].empty())
    {
        BeginGPUSample(0);
        if (GfxDevice* device = GetGfxDeviceForThread())
            device->EndGpuProfilerFrame();
    }
    const int oldest = (m_CurrentGPUList + 1) % 3;
    dynamic_array<GPUQueryEntry>& list = m_GPUQueries[oldest];
    for (const GPUQueryEntry& entry : list)
    {
        // No VR interface is installed in this player: read mode 3.
        const uint64_t result = entry.query->GetElapsed(3);
        const uint32_t elapsed =
            GfxTimerQuery::IsNoResult(result) ? kProfilerNoGPUResult : static_cast<uint32_t>(result / 1000);
        if (Reserve(kProfilerGPUResultRecordSize))
        {
            Put(static_cast<uint16_t>(kProfilerRecordGPUResult));
            Put(entry.sampleId);
            Put(elapsed);
            Put(entry.byte);
        }
        m_FreeQueries.push_back(entry.query);
    }
    list.clear();
    m_CurrentGPUList = oldest;
}

void ThreadProfilerStream::ReleaseGPUQueries()
{
    // Samples exist only when a device made them.
    GfxDevice* device = GetGfxDeviceForThread();
    for (dynamic_array<GPUQueryEntry>& list : m_GPUQueries)
    {
        for (const GPUQueryEntry& entry : list)
            if (device != nullptr)
                device->DestroyGpuProfilerContext(entry.query);
        list.clear();
    }
    for (GfxTimerQuery* query : m_FreeQueries)
        if (device != nullptr)
            device->DestroyGpuProfilerContext(query);
    m_FreeQueries.clear();
}
