// Dynamic batching's job body on one thread: 200 meshes of 250 vertices
// (position, normal, uv0, tangent) moved to world space and their indices
// rebased into one buffer, through RunDynamicBatchJob, against the same work
// written with Eigen (Matrix4f x Vector4f for positions, Matrix3f for
// normals and tangents, the same index copy). Items are vertices.

#include "Runtime/GfxDevice/DynamicBatchJob.h"

#include <benchmark/benchmark.h>

#include <Eigen/Dense>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Rendering/SharedMeshData.h"

namespace
{
constexpr uint32_t kMeshes = 200;
constexpr uint32_t kVertices = 250;
constexpr uint32_t kIndices = 3 * (kVertices - 2);
// Position, normal, uv0, tangent: the default formats in channel order.
constexpr uint32_t kStride = 12 + 12 + 8 + 16;
constexpr uint32_t kMask = (1u << 0) | (1u << 1) | (1u << 3) | (1u << 7);

struct BatchScene
{
    BatchScene()
    {
        for (uint32_t m = 0; m < kMeshes; ++m)
        {
            SharedMeshData* mesh = CreateSharedMeshData(kMemRenderer);
            mesh->channelMask = kMask;
            mesh->cpuBatchable = 1;
            VertexChannelsInfo& channels = mesh->vertexData.channels;
            channels.channels[0] = {0, 0, kVertexFormatFloat, 3};
            channels.channels[1] = {0, 12, kVertexFormatFloat, 3};
            channels.channels[3] = {0, 24, kVertexFormatFloat, 2};
            channels.channels[7] = {0, 32, kVertexFormatFloat, 4};
            mesh->vertexData.streams[0] = VertexStreamInfo{kMask, 0, kStride, 0, 0};
            mesh->vertexData.vertexCount = kVertices;
            AllocateSharedMeshVertices(*mesh, kVertices * kStride);
            AllocateSharedMeshIndices(*mesh, kIndices * 2);
            float* vertex = reinterpret_cast<float*>(mesh->vertexData.data);
            for (uint32_t v = 0; v < kVertices; ++v, vertex += kStride / 4)
            {
                const float a = 0.01f * float(v + m);
                const float values[12] = {std::sin(a), std::cos(a), a, 0.0f, 0.6f, 0.8f, a, 1.0f - a,
                                          0.8f,        0.0f,        -0.6f, 1.0f};
                std::memcpy(vertex, values, sizeof(values));
            }
            uint16_t* index = reinterpret_cast<uint16_t*>(mesh->indexBytes);
            for (uint32_t t = 0; t < kVertices - 2; ++t)
            {
                *index++ = static_cast<uint16_t>(t);
                *index++ = static_cast<uint16_t>(t + 1);
                *index++ = static_cast<uint16_t>(t + 2);
            }
            meshes.push_back(mesh);

            Matrix4x4f world = Matrix4x4f::identity;
            const float angle = 0.03f * float(m);
            world.m_Data[0] = std::cos(angle);
            world.m_Data[1] = std::sin(angle);
            world.m_Data[4] = -std::sin(angle) * 1.5f;
            world.m_Data[5] = std::cos(angle) * 1.5f;
            world.m_Data[10] = 0.75f;
            world.m_Data[12] = float(m % 20);
            world.m_Data[13] = float(m / 20);
            world.m_Data[14] = 5.0f;
            worlds.push_back(world);
        }
        vertexOutput.resize(size_t(kMeshes) * kVertices * kStride);
        indexOutput.resize(size_t(kMeshes) * kIndices);

        const uint32_t jobCount = (kMeshes + DynamicBatchJob::kMaxDraws - 1) / DynamicBatchJob::kMaxDraws;
        block = AllocateDynamicBatchJobData(jobCount);
        uint32_t firstVertex = 0, firstIndex = 0;
        for (uint32_t j = 0; j < jobCount; ++j)
        {
            DynamicBatchJob& job = block->GetJobs()[j];
            job.topology = kPrimitiveTriangles;
            job.firstVertex = firstVertex;
            job.combinedMask = kMask;
            job.stride = kStride;
            job.drawCount = 0;
            GeometryJobHeader& header = block->headers[j];
            header.vertexOutput = vertexOutput.data() + size_t(firstVertex) * kStride;
            header.indexOutput = indexOutput.data() + firstIndex;
            header.vertexStride = kStride;
            header.indexStride = 2;
            for (uint32_t m = j * DynamicBatchJob::kMaxDraws; m < kMeshes && job.drawCount < DynamicBatchJob::kMaxDraws;
                 ++m)
            {
                const uint32_t d = job.drawCount++;
                job.transformFlags[d] = 0;
                job.worldMatrices[d] = worlds[m];
                MakeBatchDrawLayout(meshes[m]->vertexData, kVertices, job.layouts[d]);
                job.indices[d] = meshes[m]->indexBytes;
                job.indexCounts[d] = kIndices;
                job.firstVertices[d] = 0;
                job.vertexCounts[d] = kVertices;
                header.vertexCount += kVertices;
                header.indexCount += kIndices;
            }
            firstVertex += header.vertexCount;
            firstIndex += header.indexCount;
        }
    }
    ~BatchScene()
    {
        FreeDynamicBatchJobData(block);
        for (SharedMeshData* mesh : meshes)
            DestroySharedMeshData(mesh);
    }

    std::vector<SharedMeshData*> meshes;
    std::vector<Matrix4x4f> worlds;
    std::vector<uint8_t> vertexOutput;
    std::vector<uint16_t> indexOutput;
    DynamicBatchJobBlock* block = nullptr;
};

BatchScene& Scene()
{
    static BatchScene* scene = new BatchScene();
    return *scene;
}

void BM_DynamicBatchJob(benchmark::State& state)
{
    BatchScene& scene = Scene();
    const uint32_t jobs = scene.block->capacity;
    for (auto _ : state)
    {
        for (uint32_t j = 0; j < jobs; ++j)
            RunDynamicBatchJob(scene.block, j);
        benchmark::DoNotOptimize(scene.vertexOutput.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMeshes * kVertices);
}
BENCHMARK(BM_DynamicBatchJob);

void BM_DynamicBatchEigen(benchmark::State& state)
{
    BatchScene& scene = Scene();
    for (auto _ : state)
    {
        uint8_t* out = scene.vertexOutput.data();
        uint16_t* indexOut = scene.indexOutput.data();
        uint32_t destination = 0;
        for (uint32_t m = 0; m < kMeshes; ++m)
        {
            const Eigen::Matrix4f world = Eigen::Map<const Eigen::Matrix4f>(scene.worlds[m].m_Data);
            const Eigen::Matrix3f basis = world.topLeftCorner<3, 3>();
            const uint8_t* source = scene.meshes[m]->vertexData.data;
            for (uint32_t v = 0; v < kVertices; ++v, source += kStride, out += kStride)
            {
                const float* in = reinterpret_cast<const float*>(source);
                const Eigen::Vector4f position = world * Eigen::Vector4f(in[0], in[1], in[2], 1.0f);
                const Eigen::Vector3f normal = basis * Eigen::Map<const Eigen::Vector3f>(in + 3);
                const Eigen::Vector3f tangent = basis * Eigen::Map<const Eigen::Vector3f>(in + 8);
                float* o = reinterpret_cast<float*>(out);
                o[0] = position.x();
                o[1] = position.y();
                o[2] = position.z();
                o[3] = normal.x();
                o[4] = normal.y();
                o[5] = normal.z();
                o[6] = in[6];
                o[7] = in[7];
                o[8] = tangent.x();
                o[9] = tangent.y();
                o[10] = tangent.z();
                o[11] = in[11];
            }
            const uint16_t* indices = reinterpret_cast<const uint16_t*>(scene.meshes[m]->indexBytes);
            for (uint32_t i = 0; i < kIndices; ++i)
                indexOut[i] = static_cast<uint16_t>(indices[i] + destination);
            indexOut += kIndices;
            destination += kVertices;
        }
        benchmark::DoNotOptimize(scene.vertexOutput.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMeshes * kVertices);
}
BENCHMARK(BM_DynamicBatchEigen);
} // namespace
