#pragma once
// Geometry generated on job workers: the manager maps the destination
// memory (device buffers, or one chunk of the device's transient geometry
// buffer shared by a submission), schedules the jobs and later waits for
// them and hands the memory back.

#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Rendering/TransientGeometryBuffer.h"
#include "Runtime/Threading/JobTypes.h"
#include "Runtime/Threading/Mutex.h"

class GfxDevice;

// Filled by the manager, read by the job function.
struct GeometryJobOutput
{
    void* vertices;
    void* indices;
    uint32_t vertexBytes;
    uint32_t indexBytes;
};

struct GeometryBufferJob
{
    // The low 24 bits index the job's entry.
    uint32_t jobId;
    GeometryJobOutput* output;
    DeviceBuffer* vertexBuffer;
    uint32_t vertexOffset;
    uint32_t vertexSize;
    DeviceBuffer* indexBuffer;
    uint32_t indexOffset;
    uint32_t indexSize;
};
static_assert(sizeof(GeometryBufferJob) == 48);

// One job of a transient submission; strides are never 0.
struct GeometryJobHeader
{
    void* vertexOutput;
    void* indexOutput;
    uint32_t vertexCount;
    uint32_t indexCount;
    uint32_t vertexStride;
    uint32_t indexStride;
};

struct GeometryJobEntry
{
    DeviceBuffer* vertexBuffer;
    DeviceBuffer* indexBuffer;
    uint32_t vertexBytes;
    uint32_t indexBytes;
    JobSyncPoint fence;
};

class GeometryJobManager
{
public:
    static constexpr uint32_t kMinimumEntries = 128;

    explicit GeometryJobManager(MemoryLabel label);
    ~GeometryJobManager() = default;
    GeometryJobManager(const GeometryJobManager&) = delete;
    GeometryJobManager& operator=(const GeometryJobManager&) = delete;

    // realBuffers: the buffers are the device's own (no client wraps them).
    void ScheduleBufferGeometryJobs(GfxDevice& device, GeometryJobFunction function, GeometryBufferJob* jobs,
                                    int32_t count, bool realBuffers);
    void ScheduleTransientGeometryJobs(GfxDevice& device, GeometryJobForEachFunction function,
                                       GeometryJobCleanupFunction cleanup, GeometryJobPostFunction post,
                                       GeometryJobHeader* headers, int32_t count, GfxPrimitiveType topology,
                                       TransientGeometryChunk& outChunk);
    void EndGeometryJob(GfxDevice& device, uint32_t index);
    void EndAllGeometryJobs(GfxDevice& device);
    // Waits for the last transient submission and releases its chunk.
    void FinishPendingTransientChunk(GfxDevice& device);
    // Waits for every job without touching the device: for a device whose
    // own operations are gone.
    void WaitForAllJobs();

    const GeometryJobEntry* GetEntry(uint32_t index) const
    {
        return index < m_Entries.size() ? &m_Entries[index] : nullptr;
    }
    uint32_t GetIssued() const;
    uint32_t GetFinished() const;

private:
    struct PendingChunk
    {
        GfxDevice* device;
        TransientGeometryChunk chunk;
        uint32_t vertexUnits;
        uint32_t indexUnits;
    };

    static void ReleaseTransientChunkJob(void* pending);
    void ClearPending();

    dynamic_array<GeometryJobEntry> m_Entries;
    // Guards the pending chunk, its sync point and the two counters under
    // graphics jobs, where the release job and other rendering threads share
    // them; waits happen outside it.
    Mutex m_Mutex;
    PendingChunk m_Pending;
    JobSyncPoint m_PendingFence;
    uint32_t m_Issued = 0;
    uint32_t m_Finished = 0;
    // The value of m_Issued recorded with the pending chunk, so a waiter
    // never clears a newer submission.
    uint32_t m_PendingIssued = 0;
};
