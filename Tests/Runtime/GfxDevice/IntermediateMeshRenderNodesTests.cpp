#include "Runtime/GfxDevice/IntermediateMeshRenderNodes.h"

#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Rendering/RenderNodeQueue.h"
#include "Runtime/Rendering/SharedShaderValueBlock.h"
#include "Tests/Runtime/GfxDevice/InstancingFixtures.h"

namespace
{
using namespace orvix::test;

class IndirectRecordingDevice : public InstancingRecordingDevice
{
public:
    IndirectRecordingDevice() : InstancingRecordingDevice(8) {}
    void DrawBuffersIndirect(DeviceBuffer*, const VertexStreamSource*, int32_t, VertexDeclaration*, uint32_t,
                             GfxPrimitiveType topology, uint32_t buffer, uint32_t offset) override
    {
        indirect.push_back({topology, buffer, offset, lastBaseInstanceID});
    }
    void SetShaderPropertiesShared(const ShaderValueBlock&) override { ++sharedSets; }

    struct Indirect
    {
        GfxPrimitiveType topology;
        uint32_t buffer;
        uint32_t offset;
        float baseInstanceID;
    };
    std::vector<Indirect> indirect;
    int sharedSets = 0;
};

class IntermediateMeshRenderNodesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitInstancingNames();
        SetGfxThreadingMode(kGfxThreadingModeLegacyJobs);
        mesh = CreateSharedMeshData(kMemTempAlloc);
        mesh->vertexData.vertexCount = 3;
        ASSERT_TRUE(AllocateSharedMeshSubMeshes(*mesh, 1));
        mesh->subMeshes[0] = SubMesh{};
        mesh->subMeshes[0].topology = kPrimitiveTriangles;
        mesh->subMeshes[0].indexCount = 3;
        source.mesh = mesh;
        source.buffers.vertexBuffers[0] = &vertexBuffer;
        source.buffers.vertexStrides[0] = 12;
        source.buffers.vertexStreamCount = 1;
        source.meshBatchKey = 0xABCD;
        source.subMesh = 0;
    }
    void TearDown() override
    {
        // The nodes took their own references.
        ReleaseSharedMeshReference(mesh);
        SetGfxThreadingMode(0);
        SetGfxDevice(nullptr);
    }

    SharedMeshData* mesh = nullptr;
    DeviceBuffer vertexBuffer;
    IntermediateMeshSource source;
    RenderNode prepared;
};

TEST_F(IntermediateMeshRenderNodesTest, WithoutAMeshNoNodeIsAdded)
{
    RenderNodeQueue queue(kMemTempAlloc);
    IntermediateMeshSource none;
    SharedShaderValueBlock* sheet = CreateInstanceSheet(nullptr, 0, nullptr);
    EXPECT_EQ(0xFFFFFFFFu, AddInstancedMeshRenderNode(queue, prepared, none, *sheet));
    EXPECT_EQ(0xFFFFFFFFu, AddIndirectMeshRenderNode(queue, prepared, none, 7, 16));
    EXPECT_EQ(0u, queue.GetNodeCount());
    EXPECT_EQ(1, sheet->referenceCount.load());
    sheet->Release();
}

TEST_F(IntermediateMeshRenderNodesTest, InstancedNodesDrawOnlyThroughTheirBatch)
{
    InstancingSupportScope support(8, 65536);
    IndirectRecordingDevice device;
    SetGfxDevice(&device);
    GpuProgramReflection program;
    AddBuffer(program, "OrvixInstancing_Props", 1024)
        .valueParams.push_back(Value("orvix_ObjectToWorldArray", 0, 16, 4, 4));
    InstancingProperties layout;
    const GpuProgramReflection* programs[] = {&program};
    InstancingProperties::BuildFromPrograms(layout, programs, 1);

    std::vector<Matrix4x4f> matrices(3);
    for (Matrix4x4f& m : matrices)
        m.SetIdentity();
    ShaderValueBlock block(kMemShader);
    block.SetFloat(Name("_Glow"), 2.0f);
    SharedShaderValueBlock* sheet = CreateInstanceSheet(matrices.data(), 3, &block);
    EXPECT_GE(sheet->Find(kShaderPropertyFloat, Name("_Glow")), 0) << "the block's properties stay";
    {
        RenderNodeQueue queue(kMemTempAlloc);
        std::vector<RenderNodeRunItem> items;
        for (int i = 0; i < 3; ++i)
            items.push_back(RenderNodeRunItem{AddInstancedMeshRenderNode(queue, prepared, source, *sheet), 0});
        EXPECT_EQ(4, sheet->referenceCount.load());
        const RenderNode& node = queue.GetNode(items[0].nodeIndex);
        EXPECT_EQ(kRenderNodeInstancedMesh, node.GetRendererKind());
        EXPECT_EQ(0xABCDu, node.staticBatchRoot);

        node.draw(queue, items[0].nodeIndex, 0x1, 0);
        EXPECT_TRUE(device.draws.empty());

        const RenderNodeRunSettings settings{0, &layout};
        const RenderNodeRun run{items.data(), 3, &settings};
        node.drawBatch(queue, run, 0x1);
        ASSERT_EQ(3u, device.draws.size());
        EXPECT_EQ(3u, device.draws[0].instanceCount);
        sheet->Release();
        EXPECT_EQ(3, sheet->referenceCount.load()) << "the nodes keep it";
    }
    // The queue's clean-up released the last references; a leak or a double
    // free shows under the sanitizers.
}

TEST_F(IntermediateMeshRenderNodesTest, IndirectDrawsStartAtBaseInstanceZero)
{
    IndirectRecordingDevice device;
    SetGfxDevice(&device);
    RenderNodeQueue queue(kMemTempAlloc);
    ShaderValueBlock custom(kMemShader);
    custom.SetFloat(Name("_Glow"), 1.0f);
    prepared.customProperties = &custom;
    std::vector<RenderNodeRunItem> items;
    for (int i = 0; i < 2; ++i)
        items.push_back(RenderNodeRunItem{AddIndirectMeshRenderNode(queue, prepared, source, 7, 16 * i), 0});
    const RenderNode& node = queue.GetNode(items[0].nodeIndex);
    EXPECT_EQ(kRenderNodeIndirectMesh, node.GetRendererKind());

    device.lastBaseInstanceID = -1.0f;
    node.draw(queue, items[0].nodeIndex, 0x1, 0);
    const RenderNodeRun run{items.data(), 2, nullptr};
    device.lastBaseInstanceID = -1.0f;
    node.drawBatch(queue, run, 0x1);
    ASSERT_EQ(3u, device.indirect.size());
    for (const auto& draw : device.indirect)
    {
        EXPECT_EQ(0.0f, draw.baseInstanceID);
        EXPECT_EQ(7u, draw.buffer);
        EXPECT_EQ(kPrimitiveTriangles, draw.topology);
    }
    EXPECT_EQ(16u, device.indirect[2].offset);
    EXPECT_EQ(3, device.sharedSets);
    EXPECT_EQ(std::vector<bool>({false, false}), device.mirrored);
}
} // namespace
