#pragma once
// Small meshes and render nodes for the batching tests: every channel in its
// default format in one stream, each submesh over its own vertices, and a
// device that keeps what the batching drew.
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Rendering/MeshRenderingData.h"
#include "Runtime/Rendering/RenderNodeQueue.h"
#include "Runtime/Rendering/SharedMeshData.h"
#include "Tests/Runtime/GfxDevice/StubGfxDevice.h"

namespace orvix::test
{
inline constexpr uint32_t kPos = 1u << 0, kNormal = 1u << 1, kColor = 1u << 2, kUV0 = 1u << 3, kUV1 = 1u << 4,
                          kUV2 = 1u << 5, kUV3 = 1u << 6, kTangent = 1u << 7;

struct TestSubMesh
{
    GfxPrimitiveType topology;
    uint32_t vertexCount;
    uint32_t indexCount;
};

// Vertex v of the mesh: position (v, tag, 0), normal (0, 1, 0), colour bytes
// (v, tag, 1, 2), uvN (v, N), tangent (1, 0, 0, -1). Index i of a submesh is
// first vertex + i % vertex count.
class TestMesh
{
public:
    TestMesh(uint32_t channelMask, std::vector<TestSubMesh> subMeshes, float tag = 0.0f, uint32_t indexFormat = 0)
    {
        mesh = CreateSharedMeshData(kMemRenderer);
        mesh->channelMask = channelMask;
        mesh->cpuBatchable = 1;
        mesh->indexFormat = indexFormat;
        VertexChannelsInfo& channels = mesh->vertexData.channels;
        uint32_t offset = 0;
        for (int i = 0; i < VertexChannelsInfo::kChannelCount; ++i)
        {
            if ((channelMask & (1u << i)) == 0)
                continue;
            ChannelInfo info = GetDefaultVertexChannels().channels[i];
            info.offset = static_cast<uint8_t>(offset);
            channels.channels[i] = info;
            offset += GetChannelByteSize(info);
        }
        stride = offset;
        uint32_t vertexCount = 0, indexCount = 0;
        for (const TestSubMesh& s : subMeshes)
        {
            vertexCount += s.vertexCount;
            indexCount += s.indexCount;
        }
        mesh->vertexData.streams[0] = VertexStreamInfo{channelMask, 0, static_cast<uint8_t>(stride), 0, 0};
        mesh->vertexData.vertexCount = vertexCount;
        AllocateSharedMeshVertices(*mesh, vertexCount * stride);
        const uint32_t indexSize = indexFormat != 0 ? 4 : 2;
        AllocateSharedMeshIndices(*mesh, std::max<uint32_t>(indexCount * indexSize, 1));
        AllocateSharedMeshSubMeshes(*mesh, static_cast<uint32_t>(subMeshes.size()));
        for (uint32_t v = 0; v < vertexCount; ++v)
            WriteVertex(v, tag);
        uint32_t firstVertex = 0, firstByte = 0, triangleListByte = 100000;
        for (size_t s = 0; s < subMeshes.size(); ++s)
        {
            const TestSubMesh& wanted = subMeshes[s];
            SubMesh& sub = mesh->subMeshes[s];
            sub.topology = wanted.topology;
            sub.firstByte = firstByte;
            sub.indexCount = wanted.indexCount;
            // The triangle-list copies lie together after the native indices.
            sub.triangleListFirstByte = triangleListByte;
            sub.triangleListIndexCount = wanted.topology == kPrimitiveQuads ? wanted.indexCount / 4 * 6 : wanted.indexCount;
            triangleListByte += sub.triangleListIndexCount * 2;
            sub.firstVertex = firstVertex;
            sub.vertexCount = wanted.vertexCount;
            for (uint32_t i = 0; i < wanted.indexCount; ++i)
            {
                const uint32_t index = firstVertex + (wanted.vertexCount != 0 ? i % wanted.vertexCount : 0);
                if (indexFormat != 0)
                    std::memcpy(mesh->indexBytes + firstByte + i * 4, &index, 4);
                else
                {
                    const uint16_t short16 = static_cast<uint16_t>(index);
                    std::memcpy(mesh->indexBytes + firstByte + i * 2, &short16, 2);
                }
            }
            firstVertex += wanted.vertexCount;
            firstByte += wanted.indexCount * indexSize;
        }
        MeshGpuBuffers gpu;
        gpu.indexBuffer = &indexBuffer;
        gpu.vertexBuffers[0] = &vertexBuffer;
        gpu.vertexStrides[0] = stride;
        gpu.vertexStreamCount = 1;
        renderingData.Init(mesh, gpu);
    }
    ~TestMesh()
    {
        renderingData.Release();
        ReleaseSharedMeshReference(mesh);
    }
    TestMesh(const TestMesh&) = delete;
    TestMesh& operator=(const TestMesh&) = delete;

    const uint8_t* Vertex(uint32_t v) const { return mesh->vertexData.data + size_t(v) * stride; }

    SharedMeshData* mesh;
    MeshRenderingData renderingData;
    DeviceBuffer indexBuffer;
    DeviceBuffer vertexBuffer;
    uint32_t stride = 0;

private:
    void WriteVertex(uint32_t v, float tag)
    {
        uint8_t* out = mesh->vertexData.data + size_t(v) * stride;
        const auto put = [&out](const void* data, size_t size) {
            std::memcpy(out, data, size);
            out += size;
        };
        const uint32_t mask = mesh->channelMask;
        if (mask & kPos)
        {
            const float p[3] = {float(v), tag, 0.0f};
            put(p, sizeof(p));
        }
        if (mask & kNormal)
        {
            const float n[3] = {0.0f, 1.0f, 0.0f};
            put(n, sizeof(n));
        }
        if (mask & kColor)
        {
            const uint8_t c[4] = {uint8_t(v), uint8_t(tag), 1, 2};
            put(c, sizeof(c));
        }
        for (int uv = 0; uv < 4; ++uv)
        {
            if (mask & (kUV0 << uv))
            {
                const float t[2] = {float(v), float(uv)};
                put(t, sizeof(t));
            }
        }
        if (mask & kTangent)
        {
            const float t[4] = {1.0f, 0.0f, 0.0f, -1.0f};
            put(t, sizeof(t));
        }
    }
};

// What the batching drew, in order.
struct BatchEvent
{
    std::string kind; // "alone", "chunk" or "static"
    uint32_t node = 0;
    uint32_t subset = 0;
    uint32_t vertices = 0;
    uint32_t indices = 0;
    uint32_t stride = 0;
    uint32_t vertexChannels = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    std::vector<uint8_t> vertexBytes;
    std::vector<uint16_t> indexValues;
    std::vector<DrawBuffersRange> ranges;
};

class BatchRecordingDevice;

// Waits for the batch jobs before it reads a chunk, as the devices' own buffers do.
class RecordingTransientBuffer : public TransientGeometryBuffer
{
public:
    RecordingTransientBuffer(GfxDevice& device, std::vector<BatchEvent>& events)
        : TransientGeometryBuffer(device, 1, 0, 0), m_Events(events)
    {
    }
    void DrawChunk(const TransientGeometryChunk& chunk, uint32_t, uint32_t vertexChannels, VertexDeclaration*,
                   const DrawBuffersRange* records, int32_t recordCount) override
    {
        GetDevice().GetGeometryJobManager().FinishPendingTransientChunk(GetDevice());
        BatchEvent event;
        event.kind = "chunk";
        event.vertices = recordCount > 0 ? records[0].vertexCount : chunk.vertexCount;
        event.indices = recordCount > 0 ? records[0].indexCount : chunk.indexCount;
        event.stride = chunk.vertexStride;
        event.topology = chunk.topology;
        event.vertexChannels = vertexChannels;
        const uint8_t* vertices = static_cast<const uint8_t*>(chunk.vertices);
        event.vertexBytes.assign(vertices, vertices + size_t(event.vertices) * chunk.vertexStride);
        const uint16_t* indices = static_cast<const uint16_t*>(chunk.indices);
        event.indexValues.assign(indices, indices + event.indices);
        m_Events.push_back(std::move(event));
    }

private:
    std::vector<BatchEvent>& m_Events;
};

struct ScheduledSubmission
{
    int32_t jobs;
    std::vector<uint32_t> vertexCounts;
    std::vector<uint32_t> indexCounts;
};

class BatchRecordingDevice : public StubGfxDevice
{
public:
    TransientGeometryBuffer* CreateTransientGeometryBuffer() override
    {
        if (!withTransientBuffer)
            return nullptr;
        return new (kMemGfxDevice, 16, __FILE__, __LINE__) RecordingTransientBuffer(*this, events);
    }
    void SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t type) override
    {
        worldTypes.push_back(type);
        GfxDevice::SetWorldMatrixAndType(matrix, type);
    }
    void SetShaderPropertiesShared(const ShaderValueBlock&) override { ++propertySheetsApplied; }
    bool IsShaderActive(ShaderType stage) const override
    {
        return tessellation && (stage == kShaderHull || stage == kShaderDomain);
    }
    void DrawBuffers(DeviceBuffer*, uint32_t, const VertexStreamSource*, int32_t, const DrawBuffersRange* ranges,
                     int32_t rangeCount, VertexDeclaration*, uint32_t) override
    {
        BatchEvent event;
        event.kind = "static";
        event.ranges.assign(ranges, ranges + rangeCount);
        events.push_back(std::move(event));
    }
    void ScheduleDynamicVBOGeometryJobs(GeometryJobForEachFunction function, GeometryJobCleanupFunction cleanup,
                                        GeometryJobPostFunction post, GeometryJobHeader* headers, int32_t count,
                                        GfxPrimitiveType topology, TransientGeometryChunk* outChunk) override
    {
        ScheduledSubmission submission{count, {}, {}};
        for (int32_t i = 0; i < count; ++i)
        {
            submission.vertexCounts.push_back(headers[i].vertexCount);
            submission.indexCounts.push_back(headers[i].indexCount);
        }
        submissions.push_back(std::move(submission));
        GfxDevice::ScheduleDynamicVBOGeometryJobs(function, cleanup, post, headers, count, topology, outChunk);
    }
    bool withTransientBuffer = true;
    bool tessellation = false;
    int propertySheetsApplied = 0;
    std::vector<uint32_t> worldTypes;
    std::vector<BatchEvent> events;
    std::vector<ScheduledSubmission> submissions;
};

// The node's own draw callback records itself into the device it draws on.
inline void RecordAloneDraw(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, uint32_t subset)
{
    BatchRecordingDevice* device = dynamic_cast<BatchRecordingDevice*>(&GetGfxDevice());
    if (device == nullptr)
        return;
    BatchEvent event;
    event.kind = "alone";
    event.node = nodeIndex;
    event.subset = subset;
    device->events.push_back(std::move(event));
}

inline RenderNode MakeMeshNode(TestMesh& mesh, const Matrix4x4f& world = Matrix4x4f::identity)
{
    RenderNode node;
    node.worldMatrix = world;
    node.rendererKind = kRenderNodeMeshRenderer;
    node.meshData = &mesh.renderingData;
    node.draw = &RecordAloneDraw;
    return node;
}
} // namespace orvix::test
