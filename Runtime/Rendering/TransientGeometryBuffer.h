#pragma once
// Per-device memory for geometry built on the CPU each frame: a chunk of
// vertices and indices is taken, written, released with what was written,
// then drawn. This base keeps the chunks in CPU memory and draws nothing;
// the API devices derive to place chunks in GPU memory and draw them.

#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class VertexDeclaration;

struct TransientGeometryChunk
{
    void* vertices = nullptr;
    void* indices = nullptr;
    uint32_t chunkNumber = 0;
    // The frame the chunk belongs to, in the low 31 bits.
    uint32_t frameFlags = 0;
    uint32_t vertexStride = 0;
    uint32_t vertexCount = 0;
    uint32_t indexStride = 0;
    uint32_t indexCount = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint32_t verticesWritten = 0;
    uint32_t indicesWritten = 0;
};

class TransientGeometryBuffer
{
public:
    TransientGeometryBuffer(GfxDevice& device, int32_t kind, uint32_t vertexBytes, uint32_t indexBytes);
    virtual ~TransientGeometryBuffer() = default;
    TransientGeometryBuffer(const TransientGeometryBuffer&) = delete;
    TransientGeometryBuffer& operator=(const TransientGeometryBuffer&) = delete;

    // False when the memory cannot be had; out is then left empty.
    virtual bool GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexStride, uint32_t indexCount,
                          GfxPrimitiveType topology, TransientGeometryChunk& out);
    bool GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType topology,
                  TransientGeometryChunk& out)
    {
        return GetChunk(vertexStride, vertexCount, 2, indexCount, topology, out);
    }
    virtual void ReleaseChunk(TransientGeometryChunk& chunk, uint32_t verticesWritten, uint32_t indicesWritten);
    // records null: the whole chunk.
    virtual void DrawChunk(const TransientGeometryChunk& chunk, uint32_t shaderChannelMask, uint32_t vertexChannels,
                           VertexDeclaration* declaration, const DrawBuffersRange* records, int32_t recordCount);
    // The per-frame counter returns to 0 and the frame number becomes frame + 1.
    virtual void AdvanceFrame(uint32_t frame);
    virtual int32_t QueryReserved() const { return 0; }

    // While the chunk belongs to the current frame.
    bool IsValid(const TransientGeometryChunk& chunk) const;
    uint32_t GetFrameNumber() const { return m_FrameNumber; }
    GfxDevice& GetDevice() const { return *m_Device; }
    int32_t GetKind() const { return m_Kind; }

protected:
    GfxDevice* m_Device;
    int32_t m_Kind;
    uint32_t m_FrameNumber = 0;
    uint32_t m_ChunksThisFrame = 0;
    // One chunk at a time lives in this storage.
    dynamic_array<uint8_t> m_Vertices;
    dynamic_array<uint8_t> m_Indices;
};
