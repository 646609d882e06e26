#include "Runtime/Rendering/TransientGeometryBuffer.h"

namespace
{
constexpr uint32_t kFrameMask = 0x7FFFFFFFu;

bool Multiply(uint32_t a, uint32_t b, size_t& out)
{
    const uint64_t product = uint64_t(a) * uint64_t(b);
    if (product > SIZE_MAX / 2)
        return false;
    out = static_cast<size_t>(product);
    return true;
}
} // namespace

TransientGeometryBuffer::TransientGeometryBuffer(GfxDevice& device, int32_t kind, uint32_t vertexBytes,
                                                 uint32_t indexBytes)
    : m_Device(&device), m_Kind(kind), m_Vertices(kMemGfxDevice), m_Indices(kMemGfxDevice)
{
    m_Vertices.reserve(vertexBytes);
    m_Indices.reserve(indexBytes);
}

bool TransientGeometryBuffer::GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexStride,
                                       uint32_t indexCount, GfxPrimitiveType topology, TransientGeometryChunk& out)
{
    out = TransientGeometryChunk();
    size_t vertexBytes = 0;
    size_t indexBytes = 0;
    if (!Multiply(vertexStride, vertexCount, vertexBytes) || !Multiply(indexStride, indexCount, indexBytes))
        return false;
    if (!m_Vertices.resize_uninitialized(vertexBytes) || !m_Indices.resize_uninitialized(indexBytes))
        return false;
    out.vertices = m_Vertices.data();
    out.indices = m_Indices.data();
    out.chunkNumber = m_ChunksThisFrame++;
    out.frameFlags = m_FrameNumber & kFrameMask;
    out.vertexStride = vertexStride;
    out.vertexCount = vertexCount;
    out.indexStride = indexStride;
    out.indexCount = indexCount;
    out.topology = topology;
    return true;
}

void TransientGeometryBuffer::ReleaseChunk(TransientGeometryChunk& chunk, uint32_t verticesWritten,
                                           uint32_t indicesWritten)
{
    chunk.verticesWritten = verticesWritten < chunk.vertexCount ? verticesWritten : chunk.vertexCount;
    chunk.indicesWritten = indicesWritten < chunk.indexCount ? indicesWritten : chunk.indexCount;
}

void TransientGeometryBuffer::DrawChunk(const TransientGeometryChunk&, uint32_t, uint32_t, VertexDeclaration*,
                                        const DrawBuffersRange*, int32_t)
{
}

void TransientGeometryBuffer::AdvanceFrame(uint32_t frame)
{
    m_ChunksThisFrame = 0;
    m_FrameNumber = frame + 1;
}

bool TransientGeometryBuffer::IsValid(const TransientGeometryChunk& chunk) const
{
    return chunk.vertices != nullptr && chunk.frameFlags == (m_FrameNumber & kFrameMask);
}
