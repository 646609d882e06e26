#include "Runtime/GfxDevice/GeometryJobs.h"

#include <cstdio>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Threading/JobSystem.h"

namespace
{
constexpr int kGraphicsJobsMode = 4;

uint64_t GreatestCommonDivisor(uint64_t a, uint64_t b)
{
    while (b != 0)
    {
        const uint64_t rest = a % b;
        a = b;
        b = rest;
    }
    return a;
}

uint64_t LeastCommonMultiple(uint64_t a, uint64_t b)
{
    return a / GreatestCommonDivisor(a, b) * b;
}

uint64_t RoundUp(uint64_t value, uint64_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

void ReportGeometryJobError(const char* message)
{
    LogMessage(message, 0, "", 0, kLogModeError, 0, 0, 0);
}
} // namespace

GeometryJobManager::GeometryJobManager(MemoryLabel label) : m_Entries(label)
{
    ClearPending();
}

void GeometryJobManager::ClearPending()
{
    m_Pending.device = nullptr;
    m_Pending.chunk = TransientGeometryChunk();
    m_Pending.vertexUnits = 0;
    m_Pending.indexUnits = 0;
}

uint32_t GeometryJobManager::GetIssued() const
{
    Mutex::AutoLock lock(const_cast<Mutex&>(m_Mutex));
    return m_Issued;
}

uint32_t GeometryJobManager::GetFinished() const
{
    Mutex::AutoLock lock(const_cast<Mutex&>(m_Mutex));
    return m_Finished;
}

void GeometryJobManager::ScheduleBufferGeometryJobs(GfxDevice& device, GeometryJobFunction function,
                                                    GeometryBufferJob* jobs, int32_t count, bool)
{
    if (function == nullptr || jobs == nullptr || count <= 0)
        return;
    JobBatchSubmitter submitter(kJobSubmitQueued, 64);
    if (!m_Entries.reserve(kMinimumEntries))
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        GeometryBufferJob& job = jobs[i];
        const uint32_t index = job.jobId & 0xFFFFFF;
        while (m_Entries.size() <= index)
        {
            GeometryJobEntry* entry = m_Entries.emplace_back();
            if (entry == nullptr)
                return;
            *entry = GeometryJobEntry{nullptr, nullptr, 0, 0, JobSyncPoint()};
        }
        GeometryJobEntry& entry = m_Entries[index];
        GeometryJobOutput& output = *job.output;
        output = GeometryJobOutput{nullptr, nullptr, 0, 0};
        // Without a client in front of the device the buffers given are its own.
        if (job.vertexBuffer != nullptr)
        {
            void* mapped = device.BeginBufferWrite(job.vertexBuffer, job.vertexOffset, job.vertexSize);
            if (mapped != nullptr)
            {
                entry.vertexBuffer = job.vertexBuffer;
                entry.vertexBytes = job.vertexSize;
            }
            output.vertices = mapped;
            output.vertexBytes = job.vertexSize;
        }
        if (job.indexBuffer != nullptr)
        {
            void* mapped = device.BeginBufferWrite(job.indexBuffer, job.indexOffset, job.indexSize);
            if (mapped != nullptr)
            {
                entry.indexBuffer = job.indexBuffer;
                entry.indexBytes = job.indexSize;
            }
            output.indices = mapped;
            output.indexBytes = job.indexSize;
        }
        submitter.QueueJob(entry.fence, function, &output);
    }
}

void GeometryJobManager::EndGeometryJob(GfxDevice& device, uint32_t index)
{
    if (index >= m_Entries.size())
        return;
    GeometryJobEntry& entry = m_Entries[index];
    if (entry.vertexBuffer == nullptr && entry.indexBuffer == nullptr)
        return;
    if (!entry.fence.IsEmpty())
        CompleteJobSyncPoint(entry.fence);
    // The whole mapped range counts as written.
    if (entry.vertexBuffer != nullptr)
        device.EndBufferWrite(entry.vertexBuffer, entry.vertexBytes);
    if (entry.indexBuffer != nullptr)
        device.EndBufferWrite(entry.indexBuffer, entry.indexBytes);
    entry.vertexBuffer = nullptr;
    entry.indexBuffer = nullptr;
}

void GeometryJobManager::EndAllGeometryJobs(GfxDevice& device)
{
    for (uint32_t index = 0; index < m_Entries.size(); ++index)
        EndGeometryJob(device, index);
    FinishPendingTransientChunk(device);
}

void GeometryJobManager::ScheduleTransientGeometryJobs(GfxDevice& device, GeometryJobForEachFunction function,
                                                       GeometryJobCleanupFunction cleanup,
                                                       GeometryJobPostFunction post, GeometryJobHeader* headers,
                                                       int32_t count, GfxPrimitiveType topology,
                                                       TransientGeometryChunk& outChunk)
{
    if (headers == nullptr || count <= 0)
        return;
    // Strides lay the jobs out and divide the totals: a stride of 0, or a
    // layout whose units do not fit the chunk record, is refused before
    // anything is reserved.
    uint64_t vertexMultiple = 1, indexMultiple = 1, vertexTotal = 0, indexTotal = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const GeometryJobHeader& header = headers[i];
        if (header.vertexStride == 0 || header.indexStride == 0)
        {
            ReportGeometryJobError("ScheduleDynamicVBOGeometryJobs: a geometry job has a vertex or index stride of 0");
            return;
        }
        vertexMultiple = LeastCommonMultiple(vertexMultiple, header.vertexStride);
        indexMultiple = LeastCommonMultiple(indexMultiple, header.indexStride);
        if (vertexMultiple > UINT32_MAX || indexMultiple > UINT32_MAX)
        {
            ReportGeometryJobError("ScheduleDynamicVBOGeometryJobs: the geometry jobs' layout does not fit a chunk");
            return;
        }
        vertexTotal = RoundUp(vertexTotal, header.vertexStride) + uint64_t(header.vertexCount) * header.vertexStride;
        indexTotal = RoundUp(indexTotal, header.indexStride) + uint64_t(header.indexCount) * header.indexStride;
    }
    const uint64_t vertexUnits = (vertexTotal + vertexMultiple - 1) / vertexMultiple;
    const uint64_t indexUnits = (indexTotal + indexMultiple - 1) / indexMultiple;
    if (vertexUnits > UINT32_MAX || indexUnits > UINT32_MAX)
    {
        ReportGeometryJobError("ScheduleDynamicVBOGeometryJobs: the geometry jobs' layout does not fit a chunk");
        return;
    }

    FinishPendingTransientChunk(device);

    outChunk = TransientGeometryChunk();
    TransientGeometryBuffer* buffer = device.GetTransientGeometryBuffer();
    bool granted = false;
    if ((vertexUnits != 0 || indexUnits != 0) && buffer != nullptr)
        granted = buffer->GetChunk(static_cast<uint32_t>(vertexMultiple), static_cast<uint32_t>(vertexUnits),
                                   static_cast<uint32_t>(indexMultiple), static_cast<uint32_t>(indexUnits), topology,
                                   outChunk);
    uint8_t* const vertexMemory = granted && vertexUnits != 0 ? static_cast<uint8_t*>(outChunk.vertices) : nullptr;
    uint8_t* const indexMemory = granted && indexUnits != 0 ? static_cast<uint8_t*>(outChunk.indices) : nullptr;

    uint64_t vertexOffset = 0, indexOffset = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        GeometryJobHeader& header = headers[i];
        vertexOffset = RoundUp(vertexOffset, header.vertexStride);
        indexOffset = RoundUp(indexOffset, header.indexStride);
        header.vertexOutput = vertexMemory != nullptr && header.vertexCount != 0 ? vertexMemory + vertexOffset : nullptr;
        header.indexOutput = indexMemory != nullptr && header.indexCount != 0 ? indexMemory + indexOffset : nullptr;
        vertexOffset += uint64_t(header.vertexCount) * header.vertexStride;
        indexOffset += uint64_t(header.indexCount) * header.indexStride;
    }

    JobSyncPoint fence;
    if (function != nullptr)
        SubmitParallelJobAfter(fence, function, headers, count, JobSyncPoint(), cleanup);
    else if (cleanup != nullptr)
        SubmitJobAfter(fence, cleanup, headers, JobSyncPoint());

    if (vertexMemory != nullptr || indexMemory != nullptr)
    {
        if (GetGfxThreadingMode() == kGraphicsJobsMode)
        {
            Mutex::AutoLock lock(m_Mutex);
            m_Pending = PendingChunk{&device, outChunk, static_cast<uint32_t>(vertexUnits),
                                     static_cast<uint32_t>(indexUnits)};
            m_PendingIssued = ++m_Issued;
            SubmitJobAfter(m_PendingFence, &ReleaseTransientChunkJob, &m_Pending, fence);
        }
        else
        {
            m_Pending = PendingChunk{&device, outChunk, static_cast<uint32_t>(vertexUnits),
                                     static_cast<uint32_t>(indexUnits)};
            m_PendingIssued = ++m_Issued;
            m_PendingFence = fence;
        }
    }
    if (post != nullptr)
        post(fence);
    fence.Clear();
}

void GeometryJobManager::ReleaseTransientChunkJob(void* data)
{
    PendingChunk& pending = *static_cast<PendingChunk*>(data);
    TransientGeometryBuffer* buffer = pending.device->GetTransientGeometryBuffer();
    if (buffer != nullptr && buffer->IsValid(pending.chunk))
        buffer->ReleaseChunk(pending.chunk, pending.vertexUnits, pending.indexUnits);
}

void GeometryJobManager::FinishPendingTransientChunk(GfxDevice& device)
{
    if (GetGfxThreadingMode() == kGraphicsJobsMode)
    {
        m_Mutex.Lock();
        if (m_Issued != m_Finished)
        {
            JobSyncPoint fence = m_PendingFence;
            const uint32_t remembered = m_PendingIssued;
            m_Mutex.Unlock();
            WaitForJobSyncPoint(fence);
            m_Mutex.Lock();
            if (m_Issued != m_Finished && m_Issued == remembered)
            {
                ++m_Finished;
                ClearPending();
                m_PendingFence.Clear();
            }
        }
        m_Mutex.Unlock();
        return;
    }
    if (m_Issued == m_Finished)
        return;
    WaitForJobSyncPoint(m_PendingFence);
    TransientGeometryBuffer* buffer = device.GetTransientGeometryBuffer();
    if (buffer != nullptr && buffer->IsValid(m_Pending.chunk))
        buffer->ReleaseChunk(m_Pending.chunk, m_Pending.vertexUnits, m_Pending.indexUnits);
    m_PendingFence.Clear();
    ++m_Finished;
    ClearPending();
}

void GeometryJobManager::WaitForAllJobs()
{
    for (GeometryJobEntry& entry : m_Entries)
    {
        CompleteJobSyncPoint(entry.fence);
        entry.vertexBuffer = nullptr;
        entry.indexBuffer = nullptr;
    }
    Mutex::AutoLock lock(m_Mutex);
    JobSyncPoint fence = m_PendingFence;
    // The release job, if any, only reads the pending record: waiting outside
    // the lock is not needed at destruction, where no other thread submits.
    WaitForJobSyncPoint(fence);
    m_PendingFence.Clear();
    m_Finished = m_Issued;
    ClearPending();
}
