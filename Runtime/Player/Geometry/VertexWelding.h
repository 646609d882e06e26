#pragma once
// Merging duplicate vertices of a triangle mesh before collision meshes are
// made from it.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Math/Vector3f.h"

// Four weights, then the four bones they weigh.
struct BoneWeights4
{
    float weight[4];
    int32_t boneIndex[4];
};

// Vertices at the same position (and, when weights are given, with weights
// within 1e-6 and the same bones) become the first of them; the vertices and
// weights are compacted in order of first occurrence, remap receives the kept
// vertex of every input vertex and the indices are rewritten through it.
// True when a vertex was merged. False, changing nothing, when an index is not
// below the vertex count or the weights do not match the vertices one to one.
bool WeldVertices(dynamic_array<Vector3f>& vertices, dynamic_array<BoneWeights4>& weights,
                  dynamic_array<uint32_t>& indices, dynamic_array<int32_t>& remap);
bool WeldVerticesByPosition(dynamic_array<Vector3f>& vertices, dynamic_array<uint32_t>& indices,
                            dynamic_array<int32_t>& remap);
