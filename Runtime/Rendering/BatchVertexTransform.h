#pragma once
// The vertex transform of CPU-merged meshes: positions, normals and tangents
// move to world space, the copied channels travel unchanged, and channels a
// shader needs but the mesh lacks get default values.

#include <cstdint>

class Matrix4x4f;

enum BatchTransformFlags : uint32_t
{
    kBatchMissingNormal = 1u << 0,
    kBatchMissingColor = 1u << 1,
    kBatchMissingTexCoord0 = 1u << 2,
    kBatchMissingTangent = 1u << 3,
    // Non-uniform scale: transformed normals and tangents are renormalised.
    kBatchRenormalize = 1u << 4,
};

// Each output vertex holds, in this order: the position (3 floats); the
// normal (3 floats) when normalOffset >= 0 or a default with
// kBatchMissingNormal; a default colour (4 bytes) with kBatchMissingColor; a
// default texture coordinate 0 (2 floats) with kBatchMissingTexCoord0; the
// copied block; the tangent (4 floats) when tangentOffset >= 0 or a default
// with kBatchMissingTangent. Offsets are from the position, in bytes.
// passThrough is handed on unchanged by callers that have one; the batching
// passes -1. Returns the output stride.
uint32_t TransformVerticesForBatch(uint8_t* output, const Matrix4x4f& matrix, uint32_t vertexCount,
                                   const uint8_t* sourceVertices, int32_t normalOffset, int32_t tangentOffset,
                                   uint32_t sourceStride, const uint8_t* copiedSource, uint32_t copiedStride,
                                   uint32_t copiedSize, uint32_t transformFlags, int32_t passThrough);
