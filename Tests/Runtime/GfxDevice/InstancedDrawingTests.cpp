#include "Runtime/GfxDevice/InstancedDrawing.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Rendering/MeshRenderingData.h"
#include "Runtime/Rendering/RenderNodeQueue.h"
#include "Runtime/Rendering/SharedShaderValueBlock.h"
#include "Runtime/Threading/JobScheduler.h"
#include "Tests/Runtime/GfxDevice/InstancingFixtures.h"

namespace
{
using namespace orvix::test;

// One instancing buffer whose per-instance struct holds the two matrices
// (128 bytes); declared as a struct array of 2 for per-draw sizes, or of
// declaredSize instances.
void BuildMatrixLayout(InstancingProperties& layout, int32_t declaredSize)
{
    GpuProgramReflection program;
    GpuConstantBuffer& buffer = AddBuffer(program, "OrvixInstancing_PerDraw0", 128 * declaredSize);
    GpuStructParam& instances = AddStruct(buffer, "OrvixInstancingArray", 0, 128, declaredSize);
    instances.members.push_back(Member("orvix_ObjectToWorldArray", 0, 4, 4));
    instances.members.push_back(Member("orvix_WorldToObjectArray", 64, 4, 4));
    const GpuProgramReflection* programs[] = {&program};
    InstancingProperties::BuildFromPrograms(layout, programs, 1);
}

class InstancedDrawingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitInstancingNames();
        SetGfxThreadingMode(kGfxThreadingModeLegacyJobs);
    }
    void TearDown() override
    {
        SetGfxThreadingMode(0);
        SetGfxDevice(nullptr);
    }
    // After the support scope, which installs its own device.
    void Install() { SetGfxDevice(&device); }

    SharedShaderValueBlock* MakeSheet(uint32_t instances)
    {
        SharedShaderValueBlock* sheet = CreateSharedShaderValueBlock(kMemTempJobAlloc);
        std::vector<Matrix4x4f> matrices(instances);
        for (uint32_t i = 0; i < instances; ++i)
        {
            matrices[i].SetIdentity();
            matrices[i].m_Data[12] = float(i);
        }
        if (instances != 0)
            sheet->SetArray(kInstancingObjectToWorldArrayName.index, kShaderPropertyMatrix, matrices.data(),
                            int32_t(instances));
        return sheet;
    }

    InstancingRecordingDevice device{17};
    InstancingProperties layout;
    MeshDrawBuffers buffers;
    DrawBuffersRange range{};
};

TEST_F(InstancedDrawingTest, SheetDrawsAreCutIntoChunksOfTheBound)
{
    InstancingSupportScope support(8, 65536);
    Install();
    BuildMatrixLayout(layout, 400);
    ASSERT_EQ(400u, layout.instanceBound);
    SharedShaderValueBlock* sheet = MakeSheet(1000);
    DrawMeshInstancedWithProperties(layout, *sheet, buffers, range, 0x1);
    sheet->Release();
    ASSERT_EQ(3u, device.draws.size());
    const uint32_t counts[] = {400, 400, 200};
    ASSERT_EQ(3u, device.uploads.size());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(counts[i], device.draws[i].instanceCount);
        EXPECT_EQ(0u, device.draws[i].baseInstance);
        EXPECT_EQ(128u + (counts[i] - 1) * 128u, device.uploads[i].size);
        // Each chunk starts at element 0: its first matrix is instance 400 i.
        float translation;
        std::memcpy(&translation, device.uploads[i].data.data() + 48, sizeof(float));
        EXPECT_EQ(float(400 * i), translation);
    }
    EXPECT_TRUE(device.replaces.empty()) << "no per-draw sizes on OpenGL ES 2";
    EXPECT_EQ(0.0f, device.lastBaseInstanceID);
}

TEST_F(InstancedDrawingTest, PerDrawSizesFollowTheRenderer)
{
    struct Case
    {
        int renderer;
        uint32_t keySize;
        int32_t instances;
    } cases[] = {{17, 8192, 64}, {21, 5120, 40}};
    for (const Case& c : cases)
    {
        InstancingSupportScope support(c.renderer, 65536);
        InstancingRecordingDevice recorder(c.renderer);
        SetGfxDevice(&recorder);
        BuildMatrixLayout(layout, 2);
        ASSERT_TRUE(layout.variableArrays);
        SharedShaderValueBlock* sheet = MakeSheet(40);
        DrawMeshInstancedWithProperties(layout, *sheet, buffers, range, 0x1);
        sheet->Release();
        ASSERT_EQ(1u, recorder.uploads.size()) << c.renderer;
        EXPECT_EQ(5120u, recorder.uploads[0].size) << c.renderer;
        EXPECT_EQ(c.keySize, ConstantBufferKeySize(recorder.uploads[0].key)) << c.renderer;
        ASSERT_EQ(2u, recorder.replaces.size()) << c.renderer;
        EXPECT_EQ(c.instances, recorder.replaces[0].instances);
        EXPECT_EQ(layout.constantBuffers[0], recorder.replaces[1].to[0]) << "the layout's keys come back";
        EXPECT_EQ(0, recorder.replaces[1].instances);
        SetGfxDevice(nullptr);
    }
}

TEST_F(InstancedDrawingTest, ASheetWithoutMatricesDrawsNothingAndRestoresTheKeys)
{
    InstancingSupportScope support(21, 65536);
    Install();
    BuildMatrixLayout(layout, 2);
    SharedShaderValueBlock* sheet = MakeSheet(0);
    DrawMeshInstancedWithProperties(layout, *sheet, buffers, range, 0x1);
    sheet->Release();
    EXPECT_TRUE(device.draws.empty());
    ASSERT_EQ(1u, device.replaces.size());
    EXPECT_EQ(0, device.replaces[0].instances);
    EXPECT_EQ(layout.constantBuffers[0], device.replaces[0].to[0]);
}

TEST_F(InstancedDrawingTest, RunsFollowKeysAndChunks)
{
    struct Case
    {
        std::vector<uint32_t> roots;
        uint32_t bound;
        std::vector<InstancedDrawRun> runs;
    } cases[] = {
        {{1, 1, 2, 2, 1}, 3, {{0, 2, 0, 1}, {2, 1, 2, 1}, {3, 1, 0, 0}, {4, 1, 1, 1}}},
        {{1, 1, 1, 1}, 2, {{0, 2, 0, 1}, {2, 2, 0, 0}}},
        {{5}, 1, {{0, 1, 0, 1}}},
    };
    for (const Case& c : cases)
    {
        RenderNodeQueue queue(kMemTempAlloc);
        std::vector<RenderNodeRunItem> items;
        for (uint32_t root : c.roots)
        {
            RenderNode node;
            node.staticBatchRoot = root;
            items.push_back(RenderNodeRunItem{queue.AddNode(node), 0});
        }
        dynamic_array<InstancedDrawRun> runs(kMemTempAlloc);
        CutInstancedDrawRuns(queue, items.data(), uint32_t(items.size()), c.bound, runs);
        ASSERT_EQ(c.runs.size(), runs.size());
        for (size_t i = 0; i < runs.size(); ++i)
        {
            EXPECT_EQ(c.runs[i].first, runs[i].first) << i;
            EXPECT_EQ(c.runs[i].count, runs[i].count) << i;
            EXPECT_EQ(c.runs[i].baseInstance, runs[i].baseInstance) << i;
            EXPECT_EQ(c.runs[i].needsSetup, runs[i].needsSetup) << i;
        }
    }
}

int gSetupCalls = 0;
DeviceBuffer gIndexBuffers[8];
bool CountingSetup(const MeshRenderingData&, uint32_t, uint32_t, MeshDrawBuffers& out, DrawBuffersRange& range)
{
    // Each set-up hands out a buffer of its own, so a draw shows which set-up it used.
    out.indexBuffer = &gIndexBuffers[gSetupCalls++ % 8];
    range.topology = kPrimitiveTriangles;
    return true;
}

class RenderNodeDrawTest : public InstancedDrawingTest, public testing::WithParamInterface<int>
{
};

// Inline (graphics jobs) and as packing jobs on real workers.
TEST_P(RenderNodeDrawTest, NodeBatchesDrawOneRunEachWithItsBaseInstance)
{
    SetGfxThreadingMode(GetParam());
    const bool workers = GetParam() == 0 && GetJobScheduler() == nullptr;
    if (workers)
        CreateJobScheduler("Instancing", "Worker", 2);
    {
        InstancingSupportScope support(8, 65536);
        Install();
        GpuProgramReflection program;
        GpuConstantBuffer& buffer = AddBuffer(program, "OrvixInstancing_Props", 1024);
        buffer.valueParams.push_back(Value("orvix_ObjectToWorldArray", 0, 3, 4, 4));
        buffer.valueParams.push_back(Value("orvix_LODFadeArray", 192, 3, 1, 1));
        const GpuProgramReflection* programs[] = {&program};
        InstancingProperties::BuildFromPrograms(layout, programs, 1);
        ASSERT_EQ(3u, layout.instanceBound);

        RenderNodeQueue queue(kMemTempAlloc);
        MeshRenderingData mesh;
        std::vector<RenderNodeRunItem> items;
        const uint32_t roots[] = {1, 1, 2, 2, 1};
        for (int i = 0; i < 5; ++i)
        {
            RenderNode node;
            node.worldMatrix.SetIdentity();
            node.worldMatrix.m_Data[12] = float(i);
            node.lodFade = 0.5f;
            node.staticBatchRoot = roots[i];
            node.meshData = &mesh;
            node.transformType = i == 0 ? uint32_t(kRenderNodeOddNegativeScale) : 0u;
            items.push_back(RenderNodeRunItem{queue.AddNode(node), 0});
        }
        gSetupCalls = 0;
        DrawRenderNodesInstanced(layout, queue, items.data(), 5, 0x1, &CountingSetup);
        queue.SyncPrepareJobs();
        ASSERT_EQ(4u, device.draws.size());
        const uint32_t counts[] = {2, 1, 1, 1};
        const uint32_t bases[] = {0, 2, 0, 1};
        const DeviceBuffer* meshes[] = {&gIndexBuffers[0], &gIndexBuffers[1], &gIndexBuffers[1], &gIndexBuffers[2]};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(counts[i], device.draws[i].instanceCount) << i;
            EXPECT_EQ(bases[i], device.draws[i].baseInstance) << i;
            EXPECT_EQ(float(bases[i]) + 0.5f, device.draws[i].baseInstanceID) << i;
            EXPECT_EQ(meshes[i], device.draws[i].indexBuffer) << i;
        }
        EXPECT_EQ(3, gSetupCalls);
        ASSERT_EQ(2u, device.uploads.size()) << "chunks [0, 3) and [3, 5)";
        float translation;
        std::memcpy(&translation, device.uploads[1].data.data() + 64 + 48, sizeof(float));
        EXPECT_EQ(4.0f, translation);
        float fade;
        std::memcpy(&fade, device.uploads[0].data.data() + 192 + 8, sizeof(float));
        EXPECT_EQ(0.5f, fade);
        ASSERT_FALSE(device.mirrored.empty());
        EXPECT_TRUE(device.mirrored[0]);
    }
    if (workers)
        DestroyJobScheduler();
}
INSTANTIATE_TEST_SUITE_P(ThreadingModes, RenderNodeDrawTest, testing::Values(0, int(kGfxThreadingModeLegacyJobs)));

TEST_F(InstancedDrawingTest, ABoundOfZeroDrawsNothing)
{
    InstancingSupportScope support(17, 65536);
    Install();
    GpuProgramReflection program;
    GpuConstantBuffer& buffer = AddBuffer(program, "OrvixInstancing_PerDraw0", 256);
    GpuStructParam& instances = AddStruct(buffer, "OrvixInstancingArray", 65535, 64, 2);
    instances.members.push_back(Member("_Color", 0, 1, 4));
    const GpuProgramReflection* programs[] = {&program};
    InstancingProperties::BuildFromPrograms(layout, programs, 1);
    ASSERT_EQ(0u, layout.instanceBound);
    SharedShaderValueBlock* sheet = MakeSheet(10);
    DrawMeshInstancedWithProperties(layout, *sheet, buffers, range, 0x1);
    sheet->Release();
    RenderNodeQueue queue(kMemTempAlloc);
    MeshRenderingData mesh;
    RenderNode node;
    node.meshData = &mesh;
    const RenderNodeRunItem item{queue.AddNode(node), 0};
    DrawRenderNodesInstanced(layout, queue, &item, 1, 0x1, &CountingSetup);
    EXPECT_TRUE(device.draws.empty());
    EXPECT_TRUE(device.uploads.empty());
}

TEST_F(InstancedDrawingTest, WarmupNeedsVariableArrays)
{
    struct Case
    {
        int renderer;
        bool prepared;
    } cases[] = {{8, false}, {17, true}};
    for (const Case& c : cases)
    {
        InstancingSupportScope support(c.renderer, 65536);
        InstancingRecordingDevice recorder(c.renderer);
        BuildMatrixLayout(layout, 2);
        EXPECT_EQ(c.prepared, InstancingProperties::PrepareWarmup(layout, recorder)) << c.renderer;
        EXPECT_EQ(c.prepared ? 1u : 0u, recorder.uploads.size()) << c.renderer;
        EXPECT_EQ(c.prepared ? 1u : 0u, recorder.replaces.size()) << c.renderer;
        if (c.prepared)
        {
            float diagonal;
            std::memcpy(&diagonal, recorder.uploads[0].data.data() + 64, sizeof(float));
            EXPECT_EQ(1.0f, diagonal) << "the identity's inverse";
        }
    }
}
} // namespace

#include "Tests/Support/NullGfxDeviceFixture.h"

namespace
{
// The player's road: the device made by the real creation path, direct and
// with the recording client (and its worker), packing jobs on real workers.
class InstancedDrawingOnTheNullDeviceTest : public orvix::test::NullGfxDeviceInModeFixture
{
protected:
    void SetUp() override
    {
        NullGfxDeviceInModeFixture::SetUp();
        InitInstancingNames();
        if (!JobSchedulerExists())
        {
            CreateJobScheduler("Instancing", "InstancingWorker", 3);
            m_OwnsScheduler = true;
        }
    }
    void TearDown() override
    {
        if (m_OwnsScheduler)
            DestroyJobScheduler();
        NullGfxDeviceInModeFixture::TearDown();
    }
    bool m_OwnsScheduler = false;
};

// A set-up without buffers: on a recording client a buffer must be one the
// client made, and this draw needs none.
bool CountingSetupWithoutBuffers(const MeshRenderingData&, uint32_t, uint32_t, MeshDrawBuffers&, DrawBuffersRange& range)
{
    ++gSetupCalls;
    range.topology = kPrimitiveTriangles;
    return true;
}

TEST_P(InstancedDrawingOnTheNullDeviceTest, PackingJobsFinishAndLetGoOfTheirSheet)
{
    InstancingProperties layout;
    GpuProgramReflection program;
    GpuConstantBuffer& buffer = AddBuffer(program, "OrvixInstancing_Props", 64 * 100 + 16 * 100);
    buffer.valueParams.push_back(Value("orvix_ObjectToWorldArray", 0, 100, 4, 4));
    buffer.valueParams.push_back(Value("_Color", 6400, 100, 1, 4, 3));
    const GpuProgramReflection* programs[] = {&program};
    InstancingProperties::BuildFromPrograms(layout, programs, 1);
    ASSERT_EQ(100u, layout.instanceBound);

    SharedShaderValueBlock* sheet = CreateSharedShaderValueBlock(kMemTempJobAlloc);
    std::vector<Matrix4x4f> matrices(1000);
    for (Matrix4x4f& m : matrices)
        m.SetIdentity();
    sheet->SetArray(kInstancingObjectToWorldArrayName.index, kShaderPropertyMatrix, matrices.data(), 1000);
    MeshDrawBuffers meshBuffers;
    DrawBuffersRange drawRange{};
    DrawMeshInstancedWithProperties(layout, *sheet, meshBuffers, drawRange, 0x1);

    RenderNodeQueue queue(kMemTempAlloc);
    MeshRenderingData mesh;
    std::vector<RenderNodeRunItem> items;
    for (int i = 0; i < 250; ++i)
    {
        RenderNode node;
        node.worldMatrix.SetIdentity();
        node.meshData = &mesh;
        items.push_back(RenderNodeRunItem{queue.AddNode(node), 0});
    }
    gSetupCalls = 0;
    DrawRenderNodesInstanced(layout, queue, items.data(), 250, 0x1, &CountingSetupWithoutBuffers);
    queue.SyncPrepareJobs();
    GetGfxDevice().FinishRendering();
    EXPECT_EQ(1, gSetupCalls);
    EXPECT_EQ(1, sheet->referenceCount.load()) << "every packing job released its reference";
    sheet->Release();
}
INSTANTIATE_TEST_SUITE_P(ThreadingModes, InstancedDrawingOnTheNullDeviceTest, testing::Values(0, 1, 2));
} // namespace
