#include "Runtime/Rendering/BatchVertexTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Rendering/MeshRenderingData.h"
#include "Runtime/Rendering/RenderNodeQueue.h"
#include "Runtime/Rendering/SharedMeshData.h"
#include "Runtime/Rendering/VertexFormat.h"
#include "Runtime/Rendering/VertexFormatCache.h"

namespace
{
struct SourceVertex
{
    float position[3];
    float normal[3];
    float uv[2];
    float tangent[4];
};

Matrix4x4f Translated(float x, float y, float z, float scaleY)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.m_Data[5] = scaleY;
    m.m_Data[12] = x;
    m.m_Data[13] = y;
    m.m_Data[14] = z;
    return m;
}

TEST(BatchVertexTransformTest, StrideFollowsTheChannelsWrittenAndDefaults)
{
    const struct
    {
        int32_t normalOffset;
        int32_t tangentOffset;
        uint32_t copiedSize;
        uint32_t flags;
        uint32_t stride;
    } cases[] = {
        {-1, -1, 0, 0, 12},
        {12, -1, 0, 0, 24},
        {-1, -1, 0, kBatchMissingNormal, 24},
        {12, 32, 8, 0, 48},
        {-1, -1, 8, kBatchMissingColor | kBatchMissingTexCoord0 | kBatchMissingTangent, 12 + 4 + 8 + 8 + 16},
    };
    SourceVertex source = {};
    for (const auto& c : cases)
    {
        const uint32_t stride =
            TransformVerticesForBatch(nullptr, Matrix4x4f::identity, 1, reinterpret_cast<const uint8_t*>(&source),
                                      c.normalOffset, c.tangentOffset, sizeof(SourceVertex),
                                      c.copiedSize != 0 ? reinterpret_cast<const uint8_t*>(source.uv) : nullptr,
                                      sizeof(SourceVertex), c.copiedSize, c.flags, -1);
        EXPECT_EQ(stride, c.stride);
    }
}

TEST(BatchVertexTransformTest, PositionsNormalsAndTangentsMoveAndTheBlockIsCopied)
{
    std::vector<SourceVertex> source(2);
    source[0] = {{1, 2, 3}, {0, 1, 0}, {0.25f, 0.5f}, {1, 0, 0, -1}};
    source[1] = {{-1, 0, 0}, {0, 0, 1}, {0.75f, 1.0f}, {0, 1, 0, 1}};
    const Matrix4x4f matrix = Translated(10, 20, 30, 2.0f);
    std::vector<float> out(2 * 12 + 1, -7.0f);
    const uint8_t* base = reinterpret_cast<const uint8_t*>(source.data());
    const uint32_t stride = TransformVerticesForBatch(reinterpret_cast<uint8_t*>(out.data()), matrix, 2, base, 12, 32,
                                                      sizeof(SourceVertex), base + 24, sizeof(SourceVertex), 8,
                                                      kBatchRenormalize, -1);
    ASSERT_EQ(stride, 48u);
    const float expected[2][12] = {{11, 24, 33, 0, 1, 0, 0.25f, 0.5f, 1, 0, 0, -1},
                                   {9, 20, 30, 0, 0, 1, 0.75f, 1.0f, 0, 1, 0, 1}};
    for (int v = 0; v < 2; ++v)
        for (int i = 0; i < 12; ++i)
            EXPECT_FLOAT_EQ(out[v * 12 + i], expected[v][i]) << v << " " << i;
    // Nothing is written past the last vertex.
    EXPECT_EQ(out[24], -7.0f);
}

TEST(BatchVertexTransformTest, WithoutRenormalisingScaledNormalsKeepTheirLength)
{
    SourceVertex source = {{0, 0, 0}, {0, 1, 0}, {0, 0}, {0, 1, 0, 1}};
    float out[6];
    const uint8_t* base = reinterpret_cast<const uint8_t*>(&source);
    TransformVerticesForBatch(reinterpret_cast<uint8_t*>(out), Translated(0, 0, 0, 3.0f), 1, base, 12, -1,
                              sizeof(SourceVertex), nullptr, 0, 0, 0, -1);
    EXPECT_FLOAT_EQ(out[4], 3.0f);
}

TEST(SharedMeshDataTest, BuildCombinedChannelLayoutTakesFormatsFromTheMaskAndDefaultsForTheRest)
{
    VertexChannelsInfo formats = GetDefaultVertexChannels();
    formats.channels[kVertexChannelColor] = {1, 40, kVertexFormatFloat, 4};
    VertexChannelsInfo out;
    const uint32_t stride = BuildCombinedChannelLayout(1u | 4u | 8u, formats, 2u | 128u, GetDefaultVertexChannels(), out);
    EXPECT_EQ(stride, 12u + 12u + 16u + 8u + 16u);
    const ChannelInfo expected[] = {{0, 0, kVertexFormatFloat, 3},  {0, 12, kVertexFormatFloat, 3},
                                    {0, 24, kVertexFormatFloat, 4}, {0, 40, kVertexFormatFloat, 2},
                                    {0, 0, 0, 0},                   {0, 0, 0, 0},
                                    {0, 0, 0, 0},                   {0, 48, kVertexFormatFloat, 4}};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(out.channels[i].stream, expected[i].stream) << i;
        EXPECT_EQ(out.channels[i].offset, expected[i].offset) << i;
        EXPECT_EQ(out.channels[i].format, expected[i].format) << i;
        EXPECT_EQ(out.channels[i].dimension, expected[i].dimension) << i;
    }
}

TEST(SharedMeshDataTest, ASubsetPastTheLastSubmeshTakesTheLast)
{
    SharedMeshData* mesh = CreateSharedMeshData(kMemRenderer);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetSubMesh(0), nullptr);
    ASSERT_TRUE(AllocateSharedMeshSubMeshes(*mesh, 3));
    EXPECT_EQ(mesh->GetSubMesh(1), &mesh->subMeshes[1]);
    EXPECT_EQ(mesh->GetSubMesh(3), &mesh->subMeshes[2]);
    EXPECT_EQ(mesh->GetSubMesh(UINT32_MAX), &mesh->subMeshes[2]);
    ReleaseSharedMeshReference(mesh);
}

TEST(MeshRenderingDataTest, ReferencesAreTakenAndDroppedAndBuffersAreRequired)
{
    SharedMeshData* mesh = CreateSharedMeshData(kMemRenderer);
    ASSERT_TRUE(AllocateSharedMeshSubMeshes(*mesh, 1));
    mesh->vertexData.vertexCount = 3;
    mesh->subMeshes[0] = SubMesh{0, 0, AABB(), 6, 9, kPrimitiveTriangles, 0, 1, 2};
    DeviceBuffer vertices;
    MeshGpuBuffers gpu;
    gpu.vertexBuffers[0] = &vertices;
    gpu.vertexStrides[0] = 12;
    gpu.vertexStreamCount = 1;
    MeshRenderingData data;
    data.Init(mesh, gpu);
    EXPECT_EQ(mesh->refCount, 2);
    MeshDrawBuffers buffers;
    DrawBuffersRange range;
    ASSERT_TRUE(data.SetupDraw(1, 5, buffers, range));
    EXPECT_EQ(buffers.vertexStreamCount, 1);
    EXPECT_EQ(buffers.vertexStreams[0].buffer, &vertices);
    EXPECT_EQ(range.firstIndex, 6u);
    EXPECT_EQ(range.indexCount, 9u);
    EXPECT_EQ(range.vertexCount, 2u);

    MeshRenderingData missing;
    missing.Init(mesh, MeshGpuBuffers());
    EXPECT_FALSE(missing.GetVertexBuffers(1, buffers));
    missing.Release();
    data.Release();
    EXPECT_EQ(mesh->refCount, 1);
    ReleaseSharedMeshReference(mesh);
}

int g_CleanedUp = 0;
void CountCleanup(RenderNodeQueue&, uint32_t)
{
    ++g_CleanedUp;
}

TEST(RenderNodeQueueTest, NodesAreCleanedUpWithTheQueue)
{
    g_CleanedUp = 0;
    {
        RenderNodeQueue queue(kMemRenderer);
        RenderNode node;
        node.cleanup = &CountCleanup;
        EXPECT_EQ(queue.AddNode(node), 0u);
        EXPECT_EQ(queue.AddNode(RenderNode()), 1u);
        EXPECT_EQ(queue.AddNode(node), 2u);
        EXPECT_EQ(queue.GetNodeCount(), 3u);
    }
    EXPECT_EQ(g_CleanedUp, 2);
}

TEST(VertexFormatCacheTest, OneFormatPerLayout)
{
    VertexFormatCache cache;
    VertexChannelsInfo a = GetDefaultVertexChannels();
    VertexChannelsInfo b = a;
    b.channels[kVertexChannelTangent].dimension = 0;
    VertexFormat* first = cache.GetVertexFormat(a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.GetVertexFormat(a), first);
    EXPECT_NE(cache.GetVertexFormat(b), first);
    EXPECT_EQ(first->GetVertexLayoutHandle(0x81), 0x81u);
}
} // namespace
