#include "Runtime/GfxDevice/IntermediateMeshRenderNodes.h"

#include <cstring>
#include <new>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/InstancedDrawing.h"
#include "Runtime/GfxDevice/InstancingSupport.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Rendering/RenderNodeQueue.h"
#include "Runtime/Rendering/SharedShaderValueBlock.h"

namespace
{
// Nodes may be prepared on job threads and cleaned up on the rendering thread.
constexpr MemoryLabel kNodeBlockLabel = kMemTempJobAlloc;

// The node's mesh block: the mesh record first, so that the node's mesh
// pointer is the block.
struct InstancedMeshNodeData
{
    MeshRenderingData mesh;
    SharedShaderValueBlock* sheet;
};

struct IndirectMeshNodeData
{
    MeshRenderingData mesh;
    int32_t argumentBuffer;
    int32_t argumentOffset;
};

void ApplyZeroBaseInstance(GfxDevice& device)
{
    ShaderValueBlock baseInstance(kMemTempAlloc);
    baseInstance.SetFloat(kInstancingBaseInstanceIDName.index, 0.0f);
    device.SetShaderPropertiesCopied(baseInstance);
}

void DrawIndirectNode(GfxDevice& device, const RenderNode& node, uint32_t shaderChannelMask, uint32_t subset)
{
    const IndirectMeshNodeData* data = reinterpret_cast<const IndirectMeshNodeData*>(node.meshData);
    if (data == nullptr)
        return;
    MeshDrawBuffers buffers;
    DrawBuffersRange range{};
    if (!data->mesh.SetupDraw(shaderChannelMask, subset, buffers, range))
        return;
    if (node.customProperties != nullptr)
        device.SetShaderPropertiesShared(*node.customProperties);
    device.DrawBuffersIndirect(buffers.indexBuffer, buffers.vertexStreams, buffers.vertexStreamCount,
                               buffers.declaration, shaderChannelMask, range.topology,
                               uint32_t(data->argumentBuffer), uint32_t(data->argumentOffset));
}

void IndirectMeshDraw(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t shaderChannelMask, uint32_t subset)
{
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMirrored(false);
    ApplyZeroBaseInstance(device);
    DrawIndirectNode(device, queue.GetNode(nodeIndex), shaderChannelMask, subset);
}

void IndirectMeshBatchDraw(const RenderNodeQueue& queue, const RenderNodeRun& run, uint32_t shaderChannelMask)
{
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMirrored(false);
    ApplyZeroBaseInstance(device);
    for (uint32_t i = 0; i < run.count; ++i)
        DrawIndirectNode(device, queue.GetNode(run.items[i].nodeIndex), shaderChannelMask, run.items[i].subset);
}

// Alone an instanced node has no layout to draw with.
void InstancedMeshDraw(const RenderNodeQueue&, uint32_t, uint32_t, uint32_t)
{
}

void InstancedMeshBatchDraw(const RenderNodeQueue& queue, const RenderNodeRun& run, uint32_t shaderChannelMask)
{
    const InstancingProperties* layout =
        run.settings != nullptr ? static_cast<const InstancingProperties*>(run.settings->instancing) : nullptr;
    if (layout == nullptr)
        return;
    for (uint32_t i = 0; i < run.count; ++i)
    {
        const RenderNode& node = queue.GetNode(run.items[i].nodeIndex);
        const InstancedMeshNodeData* data = reinterpret_cast<const InstancedMeshNodeData*>(node.meshData);
        if (data == nullptr || data->sheet == nullptr)
            continue;
        MeshDrawBuffers buffers;
        DrawBuffersRange range{};
        if (data->mesh.SetupDraw(shaderChannelMask, run.items[i].subset, buffers, range))
            DrawMeshInstancedWithProperties(*layout, *data->sheet, buffers, range, shaderChannelMask);
    }
}

template<typename Data> void FreeNodeBlock(RenderNode& node)
{
    Data* data = reinterpret_cast<Data*>(node.meshData);
    if (data == nullptr)
        return;
    data->mesh.Release();
    data->~Data();
    FreeMemory(data, kNodeBlockLabel);
    node.meshData = nullptr;
}

void InstancedMeshCleanup(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    if (InstancedMeshNodeData* data = reinterpret_cast<InstancedMeshNodeData*>(node.meshData))
    {
        if (data->sheet != nullptr)
            data->sheet->Release();
        data->sheet = nullptr;
    }
    FreeNodeBlock<InstancedMeshNodeData>(node);
}

void IndirectMeshCleanup(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    FreeNodeBlock<IndirectMeshNodeData>(queue.GetNode(nodeIndex));
}

// Steps shared by both kinds: upload, add the node, copy the mesh words and
// make the block. Null block (and no node) without a mesh or memory.
template<typename Data>
Data* AddMeshNode(RenderNodeQueue& queue, const RenderNode& prepared, const IntermediateMeshSource& mesh,
                  uint32_t& outIndex)
{
    outIndex = kNoRenderNode;
    if (mesh.mesh == nullptr)
        return nullptr;
    if (mesh.uploadDirtyData != nullptr)
        mesh.uploadDirtyData(mesh.owner);
    void* block = AllocateMemory(sizeof(Data), alignof(Data) < 16 ? 16 : alignof(Data), kNodeBlockLabel,
                                 kAllocateOptionNone, __FILE__, __LINE__);
    if (block == nullptr)
        return nullptr;
    const uint32_t index = queue.AddNode(prepared);
    if (index == UINT32_MAX)
    {
        FreeMemory(block, kNodeBlockLabel);
        return nullptr;
    }
    Data* data = new (block) Data();
    data->mesh.Init(mesh.mesh, mesh.buffers);
    RenderNode& node = queue.GetNode(index);
    node.staticBatchRoot = mesh.meshBatchKey;
    node.staticBatchSubMeshCount = mesh.subMesh;
    node.meshData = &data->mesh;
    outIndex = index;
    return data;
}

void CopyPropertyBlock(const ShaderValueBlock& source, ShaderValueBlock& out)
{
    const size_t count = size_t(source.GetPropertyCount());
    if (!out.names.resize_uninitialized(count) || !out.descriptions.resize_uninitialized(count) ||
        !out.data.resize_uninitialized(source.data.size()))
    {
        out.Clear();
        return;
    }
    if (count != 0)
    {
        std::memcpy(out.names.data(), source.names.data(), count * sizeof(int32_t));
        std::memcpy(out.descriptions.data(), source.descriptions.data(), count * sizeof(uint32_t));
    }
    if (!source.data.empty())
        std::memcpy(out.data.data(), source.data.data(), source.data.size());
    std::memcpy(out.kindStart, source.kindStart, sizeof(out.kindStart));
}
} // namespace

uint32_t AddInstancedMeshRenderNode(RenderNodeQueue& queue, const RenderNode& prepared,
                                    const IntermediateMeshSource& mesh, SharedShaderValueBlock& instanceSheet)
{
    uint32_t index = kNoRenderNode;
    InstancedMeshNodeData* data = AddMeshNode<InstancedMeshNodeData>(queue, prepared, mesh, index);
    if (data == nullptr)
        return kNoRenderNode;
    instanceSheet.AddReference();
    data->sheet = &instanceSheet;
    RenderNode& node = queue.GetNode(index);
    node.rendererKind = uint8_t((node.rendererKind & ~kRenderNodeKindMask) | kRenderNodeInstancedMesh);
    node.draw = &InstancedMeshDraw;
    node.drawBatch = &InstancedMeshBatchDraw;
    node.cleanup = &InstancedMeshCleanup;
    return index;
}

uint32_t AddIndirectMeshRenderNode(RenderNodeQueue& queue, const RenderNode& prepared,
                                   const IntermediateMeshSource& mesh, int32_t argumentBuffer, int32_t argumentOffset)
{
    uint32_t index = kNoRenderNode;
    IndirectMeshNodeData* data = AddMeshNode<IndirectMeshNodeData>(queue, prepared, mesh, index);
    if (data == nullptr)
        return kNoRenderNode;
    data->argumentBuffer = argumentBuffer;
    data->argumentOffset = argumentOffset;
    RenderNode& node = queue.GetNode(index);
    node.rendererKind = uint8_t((node.rendererKind & ~kRenderNodeKindMask) | kRenderNodeIndirectMesh);
    node.draw = &IndirectMeshDraw;
    node.drawBatch = &IndirectMeshBatchDraw;
    node.cleanup = &IndirectMeshCleanup;
    return index;
}

SharedShaderValueBlock* CreateInstanceSheet(const Matrix4x4f* matrices, uint32_t count,
                                            const ShaderValueBlock* propertyBlock)
{
    SharedShaderValueBlock* sheet = CreateSharedShaderValueBlock(kMemTempJobAlloc);
    if (sheet != nullptr)
        FillInstanceSheet(*sheet, matrices, count, propertyBlock);
    return sheet;
}

void FillInstanceSheet(SharedShaderValueBlock& sheet, const Matrix4x4f* matrices, uint32_t count,
                       const ShaderValueBlock* propertyBlock)
{
    const uint32_t capped = count < uint32_t(ShaderValueBlock::kMaxArraySize) ? count
                                                                               : uint32_t(ShaderValueBlock::kMaxArraySize);
    const size_t blockProperties = propertyBlock != nullptr ? size_t(propertyBlock->GetPropertyCount()) : 0;
    const size_t blockBytes = propertyBlock != nullptr ? propertyBlock->data.size() : 0;
    sheet.Clear();
    sheet.names.reserve(blockProperties + 1);
    sheet.descriptions.reserve(blockProperties + 1);
    sheet.data.reserve(size_t(capped) * sizeof(Matrix4x4f) + blockBytes);
    if (propertyBlock != nullptr)
        CopyPropertyBlock(*propertyBlock, sheet);
    if (capped != 0 && matrices != nullptr)
        sheet.SetArray(kInstancingObjectToWorldArrayName.index, kShaderPropertyMatrix, matrices, int32_t(capped));
}
