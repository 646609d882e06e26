#pragma once
// The spy device with what graphics jobs and the client transient buffer
// reach: the render state that a job's stream refreshes, and a transient
// buffer that logs every chunk with a checksum of its bytes.

#include <cstring>
#include <string>

#include "Runtime/Rendering/TransientGeometryBuffer.h"
#include "Tests/Runtime/GfxDevice/threaded/SpyGfxDevice.h"

inline std::string ChunkChecksum(const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return "none";
    uint32_t sum = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        sum = (sum ^ static_cast<const uint8_t*>(data)[i]) * 16777619u;
    char text[16];
    std::snprintf(text, sizeof(text), "%08x", sum);
    return text;
}

class JobSpyGfxDevice;

class SpyTransientBuffer : public TransientGeometryBuffer
{
public:
    SpyTransientBuffer(GfxDevice& device, SpyGfxDevice& spy) : TransientGeometryBuffer(device, 1, 0, 0), m_Spy(spy) {}

    bool GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexStride, uint32_t indexCount,
                  GfxPrimitiveType topology, TransientGeometryChunk& out) override
    {
        m_Spy.Log("GetChunk %u %u %u %u %d", vertexStride, vertexCount, indexStride, indexCount, int(topology));
        return TransientGeometryBuffer::GetChunk(vertexStride, vertexCount, indexStride, indexCount, topology, out);
    }
    void ReleaseChunk(TransientGeometryChunk& chunk, uint32_t vertices, uint32_t indices) override
    {
        TransientGeometryBuffer::ReleaseChunk(chunk, vertices, indices);
        m_Spy.Log("ReleaseChunk %u %u %s %s", vertices, indices,
                  ChunkChecksum(chunk.vertices, size_t(chunk.vertexStride) * chunk.verticesWritten).c_str(),
                  ChunkChecksum(chunk.indices, size_t(chunk.indexStride) * chunk.indicesWritten).c_str());
    }
    void DrawChunk(const TransientGeometryChunk& chunk, uint32_t a, uint32_t b, VertexDeclaration* declaration,
                   const DrawBuffersRange* records, int32_t count) override
    {
        std::string text;
        for (int32_t i = 0; i < count; ++i)
        {
            char record[96];
            std::snprintf(record, sizeof(record), " {%d %u %u %u %u %u %u}", int(records[i].topology),
                          records[i].firstIndex, records[i].indexCount, records[i].baseVertex, records[i].firstVertex,
                          records[i].vertexCount, records[i].instanceCount);
            text += record;
        }
        m_Spy.Log("DrawChunk %u %u %p %s %d%s", a, b, static_cast<void*>(declaration),
                  ChunkChecksum(chunk.vertices, size_t(chunk.vertexStride) * chunk.verticesWritten).c_str(), count,
                  text.c_str());
    }

private:
    SpyGfxDevice& m_Spy;
};

class JobSpyGfxDevice : public SpyGfxDevice
{
public:
    ~JobSpyGfxDevice() override { DestroyTransientGeometryBuffer(); }

    void SetInvertCulling(bool invert) override { Log("SetInvertCulling %d", invert); }
    void SetForceCullMode(int32_t mode) override { Log("SetForceCullMode %d", mode); }
    void SetUserDepthBias(float bias, float slope) override { Log("SetUserDepthBias %g %g", bias, slope); }
    void SetSRGBWrite(bool enable) override { Log("SetSRGBWrite %d", enable); }
    TransientGeometryBuffer* CreateTransientGeometryBuffer() override
    {
        return new (kMemGfxDevice, 16, __FILE__, __LINE__) SpyTransientBuffer(*this, *this);
    }
};
