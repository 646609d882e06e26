#include "Runtime/GfxDevice/ImmediateModeBuffer.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Tests/Runtime/GfxDevice/StubGfxDevice.h"
#include "Tests/Support/EngineMessageCapture.h"

namespace
{
struct Draw
{
    // The x of every vertex drawn.
    std::vector<float> xs;
    uint32_t channelMask;
};

class RecordingBuffer : public TransientGeometryBuffer
{
public:
    explicit RecordingBuffer(GfxDevice& device) : TransientGeometryBuffer(device, 1, 0, 0) {}
    bool GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexStride, uint32_t indexCount,
                  GfxPrimitiveType topology, TransientGeometryChunk& out) override
    {
        ++chunks;
        if (refuse)
        {
            out = TransientGeometryChunk();
            return false;
        }
        return TransientGeometryBuffer::GetChunk(vertexStride, vertexCount, indexStride, indexCount, topology, out);
    }
    void ReleaseChunk(TransientGeometryChunk& chunk, uint32_t vertices, uint32_t indices) override
    {
        ++releases;
        TransientGeometryBuffer::ReleaseChunk(chunk, vertices, indices);
    }
    void DrawChunk(const TransientGeometryChunk& chunk, uint32_t mask, uint32_t, VertexDeclaration*,
                   const DrawBuffersRange*, int32_t) override
    {
        Draw draw{{}, mask};
        const ImmediateModeVertex* vertices = static_cast<const ImmediateModeVertex*>(chunk.vertices);
        for (uint32_t i = 0; i < chunk.verticesWritten; ++i)
            draw.xs.push_back(vertices[i].position[0]);
        draws.push_back(draw);
    }
    std::vector<Draw> draws;
    int chunks = 0;
    int releases = 0;
    bool refuse = false;
};

class ImmediateDevice : public StubGfxDevice
{
public:
    TransientGeometryBuffer* CreateTransientGeometryBuffer() override
    {
        return new (kMemGfxDevice, 16, __FILE__, __LINE__) RecordingBuffer(*this);
    }
    bool IsShaderActive(ShaderType stage) const override { return shaderActive && stage == kShaderVertex; }
    RecordingBuffer& Buffer() { return *static_cast<RecordingBuffer*>(GetTransientGeometryBuffer()); }
    bool shaderActive = true;
};

void Emit(GfxDevice& device, int count)
{
    for (int i = 1; i <= count; ++i)
        device.ImmediateVertex(float(i), 0.0f, 0.0f);
}

TEST(ImmediateModeTest, PrimitivesDrawFromWholeChunks)
{
    struct Case
    {
        GfxPrimitiveType mode;
        int vertices;
        std::vector<size_t> drawn;
    };
    const Case cases[] = {
        {kPrimitiveTriangles, 3, {3}},
        {kPrimitiveTriangles, 2, {}},
        {kPrimitiveTriangleStrip, 1000, {768, 234}},
        {kPrimitiveLineStrip, 770, {768, 2}},
        {kPrimitiveTriangleStrip, 1, {}},
        {kPrimitiveLineStrip, 1, {}},
        {kPrimitivePoints, 768, {768}},
    };
    for (const Case& test : cases)
    {
        ImmediateDevice device;
        device.ImmediateBegin(test.mode, UINT32_MAX);
        Emit(device, test.vertices);
        device.ImmediateEnd();
        const std::vector<Draw>& draws = device.Buffer().draws;
        ASSERT_EQ(draws.size(), test.drawn.size()) << test.mode << " " << test.vertices;
        for (size_t i = 0; i < draws.size(); ++i)
        {
            EXPECT_EQ(draws[i].xs.size(), test.drawn[i]);
            EXPECT_EQ(draws[i].channelMask, 127u);
        }
        // Every chunk taken is released, drawn or not.
        EXPECT_EQ(device.Buffer().releases, device.Buffer().chunks);
    }
}

TEST(ImmediateModeTest, AStripGoesOnWithItsLastTwoVerticesAcrossAFlush)
{
    ImmediateDevice device;
    device.ImmediateBegin(kPrimitiveTriangleStrip, 1);
    Emit(device, 1000);
    device.ImmediateEnd();
    const std::vector<Draw>& draws = device.Buffer().draws;
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1].xs[0], 767.0f);
    EXPECT_EQ(draws[1].xs[1], 768.0f);
    EXPECT_EQ(draws[1].xs[2], 769.0f);
    EXPECT_EQ(draws[1].xs.back(), 1000.0f);
    EXPECT_EQ(draws[0].channelMask, 1u);
}

TEST(ImmediateModeTest, WithoutAShaderPassNothingIsDrawnAndTheChunkIsReleased)
{
    ImmediateDevice device;
    device.shaderActive = false;
    orvix::test::EngineMessageCapture capture;
    device.ImmediateBegin(kPrimitiveTriangles, UINT32_MAX);
    Emit(device, 3);
    device.ImmediateEnd();
    EXPECT_TRUE(device.Buffer().draws.empty());
    EXPECT_EQ(device.Buffer().releases, 1);
    EXPECT_EQ(capture.CountStartingWith("GL.End requires material.SetPass before!"), 1);
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0].mode, kLogModeError);
}

TEST(ImmediateModeTest, AttributesReachTheVerticesAndAUnitAboveThreeChangesNothing)
{
    ImmediateDevice device;
    ImmediateModeBuffer buffer(device);
    buffer.Begin(kPrimitivePoints, UINT32_MAX, 0);
    buffer.Color(0.5f, 0.25f, 0.125f, 1.0f);
    buffer.TexCoordAll(1.0f, 2.0f, 3.0f);
    buffer.TexCoord(2, 7.0f, 8.0f, 9.0f);
    buffer.TexCoord(4, 100.0f, 100.0f, 100.0f);
    buffer.TexCoord(uint32_t(-1), 100.0f, 100.0f, 100.0f);
    buffer.Normal(0.0f, 1.0f, 0.0f);
    buffer.Vertex(1.0f, 2.0f, 3.0f);
    TransientGeometryBuffer* transient = device.GetTransientGeometryBuffer();
    ASSERT_NE(transient, nullptr);
    buffer.End();
    ASSERT_EQ(device.Buffer().draws.size(), 1u);
    // The chunk's memory still holds the vertex the buffer wrote.
    TransientGeometryChunk probe;
    ASSERT_TRUE(transient->GetChunk(88, 1, 0, kPrimitivePoints, probe));
    const ImmediateModeVertex& vertex = *static_cast<const ImmediateModeVertex*>(probe.vertices);
    EXPECT_EQ(vertex.color[1], 0.25f);
    EXPECT_EQ(vertex.normal[1], 1.0f);
    EXPECT_EQ(vertex.texCoords[0][2], 3.0f);
    EXPECT_EQ(vertex.texCoords[2][0], 7.0f);
    EXPECT_EQ(vertex.texCoords[3][0], 1.0f);
}

TEST(ImmediateModeTest, BeginWhileOpenKeepsTheFirstModeAndEndWithoutBeginDoesNothing)
{
    ImmediateDevice device;
    device.ImmediateEnd();
    EXPECT_EQ(device.Buffer().releases, 0);
    device.ImmediateBegin(kPrimitiveLines, UINT32_MAX);
    device.ImmediateBegin(kPrimitiveTriangles, UINT32_MAX);
    Emit(device, 2);
    device.ImmediateEnd();
    ASSERT_EQ(device.Buffer().draws.size(), 1u);
    EXPECT_EQ(device.Buffer().chunks, 1);
}

TEST(ImmediateModeTest, ARefusedChunkDropsThePrimitive)
{
    ImmediateDevice device;
    device.Buffer().refuse = true;
    device.ImmediateBegin(kPrimitiveTriangles, UINT32_MAX);
    Emit(device, 3);
    device.ImmediateEnd();
    EXPECT_TRUE(device.Buffer().draws.empty());
    EXPECT_EQ(device.Buffer().releases, 0);
}

TEST(ImmediateModeTest, InvalidatingTheStateResetsTheCurrentAttributes)
{
    ImmediateDevice device;
    device.ImmediateBegin(kPrimitivePoints, UINT32_MAX);
    device.ImmediateColor(0.0f, 0.0f, 0.0f, 0.0f);
    device.InvalidateState();
    device.ImmediateVertex(1.0f, 0.0f, 0.0f);
    device.ImmediateEnd();
    TransientGeometryChunk probe;
    ASSERT_TRUE(device.GetTransientGeometryBuffer()->GetChunk(88, 1, 0, kPrimitivePoints, probe));
    EXPECT_EQ(static_cast<const ImmediateModeVertex*>(probe.vertices)->color[0], 1.0f);
}
} // namespace
