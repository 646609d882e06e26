#pragma once
// Instanced draws of a pass whose instancing layout is built: the instances
// are cut into chunks of at most the layout's bound, and for every chunk the
// instancing constant buffers are sized, filled by a packer (inline, or as a
// job the device waits for) and handed back before the mesh is drawn.

#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/InstancingProperties.h"

class RenderNodeQueue;
struct MeshDrawBuffers;
struct MeshRenderingData;
struct RenderNodeRunItem;
struct SharedShaderValueBlock;

// One draw of DrawRenderNodesInstanced: base is the position of the run's
// first item inside its chunk.
struct InstancedDrawRun
{
    uint32_t first;
    uint32_t count;
    uint32_t baseInstance;
    uint8_t needsSetup;
};

// The batch's draw set-up: the mesh buffers and range of a node's sub-mesh,
// false when the node cannot be drawn.
using InstancedDrawSetupFunction = bool (*)(const MeshRenderingData& data, uint32_t shaderChannelMask,
                                            uint32_t subset, MeshDrawBuffers& outBuffers, DrawBuffersRange& outRange);

// The per-instance arrays of the sheet, object-to-world from
// "orvix_ObjectToWorldArray"; without that array nothing is drawn.
void DrawMeshInstancedWithProperties(const InstancingProperties& layout, SharedShaderValueBlock& sheet,
                                     const MeshDrawBuffers& meshBuffers, const DrawBuffersRange& range,
                                     uint32_t shaderChannelMask);

// A batch of render nodes that share the pass, in draw order.
void DrawRenderNodesInstanced(const InstancingProperties& layout, const RenderNodeQueue& queue,
                              const RenderNodeRunItem* items, uint32_t itemCount, uint32_t shaderChannelMask,
                              InstancedDrawSetupFunction setup);

// Items that share (static-batch root, sub-mesh) join a run until the chunk
// of bound instances is full; bound >= 1.
void CutInstancedDrawRuns(const RenderNodeQueue& queue, const RenderNodeRunItem* items, uint32_t itemCount,
                          uint32_t bound, dynamic_array<InstancedDrawRun>& outRuns);
