#include "Runtime/GfxDevice/threaded/GfxClientTransientBuffer.h"

#include <cstddef>
#include <cstring>

#include "Runtime/GfxDevice/threaded/GfxCommandRecorder.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threading/RingStreamBuffer.h"

static_assert(offsetof(DrawBuffersRange, vertexCount) + sizeof(uint32_t) == kTransientDrawRecordSize,
              "the stream's draw record is the first six fields of a range");

namespace
{
constexpr uint32_t kChunkFrameMask = 0x7FFFFFFFu;

// Null when the product does not fit the memory a chunk may have.
void* AllocateStaging(uint32_t stride, uint32_t count, bool& ok)
{
    const uint64_t size = uint64_t(stride) * uint64_t(count);
    if (size == 0)
        return nullptr;
    void* memory = size <= kGfxStreamMaxDataSize
                       ? AllocateMemory(static_cast<size_t>(size), 32, kMemTempAlloc, kAllocateOptionNone, __FILE__,
                                        __LINE__)
                       : nullptr;
    ok = ok && memory != nullptr;
    return memory;
}

void PutChunkWord(uint8_t* out, uint32_t offset, uint32_t value)
{
    std::memcpy(out + offset, &value, sizeof(value));
}
} // namespace

void WriteTransientChunkDescriptor(const TransientGeometryChunk& chunk, uint8_t* out)
{
    const uint64_t vertices = reinterpret_cast<uint64_t>(chunk.vertices);
    const uint64_t indices = reinterpret_cast<uint64_t>(chunk.indices);
    std::memcpy(out, &vertices, 8);
    std::memcpy(out + 8, &indices, 8);
    PutChunkWord(out, 16, chunk.chunkNumber);
    PutChunkWord(out, 20, chunk.frameFlags);
}

ClientTransientGeometryBuffer::ClientTransientGeometryBuffer(GfxCommandRecorder& device)
    : TransientGeometryBuffer(device, 0, 0, 0), m_Recorder(&device), m_OwnerThread(CurrentThreadId())
{
}

ClientTransientGeometryBuffer::~ClientTransientGeometryBuffer()
{
    FreeStaging();
}

TransientGeometryBuffer* ClientTransientGeometryBuffer::RealBuffer() const
{
    GfxDevice* real = m_Recorder->GetRealDevice();
    return real != nullptr ? real->GetTransientGeometryBuffer() : nullptr;
}

void ClientTransientGeometryBuffer::FreeStaging()
{
    if (m_VertexStaging != nullptr)
        FreeMemory(m_VertexStaging, kMemTempAlloc);
    if (m_IndexStaging != nullptr)
        FreeMemory(m_IndexStaging, kMemTempAlloc);
    m_VertexStaging = nullptr;
    m_IndexStaging = nullptr;
}

bool ClientTransientGeometryBuffer::GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexStride,
                                             uint32_t indexCount, GfxPrimitiveType topology,
                                             TransientGeometryChunk& out)
{
    if (!m_Recorder->IsSerializing())
    {
        TransientGeometryBuffer* real = RealBuffer();
        if (real == nullptr)
        {
            out = TransientGeometryChunk();
            return false;
        }
        return real->GetChunk(vertexStride, vertexCount, indexStride, indexCount, topology, out);
    }
    // A chunk taken and never released gives its memory back here.
    FreeStaging();
    m_VertexStride = vertexStride;
    m_IndexStride = indexStride;
    m_Mode = static_cast<uint32_t>(topology);
    out = TransientGeometryChunk();
    out.chunkNumber = m_ChunksThisFrame++;
    out.frameFlags = m_FrameNumber & kChunkFrameMask;
    out.vertexStride = vertexStride;
    out.vertexCount = vertexCount;
    out.indexStride = indexStride;
    out.indexCount = indexCount;
    out.topology = topology;
    bool ok = true;
    m_VertexStaging = AllocateStaging(vertexStride, vertexCount, ok);
    m_IndexStaging = AllocateStaging(indexStride, indexCount, ok);
    out.vertices = m_VertexStaging;
    out.indices = m_IndexStaging;
    m_RequestedVertices = m_VertexStaging != nullptr ? vertexCount : 0;
    m_RequestedIndices = m_IndexStaging != nullptr ? indexCount : 0;
    m_ChunkValid = ok;
    return ok;
}

void ClientTransientGeometryBuffer::ReleaseChunk(TransientGeometryChunk& chunk, uint32_t verticesWritten,
                                                 uint32_t indicesWritten)
{
    if (!m_Recorder->IsSerializing())
    {
        if (TransientGeometryBuffer* real = RealBuffer())
            real->ReleaseChunk(chunk, verticesWritten, indicesWritten);
        return;
    }
    // Never more than the staging holds: the bytes are copied from it.
    const uint32_t vertices = verticesWritten < m_RequestedVertices ? verticesWritten : m_RequestedVertices;
    const uint32_t indices = indicesWritten < m_RequestedIndices ? indicesWritten : m_RequestedIndices;
    m_ReleasedVertexCount = vertices;
    m_ReleasedIndexCount = indices;
    m_ChunkValid = false;
    chunk.verticesWritten = vertices;
    chunk.indicesWritten = indices;
    const bool indicesRequested = m_IndexStaging != nullptr;
    RingStreamBuffer* stream = m_Recorder->GetCommandStream();
    if (vertices != 0 && (!indicesRequested || indices != 0) && stream != nullptr)
    {
        uint8_t head[kTransientChunkRecordSize] = {};
        PutChunkWord(head, 0, m_VertexStride);
        PutChunkWord(head, 4, m_IndexStride);
        PutChunkWord(head, 8, vertices);
        PutChunkWord(head, 12, indices);
        PutChunkWord(head, 16, m_Mode);
        WriteTransientChunkDescriptor(chunk, head + 24);
        GfxCommandArgs args;
        args.AddSpan(head, sizeof(head));
        args.AddSpan(m_VertexStaging, uint64_t(m_VertexStride) * vertices);
        if (indices != 0)
            args.AddSpan(m_IndexStaging, uint64_t(m_IndexStride) * indices);
        if (WriteGfxCommand(*stream, kGfxCommandReleaseTransientChunk, args))
            stream->PublishWritten();
    }
    FreeStaging();
}

void ClientTransientGeometryBuffer::DrawChunk(const TransientGeometryChunk& chunk, uint32_t shaderChannelMask,
                                              uint32_t vertexChannels, VertexDeclaration* declaration,
                                              const DrawBuffersRange* records, int32_t recordCount)
{
    if (!m_Recorder->IsSerializing())
    {
        if (TransientGeometryBuffer* real = RealBuffer())
            real->DrawChunk(chunk, shaderChannelMask, vertexChannels, declaration, records, recordCount);
        return;
    }
    m_Recorder->BeforeDrawCall();
    const bool withRecords = records != nullptr && recordCount > 0;
    if (withRecords && records[0].indexCount == 0)
        return;
    if (!withRecords && m_ReleasedVertexCount == 0)
        return;
    if (withRecords && uint64_t(recordCount) > kGfxStreamMaxList)
        return;
    const uint32_t count = withRecords ? static_cast<uint32_t>(recordCount) : 0;
    RingStreamBuffer* stream = m_Recorder->GetCommandStream();
    if (stream == nullptr)
        return;
    uint8_t head[kTransientChunkRecordSize] = {};
    PutChunkWord(head, 0, shaderChannelMask);
    PutChunkWord(head, 4, vertexChannels);
    const uint64_t declarationBits = reinterpret_cast<uint64_t>(declaration);
    std::memcpy(head + 8, &declarationBits, 8);
    WriteTransientChunkDescriptor(chunk, head + 16);
    PutChunkWord(head, 40, count);
    // The stream's record is the first six fields of each range.
    dynamic_array<uint8_t> packed(kMemTempAlloc);
    if (count != 0 && !packed.resize_uninitialized(size_t(count) * kTransientDrawRecordSize))
        return;
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(packed.data() + size_t(i) * kTransientDrawRecordSize, &records[i], kTransientDrawRecordSize);
    GfxCommandArgs args;
    args.AddSpan(head, sizeof(head));
    args.AddSpan(count != 0 ? static_cast<const void*>(packed.data()) : head, uint64_t(count) * kTransientDrawRecordSize);
    if (WriteGfxCommand(*stream, kGfxCommandDrawTransientChunk, args))
        stream->PublishWritten();
}
