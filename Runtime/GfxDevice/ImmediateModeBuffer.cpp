#include "Runtime/GfxDevice/ImmediateModeBuffer.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Rendering/VertexFormat.h"

namespace
{
constexpr uint32_t kAllImmediateChannels = 127;

ImmediateModeVertex DefaultVertex()
{
    ImmediateModeVertex vertex = {};
    for (float& component : vertex.color)
        component = 1.0f;
    return vertex;
}

VertexChannelsInfo ImmediateChannels()
{
    // Position, normal, colour and four texture coordinates, all floats, one stream.
    VertexChannelsInfo info = {};
    const uint8_t offsets[7] = {0, 12, 24, 40, 52, 64, 76};
    const uint8_t dimensions[7] = {3, 3, 4, 3, 3, 3, 3};
    for (int i = 0; i < 7; ++i)
        info.channels[i] = ChannelInfo{0, offsets[i], 0, dimensions[i]};
    return info;
}

// A strip or line strip too short for one primitive draws none (rather
// than wrapping below zero into a draw of garbage).
uint32_t ImmediatePrimitiveCount(GfxPrimitiveType mode, uint32_t n)
{
    switch (mode)
    {
    case kPrimitiveTriangles:
        return n / 3;
    case kPrimitiveTriangleStrip:
        return n >= 2 ? n - 2 : 0;
    case kPrimitiveQuads:
        return n / 4;
    case kPrimitiveLines:
        return n / 2;
    case kPrimitiveLineStrip:
        return n >= 1 ? n - 1 : 0;
    case kPrimitivePoints:
        return n;
    }
    return 0;
}
} // namespace

ImmediateModeBuffer::ImmediateModeBuffer(GfxDevice& device)
    : m_Device(device), m_Current(DefaultVertex()), m_Saved(DefaultVertex())
{
    m_Format = new (kMemGfxDevice, 16, __FILE__, __LINE__) VertexFormat(ImmediateChannels());
}

ImmediateModeBuffer::~ImmediateModeBuffer()
{
    DeleteLabelled(m_Format, kMemGfxDevice);
}

bool ImmediateModeBuffer::ReserveChunk()
{
    m_Chunk = TransientGeometryChunk();
    m_Cursor = nullptr;
    TransientGeometryBuffer* buffer = m_Device.GetTransientGeometryBuffer();
    if (buffer == nullptr || !buffer->GetChunk(kVertexStride, kChunkVertices, 0, m_Mode, m_Chunk) ||
        m_Chunk.vertices == nullptr)
        return false;
    m_Cursor = static_cast<uint8_t*>(m_Chunk.vertices);
    return true;
}

void ImmediateModeBuffer::Begin(GfxPrimitiveType mode, uint32_t channelMask, uint32_t flags)
{
    if (m_Cursor != nullptr)
        return;
    m_Mode = mode;
    m_Flags = flags;
    m_ChannelMask = channelMask == UINT32_MAX ? kAllImmediateChannels : channelMask;
    m_Count = 0;
    if (!ReserveChunk())
        return;
    ResetAttributes();
}

void ImmediateModeBuffer::Store(const ImmediateModeVertex& vertex)
{
    std::memcpy(m_Cursor, &vertex, sizeof(vertex));
    m_Cursor += kVertexStride;
    ++m_Count;
}

void ImmediateModeBuffer::Vertex(float x, float y, float z)
{
    if (m_Cursor == nullptr)
        return;
    m_Current.position[0] = x;
    m_Current.position[1] = y;
    m_Current.position[2] = z;
    Store(m_Current);
    if (m_Count <= kChunkVertices - 2)
        return;
    if (m_Count == kChunkVertices - 1)
    {
        if (m_Mode == kPrimitiveTriangleStrip)
            m_Saved = m_Current;
        return;
    }
    // A full chunk is drawn and a new one begins; a strip carries its last
    // two vertices over, so it goes on with the same winding.
    DrawAndRelease();
    if (!ReserveChunk())
        return;
    if (m_Mode == kPrimitiveTriangleStrip)
    {
        Store(m_Saved);
        Store(m_Current);
    }
}

void ImmediateModeBuffer::Normal(float x, float y, float z)
{
    m_Current.normal[0] = x;
    m_Current.normal[1] = y;
    m_Current.normal[2] = z;
}

void ImmediateModeBuffer::Color(float r, float g, float b, float a)
{
    m_Current.color[0] = r;
    m_Current.color[1] = g;
    m_Current.color[2] = b;
    m_Current.color[3] = a;
}

void ImmediateModeBuffer::TexCoordAll(float x, float y, float z)
{
    for (float* texCoord : m_Current.texCoords)
    {
        texCoord[0] = x;
        texCoord[1] = y;
        texCoord[2] = z;
    }
}

void ImmediateModeBuffer::TexCoord(uint32_t unit, float x, float y, float z)
{
    if (unit > 3)
        return;
    m_Current.texCoords[unit][0] = x;
    m_Current.texCoords[unit][1] = y;
    m_Current.texCoords[unit][2] = z;
}

void ImmediateModeBuffer::DrawAndRelease()
{
    TransientGeometryBuffer* buffer = m_Device.GetTransientGeometryBuffer();
    const uint32_t primitives = ImmediatePrimitiveCount(m_Mode, m_Count);
    if ((m_Flags & 1) != 0 || m_Device.IsShaderActive(kShaderVertex))
    {
        const VertexLayoutHandle layout = m_Format->GetVertexLayoutHandle(m_ChannelMask);
        buffer->ReleaseChunk(m_Chunk, m_Count, 0);
        if (primitives != 0)
            buffer->DrawChunk(m_Chunk, layout, m_Format->GetAvailableChannels(),
                              m_Device.GetVertexDeclaration(m_Format->GetChannels()), nullptr, 0);
    }
    else
    {
        LogMessage("GL.End requires material.SetPass before!", 0, "", 0, kLogModeError, 0, 0, 0);
        buffer->ReleaseChunk(m_Chunk, m_Count, 0);
    }
    m_Chunk = TransientGeometryChunk();
    m_Cursor = nullptr;
    m_Count = 0;
}

void ImmediateModeBuffer::End()
{
    if (m_Cursor == nullptr)
        return;
    DrawAndRelease();
}

void ImmediateModeBuffer::ResetAttributes()
{
    m_Current = DefaultVertex();
}
