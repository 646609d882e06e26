#pragma once
// The render loops' flat array of render nodes: what a renderer left for
// drawing one frame, read by index from the batches that the loops form.

#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Threading/JobTypes.h"

class RenderNodeQueue;
struct MeshRenderingData;
struct ShaderValueBlock;
struct RenderNodeRun;

enum RenderNodeTransformType : uint32_t
{
    kRenderNodeNonUniformScale = 1u << 1,
    kRenderNodeOddNegativeScale = 1u << 2,
};

enum RenderNodeRendererKind : uint8_t
{
    kRenderNodeMeshRenderer = 1,
    kRenderNodeKindMask = 0x3F,
};

typedef void (*RenderNodeDrawFunction)(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t shaderChannelMask,
                                       uint32_t subset);
typedef void (*RenderNodeBatchDrawFunction)(const RenderNodeQueue& queue, const RenderNodeRun& run,
                                            uint32_t shaderChannelMask);
typedef void (*RenderNodeCleanupFunction)(RenderNodeQueue& queue, uint32_t nodeIndex);

struct RenderNode
{
    Matrix4x4f worldMatrix;
    uint32_t transformType = 0;
    const ShaderValueBlock* customProperties = nullptr;
    // 0 without a sheet.
    uint32_t customPropertiesHash = 0;
    // 0 outside static batches.
    uint32_t staticBatchRoot = 0;
    uint16_t staticBatchSubMeshCount = 0;
    float lodFade = 0.0f;
    // The low six bits; 1 is the mesh renderer.
    uint8_t rendererKind = 0;
    MeshRenderingData* meshData = nullptr;
    void* customDrawData = nullptr;
    int32_t rendererInstanceID = 0;
    RenderNodeDrawFunction draw = nullptr;
    RenderNodeBatchDrawFunction drawBatch = nullptr;
    RenderNodeCleanupFunction cleanup = nullptr;

    uint8_t GetRendererKind() const { return rendererKind & kRenderNodeKindMask; }
};

struct RenderNodeRunItem
{
    uint32_t nodeIndex;
    uint32_t subset;
};

struct RenderNodeRunSettings
{
    uint8_t allowDynamicBatching = 0;
    // The device's instancing layout of the run's pass; null when the run is
    // not instanced.
    const void* instancing = nullptr;
};

// A run of nodes that share one shader pass.
struct RenderNodeRun
{
    const RenderNodeRunItem* items = nullptr;
    uint32_t count = 0;
    const RenderNodeRunSettings* settings = nullptr;
};

class RenderNodeQueue
{
public:
    explicit RenderNodeQueue(MemoryLabel label);
    // Completes the preparation jobs and runs every node's clean-up.
    ~RenderNodeQueue();
    RenderNodeQueue(const RenderNodeQueue&) = delete;
    RenderNodeQueue& operator=(const RenderNodeQueue&) = delete;

    // The node's index; UINT32_MAX when memory ran out.
    uint32_t AddNode(const RenderNode& node);
    const RenderNode& GetNode(uint32_t index) const { return m_Nodes[index]; }
    RenderNode& GetNode(uint32_t index) { return m_Nodes[index]; }
    uint32_t GetNodeCount() const { return static_cast<uint32_t>(m_Nodes.size()); }

    // Drawing adds the fences of the jobs it starts on a queue it reads only:
    // they are the queue's bookkeeping, not its nodes.
    void AddJobFence(const JobSyncPoint& fence) const;
    void SyncPrepareJobs();

private:
    dynamic_array<RenderNode> m_Nodes;
    mutable dynamic_array<JobSyncPoint> m_JobFences;
};
