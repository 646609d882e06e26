#pragma once
// The recording device's transient geometry buffer. While the device
// records, a chunk is plain memory of the client's, copied into the command
// stream when the chunk is released, and drawing a chunk is a command; the
// worker rebuilds the chunk in the real device's buffer. While the device
// calls the real device directly, every operation goes to the real device's
// own buffer.

#include <cstdint>

#include "Runtime/Rendering/TransientGeometryBuffer.h"
#include "Runtime/Threading/CurrentThreadId.h"

class GfxCommandRecorder;

// The part of a chunk that the stream carries (its descriptor): the two
// memory addresses, the chunk number and the frame word.
inline constexpr uint32_t kTransientChunkDescriptorSize = 24;
// Of each draw record the stream carries its first six fields.
inline constexpr uint32_t kTransientDrawRecordSize = 24;
inline constexpr uint32_t kTransientChunkRecordSize = 48;

void WriteTransientChunkDescriptor(const TransientGeometryChunk& chunk, uint8_t* out);

class ClientTransientGeometryBuffer : public TransientGeometryBuffer
{
public:
    explicit ClientTransientGeometryBuffer(GfxCommandRecorder& device);
    ~ClientTransientGeometryBuffer() override;

    bool GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexStride, uint32_t indexCount,
                  GfxPrimitiveType topology, TransientGeometryChunk& out) override;
    void ReleaseChunk(TransientGeometryChunk& chunk, uint32_t verticesWritten, uint32_t indicesWritten) override;
    void DrawChunk(const TransientGeometryChunk& chunk, uint32_t shaderChannelMask, uint32_t vertexChannels,
                   VertexDeclaration* declaration, const DrawBuffersRange* records, int32_t recordCount) override;

    // The thread that uses the buffer: the creating one, or the graphics job
    // that records through the device.
    void SetOwnerThread(ThreadId thread) { m_OwnerThread = thread; }
    ThreadId GetOwnerThread() const { return m_OwnerThread; }
    bool IsChunkValid() const { return m_ChunkValid; }

private:
    TransientGeometryBuffer* RealBuffer() const;
    void FreeStaging();

    GfxCommandRecorder* m_Recorder;
    void* m_VertexStaging = nullptr;
    void* m_IndexStaging = nullptr;
    uint32_t m_ReleasedVertexCount = 0;
    uint32_t m_ReleasedIndexCount = 0;
    uint32_t m_VertexStride = 0;
    uint32_t m_IndexStride = 0;
    uint32_t m_Mode = 0;
    // What the last request asked for: a release never sends more.
    uint32_t m_RequestedVertices = 0;
    uint32_t m_RequestedIndices = 0;
    bool m_ChunkValid = false;
    ThreadId m_OwnerThread;
};
