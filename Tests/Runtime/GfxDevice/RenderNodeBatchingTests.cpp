#include "Runtime/GfxDevice/RenderNodeBatching.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/DynamicBatchJob.h"
#include "Runtime/GfxDevice/InstancingProperties.h"
#include "Runtime/Rendering/ShaderValueBlock.h"
#include "Runtime/Threading/JobScheduler.h"
#include "Tests/Runtime/GfxDevice/BatchMeshFixtures.h"
#include "Tests/Support/NullGfxDeviceFixture.h"

using namespace orvix::test;

namespace
{
constexpr uint32_t kFullMask = kPos | kNormal | kColor | kUV0 | kTangent;

// Real job workers; the batching draws on the calling thread's device.
class RenderNodeBatchingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CreateJobScheduler("Test", "Test Worker", 3);
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        device.GetGeometryJobManager().WaitForAllJobs();
        DestroyJobScheduler();
    }

    // One node per mesh, subset 0 unless given.
    void Draw(const std::vector<TestMesh*>& meshes, uint32_t shaderMask, bool allowDynamic = true,
              std::vector<uint32_t> subsets = {})
    {
        RenderNodeQueue queue(kMemRenderer);
        for (size_t i = 0; i < meshes.size(); ++i)
        {
            RenderNode node = MakeMeshNode(*meshes[i]);
            if (i < transformTypes.size())
                node.transformType = transformTypes[i];
            if (i < staticCounts.size())
            {
                node.staticBatchSubMeshCount = staticCounts[i];
                node.staticBatchRoot = 77;
            }
            if (i < kinds.size())
                node.rendererKind = kinds[i];
            queue.AddNode(node);
        }
        std::vector<RenderNodeRunItem> items;
        for (uint32_t i = 0; i < meshes.size(); ++i)
            items.push_back({i, i < subsets.size() ? subsets[i] : 0});
        RenderNodeRunSettings settings;
        settings.allowDynamicBatching = allowDynamic ? 1 : 0;
        settings.instancing = instancing;
        RenderNodeRun run{items.data(), static_cast<uint32_t>(items.size()), &settings};
        DrawRenderNodeBatch(queue, run, shaderMask);
    }

    std::string Summary() const
    {
        std::string text;
        for (const BatchEvent& event : device.events)
        {
            if (!text.empty())
                text += " ";
            if (event.kind == "alone")
                text += "alone" + std::to_string(event.node);
            else if (event.kind == "chunk")
                text += "chunk" + std::to_string(event.vertices) + "/" + std::to_string(event.indices);
            else
                text += "static" + std::to_string(event.ranges.size());
        }
        return text;
    }

    BatchRecordingDevice device;
    std::vector<uint32_t> transformTypes;
    std::vector<uint16_t> staticCounts;
    std::vector<uint8_t> kinds;
    const InstancingProperties* instancing = nullptr;
};

std::vector<TestMesh*> Pointers(const std::vector<std::unique_ptr<TestMesh>>& meshes)
{
    std::vector<TestMesh*> out;
    for (const auto& mesh : meshes)
        out.push_back(mesh.get());
    return out;
}

struct RunCase
{
    const char* name;
    std::vector<TestSubMesh> subMeshes;
    uint32_t shaderMask;
    const char* expected;
};

TEST_F(RenderNodeBatchingTest, RunsSplitWhereANodeCannotJoin)
{
    const uint32_t fourChannels = kPos | kNormal | kUV0 | kTangent;
    const RunCase cases[] = {
        {"one node is drawn by its own callback", {{kPrimitiveTriangles, 3, 3}}, kPos, "alone0"},
        {"two nodes merge", {{kPrimitiveTriangles, 3, 3}, {kPrimitiveTriangles, 4, 6}}, kPos, "chunk7/9"},
        {"a 301-vertex submesh is drawn alone and ends the run",
         {{kPrimitiveTriangles, 100, 3}, {kPrimitiveTriangles, 301, 3}, {kPrimitiveTriangles, 100, 3},
          {kPrimitiveTriangles, 100, 3}},
         kPos,
         "alone0 alone1 chunk200/6"},
        {"300 vertices still merge", {{kPrimitiveTriangles, 300, 3}, {kPrimitiveTriangles, 300, 3}}, kPos,
         "chunk600/6"},
        {"with 4 channels a 226-vertex node is drawn alone",
         {{kPrimitiveTriangles, 225, 3}, {kPrimitiveTriangles, 226, 3}, {kPrimitiveTriangles, 225, 3},
          {kPrimitiveTriangles, 225, 3}},
         fourChannels,
         "alone0 alone1 chunk450/6"},
        {"a line strip is never merged", {{kPrimitiveLineStrip, 3, 3}, {kPrimitiveLineStrip, 3, 3}}, kPos,
         "alone0 alone1"},
        {"mixed topologies end a run",
         {{kPrimitiveTriangles, 3, 3}, {kPrimitiveTriangles, 3, 3}, {kPrimitiveQuads, 4, 4}, {kPrimitiveQuads, 4, 4}},
         kPos,
         "chunk6/6 chunk8/12"},
        {"lines and points merge", {{kPrimitivePoints, 2, 2}, {kPrimitivePoints, 3, 3}}, kPos, "chunk5/5"},
        {"a run with no indices draws nothing", {{kPrimitiveTriangles, 3, 0}, {kPrimitiveTriangles, 3, 0}}, kPos, ""},
    };
    for (const RunCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        device.events.clear();
        std::vector<std::unique_ptr<TestMesh>> meshes;
        float tag = 0.0f;
        for (const TestSubMesh& s : c.subMeshes)
            meshes.push_back(std::make_unique<TestMesh>(kFullMask, std::vector<TestSubMesh>{s}, tag++));
        Draw(Pointers(meshes), c.shaderMask);
        EXPECT_EQ(Summary(), c.expected);
    }
}

// A run carrying an instancing layout goes to the instanced draw whole: one
// instanced draw of the device instead of a merged chunk or the node's own
// callback.
TEST_F(RenderNodeBatchingTest, AnInstancedRunIsHandedToTheInstancedDrawWhole)
{
    TestMesh first(kFullMask, {{kPrimitiveTriangles, 3, 3}}, 0.0f);
    TestMesh second(kFullMask, {{kPrimitiveTriangles, 4, 6}}, 1.0f);
    Draw({&first, &second}, kPos);
    EXPECT_EQ(Summary(), "chunk7/9");
    device.events.clear();
    Draw({&first}, kPos);
    EXPECT_EQ(Summary(), "alone0");

    const InstancingProperties noInstances;
    ASSERT_FALSE(noInstances.HasInstancedMembers());
    instancing = &noInstances;
    for (const std::vector<TestMesh*>& meshes : {std::vector<TestMesh*>{&first, &second}, std::vector<TestMesh*>{&first}})
    {
        device.events.clear();
        Draw(meshes, kPos);
        EXPECT_EQ(Summary(), "static1") << meshes.size();
    }
}

TEST_F(RenderNodeBatchingTest, ThirtyTwoBitIndicesOddNegativeScaleAndDisallowedRunsDrawAlone)
{
    TestMesh a(kFullMask, {{kPrimitiveTriangles, 3, 3}}, 0);
    TestMesh wide(kFullMask, {{kPrimitiveTriangles, 3, 3}}, 1, 1);
    TestMesh b(kFullMask, {{kPrimitiveTriangles, 3, 3}}, 2);
    TestMesh c(kFullMask, {{kPrimitiveTriangles, 3, 3}}, 3);
    Draw({&a, &wide, &b, &c}, kPos);
    EXPECT_EQ(Summary(), "alone0 alone1 chunk6/6");

    device.events.clear();
    transformTypes = {0, kRenderNodeOddNegativeScale, 0, 0};
    Draw({&a, &b, &c, &a}, kPos);
    EXPECT_EQ(Summary(), "alone0 alone1 chunk6/6");

    device.events.clear();
    transformTypes.clear();
    Draw({&a, &b, &c}, kPos, false);
    EXPECT_EQ(Summary(), "alone0 alone1 alone2");
}

TEST_F(RenderNodeBatchingTest, NodesOfOtherKindsArePassedOverAndASubsetPastTheLastTakesTheLast)
{
    TestMesh a(kFullMask, {{kPrimitiveTriangles, 3, 3}, {kPrimitiveTriangles, 5, 6}}, 0);
    TestMesh b(kFullMask, {{kPrimitiveTriangles, 3, 3}, {kPrimitiveTriangles, 7, 9}}, 1);
    kinds = {kRenderNodeMeshRenderer, kRenderNodeMeshRenderer, 2, kRenderNodeMeshRenderer};
    Draw({&a, &b, &b, &a}, kPos, true, {9, 9, 0, 0});
    // Each mesh node at its last submesh; the kind-2 node ends the run and is
    // skipped; the last node is a run of one.
    EXPECT_EQ(Summary(), "chunk12/15 alone3");
}

TEST_F(RenderNodeBatchingTest, MergedVerticesAreInWorldSpaceAndIndicesFollowTheCombinedBuffer)
{
    TestMesh a(kPos | kNormal, {{kPrimitiveTriangles, 3, 3}}, 1);
    TestMesh b(kPos | kNormal, {{kPrimitiveTriangles, 4, 6}}, 2);
    RenderNodeQueue queue(kMemRenderer);
    Matrix4x4f moved = Matrix4x4f::identity;
    moved.m_Data[12] = 10.0f;
    queue.AddNode(MakeMeshNode(a));
    queue.AddNode(MakeMeshNode(b, moved));
    const RenderNodeRunItem items[] = {{0, 0}, {1, 0}};
    RenderNodeRunSettings settings;
    settings.allowDynamicBatching = 1;
    DrawRenderNodeBatch(queue, RenderNodeRun{items, 2, &settings}, kPos | kNormal);

    ASSERT_EQ(device.events.size(), 1u);
    const BatchEvent& chunk = device.events[0];
    EXPECT_EQ(chunk.stride, 24u);
    EXPECT_EQ(chunk.indexValues, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 3, 4}));
    const float* v = reinterpret_cast<const float*>(chunk.vertexBytes.data());
    // Vertex 4 is vertex 1 of the second mesh: (1, 2, 0) moved by 10 in x.
    EXPECT_FLOAT_EQ(v[4 * 6 + 0], 11.0f);
    EXPECT_FLOAT_EQ(v[4 * 6 + 1], 2.0f);
    EXPECT_FLOAT_EQ(v[4 * 6 + 4], 1.0f);
    // Drawn with the identity world matrix and transform type 0.
    EXPECT_EQ(device.worldTypes.back(), 0u);
}

TEST_F(RenderNodeBatchingTest, StripsOfFiveAndFourIndicesGiveSixAndSix)
{
    TestMesh a(kPos, {{kPrimitiveTriangleStrip, 5, 5}}, 0);
    TestMesh b(kPos, {{kPrimitiveTriangleStrip, 4, 4}}, 1);
    Draw({&a, &b}, kPos);
    ASSERT_EQ(device.events.size(), 1u);
    EXPECT_EQ(device.events[0].topology, kPrimitiveTriangleStrip);
    // Odd first strip padded, then a two-index degenerate join.
    EXPECT_EQ(device.events[0].indexValues, (std::vector<uint16_t>{0, 1, 2, 3, 4, 4, 4, 5, 5, 6, 7, 8}));
}

TEST_F(RenderNodeBatchingTest, QuadsGoAsTrianglesSixIndicesEach)
{
    TestMesh a(kPos, {{kPrimitiveQuads, 4, 8}}, 0);
    TestMesh b(kPos, {{kPrimitiveQuads, 4, 4}}, 1);
    Draw({&a, &b}, kPos);
    ASSERT_EQ(device.events.size(), 1u);
    EXPECT_EQ(device.events[0].topology, kPrimitiveTriangles);
    EXPECT_EQ(device.events[0].indexValues,
              (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
}

TEST_F(RenderNodeBatchingTest, ColorAndUV2ExpandToColorAndUV0ToUV2)
{
    const uint32_t meshMask = kPos | kColor | kUV0 | kUV1 | kUV2;
    TestMesh a(meshMask, {{kPrimitiveTriangles, 3, 3}}, 0);
    TestMesh b(meshMask, {{kPrimitiveTriangles, 3, 3}}, 1);
    Draw({&a, &b}, kPos | kColor | kUV2);
    ASSERT_EQ(device.events.size(), 1u);
    const BatchEvent& chunk = device.events[0];
    // Position, then colour and three texture coordinates moved as one block.
    EXPECT_EQ(chunk.stride, 12u + 4u + 3u * 8u);
    for (uint32_t v = 0; v < 3; ++v)
        EXPECT_EQ(std::memcmp(chunk.vertexBytes.data() + (3 + v) * chunk.stride + 12, b.Vertex(v) + 12, 28), 0);
}

TEST_F(RenderNodeBatchingTest, ChannelsTheShaderNeedsButTheMeshLacksGetDefaults)
{
    TestMesh a(kPos | kUV1, {{kPrimitiveTriangles, 3, 3}}, 0);
    TestMesh b(kPos | kUV1, {{kPrimitiveTriangles, 3, 3}}, 1);
    Draw({&a, &b}, kPos | kNormal | kColor | kUV0 | kUV1 | kTangent);
    ASSERT_EQ(device.events.size(), 1u);
    const BatchEvent& chunk = device.events[0];
    // Position, default normal, default colour, default uv0, the mesh's uv1, default tangent.
    ASSERT_EQ(chunk.stride, 12u + 12u + 4u + 8u + 8u + 16u);
    const uint8_t* vertex = chunk.vertexBytes.data() + chunk.stride;
    float normal[3], uv1[2], tangent[4];
    uint32_t color;
    std::memcpy(normal, vertex + 12, sizeof(normal));
    std::memcpy(&color, vertex + 24, sizeof(color));
    std::memcpy(uv1, vertex + 36, sizeof(uv1));
    std::memcpy(tangent, vertex + 44, sizeof(tangent));
    EXPECT_EQ(normal[2], 1.0f);
    EXPECT_EQ(color, 0xFFFFFFFFu);
    EXPECT_EQ(uv1[0], 1.0f);
    EXPECT_EQ(uv1[1], 1.0f);
    EXPECT_EQ(tangent[0], 1.0f);
    EXPECT_EQ(tangent[3], 1.0f);
}

TEST_F(RenderNodeBatchingTest, NonUniformScaleRenormalisesNormals)
{
    TestMesh a(kPos | kNormal, {{kPrimitiveTriangles, 3, 3}}, 0);
    TestMesh b(kPos | kNormal, {{kPrimitiveTriangles, 3, 3}}, 1);
    RenderNodeQueue queue(kMemRenderer);
    Matrix4x4f scaled = Matrix4x4f::identity;
    scaled.m_Data[5] = 4.0f;
    queue.AddNode(MakeMeshNode(a, scaled));
    RenderNode second = MakeMeshNode(b, scaled);
    second.transformType = kRenderNodeNonUniformScale;
    queue.AddNode(second);
    const RenderNodeRunItem items[] = {{0, 0}, {1, 0}};
    RenderNodeRunSettings settings;
    settings.allowDynamicBatching = 1;
    DrawRenderNodeBatch(queue, RenderNodeRun{items, 2, &settings}, kPos | kNormal);
    ASSERT_EQ(device.events.size(), 1u);
    const float* v = reinterpret_cast<const float*>(device.events[0].vertexBytes.data());
    EXPECT_FLOAT_EQ(v[4], 4.0f);
    EXPECT_FLOAT_EQ(v[3 * 6 + 4], 1.0f);
}

TEST_F(RenderNodeBatchingTest, WithoutATransientBufferTheNodesDrawOneByOne)
{
    device.withTransientBuffer = false;
    TestMesh a(kPos, {{kPrimitiveTriangles, 3, 3}}, 0);
    TestMesh b(kPos, {{kPrimitiveTriangles, 3, 3}}, 1);
    Draw({&a, &b}, kPos);
    EXPECT_EQ(Summary(), "alone0 alone1");
}

TEST_F(RenderNodeBatchingTest, TheFirstNodesPropertySheetIsAppliedAndRetainedMeshesAreReleased)
{
    TestMesh a(kPos, {{kPrimitiveTriangles, 3, 3}}, 0);
    TestMesh b(kPos, {{kPrimitiveTriangles, 3, 3}}, 1);
    ShaderValueBlock sheet(kMemRenderer);
    RenderNodeQueue queue(kMemRenderer);
    RenderNode first = MakeMeshNode(a);
    first.customProperties = &sheet;
    queue.AddNode(first);
    queue.AddNode(MakeMeshNode(b));
    queue.AddNode(MakeMeshNode(b));
    const RenderNodeRunItem items[] = {{0, 0}, {1, 0}, {2, 0}};
    RenderNodeRunSettings settings;
    settings.allowDynamicBatching = 1;
    DrawRenderNodeBatch(queue, RenderNodeRun{items, 3, &settings}, kPos);
    // Once for the run, once for its chunk.
    EXPECT_EQ(device.propertySheetsApplied, 2);
    // The test's own reference and the rendering data's.
    EXPECT_EQ(__atomic_load_n(&a.mesh->refCount, __ATOMIC_ACQUIRE), 2);
    EXPECT_EQ(__atomic_load_n(&b.mesh->refCount, __ATOMIC_ACQUIRE), 2);
}

// ---- job cutting ----

TEST(DynamicBatchJobBudgetTest, IndicesPerJobShrinkWithTheWorkersDownToFourThousand)
{
    const struct
    {
        int workers;
        uint32_t budget;
    } cases[] = {{0, 32000}, {1, 32000}, {3, 10666}, {4, 8000}, {8, 4000}, {16, 4000}};
    for (const auto& c : cases)
        EXPECT_EQ(DynamicBatchJobIndexBudget(c.workers), c.budget) << c.workers;
}

TEST_F(RenderNodeBatchingTest, ADrawThatWouldPassTheChunkLimitClosesItFirst)
{
    std::vector<std::unique_ptr<TestMesh>> meshes;
    for (int i = 0; i < 10; ++i)
        meshes.push_back(std::make_unique<TestMesh>(kPos, std::vector<TestSubMesh>{{kPrimitiveTriangles, 300, 3000}}));
    meshes.push_back(std::make_unique<TestMesh>(kPos, std::vector<TestSubMesh>{{kPrimitiveTriangles, 100, 1999}}));
    meshes.push_back(std::make_unique<TestMesh>(kPos, std::vector<TestSubMesh>{{kPrimitiveTriangles, 3, 1}}));
    Draw(Pointers(meshes), kPos);
    // 31,999 fit one chunk; the last index would be the 32,000th.
    EXPECT_EQ(Summary(), "chunk3100/31999 chunk3/1");
    ASSERT_EQ(device.submissions.size(), 2u);
    // 3 workers: a job closes once it reaches 10,666 indices.
    EXPECT_EQ(device.submissions[0].indexCounts, (std::vector<uint32_t>{12000, 12000, 7999}));
}

TEST_F(RenderNodeBatchingTest, AJobRecordClosesAtSixtyFourDraws)
{
    std::vector<std::unique_ptr<TestMesh>> meshes;
    for (int i = 0; i < 65; ++i)
        meshes.push_back(std::make_unique<TestMesh>(kPos, std::vector<TestSubMesh>{{kPrimitiveTriangles, 3, 3}}));
    Draw(Pointers(meshes), kPos);
    ASSERT_EQ(device.submissions.size(), 1u);
    EXPECT_EQ(device.submissions[0].vertexCounts, (std::vector<uint32_t>{192, 3}));
    EXPECT_EQ(Summary(), "chunk195/195");
    // Every merged vertex is in its place: vertex 3k of the chunk is vertex 0 of mesh k.
    const BatchEvent& chunk = device.events[0];
    for (uint32_t k = 0; k < 65; ++k)
        EXPECT_EQ(chunk.indexValues[3 * k], 3 * k);
}

TEST_F(RenderNodeBatchingTest, ABlockHoldsAtMostEightyEightRecords)
{
    // 5,696 single points: 89 full records.
    std::vector<std::unique_ptr<TestMesh>> meshes;
    for (int i = 0; i < 89 * 64; ++i)
        meshes.push_back(std::make_unique<TestMesh>(kPos, std::vector<TestSubMesh>{{kPrimitivePoints, 1, 1}}));
    Draw(Pointers(meshes), kPos);
    ASSERT_EQ(device.submissions.size(), 2u);
    EXPECT_EQ(device.submissions[0].jobs, 88);
    // The last record of a block closes the chunk once it has taken a draw.
    EXPECT_EQ(device.submissions[0].vertexCounts.back(), 1u);
    EXPECT_EQ(device.submissions[1].vertexCounts, (std::vector<uint32_t>{64, 63}));
    EXPECT_EQ(Summary(), "chunk5569/5569 chunk127/127");
}

TEST_F(RenderNodeBatchingTest, AStripNeverContinuesAcrossTwoJobs)
{
    std::vector<std::unique_ptr<TestMesh>> meshes;
    for (int i = 0; i < 10; ++i)
        meshes.push_back(
            std::make_unique<TestMesh>(kPos, std::vector<TestSubMesh>{{kPrimitiveTriangleStrip, 300, 3000}}));
    Draw(Pointers(meshes), kPos);
    // A record closes after four strips (3000 + 3 x 3002 >= 10,666) and takes its chunk with it.
    ASSERT_EQ(device.submissions.size(), 3u);
    for (const ScheduledSubmission& submission : device.submissions)
        EXPECT_EQ(submission.jobs, 1);
    EXPECT_EQ(Summary(), "chunk1200/12006 chunk1200/12006 chunk600/6002");
}

// ---- static batches ----

TEST_F(RenderNodeBatchingTest, StaticRunsMergeTouchingSubmeshesOfOneTopology)
{
    TestMesh combined(kPos, {{kPrimitiveTriangles, 3, 3}, {kPrimitiveTriangles, 3, 6}, {kPrimitiveQuads, 4, 4},
                             {kPrimitiveQuads, 4, 4}, {kPrimitiveTriangleStrip, 4, 4}, {kPrimitiveTriangleStrip, 4, 4}});
    staticCounts = {6, 6, 6, 6, 6, 6};
    Draw({&combined, &combined, &combined, &combined, &combined, &combined}, kPos, true, {0, 1, 2, 3, 4, 5});
    // A static run keeps one topology: triangles, quads, strips.
    ASSERT_EQ(Summary(), "static1 static1 static2");
    // Triangles 0 and 1 touch and merge.
    const DrawBuffersRange& triangles = device.events[0].ranges[0];
    EXPECT_EQ(triangles.indexCount, 9u);
    EXPECT_EQ(triangles.firstVertex, 0u);
    EXPECT_EQ(triangles.vertexCount, 6u);
    // Without tessellation the quads take their triangle-list copies, which touch as well.
    const DrawBuffersRange& quads = device.events[1].ranges[0];
    EXPECT_EQ(quads.topology, kPrimitiveTriangles);
    EXPECT_EQ(quads.firstIndex, 100000u + 18u);
    EXPECT_EQ(quads.indexCount, 12u);
    EXPECT_EQ(quads.vertexCount, 8u);
    // Strips never merge.
    EXPECT_EQ(device.events[2].ranges[0].topology, kPrimitiveTriangleStrip);
    EXPECT_EQ(device.events[2].ranges[1].topology, kPrimitiveTriangleStrip);
    EXPECT_EQ(device.worldTypes.back(), 0u);
}

TEST_F(RenderNodeBatchingTest, TessellatedStaticRunsDrawQuadsNativelyAndStripsAsTriangleLists)
{
    device.tessellation = true;
    TestMesh combined(kPos, {{kPrimitiveQuads, 4, 4}, {kPrimitiveQuads, 4, 4}});
    staticCounts = {2, 2};
    Draw({&combined, &combined}, kPos, true, {0, 1});
    ASSERT_EQ(device.events.size(), 1u);
    ASSERT_EQ(device.events[0].ranges.size(), 1u);
    EXPECT_EQ(device.events[0].ranges[0].topology, kPrimitiveQuads);
    EXPECT_EQ(device.events[0].ranges[0].indexCount, 8u);
}

TEST_F(RenderNodeBatchingTest, StaticRunsStopAt393216Indices)
{
    TestMesh combined(kPos, {{kPrimitiveTriangles, 3, 0}, {kPrimitiveTriangles, 3, 0}});
    combined.mesh->subMeshes[0].indexCount = 200000;
    combined.mesh->subMeshes[1].indexCount = 193216;
    combined.mesh->subMeshes[1].firstByte = 400000;
    staticCounts = {2, 2, 2};
    Draw({&combined, &combined, &combined}, kPos, true, {0, 1, 1});
    // 200,000 + 193,216 is the limit itself; the third node starts a new draw.
    EXPECT_EQ(Summary(), "static1 static1");
    EXPECT_EQ(device.events[0].ranges[0].indexCount, 393216u);
}

// ---- the player's road ----

class RenderNodeBatchingOnNullDeviceTest : public NullGfxDeviceFixture
{
protected:
    void SetUp() override
    {
        CreateJobScheduler("Test", "Test Worker", 3);
        NullGfxDeviceFixture::SetUp();
    }
    void TearDown() override
    {
        NullGfxDeviceFixture::TearDown();
        DestroyJobScheduler();
    }
};

int g_NullDeviceAloneDraws = 0;
void CountAloneDraw(const RenderNodeQueue&, uint32_t, uint32_t, uint32_t)
{
    ++g_NullDeviceAloneDraws;
}

TEST_F(RenderNodeBatchingOnNullDeviceTest, TheNullDeviceMergesARunOnItsJobWorkers)
{
    std::vector<std::unique_ptr<TestMesh>> meshes;
    for (int i = 0; i < 100; ++i)
        meshes.push_back(std::make_unique<TestMesh>(kFullMask, std::vector<TestSubMesh>{{kPrimitiveTriangles, 30, 60}}));
    RenderNodeQueue queue(kMemRenderer);
    std::vector<RenderNodeRunItem> items;
    for (uint32_t i = 0; i < meshes.size(); ++i)
    {
        RenderNode node = MakeMeshNode(*meshes[i]);
        node.draw = &CountAloneDraw;
        items.push_back({queue.AddNode(node), 0});
    }
    RenderNodeRunSettings settings;
    settings.allowDynamicBatching = 1;
    g_NullDeviceAloneDraws = 0;
    const uint32_t issuedBefore = GetGfxDevice().GetGeometryJobManager().GetIssued();
    for (int frame = 0; frame < 3; ++frame)
        DrawRenderNodeBatch(queue, RenderNodeRun{items.data(), uint32_t(items.size()), &settings}, kFullMask);
    EXPECT_EQ(g_NullDeviceAloneDraws, 0);
    EXPECT_EQ(GetGfxDevice().GetGeometryJobManager().GetIssued(), issuedBefore + 3);
    for (const auto& mesh : meshes)
        EXPECT_EQ(__atomic_load_n(&mesh->mesh->refCount, __ATOMIC_ACQUIRE), 2);
}

// The recording client has a transient buffer of its own: the run merges
// there and the worker draws it.
TEST_F(RenderNodeBatchingOnNullDeviceTest, InTheThreadedModeARunMergesThroughTheClientsTransientBuffer)
{
    NullGfxDeviceFixture::TearDown();
    StartInMode(2);
    TestMesh a(kPos, {{kPrimitiveTriangles, 3, 3}}, 0);
    TestMesh b(kPos, {{kPrimitiveTriangles, 3, 3}}, 1);
    RenderNodeQueue queue(kMemRenderer);
    RenderNode first = MakeMeshNode(a);
    first.draw = &CountAloneDraw;
    RenderNode second = MakeMeshNode(b);
    second.draw = &CountAloneDraw;
    queue.AddNode(first);
    queue.AddNode(second);
    const RenderNodeRunItem items[] = {{0, 0}, {1, 0}};
    RenderNodeRunSettings settings;
    settings.allowDynamicBatching = 1;
    g_NullDeviceAloneDraws = 0;
    GfxDevice& device = GetGfxDevice();
    const uint32_t issuedBefore = device.GetGeometryJobManager().GetIssued();
    DrawRenderNodeBatch(queue, RenderNodeRun{items, 2, &settings}, kPos);
    device.FinishRendering();
    EXPECT_EQ(g_NullDeviceAloneDraws, 0);
    EXPECT_EQ(device.GetGeometryJobManager().GetIssued(), issuedBefore + 1);
}
} // namespace
