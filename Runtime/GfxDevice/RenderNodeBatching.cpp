#include "Runtime/GfxDevice/RenderNodeBatching.h"

#include <algorithm>
#include <bit>

#include "Runtime/GfxDevice/BatchVertexRoutines.h"
#include "Runtime/GfxDevice/DynamicBatchJob.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/InstancedDrawing.h"
#include "Runtime/GfxDevice/InstancingProperties.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Rendering/BatchVertexTransform.h"
#include "Runtime/Rendering/MeshRenderingData.h"
#include "Runtime/Rendering/VertexFormat.h"
#include "Runtime/Rendering/VertexFormatCache.h"
#include "Runtime/Threading/JobScheduler.h"

namespace
{
constexpr uint32_t kBatchPositionBit = 1u << kVertexChannelPosition;
constexpr uint32_t kBatchNormalBit = 1u << kVertexChannelNormal;
constexpr uint32_t kBatchColorBit = 1u << kVertexChannelColor;
constexpr uint32_t kBatchTexCoord0Bit = 1u << kVertexChannelTexCoord0;
constexpr uint32_t kBatchTangentBit = 1u << kVertexChannelTangent;
// The largest index total of one submission's chunk.
constexpr uint32_t kDynamicBatchChunkMaxIndices = 31999;
// Small arrays of a run live on the stack below this many bytes.
constexpr size_t kStackArrayBytes = 2000;

// What a node draws from: its mesh, the submesh of its subset and the buffers.
struct BatchNodeGeometry
{
    const RenderNode* node;
    const SharedMeshData* mesh;
    const SharedMeshData* additionalStreams;
    const SubMesh* subMesh;
    MeshDrawBuffers buffers;
    bool hasBuffers;
};

bool IsMeshKind(uint8_t kind)
{
    return kind == kRenderNodeMeshRenderer || kind > 10;
}

// False for a node that is passed over: another kind, no mesh or no submeshes.
bool ReadBatchNodeGeometry(const RenderNodeQueue& queue, const RenderNodeRunItem& item, uint32_t shaderChannelMask,
                           BatchNodeGeometry& out)
{
    if (item.nodeIndex >= queue.GetNodeCount())
        return false;
    const RenderNode& node = queue.GetNode(item.nodeIndex);
    const uint8_t kind = node.GetRendererKind();
    if (!IsMeshKind(kind) || node.meshData == nullptr)
        return false;
    out.node = &node;
    out.mesh = node.meshData->mesh;
    out.additionalStreams = kind == kRenderNodeMeshRenderer ? node.meshData->additionalStreams : nullptr;
    if (out.mesh == nullptr)
        return false;
    out.hasBuffers = node.meshData->GetVertexBuffers(shaderChannelMask, out.buffers);
    out.subMesh = out.mesh->GetSubMesh(item.subset);
    return out.hasBuffers && out.subMesh != nullptr;
}

uint32_t StripAdjustedIndexCount(const SubMesh& subMesh)
{
    return subMesh.indexCount + (subMesh.topology == kPrimitiveTriangleStrip ? 1 : 0);
}

// The per-node conditions of dynamic batching, also those that keep the job
// inside the mesh's own vertex and index bytes.
bool CanBatchDynamically(const BatchNodeGeometry& geometry, bool allowed, uint32_t shaderChannelCount,
                         uint32_t combinedMask)
{
    const SharedMeshData& mesh = *geometry.mesh;
    const SubMesh& subMesh = *geometry.subMesh;
    if (!geometry.hasBuffers || !allowed || StripAdjustedIndexCount(subMesh) >= kDynamicBatchMaxIndices ||
        subMesh.topology == kPrimitiveLineStrip || geometry.additionalStreams != nullptr ||
        (geometry.node->transformType & kRenderNodeOddNegativeScale) != 0 || mesh.indexBytes == nullptr ||
        mesh.indexBytesSize == 0 || subMesh.vertexCount > kDynamicBatchMaxSubMeshVertices ||
        subMesh.vertexCount * shaderChannelCount > kDynamicBatchMaxVertexChannelProduct || mesh.cpuBatchable == 0 ||
        mesh.indexFormat != 0 || subMesh.baseVertex != 0)
        return false;
    if (subMesh.indexCount != 0 && subMesh.vertexCount == 0)
        return false;
    if (uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * 2 > mesh.indexBytesSize)
        return false;
    BatchDrawLayout layout;
    MakeBatchDrawLayout(mesh.vertexData, subMesh.vertexCount, layout);
    BatchSourceOffsets offsets;
    return FindBatchSourceOffsets(layout, subMesh.firstVertex, subMesh.vertexCount, combinedMask | kBatchPositionBit,
                                  offsets);
}

uint32_t CombinedMaskOf(const SharedMeshData& mesh, uint32_t expandedMask)
{
    return (expandedMask & mesh.channelMask) | kBatchPositionBit;
}

void DrawNodeAlone(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeRunItem& item,
                   uint32_t shaderChannelMask)
{
    if (item.nodeIndex >= queue.GetNodeCount())
        return;
    const RenderNode& node = queue.GetNode(item.nodeIndex);
    device.SetWorldMatrixAndType(node.worldMatrix, node.transformType);
    if (node.draw != nullptr)
        node.draw(queue, item.nodeIndex, shaderChannelMask, item.subset);
}

// The index count a node adds to a merged chunk.
uint32_t ConvertedIndexCount(uint32_t count, GfxPrimitiveType topology, bool firstOfChunk)
{
    if (topology == kPrimitiveQuads)
        return count / 4 * 6;
    if (topology == kPrimitiveTriangleStrip)
        return count + (count & 1) + (firstOfChunk ? 0 : 2);
    return count;
}

// The channels a shader reads that the merged vertices lack, as transform flags.
uint32_t MissingChannelFlags(uint32_t shaderChannelMask, uint32_t combinedMask, uint32_t& outMissingMask)
{
    const uint32_t lacking = shaderChannelMask & ~combinedMask;
    outMissingMask = lacking & (kBatchNormalBit | kBatchColorBit | kBatchTangentBit);
    if ((lacking & kTexCoordChannelsMask) != 0 && (combinedMask & kBatchTexCoord0Bit) == 0)
        outMissingMask |= kBatchTexCoord0Bit;
    uint32_t flags = 0;
    if ((outMissingMask & kBatchNormalBit) != 0)
        flags |= kBatchMissingNormal;
    if ((outMissingMask & kBatchColorBit) != 0)
        flags |= kBatchMissingColor;
    if ((outMissingMask & kBatchTexCoord0Bit) != 0)
        flags |= kBatchMissingTexCoord0;
    if ((outMissingMask & kBatchTangentBit) != 0)
        flags |= kBatchMissingTangent;
    return flags;
}

// The transform writes a missing texture coordinate 0 before the copied
// block; when the block starts with colour, the layout follows that order.
void PlaceMissingTexCoordBeforeBlock(VertexChannelsInfo& layout, uint32_t combinedMask, uint32_t missingMask)
{
    if ((missingMask & kBatchTexCoord0Bit) == 0 || (combinedMask & kBatchColorBit) == 0)
        return;
    ChannelInfo& texCoord = layout.channels[kVertexChannelTexCoord0];
    const uint8_t blockStart = layout.channels[kVertexChannelColor].offset;
    const uint8_t texCoordSize = static_cast<uint8_t>(GetChannelByteSize(texCoord));
    for (int channel = kVertexChannelColor; channel <= kVertexChannelTexCoord3; ++channel)
    {
        if (channel != kVertexChannelTexCoord0 && (combinedMask & (1u << channel)) != 0)
            layout.channels[channel].offset = static_cast<uint8_t>(layout.channels[channel].offset + texCoordSize);
    }
    texCoord.offset = blockStart;
}

void CountDynamicBatch(GfxDevice& device, uint32_t draws, uint32_t vertices, uint32_t indices,
                       GfxPrimitiveType topology)
{
    DrawStatistics& stats = device.GetFrameStats();
    if (!stats.timing.running)
        return;
    ++stats.dynamicBatches;
    stats.dynamicBatchedMeshes += static_cast<int32_t>(draws);
    stats.dynamicBatchedVertices += vertices;
    if (topology == kPrimitiveTriangleStrip)
        stats.dynamicBatchedPrimitives += indices >= 2 ? indices - 2 : 0;
    else if (topology == kPrimitiveLines)
        stats.dynamicBatchedPrimitives += indices / 2;
    else if (topology == kPrimitivePoints)
        stats.dynamicBatchedPrimitives += indices;
    else
        stats.dynamicBatchedPrimitives += indices / 3;
}

// A pointer array on the stack when small, else in "TempAlloc".
template<typename T, size_t StackCount> class SmallBatchArray
{
public:
    explicit SmallBatchArray(size_t count)
    {
        if (count <= StackCount)
            m_Data = m_Stack;
        else
            m_Data = static_cast<T*>(
                AllocateMemory(count * sizeof(T), alignof(T), kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__));
    }
    ~SmallBatchArray()
    {
        if (m_Data != m_Stack)
            FreeMemory(m_Data, kMemTempAlloc);
    }
    SmallBatchArray(const SmallBatchArray&) = delete;
    SmallBatchArray& operator=(const SmallBatchArray&) = delete;
    T* Get() { return m_Data; }

private:
    T m_Stack[StackCount];
    T* m_Data;
};

class DynamicBatchBuilder
{
public:
    DynamicBatchBuilder(GfxDevice& device, TransientGeometryBuffer& buffer, uint32_t shaderChannelMask,
                        uint32_t combinedMask, uint32_t vertexChannels, uint32_t stride, VertexDeclaration* declaration,
                        GfxPrimitiveType topology, const RenderNode& firstNode)
        : m_Device(device), m_Buffer(buffer), m_ShaderMask(shaderChannelMask), m_CombinedMask(combinedMask),
          m_VertexChannels(vertexChannels), m_Stride(stride), m_Declaration(declaration), m_Topology(topology),
          m_FirstNode(firstNode), m_JobIndexBudget(DynamicBatchJobIndexBudget(GetJobWorkerCount()))
    {
    }

    // False when no job block could be had; the chunk so far is drawn.
    bool OpenBlock(uint32_t remaining)
    {
        m_Block = AllocateDynamicBatchJobData(std::min(remaining, DynamicBatchJobBlock::kMaxJobs));
        m_Record = 0;
        m_RecordOpen = false;
        m_ChunkVertices = 0;
        m_ChunkIndices = 0;
        m_ChunkDraws = 0;
        return m_Block != nullptr;
    }
    bool IsChunkEmpty() const { return m_ChunkDraws == 0; }
    uint32_t ChunkIndices() const { return m_ChunkIndices; }

    // Adds one draw; true when the chunk must be closed after it.
    bool AddDraw(const BatchNodeGeometry& geometry, uint32_t transformFlags, uint32_t convertedIndices)
    {
        if (!m_RecordOpen)
        {
            DynamicBatchJob& job = m_Block->GetJobs()[m_Record];
            job.topology = static_cast<uint32_t>(m_Topology);
            job.firstVertex = m_ChunkVertices;
            job.combinedMask = m_CombinedMask;
            job.stride = m_Stride;
            job.drawCount = 0;
            m_RecordVertices = 0;
            m_RecordIndices = 0;
            m_RecordOpen = true;
        }
        DynamicBatchJob& job = m_Block->GetJobs()[m_Record];
        const SharedMeshData& mesh = *geometry.mesh;
        const SubMesh& subMesh = *geometry.subMesh;
        const uint32_t draw = job.drawCount++;
        job.transformFlags[draw] = transformFlags;
        job.worldMatrices[draw] = geometry.node->worldMatrix;
        MakeBatchDrawLayout(mesh.vertexData, subMesh.vertexCount, job.layouts[draw]);
        job.indices[draw] = subMesh.firstByte < mesh.indexBytesSize ? mesh.indexBytes + subMesh.firstByte : nullptr;
        job.indexCounts[draw] = subMesh.indexCount;
        job.firstVertices[draw] = subMesh.firstVertex;
        job.vertexCounts[draw] = subMesh.vertexCount;
        m_RecordVertices += subMesh.vertexCount;
        m_RecordIndices += convertedIndices;
        m_ChunkVertices += subMesh.vertexCount;
        m_ChunkIndices += convertedIndices;
        ++m_ChunkDraws;

        const bool lastRecord = m_Record + 1 == m_Block->capacity;
        if (job.drawCount == DynamicBatchJob::kMaxDraws || m_RecordIndices >= m_JobIndexBudget)
        {
            CloseRecord();
            // A strip never continues across two jobs: its join reads the previous job's output.
            if (m_Topology == kPrimitiveTriangleStrip)
                return true;
        }
        return lastRecord;
    }

    // Schedules the chunk's records and draws it; the block then belongs to the jobs.
    void CloseChunk()
    {
        if (m_Block == nullptr)
            return;
        if (m_RecordOpen)
            CloseRecord();
        if (m_Record == 0)
        {
            FreeDynamicBatchJobData(m_Block);
            m_Block = nullptr;
            return;
        }
        const GfxPrimitiveType drawTopology = m_Topology == kPrimitiveQuads ? kPrimitiveTriangles : m_Topology;
        TransientGeometryChunk chunk;
        m_Device.ScheduleDynamicVBOGeometryJobs(&RunDynamicBatchJob, &FreeDynamicBatchJobData, nullptr,
                                                m_Block->headers, static_cast<int32_t>(m_Record), drawTopology,
                                                &chunk);
        m_Block = nullptr;
        if (chunk.vertices == nullptr || chunk.indices == nullptr)
            return;
        if (m_FirstNode.customProperties != nullptr)
            m_Device.SetShaderPropertiesShared(*m_FirstNode.customProperties);
        m_Device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
        const DrawBuffersRange range{drawTopology, 0, m_ChunkIndices, 0, 0, m_ChunkVertices, 0, 0};
        m_Buffer.DrawChunk(chunk, m_ShaderMask, m_VertexChannels, m_Declaration, &range, 1);
        CountDynamicBatch(m_Device, m_ChunkDraws, m_ChunkVertices, m_ChunkIndices, drawTopology);
    }

private:
    void CloseRecord()
    {
        GeometryJobHeader& header = m_Block->headers[m_Record];
        header.vertexOutput = nullptr;
        header.indexOutput = nullptr;
        header.vertexCount = m_RecordVertices;
        header.indexCount = m_RecordIndices;
        header.vertexStride = m_Stride;
        header.indexStride = 2;
        ++m_Record;
        m_RecordOpen = false;
    }

    GfxDevice& m_Device;
    TransientGeometryBuffer& m_Buffer;
    uint32_t m_ShaderMask;
    uint32_t m_CombinedMask;
    uint32_t m_VertexChannels;
    uint32_t m_Stride;
    VertexDeclaration* m_Declaration;
    GfxPrimitiveType m_Topology;
    const RenderNode& m_FirstNode;
    uint32_t m_JobIndexBudget;

    DynamicBatchJobBlock* m_Block = nullptr;
    uint32_t m_Record = 0;
    bool m_RecordOpen = false;
    uint32_t m_RecordVertices = 0;
    uint32_t m_RecordIndices = 0;
    uint32_t m_ChunkVertices = 0;
    uint32_t m_ChunkIndices = 0;
    uint32_t m_ChunkDraws = 0;
};

// A draw range of one submesh, the triangle-list copy taken where the
// native topology cannot be drawn.
DrawBuffersRange StaticRangeOf(const SubMesh& subMesh, bool tessellated)
{
    const bool useTriangleList = tessellated ? subMesh.topology == kPrimitiveTriangleStrip
                                             : subMesh.topology == kPrimitiveQuads;
    if (useTriangleList)
        return DrawBuffersRange{kPrimitiveTriangles, subMesh.triangleListFirstByte, subMesh.triangleListIndexCount,
                                subMesh.baseVertex, subMesh.firstVertex, subMesh.vertexCount, 0, 0};
    return DrawBuffersRange{subMesh.topology,    subMesh.firstByte,   subMesh.indexCount, subMesh.baseVertex,
                            subMesh.firstVertex, subMesh.vertexCount, 0,                  0};
}

bool IsInstancedRun(const RenderNodeRun& run)
{
    return run.settings != nullptr && run.settings->instancing != nullptr;
}
} // namespace

uint32_t DynamicBatchJobIndexBudget(int workerCount)
{
    const uint32_t workers = workerCount > 0 ? static_cast<uint32_t>(workerCount) : 1;
    return std::max(kDynamicBatchJobMinIndices, kDynamicBatchMaxIndices / workers);
}

bool SetupMeshDrawForInstancing(const MeshRenderingData& data, uint32_t shaderChannelMask, uint32_t subset,
                                MeshDrawBuffers& outBuffers, DrawBuffersRange& outRange)
{
    return data.SetupDraw(shaderChannelMask, subset, outBuffers, outRange);
}

void DrawStaticBatchRuns(GfxDevice& device, const SubMesh* subMeshes, uint32_t subMeshCount,
                         const MeshDrawBuffers& buffers, const RenderNodeRunItem* items, uint32_t count,
                         uint32_t shaderChannelMask, const Matrix4x4f& worldMatrix)
{
    if (subMeshes == nullptr || subMeshCount == 0 || items == nullptr || count == 0)
        return;
    device.SetWorldMatrixAndType(worldMatrix, 0);
    const bool tessellated = device.IsShaderActive(kShaderHull) || device.IsShaderActive(kShaderDomain);
    const uint32_t indexStride = buffers.indexBuffer != nullptr && buffers.indexBuffer->desc.stride == 4 ? 4 : 2;

    SmallBatchArray<DrawBuffersRange, (kStackArrayBytes - 3) / sizeof(DrawBuffersRange)> ranges(count);
    if (ranges.Get() == nullptr)
        return;
    uint32_t rangeCount = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const SubMesh& subMesh = subMeshes[std::min(items[i].subset, subMeshCount - 1)];
        const DrawBuffersRange range = StaticRangeOf(subMesh, tessellated);
        // Merged on the ranges actually drawn, so a triangle-list copy never
        // grows by a native count.
        if (rangeCount != 0)
        {
            DrawBuffersRange& last = ranges.Get()[rangeCount - 1];
            const bool mergeable = range.topology == kPrimitiveTriangles || range.topology == kPrimitiveQuads;
            if (mergeable && last.topology == range.topology &&
                range.firstIndex == last.firstIndex + indexStride * last.indexCount &&
                range.baseVertex == last.baseVertex)
            {
                const uint32_t first = std::min(last.firstVertex, range.firstVertex);
                const uint32_t end = std::max(last.firstVertex + last.vertexCount, range.firstVertex + range.vertexCount);
                last.indexCount += range.indexCount;
                last.firstVertex = first;
                last.vertexCount = end - first;
                continue;
            }
        }
        ranges.Get()[rangeCount++] = range;
    }
    device.DrawMeshGpuBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.vertexStreamCount, ranges.Get(),
                              static_cast<int32_t>(rangeCount), buffers.declaration, shaderChannelMask);
}

void BuildDynamicBatch(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeRunItem* items,
                       uint32_t count, uint32_t shaderChannelMask, uint32_t combinedMask,
                       const VertexData& firstLayout, GfxPrimitiveType topology)
{
    if (items == nullptr || count == 0)
        return;
    TransientGeometryBuffer* buffer = device.GetTransientGeometryBuffer();
    if (buffer == nullptr)
    {
        // No transient memory on this device: the nodes still draw, one by one.
        for (uint32_t i = 0; i < count; ++i)
            DrawNodeAlone(device, queue, items[i], shaderChannelMask);
        return;
    }

    uint32_t missingMask = 0;
    const uint32_t missingFlags = MissingChannelFlags(shaderChannelMask, combinedMask, missingMask);
    VertexChannelsInfo layout;
    const uint32_t stride =
        BuildCombinedChannelLayout(combinedMask, firstLayout.channels, missingMask, GetDefaultVertexChannels(), layout);
    PlaceMissingTexCoordBeforeBlock(layout, combinedMask, missingMask);
    VertexFormat* format = GetVertexFormatCache().GetVertexFormat(layout);
    if (format == nullptr)
        return;
    const VertexLayoutHandle layoutHandle = format->GetVertexLayoutHandle(shaderChannelMask);
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout);

    const RenderNode& firstNode = queue.GetNode(items[0].nodeIndex);
    DynamicBatchBuilder builder(device, *buffer, shaderChannelMask, combinedMask, layoutHandle, stride, declaration,
                                topology, firstNode);
    SmallBatchArray<const SharedMeshData*, (kStackArrayBytes - 7) / sizeof(void*)> retained(count);
    if (retained.Get() == nullptr)
        return;
    uint32_t retainedCount = 0;
    const SharedMeshData* previousMesh = nullptr;
    const bool renormalizeNormals = (shaderChannelMask & kBatchNormalBit) != 0;

    uint32_t next = 0;
    while (next < count)
    {
        if (!builder.OpenBlock(count - next))
            break;
        bool closeChunk = false;
        while (next < count && !closeChunk)
        {
            BatchNodeGeometry geometry;
            geometry.hasBuffers = false;
            const RenderNodeRunItem& item = items[next];
            if (item.nodeIndex >= queue.GetNodeCount())
            {
                ++next;
                continue;
            }
            const RenderNode& node = queue.GetNode(item.nodeIndex);
            if (!IsMeshKind(node.GetRendererKind()) || node.meshData == nullptr || node.meshData->mesh == nullptr)
            {
                ++next;
                continue;
            }
            geometry.node = &node;
            geometry.mesh = node.meshData->mesh;
            geometry.additionalStreams = nullptr;
            geometry.subMesh = geometry.mesh->GetSubMesh(item.subset);
            if (geometry.subMesh == nullptr)
            {
                ++next;
                continue;
            }
            const uint32_t converted =
                ConvertedIndexCount(geometry.subMesh->indexCount, topology, builder.IsChunkEmpty());
            if (!builder.IsChunkEmpty() && builder.ChunkIndices() + converted > kDynamicBatchChunkMaxIndices)
                break;
            if (geometry.mesh != previousMesh)
            {
                // Kept alive for the jobs; dropped through the device after the draw.
                const_cast<SharedMeshData*>(geometry.mesh)->Retain();
                retained.Get()[retainedCount++] = geometry.mesh;
                previousMesh = geometry.mesh;
            }
            uint32_t flags = missingFlags;
            if ((node.transformType & kRenderNodeNonUniformScale) != 0 && renormalizeNormals)
                flags |= kBatchRenormalize;
            closeChunk = builder.AddDraw(geometry, flags, converted);
            ++next;
        }
        builder.CloseChunk();
    }

    // The device's release may free the data, so the last jobs must be done reading it.
    device.GetGeometryJobManager().FinishPendingTransientChunk(device);
    for (uint32_t i = 0; i < retainedCount; ++i)
        device.ReleaseSharedMeshData(const_cast<SharedMeshData*>(retained.Get()[i]));
}

void DrawRenderNodeBatch(const RenderNodeQueue& queue, const RenderNodeRun& run, uint32_t shaderChannelMask)
{
    if (run.items == nullptr || run.count == 0 || run.items[0].nodeIndex >= queue.GetNodeCount())
        return;
    GfxDevice& device = GetGfxDevice();
    if (IsInstancedRun(run))
    {
        DrawRenderNodesInstanced(*static_cast<const InstancingProperties*>(run.settings->instancing), queue,
                                 run.items, run.count, shaderChannelMask, &SetupMeshDrawForInstancing);
        return;
    }
    const RenderNode& firstNode = queue.GetNode(run.items[0].nodeIndex);
    if (firstNode.customProperties != nullptr)
        device.SetShaderPropertiesShared(*firstNode.customProperties);

    const uint32_t expandedMask = ExpandCopiedChannelMask(shaderChannelMask);
    const uint32_t channelCount = static_cast<uint32_t>(std::popcount(expandedMask));
    const bool allowDynamic = run.settings != nullptr && run.settings->allowDynamicBatching != 0;
    const RenderNodeRunItem* items = run.items;

    uint32_t i = 0;
    while (i < run.count)
    {
        BatchNodeGeometry first;
        if (!ReadBatchNodeGeometry(queue, items[i], shaderChannelMask, first))
        {
            ++i;
            continue;
        }
        const SubMesh& firstSubMesh = *first.subMesh;
        const GfxPrimitiveType topology = firstSubMesh.topology;

        if (first.node->staticBatchSubMeshCount != 0)
        {
            const uint32_t channels = shaderChannelMask & first.mesh->channelMask;
            const bool strip = topology == kPrimitiveTriangleStrip;
            uint64_t indices = firstSubMesh.indexCount;
            uint32_t end = i + 1;
            for (; end < run.count; ++end)
            {
                BatchNodeGeometry other;
                if (!ReadBatchNodeGeometry(queue, items[end], shaderChannelMask, other) ||
                    other.node->staticBatchRoot != first.node->staticBatchRoot || other.mesh != first.mesh ||
                    other.subMesh->topology != topology || !(other.buffers == first.buffers) ||
                    (shaderChannelMask & other.mesh->channelMask) != channels)
                    break;
                const uint64_t grown = indices + other.subMesh->indexCount + (strip ? 3 : 0);
                if (grown > kStaticBatchMaxIndices)
                    break;
                indices = grown;
            }
            DrawStaticBatchRuns(device, first.mesh->subMeshes, first.mesh->subMeshCount, first.buffers, items + i,
                                end - i, shaderChannelMask, first.node->worldMatrix);
            i = end;
            continue;
        }

        const uint32_t combinedMask = CombinedMaskOf(*first.mesh, expandedMask);
        if (!CanBatchDynamically(first, allowDynamic, channelCount, combinedMask))
        {
            DrawNodeAlone(device, queue, items[i], shaderChannelMask);
            ++i;
            continue;
        }
        const bool strip = topology == kPrimitiveTriangleStrip;
        uint64_t vertices = firstSubMesh.vertexCount;
        uint64_t indices = firstSubMesh.indexCount + (strip ? 1 : 0);
        uint64_t sourceIndices = firstSubMesh.indexCount;
        uint32_t end = i + 1;
        for (; end < run.count; ++end)
        {
            BatchNodeGeometry other;
            if (!ReadBatchNodeGeometry(queue, items[end], shaderChannelMask, other) ||
                other.node->staticBatchSubMeshCount != 0 || other.subMesh->topology != topology ||
                CombinedMaskOf(*other.mesh, expandedMask) != combinedMask ||
                !HaveSameCopiedChannelFormats(expandedMask & kCopiedVertexChannelsMask, first.mesh->vertexData.channels,
                                              other.mesh->vertexData.channels) ||
                !CanBatchDynamically(other, allowDynamic, channelCount, combinedMask))
                break;
            const uint64_t grownVertices = vertices + other.subMesh->vertexCount;
            const uint64_t grownIndices = indices + other.subMesh->indexCount + (strip ? 3 : 0);
            if (grownVertices > kDynamicBatchMaxVertices || grownIndices > kDynamicBatchMaxIndices)
                break;
            vertices = grownVertices;
            indices = grownIndices;
            sourceIndices += other.subMesh->indexCount;
        }
        const uint32_t runLength = end - i;
        if (runLength == 1)
            DrawNodeAlone(device, queue, items[i], shaderChannelMask);
        else if (vertices != 0 && sourceIndices != 0)
            BuildDynamicBatch(device, queue, items + i, runLength, shaderChannelMask, combinedMask,
                              first.mesh->vertexData, topology);
        i = end;
    }
}
