#pragma once
// The job records of dynamic batching: each job writes the merged vertices
// and indices of up to 64 draws into its own range of one transient chunk.

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/BatchVertexRoutines.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/Math/Matrix4x4f.h"

struct DynamicBatchJob
{
    static constexpr uint32_t kMaxDraws = 64;

    uint32_t transformFlags[kMaxDraws];
    Matrix4x4f worldMatrices[kMaxDraws];
    BatchDrawLayout layouts[kMaxDraws];
    // At the submesh's first index; null when that lies outside the index bytes.
    const uint8_t* indices[kMaxDraws];
    // As the mesh stores them, before quads or strips are converted.
    uint32_t indexCounts[kMaxDraws];
    uint32_t firstVertices[kMaxDraws];
    uint32_t vertexCounts[kMaxDraws];
    uint32_t topology;
    // Of the job's first draw, in the combined buffer.
    uint32_t firstVertex;
    uint32_t combinedMask;
    uint32_t drawCount;
    uint32_t stride;
};

// One submission: the headers first, as the array the scheduler hands to
// each job, then `capacity` job records.
struct DynamicBatchJobBlock
{
    static constexpr uint32_t kMaxJobs = 88;

    GeometryJobHeader headers[kMaxJobs];
    uint32_t capacity;

    DynamicBatchJob* GetJobs() { return reinterpret_cast<DynamicBatchJob*>(reinterpret_cast<uint8_t*>(this) + JobsOffset()); }
    static constexpr size_t JobsOffset()
    {
        return (sizeof(DynamicBatchJobBlock) + alignof(DynamicBatchJob) - 1) / alignof(DynamicBatchJob) *
               alignof(DynamicBatchJob);
    }
};

// Label "TempJobAlloc"; null when memory ran out (reported). Headers and
// record counters start cleared.
DynamicBatchJobBlock* AllocateDynamicBatchJobData(uint32_t capacity);
// The job function: block is the header array handed to the scheduler.
void RunDynamicBatchJob(void* block, unsigned jobIndex);
// The clean-up after the last job: frees the block.
void FreeDynamicBatchJobData(void* block);

// Quad indices (a, b, c, d) as the triangles (a, b, c, a, c, d); returns the count written.
uint32_t ConvertQuadsToTriangles(uint16_t* output, const uint8_t* quads, uint32_t count);
