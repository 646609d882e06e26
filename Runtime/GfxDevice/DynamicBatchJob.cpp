#include "Runtime/GfxDevice/DynamicBatchJob.h"

#include <cstring>

#include "Runtime/Memory/MemoryManager.h"

DynamicBatchJobBlock* AllocateDynamicBatchJobData(uint32_t capacity)
{
    if (capacity == 0 || capacity > DynamicBatchJobBlock::kMaxJobs)
        return nullptr;
    const size_t bytes = DynamicBatchJobBlock::JobsOffset() + size_t(capacity) * sizeof(DynamicBatchJob);
    void* memory = AllocateMemory(bytes, 64, kMemTempJobAlloc, kAllocateOptionNone, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    DynamicBatchJobBlock* block = static_cast<DynamicBatchJobBlock*>(memory);
    std::memset(static_cast<void*>(block), 0, sizeof(DynamicBatchJobBlock));
    block->capacity = capacity;
    DynamicBatchJob* jobs = block->GetJobs();
    for (uint32_t i = 0; i < capacity; ++i)
        jobs[i].drawCount = 0;
    return block;
}

void FreeDynamicBatchJobData(void* block)
{
    FreeMemory(block, kMemTempJobAlloc);
}

uint32_t ConvertQuadsToTriangles(uint16_t* output, const uint8_t* quads, uint32_t count)
{
    uint16_t* out = output;
    for (uint32_t q = 0; q + 3 < count; q += 4)
    {
        uint16_t corner[4];
        std::memcpy(corner, quads + size_t(q) * 2, sizeof(corner));
        const uint16_t triangles[6] = {corner[0], corner[1], corner[2], corner[0], corner[2], corner[3]};
        std::memcpy(out, triangles, sizeof(triangles));
        out += 6;
    }
    return static_cast<uint32_t>(out - output);
}

void RunDynamicBatchJob(void* data, unsigned jobIndex)
{
    DynamicBatchJobBlock* block = static_cast<DynamicBatchJobBlock*>(data);
    if (jobIndex >= block->capacity)
        return;
    const GeometryJobHeader& header = block->headers[jobIndex];
    const DynamicBatchJob& job = block->GetJobs()[jobIndex];
    if (header.vertexOutput == nullptr || header.indexOutput == nullptr || job.drawCount == 0)
        return;

    const bool quads = job.topology == kPrimitiveQuads;
    const bool strip = job.topology == kPrimitiveTriangleStrip;
    uint16_t* quadTriangles = nullptr;
    if (quads)
    {
        uint32_t largest = 0;
        for (uint32_t i = 0; i < job.drawCount; ++i)
            largest = job.indexCounts[i] > largest ? job.indexCounts[i] : largest;
        quadTriangles = static_cast<uint16_t*>(AllocateMemory((size_t(largest) / 4 * 6 + 1) * sizeof(uint16_t), 16,
                                                              kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__));
        if (quadTriangles == nullptr)
            return;
    }

    uint8_t* vertexOut = static_cast<uint8_t*>(header.vertexOutput);
    uint16_t* indexOut = static_cast<uint16_t*>(header.indexOutput);
    uint32_t verticesLeft = header.vertexCount;
    uint32_t indicesLeft = header.indexCount;
    uint32_t destinationVertex = job.firstVertex;
    for (uint32_t i = 0; i < job.drawCount; ++i)
    {
        const uint8_t* source = job.indices[i];
        uint32_t count = quads ? job.indexCounts[i] / 4 * 6 : job.indexCounts[i];
        const uint32_t expected =
            strip ? count + (count & 1) + (destinationVertex != 0 ? 2 : 0) : count;
        // The header was sized from these draws; a record that disagrees stops rather than overrun.
        if (expected > indicesLeft || job.vertexCounts[i] > verticesLeft)
            break;
        if (quads && source != nullptr)
        {
            count = ConvertQuadsToTriangles(quadTriangles, source, job.indexCounts[i]);
            source = reinterpret_cast<const uint8_t*>(quadTriangles);
        }
        if (source != nullptr)
            CopyIndicesWithOffset(indexOut, source, 0, count, job.firstVertices[i], destinationVertex, strip);
        else
            std::memset(indexOut, 0, size_t(expected) * sizeof(uint16_t));
        TransformBatchVertices(vertexOut, job.worldMatrices[i], job.layouts[i], job.firstVertices[i],
                               job.vertexCounts[i], job.combinedMask, job.transformFlags[i], -1);
        destinationVertex += job.vertexCounts[i];
        vertexOut += size_t(job.vertexCounts[i]) * job.stride;
        indexOut += expected;
        indicesLeft -= expected;
        verticesLeft -= job.vertexCounts[i];
    }
    FreeMemory(quadTriangles, kMemTempAlloc);
}
