#pragma once
// What a render node keeps of its mesh: the shared mesh data, an optional
// additional-streams mesh, and the GPU buffers of both.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Rendering/SharedMeshData.h"

struct MeshGpuBuffers
{
    DeviceBuffer* indexBuffer = nullptr;
    DeviceBuffer* vertexBuffers[VertexData::kMaxStreams] = {};
    uint32_t vertexStrides[VertexData::kMaxStreams] = {};
    uint32_t vertexStreamCount = 0;
    VertexDeclaration* declaration = nullptr;
};

// The buffers one draw binds.
struct MeshDrawBuffers
{
    static constexpr int kMaxStreams = 2 * VertexData::kMaxStreams;

    DeviceBuffer* indexBuffer = nullptr;
    VertexStreamSource vertexStreams[kMaxStreams] = {};
    int32_t vertexStreamCount = 0;
    VertexDeclaration* declaration = nullptr;

    bool operator==(const MeshDrawBuffers& other) const;
};

struct MeshRenderingData
{
    SharedMeshData* mesh = nullptr;
    SharedMeshData* additionalStreams = nullptr;
    MeshGpuBuffers buffers;
    MeshGpuBuffers additionalBuffers;

    // Takes a reference on each mesh given; Release drops them.
    void Init(SharedMeshData* sharedMesh, const MeshGpuBuffers& gpuBuffers, SharedMeshData* extraStreams = nullptr,
              const MeshGpuBuffers* extraBuffers = nullptr);
    void Release();

    // False when the GPU buffers are missing or the mesh has no vertices.
    bool GetVertexBuffers(uint32_t channelMask, MeshDrawBuffers& out) const;
    // As GetVertexBuffers, and the range of the submesh (a subset past the
    // last submesh takes the last one); false without submeshes.
    bool SetupDraw(uint32_t channelMask, uint32_t subset, MeshDrawBuffers& out, DrawBuffersRange& outRange) const;
};

// Drops one reference of shared mesh data and frees it at zero.
void ReleaseSharedMeshReference(SharedMeshData* mesh);
