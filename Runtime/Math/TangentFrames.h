#pragma once

#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3d.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

class Matrix3x3f;

// Weighted tangent and bitangent of one triangle corner; summed per vertex.
struct TriangleTangentContribution
{
    Vector3d tangent;
    Vector3d bitangent;
};

// Weighs the triangle's directions by its texture-space area and, per corner,
// by the angle it spans there. Collinear texture coordinates contribute zero.
void ComputeTriangleCornerTangents(const Vector3f positions[3], const Vector2f uvs[3],
                                   TriangleTangentContribution out[3]);
// Unit tangent in xyz and the handedness (+1 or -1) in w.
void FinishVertexTangent(const TriangleTangentContribution& accumulated, const Vector3f& normal, Vector4f& out);
// One frame (tangent, bitangent, normal columns) per vertex. Triangles naming
// a vertex outside [0, vertexCount) are skipped.
void CalculateTangentFrames(const Vector3f* positions, const Vector2f* uvs, const Vector3f* normals,
                            Matrix3x3f* outFrames, int vertexCount, const int* triangles, int triangleCount);
