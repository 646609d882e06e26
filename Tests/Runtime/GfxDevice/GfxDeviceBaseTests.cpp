// The base device's dynamic batching, statistics, asynchronous jobs, GPU
// skinning kernels and resource reload.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderTargetSetup.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Rendering/FastPropertyName.h"
#include "Runtime/Rendering/TransientGeometryBuffer.h"
#include "Runtime/Threading/BackgroundJobQueue.h"
#include "Runtime/Threading/JobSystem.h"
#include "Tests/Runtime/GfxDevice/StubGfxDevice.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Keeps what each drawn chunk held.
class RecordingTransientBuffer : public TransientGeometryBuffer
{
public:
    explicit RecordingTransientBuffer(GfxDevice& device) : TransientGeometryBuffer(device, 1, 0, 0) {}
    void DrawChunk(const TransientGeometryChunk& chunk, uint32_t, uint32_t, VertexDeclaration*, const DrawBuffersRange*,
                   int32_t) override
    {
        const uint16_t* indices = static_cast<const uint16_t*>(chunk.indices);
        drawnIndices.assign(indices, indices + chunk.indicesWritten);
        const float* vertices = static_cast<const float*>(chunk.vertices);
        drawnVertices.assign(vertices, vertices + chunk.verticesWritten * chunk.vertexStride / sizeof(float));
        ++draws;
    }
    std::vector<uint16_t> drawnIndices;
    std::vector<float> drawnVertices;
    int draws = 0;
};

class BatchingDevice : public StubGfxDevice
{
public:
    TransientGeometryBuffer* CreateTransientGeometryBuffer() override
    {
        return new (kMemGfxDevice, 16, __FILE__, __LINE__) RecordingTransientBuffer(*this);
    }
    void SetRenderTargetsImpl(const RenderTargetSetup& setup) override
    {
        boundColor = setup.color[0];
        boundDepth = setup.depth;
        ++targetCalls;
    }
    RecordingTransientBuffer& Buffer() { return *static_cast<RecordingTransientBuffer*>(GetTransientGeometryBuffer()); }

    SurfaceRecord* boundColor = nullptr;
    SurfaceRecord* boundDepth = nullptr;
    int targetCalls = 0;
};

// Positions only: three floats a vertex.
constexpr uint32_t kStride = 12;

TEST(DynamicBatchingTest, QuadsBecomeTwoTrianglesEachAndCountAsFourPrimitives)
{
    BatchingDevice device;
    device.BeginFrameStats();
    device.BeginDynamicBatching(1, 1, kStride, nullptr, 8, 8, kPrimitiveQuads);
    ASSERT_TRUE(device.IsDynamicBatchOpen());
    const float vertices[8 * 3] = {};
    const uint16_t quad[4] = {0, 1, 2, 3};
    device.DynamicBatchMesh(Matrix4x4f::identity, vertices, 0, 4, quad, 4, 0, 0);
    device.DynamicBatchMesh(Matrix4x4f::identity, vertices, 0, 4, quad, 4, 0, 0);
    device.EndDynamicBatching(0);
    EXPECT_FALSE(device.IsDynamicBatchOpen());
    // The second quad's indices are offset by the four vertices before it.
    EXPECT_EQ(device.Buffer().drawnIndices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    const DrawStatistics& stats = device.GetFrameStats();
    EXPECT_EQ(stats.dynamicBatches, 1);
    EXPECT_EQ(stats.dynamicBatchedMeshes, 2);
    EXPECT_EQ(stats.dynamicBatchedPrimitives, 4);
    EXPECT_EQ(stats.dynamicBatchedVertices, 8);
}

TEST(DynamicBatchingTest, VerticesMoveToWorldSpaceAndTheWorldBecomesIdentity)
{
    BatchingDevice device;
    Matrix4x4f shift = Matrix4x4f::identity;
    shift.Get(0, 3) = 10.0f;
    device.SetWorldMatrix(shift);
    device.BeginDynamicBatching(1, 1, kStride, nullptr, 3, 3, kPrimitiveTriangles);
    const float triangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const uint16_t indices[3] = {0, 1, 2};
    device.DynamicBatchMesh(shift, triangle, 0, 3, indices, 3, 0, 0);
    device.EndDynamicBatching(0);
    const std::vector<float> expected = {10, 0, 0, 11, 0, 0, 10, 1, 0};
    EXPECT_EQ(device.Buffer().drawnVertices, expected);
    EXPECT_EQ(device.GetWorldMatrix().Get(0, 3), 0.0f);
    // Statistics count only while they run.
    EXPECT_EQ(device.GetFrameStats().dynamicBatches, 0);
}

TEST(DynamicBatchingTest, MeshesPastTheChunkAndCallsOutsideABatchWriteNothing)
{
    BatchingDevice device;
    const float vertices[12] = {};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    device.DynamicBatchMesh(Matrix4x4f::identity, vertices, 0, 4, indices, 6, 0, 0);
    device.EndDynamicBatching(0);
    EXPECT_EQ(device.Buffer().draws, 0);
    device.BeginDynamicBatching(1, 1, kStride, nullptr, 4, 6, kPrimitiveTriangles);
    device.DynamicBatchMesh(Matrix4x4f::identity, vertices, 0, 4, indices, 6, 0, 0);
    device.DynamicBatchMesh(Matrix4x4f::identity, vertices, 0, 4, indices, 6, 0, 0);
    device.EndDynamicBatching(0);
    EXPECT_EQ(device.Buffer().draws, 1);
    EXPECT_EQ(device.Buffer().drawnIndices.size(), 6u);
}

TEST(DynamicBatchingTest, PrimitivesFollowTheTopology)
{
    struct Case
    {
        GfxPrimitiveType topology;
        uint32_t indices;
        int64_t primitives;
    };
    const Case cases[] = {
        {kPrimitiveTriangles, 9, 3}, {kPrimitiveTriangleStrip, 6, 4}, {kPrimitiveLines, 6, 3},
        {kPrimitiveLineStrip, 6, 5}, {kPrimitivePoints, 6, 6},
    };
    for (const Case& test : cases)
    {
        BatchingDevice device;
        device.BeginFrameStats();
        device.BeginDynamicBatching(1, 0, kStride, nullptr, 16, 16, test.topology);
        const float vertices[16 * 3] = {};
        const uint16_t indices[16] = {};
        device.DynamicBatchMesh(Matrix4x4f::identity, vertices, 0, 9, indices, test.indices, 0, 0);
        device.EndDynamicBatching(0);
        EXPECT_EQ(device.GetFrameStats().dynamicBatchedPrimitives, test.primitives) << test.topology;
    }
}

TEST(FrameStatsTest, SaveAndRestoreBringTheCountersBack)
{
    BatchingDevice device;
    EXPECT_EQ(device.GetFrameStats().screen.width, 64);
    device.AddSetPassCall();
    device.AddSetPassCall();
    device.SaveStats();
    device.ResetFrameStats();
    EXPECT_EQ(device.GetFrameStats().setPassCalls, 0);
    device.RestoreStats();
    EXPECT_EQ(device.GetFrameStats().setPassCalls, 2);
}

TEST(AsyncJobsTest, SyncWaitsForEveryJobAndEmptiesTheList)
{
    InitializeJobSystem();
    BatchingDevice device;
    std::atomic<int> ran{0};
    for (int i = 0; i < 5; ++i)
        device.AddAsyncJob([](void* counter) { static_cast<std::atomic<int>*>(counter)->fetch_add(1); }, &ran,
                           JobSyncPoint());
    device.SyncAsyncJobs();
    EXPECT_EQ(ran.load(), 5);
    device.SyncAsyncJobs();
    EXPECT_EQ(ran.load(), 5);
    DestroyJobSystem();
}

TEST(SkinningKernelTest, TheKernelFollowsBonesNormalsAndTangents)
{
    struct Case
    {
        int32_t bones;
        uint32_t mask;
        int32_t kernel;
    };
    const Case cases[] = {
        {1, 0x1, 0},   {1, 0x3, 1},  {1, 0x81, 2}, {1, 0x83, 3},   {2, 0x1, 4},  {2, 0x83, 7}, {4, 0x1, 8},
        {4, 0x83, 11}, {4, 0x2, -1}, {4, 0x5, -1}, {4, 0x101, -1}, {3, 0x1, -1}, {4, 0x0, -1}, {4, 0xFFFFFFFF, -1},
    };
    for (const Case& test : cases)
        EXPECT_EQ(SkinningKernelIndex(test.bones, test.mask), test.kernel) << test.bones << " " << test.mask;
    EXPECT_EQ(SkinningThreadGroupCount(100), 2);
    EXPECT_EQ(SkinningThreadGroupCount(64), 1);
    EXPECT_EQ(SkinningThreadGroupCount(0), 0);
}

TEST(ReloadResourcesTest, ShadersAreRefusedAndTheOtherFlagsStillRun)
{
    BatchingDevice device;
    SurfaceRecord color{};
    color.colorSurface = true;
    SurfaceRecord depth{};
    device.SetBackBufferColorDepthSurface(&color, &depth);
    orvix::test::LogCapture log;
    device.ReloadResources(7);
    EXPECT_TRUE(log.Contains("Cannot reload shaders on this platform"));
    EXPECT_EQ(device.targetCalls, 1);
    EXPECT_EQ(device.boundColor, device.GetBackBufferColorSurface());
    EXPECT_EQ(device.boundDepth, device.GetBackBufferDepthSurface());
    log.Clear();
    device.ReloadResources(4);
    EXPECT_TRUE(log.Writes().empty());
    EXPECT_EQ(device.targetCalls, 1);
}

TEST(FramebufferInputTest, ADeviceNamesItsEightFramebufferInputs)
{
    BatchingDevice device;
    for (int i = 0; i < GfxDevice::kFramebufferInputCount; ++i)
    {
        FastPropertyName name;
        name.index = device.GetFramebufferInputName(i);
        EXPECT_EQ(std::string(name.GetName()), "_OrvixFBInput" + std::to_string(i));
    }
}

TEST(TransientGeometryBufferTest, ChunksBelongToTheirFrame)
{
    BatchingDevice device;
    TransientGeometryBuffer& buffer = *device.GetTransientGeometryBuffer();
    TransientGeometryChunk chunk;
    ASSERT_TRUE(buffer.GetChunk(16, 4, 6, kPrimitiveTriangles, chunk));
    EXPECT_EQ(chunk.indexStride, 2u);
    EXPECT_TRUE(buffer.IsValid(chunk));
    device.AdvanceTransientGeometryFrame(41);
    EXPECT_EQ(buffer.GetFrameNumber(), 42u);
    EXPECT_FALSE(buffer.IsValid(chunk));
    // Sizes that overflow are refused, not wrapped.
    EXPECT_FALSE(buffer.GetChunk(0xFFFFFFFFu, 0xFFFFFFFFu, 0, kPrimitiveTriangles, chunk));
    EXPECT_EQ(chunk.vertices, nullptr);
}
} // namespace
