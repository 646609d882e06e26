#pragma once
// Vertex-by-vertex drawing (begin a primitive, set attributes, emit
// vertices, end) turned into draws from the device's transient geometry
// buffer, 768 vertices a chunk.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Rendering/TransientGeometryBuffer.h"

class GfxDevice;
class VertexFormat;

struct ImmediateModeVertex
{
    float position[3];
    float normal[3];
    float color[4];
    float texCoords[4][3];
};
static_assert(sizeof(ImmediateModeVertex) == 88);

class ImmediateModeBuffer
{
public:
    static constexpr uint32_t kVertexStride = 88;
    static constexpr uint32_t kChunkVertices = 768;

    explicit ImmediateModeBuffer(GfxDevice& device);
    ~ImmediateModeBuffer();
    ImmediateModeBuffer(const ImmediateModeBuffer&) = delete;
    ImmediateModeBuffer& operator=(const ImmediateModeBuffer&) = delete;

    // flags bit 0: draw without asking whether a shader pass is set.
    void Begin(GfxPrimitiveType mode, uint32_t channelMask, uint32_t flags);
    void Vertex(float x, float y, float z);
    void Normal(float x, float y, float z);
    void Color(float r, float g, float b, float a);
    void TexCoordAll(float x, float y, float z);
    void TexCoord(uint32_t unit, float x, float y, float z);
    void End();
    // The current attributes to their defaults; the open chunk stays.
    void ResetAttributes();

    bool IsOpen() const { return m_Cursor != nullptr; }

private:
    bool ReserveChunk();
    void DrawAndRelease();
    void Store(const ImmediateModeVertex& vertex);

    GfxDevice& m_Device;
    uint32_t m_ChannelMask = 0;
    VertexFormat* m_Format = nullptr;
    uint8_t* m_Cursor = nullptr;
    TransientGeometryChunk m_Chunk;
    ImmediateModeVertex m_Current;
    ImmediateModeVertex m_Saved;
    GfxPrimitiveType m_Mode = kPrimitiveTriangles;
    uint32_t m_Count = 0;
    uint32_t m_Flags = 0;
};
