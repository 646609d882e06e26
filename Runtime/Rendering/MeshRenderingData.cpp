#include "Runtime/Rendering/MeshRenderingData.h"

namespace
{
bool AppendStreams(const MeshGpuBuffers& buffers, MeshDrawBuffers& out)
{
    for (uint32_t i = 0; i < buffers.vertexStreamCount && i < VertexData::kMaxStreams; ++i)
    {
        if (out.vertexStreamCount >= MeshDrawBuffers::kMaxStreams)
            return false;
        out.vertexStreams[out.vertexStreamCount++] = VertexStreamSource{buffers.vertexBuffers[i], buffers.vertexStrides[i]};
    }
    return true;
}
} // namespace

bool MeshDrawBuffers::operator==(const MeshDrawBuffers& other) const
{
    if (indexBuffer != other.indexBuffer || vertexStreamCount != other.vertexStreamCount ||
        declaration != other.declaration)
        return false;
    for (int32_t i = 0; i < vertexStreamCount; ++i)
    {
        if (vertexStreams[i].buffer != other.vertexStreams[i].buffer ||
            vertexStreams[i].stride != other.vertexStreams[i].stride)
            return false;
    }
    return true;
}

void ReleaseSharedMeshReference(SharedMeshData* mesh)
{
    if (mesh != nullptr && mesh->ReleaseReference())
        DestroySharedMeshData(mesh);
}

void MeshRenderingData::Init(SharedMeshData* sharedMesh, const MeshGpuBuffers& gpuBuffers,
                             SharedMeshData* extraStreams, const MeshGpuBuffers* extraBuffers)
{
    if (sharedMesh != nullptr)
        sharedMesh->Retain();
    if (extraStreams != nullptr)
        extraStreams->Retain();
    Release();
    mesh = sharedMesh;
    buffers = gpuBuffers;
    additionalStreams = extraStreams;
    additionalBuffers = extraBuffers != nullptr ? *extraBuffers : MeshGpuBuffers();
}

void MeshRenderingData::Release()
{
    ReleaseSharedMeshReference(mesh);
    ReleaseSharedMeshReference(additionalStreams);
    mesh = nullptr;
    additionalStreams = nullptr;
    buffers = MeshGpuBuffers();
    additionalBuffers = MeshGpuBuffers();
}

bool MeshRenderingData::GetVertexBuffers(uint32_t, MeshDrawBuffers& out) const
{
    out = MeshDrawBuffers();
    if (mesh == nullptr || mesh->vertexData.vertexCount == 0 || buffers.vertexStreamCount == 0)
        return false;
    for (uint32_t i = 0; i < buffers.vertexStreamCount && i < VertexData::kMaxStreams; ++i)
    {
        if (buffers.vertexBuffers[i] == nullptr)
            return false;
    }
    out.indexBuffer = buffers.indexBuffer;
    out.declaration = buffers.declaration;
    if (!AppendStreams(buffers, out))
        return false;
    return additionalStreams == nullptr || AppendStreams(additionalBuffers, out);
}

bool MeshRenderingData::SetupDraw(uint32_t channelMask, uint32_t subset, MeshDrawBuffers& out,
                                  DrawBuffersRange& outRange) const
{
    if (!GetVertexBuffers(channelMask, out))
        return false;
    const SubMesh* subMesh = mesh->GetSubMesh(subset);
    if (subMesh == nullptr)
        return false;
    outRange = DrawBuffersRange{subMesh->topology,   subMesh->firstByte,   subMesh->indexCount, subMesh->baseVertex,
                                subMesh->firstVertex, subMesh->vertexCount, 0,                   0};
    return true;
}
