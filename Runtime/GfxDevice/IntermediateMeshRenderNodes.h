#pragma once
// The render nodes of the scripted instanced and indirect mesh draws: what
// such a node keeps of its mesh, and the draw, batch-draw and clean-up
// callbacks it carries. The instanced kind draws only through its batch
// callback, with the run's instancing layout; the indirect kind takes its
// instance count from a GPU argument buffer.

#include <cstdint>

#include "Runtime/Rendering/MeshRenderingData.h"

class Matrix4x4f;
class RenderNodeQueue;
struct RenderNode;
struct ShaderValueBlock;
struct SharedShaderValueBlock;

inline constexpr uint32_t kNoRenderNode = 0xFFFFFFFFu;
inline constexpr uint8_t kRenderNodeInstancedMesh = 2;
inline constexpr uint8_t kRenderNodeIndirectMesh = 4;

// What an instanced or indirect mesh draw hands to its nodes. A null mesh
// means the draw has no mesh.
struct IntermediateMeshSource
{
    SharedMeshData* mesh = nullptr;
    MeshGpuBuffers buffers;
    // The mesh's value that the node's static-batch root word takes.
    uint32_t meshBatchKey = 0;
    uint16_t subMesh = 0;
    // Uploads vertex or index data the mesh still holds back; null when nothing waits.
    void (*uploadDirtyData)(void* owner) = nullptr;
    void* owner = nullptr;
};

// The node's index, or kNoRenderNode without a mesh. prepared is the node as
// the default render-node preparation made it; the node takes a reference on
// the sheet.
uint32_t AddInstancedMeshRenderNode(RenderNodeQueue& queue, const RenderNode& prepared,
                                    const IntermediateMeshSource& mesh, SharedShaderValueBlock& instanceSheet);
uint32_t AddIndirectMeshRenderNode(RenderNodeQueue& queue, const RenderNode& prepared,
                                   const IntermediateMeshSource& mesh, int32_t argumentBuffer, int32_t argumentOffset);

// A reference-counted sheet (one reference, the caller's) holding the block's
// properties, if any, and the matrices as "orvix_ObjectToWorldArray".
SharedShaderValueBlock* CreateInstanceSheet(const Matrix4x4f* matrices, uint32_t count,
                                            const ShaderValueBlock* propertyBlock);
void FillInstanceSheet(SharedShaderValueBlock& sheet, const Matrix4x4f* matrices, uint32_t count,
                       const ShaderValueBlock* propertyBlock);
