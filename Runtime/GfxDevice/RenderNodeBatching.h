#pragma once
// Drawing a run of render nodes that share one shader pass: statically
// combined meshes as a few index ranges of one draw, small meshes merged on
// job workers into one transient chunk (dynamic batching), everything else
// node by node.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Rendering/RenderNodeQueue.h"
#include "Runtime/Rendering/SharedMeshData.h"

class GfxDevice;
class Matrix4x4f;
struct MeshDrawBuffers;
struct MeshRenderingData;

// The limits of merging.
inline constexpr uint32_t kDynamicBatchMaxSubMeshVertices = 300;
inline constexpr uint32_t kDynamicBatchMaxVertexChannelProduct = 900;
inline constexpr uint32_t kDynamicBatchMaxVertices = 65535;
inline constexpr uint32_t kDynamicBatchMaxIndices = 32000;
inline constexpr uint32_t kDynamicBatchJobMinIndices = 4000;
inline constexpr uint32_t kStaticBatchMaxIndices = 393216;

// The batch-draw callback of mesh render nodes, on the calling thread's device.
void DrawRenderNodeBatch(const RenderNodeQueue& queue, const RenderNodeRun& run, uint32_t shaderChannelMask);

// Merges the nodes (count >= 1) on job workers and draws them through the
// device's transient geometry buffer; without one, draws them node by node.
void BuildDynamicBatch(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeRunItem* items,
                       uint32_t count, uint32_t shaderChannelMask, uint32_t combinedMask,
                       const VertexData& firstLayout, GfxPrimitiveType topology);

// Draws the submeshes of the items as the fewest index ranges of one draw.
void DrawStaticBatchRuns(GfxDevice& device, const SubMesh* subMeshes, uint32_t subMeshCount,
                         const MeshDrawBuffers& buffers, const RenderNodeRunItem* items, uint32_t count,
                         uint32_t shaderChannelMask, const Matrix4x4f& worldMatrix);

// The draw set-up of mesh nodes for instanced runs.
bool SetupMeshDrawForInstancing(const MeshRenderingData& data, uint32_t shaderChannelMask, uint32_t subset,
                                MeshDrawBuffers& outBuffers, DrawBuffersRange& outRange);

// max(4000, 32000 / workers), a worker count of 0 taken as 1.
uint32_t DynamicBatchJobIndexBudget(int workerCount);
