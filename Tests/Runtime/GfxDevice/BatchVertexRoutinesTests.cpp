#include "Runtime/GfxDevice/BatchVertexRoutines.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/DynamicBatchJob.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Tests/Runtime/GfxDevice/BatchMeshFixtures.h"

using namespace orvix::test;

namespace
{
struct CopyCase
{
    const char* name;
    std::vector<uint16_t> source;
    uint32_t firstVertex;
    uint32_t destinationVertex;
    bool strip;
    // The output already holds one index (9) before the copy.
    std::vector<uint16_t> expected;
};

TEST(BatchVertexRoutinesTest, CopyIndicesWithOffsetMovesIndicesAndJoinsStrips)
{
    const CopyCase cases[] = {
        {"a list moves by the destination", {4, 5, 6}, 4, 10, false, {10, 11, 12}},
        {"the first strip of a buffer has no join", {0, 1, 2, 3}, 0, 0, true, {0, 1, 2, 3}},
        {"an odd strip repeats its last index", {0, 1, 2}, 0, 0, true, {0, 1, 2, 2}},
        {"a later strip joins with two indices", {2, 3, 4, 5}, 2, 6, true, {9, 6, 6, 7, 8, 9}},
        {"an empty strip after others only joins", {}, 0, 6, true, {9, 9}},
        {"an empty list writes nothing", {}, 0, 6, false, {}},
    };
    for (const CopyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint16_t> output(16, 0xEEEE);
        output[0] = 9;
        const uint32_t written =
            CopyIndicesWithOffset(output.data() + 1, reinterpret_cast<const uint8_t*>(c.source.data()), 0,
                                  static_cast<uint32_t>(c.source.size()), c.firstVertex, c.destinationVertex, c.strip);
        ASSERT_EQ(written, c.expected.size());
        EXPECT_EQ(std::vector<uint16_t>(output.begin() + 1, output.begin() + 1 + written), c.expected);
        EXPECT_EQ(output[1 + written], 0xEEEE);
    }
}

TEST(BatchVertexRoutinesTest, CopyIndicesWithOffsetReadsFromTheByteOffset)
{
    const uint16_t source[] = {7, 7, 3, 4};
    uint16_t output[2] = {};
    EXPECT_EQ(CopyIndicesWithOffset(output, reinterpret_cast<const uint8_t*>(source), 4, 2, 3, 0, false), 2u);
    EXPECT_EQ(output[0], 0);
    EXPECT_EQ(output[1], 1);
}

TEST(BatchVertexRoutinesTest, AppendStripIndicesJoinsAfterThePosition)
{
    uint16_t output[16] = {};
    const uint16_t first[] = {0, 1, 2};
    const uint16_t second[] = {0, 1};
    uint32_t position = AppendStripIndices(output, 0, first, 3, true);
    EXPECT_EQ(position, 4u);
    position = AppendStripIndices(output, position, second, 2, true);
    const std::vector<uint16_t> expected = {0, 1, 2, 2, 2, 0, 0, 1};
    EXPECT_EQ(std::vector<uint16_t>(output, output + position), expected);
}

TEST(BatchVertexRoutinesTest, ExpandCopiedChannelMaskFillsFromLowestToHighestCopiedChannel)
{
    const struct
    {
        uint32_t mask;
        uint32_t expanded;
    } cases[] = {
        {kPos, kPos},
        {kPos | kNormal | kTangent, kPos | kNormal | kTangent},
        {kColor | kUV2, kColor | kUV0 | kUV1 | kUV2},
        {kPos | kUV0 | kUV3 | kTangent, kPos | kUV0 | kUV1 | kUV2 | kUV3 | kTangent},
        {kUV1, kUV1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandCopiedChannelMask(c.mask), c.expanded) << c.mask;
}

TEST(BatchVertexRoutinesTest, IsLayoutBatchableWantsFloatDirectionsAndWholeWordTexCoords)
{
    const VertexChannelsInfo& defaults = GetDefaultVertexChannels();
    VertexChannelsInfo halfNormal = defaults;
    halfNormal.channels[kVertexChannelNormal].format = kVertexFormatFloat16;
    VertexChannelsInfo oddTexCoord = defaults;
    oddTexCoord.channels[kVertexChannelTexCoord1] = {0, 0, kVertexFormatFloat16, 1};
    VertexChannelsInfo halfTexCoords = defaults;
    halfTexCoords.channels[kVertexChannelTexCoord0] = {0, 0, kVertexFormatFloat16, 2};
    VertexChannelsInfo noNormal = defaults;
    noNormal.channels[kVertexChannelNormal].dimension = 0;
    noNormal.channels[kVertexChannelNormal].format = kVertexFormatUNorm8;
    EXPECT_TRUE(IsLayoutBatchable(defaults));
    EXPECT_FALSE(IsLayoutBatchable(halfNormal));
    EXPECT_FALSE(IsLayoutBatchable(oddTexCoord));
    EXPECT_TRUE(IsLayoutBatchable(halfTexCoords));
    EXPECT_TRUE(IsLayoutBatchable(noNormal));
}

TEST(BatchVertexRoutinesTest, HaveSameCopiedChannelFormatsLooksOnlyAtTheMasksCopiedChannels)
{
    const VertexChannelsInfo& defaults = GetDefaultVertexChannels();
    VertexChannelsInfo floatColor = defaults;
    floatColor.channels[kVertexChannelColor] = {0, 0, kVertexFormatFloat, 4};
    VertexChannelsInfo otherNormal = defaults;
    otherNormal.channels[kVertexChannelNormal].dimension = 4;
    EXPECT_TRUE(HaveSameCopiedChannelFormats(kColor | kUV0, defaults, defaults));
    EXPECT_FALSE(HaveSameCopiedChannelFormats(kColor | kUV0, defaults, floatColor));
    EXPECT_TRUE(HaveSameCopiedChannelFormats(kUV0, defaults, floatColor));
    EXPECT_TRUE(HaveSameCopiedChannelFormats(kColor | kNormal, defaults, otherNormal));
}

TEST(BatchVertexRoutinesTest, TransformBatchVerticesRefusesLayoutsTheCpuCannotRead)
{
    TestMesh mesh(kPos | kNormal | kUV0, {{kPrimitiveTriangles, 4, 6}}, 0);
    BatchDrawLayout layout;
    MakeBatchDrawLayout(mesh.mesh->vertexData, 4, layout);
    std::vector<uint8_t> output(4 * 64);
    EXPECT_EQ(TransformBatchVertices(output.data(), Matrix4x4f::identity, layout, 0, 4, kPos | kNormal | kUV0, 0, -1),
              4u);

    BatchDrawLayout pastTheEnd = layout;
    EXPECT_EQ(TransformBatchVertices(output.data(), Matrix4x4f::identity, pastTheEnd, 1, 4, kPos, 0, -1), 0u);

    BatchDrawLayout splitNormal = layout;
    splitNormal.channels.channels[kVertexChannelNormal].stream = 1;
    EXPECT_EQ(TransformBatchVertices(output.data(), Matrix4x4f::identity, splitNormal, 0, 4, kPos | kNormal, 0, -1),
              0u);

    BatchDrawLayout gap = layout;
    gap.channels.channels[kVertexChannelTexCoord0].offset += 4;
    EXPECT_EQ(TransformBatchVertices(output.data(), Matrix4x4f::identity, gap, 0, 3, kPos | kUV0 | kUV1, 0, -1), 0u);

    BatchDrawLayout noData = layout;
    noData.data = nullptr;
    EXPECT_EQ(TransformBatchVertices(output.data(), Matrix4x4f::identity, noData, 0, 4, kPos, 0, -1), 0u);
}

TEST(DynamicBatchJobTest, AJobWithoutOutputOrDrawsWritesNothing)
{
    DynamicBatchJobBlock* block = AllocateDynamicBatchJobData(2);
    ASSERT_NE(block, nullptr);
    uint8_t vertices[64];
    uint16_t indices[8];
    std::memset(vertices, 0xAB, sizeof(vertices));
    block->headers[0] = GeometryJobHeader{vertices, nullptr, 1, 1, 12, 2};
    block->headers[1] = GeometryJobHeader{vertices, indices, 1, 1, 12, 2};
    RunDynamicBatchJob(block, 0);
    RunDynamicBatchJob(block, 1);
    RunDynamicBatchJob(block, 7);
    EXPECT_EQ(vertices[0], 0xAB);
    FreeDynamicBatchJobData(block);
    EXPECT_EQ(AllocateDynamicBatchJobData(0), nullptr);
    EXPECT_EQ(AllocateDynamicBatchJobData(89), nullptr);
}

TEST(DynamicBatchJobTest, ARecordThatDisagreesWithItsHeaderStopsInsteadOfOverrunning)
{
    TestMesh mesh(kPos, {{kPrimitiveTriangles, 3, 6}}, 0);
    DynamicBatchJobBlock* block = AllocateDynamicBatchJobData(1);
    ASSERT_NE(block, nullptr);
    DynamicBatchJob& job = block->GetJobs()[0];
    job.topology = kPrimitiveTriangles;
    job.firstVertex = 0;
    job.stride = 12;
    job.combinedMask = kPos;
    job.drawCount = 2;
    for (int d = 0; d < 2; ++d)
    {
        job.transformFlags[d] = 0;
        job.worldMatrices[d] = Matrix4x4f::identity;
        MakeBatchDrawLayout(mesh.mesh->vertexData, 3, job.layouts[d]);
        job.indices[d] = mesh.mesh->indexBytes;
        job.indexCounts[d] = 6;
        job.firstVertices[d] = 0;
        job.vertexCounts[d] = 3;
    }
    // Room for one draw only.
    std::vector<uint8_t> vertices(3 * 12 + 4, 0xCD);
    std::vector<uint16_t> indices(6 + 1, 0xCDCD);
    block->headers[0] = GeometryJobHeader{vertices.data(), indices.data(), 3, 6, 12, 2};
    RunDynamicBatchJob(block, 0);
    EXPECT_EQ(indices[5], 2);
    EXPECT_EQ(indices[6], 0xCDCD);
    EXPECT_EQ(vertices[36], 0xCD);
    FreeDynamicBatchJobData(block);
}
} // namespace
