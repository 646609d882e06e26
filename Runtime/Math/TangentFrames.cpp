#include "Runtime/Math/TangentFrames.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/VectorDirection.h"

namespace
{
double CornerAngle(const Vector3d& corner, const Vector3d& a, const Vector3d& b)
{
    const Vector3d toA = Vector3d::Normalize(a - corner);
    const Vector3d toB = Vector3d::Normalize(b - corner);
    return std::acos(std::clamp(Vector3d::Dot(toA, toB), -1.0, 1.0));
}

Vector3f NormalizeGuarded(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > math::kEpsilon ? v / length : Vector3f::zero;
}

// Degenerate frame: tangent and bitangent seeded by the coordinate axes least
// aligned with the normal (x before y before z on ties).
void AxisFallbackFrame(const Vector3f& n, Vector3f& outTangent, Vector3f& outBitangent)
{
    const Vector3f axes[3] = {Vector3f::xAxis, Vector3f::yAxis, Vector3f::zAxis};
    int order[3] = {0, 1, 2};
    std::stable_sort(order, order + 3,
                     [&](int a, int b) { return std::fabs(Dot(axes[a], n)) < std::fabs(Dot(axes[b], n)); });
    const Vector3f& seed = axes[order[0]];
    const Vector3f& seed2 = axes[order[1]];
    outTangent = NormalizeGuarded(seed - n * Dot(n, seed));
    outBitangent = NormalizeGuarded(seed2 - n * Dot(n, seed2) - outTangent * Dot(outTangent, seed2));
}
} // namespace

void ComputeTriangleCornerTangents(const Vector3f positions[3], const Vector2f uvs[3],
                                   TriangleTangentContribution out[3])
{
    const Vector3d p[3] = {Vector3d(positions[0]), Vector3d(positions[1]), Vector3d(positions[2])};
    const Vector3d e1 = p[1] - p[0];
    const Vector3d e2 = p[2] - p[0];
    const double du1 = static_cast<double>(uvs[1].x) - uvs[0].x;
    const double dv1 = static_cast<double>(uvs[1].y) - uvs[0].y;
    const double du2 = static_cast<double>(uvs[2].x) - uvs[0].x;
    const double dv2 = static_cast<double>(uvs[2].y) - uvs[0].y;
    const double det = du1 * dv2 - du2 * dv1;

    Vector3d tangent(0.0, 0.0, 0.0);
    Vector3d bitangent(0.0, 0.0, 0.0);
    if (std::fabs(det) >= 1e-8)
    {
        const double weight = std::fabs(det);
        tangent = Vector3d::Normalize((e1 * dv2 - e2 * dv1) / det) * weight;
        bitangent = Vector3d::Normalize((e2 * du1 - e1 * du2) / det) * weight;
    }

    static const int kOthers[3][2] = {{2, 1}, {0, 2}, {1, 0}};
    for (int k = 0; k < 3; ++k)
    {
        const double angle = CornerAngle(p[k], p[kOthers[k][0]], p[kOthers[k][1]]);
        out[k].tangent = tangent * angle;
        out[k].bitangent = bitangent * angle;
    }
}

void FinishVertexTangent(const TriangleTangentContribution& accumulated, const Vector3f& normal, Vector4f& out)
{
    const Vector3d n(normal);
    const Vector3d& T = accumulated.tangent;
    const Vector3d& B = accumulated.bitangent;
    const Vector3d t = T - n * Vector3d::Dot(n, T);
    const double tLength = Vector3d::Magnitude(t);
    const Vector3d tUnit = Vector3d::NormalizeByLength(t, tLength);
    const Vector3d b = B - n * Vector3d::Dot(n, B) - tUnit * Vector3d::Dot(tUnit, B);
    const double bLength = Vector3d::Magnitude(b);

    Vector3f tangent;
    Vector3f bitangent;
    if (!(tLength > 1e-6) || !(bLength > 1e-6))
        AxisFallbackFrame(normal, tangent, bitangent);
    else
    {
        tangent = tUnit.ToVector3f();
        bitangent = Vector3d::NormalizeByLength(b, bLength).ToVector3f();
    }
    const float handedness = Dot(Cross(normal, tangent), bitangent) > 0.0f ? 1.0f : -1.0f;
    out = Vector4f(tangent, handedness);
}

void CalculateTangentFrames(const Vector3f* positions, const Vector2f* uvs, const Vector3f* normals,
                            Matrix3x3f* outFrames, int vertexCount, const int* triangles, int triangleCount)
{
    if (vertexCount <= 0)
        return;
    dynamic_array<Vector3f> tangents(kMemTempAlloc);
    dynamic_array<Vector3f> bitangents(kMemTempAlloc);
    if (!tangents.resize_uninitialized(vertexCount) || !bitangents.resize_uninitialized(vertexCount))
        return;
    std::fill(tangents.begin(), tangents.end(), Vector3f::zero);
    std::fill(bitangents.begin(), bitangents.end(), Vector3f::zero);

    for (int tri = 0; tri < triangleCount; ++tri)
    {
        const int* index = triangles + tri * 3;
        if (index[0] < 0 || index[0] >= vertexCount || index[1] < 0 || index[1] >= vertexCount || index[2] < 0 ||
            index[2] >= vertexCount)
            continue;
        const Vector3f& p0 = positions[index[0]];
        const Vector2f& w0 = uvs[index[0]];
        const Vector3f e1 = positions[index[1]] - p0;
        const Vector3f e2 = positions[index[2]] - p0;
        const float du1 = uvs[index[1]].x - w0.x, dv1 = uvs[index[1]].y - w0.y;
        const float du2 = uvs[index[2]].x - w0.x, dv2 = uvs[index[2]].y - w0.y;
        const float t = du1 * dv2 - dv1 * du2;
        if (!(std::fabs(t) >= 1e-6f))
            continue;
        // Derivatives of the triangle's affine map from texture to position space.
        Vector3f dPdu = (e1 * dv2 - e2 * dv1) / t;
        Vector3f dPdv = (e2 * du1 - e1 * du2) / t;
        dPdu = dPdu / Magnitude(dPdu);
        dPdv = dPdv / Magnitude(dPdv);
        for (int k = 0; k < 3; ++k)
        {
            tangents[index[k]] += dPdu;
            bitangents[index[k]] += dPdv;
        }
    }

    for (int v = 0; v < vertexCount; ++v)
    {
        const Vector3f& n = normals[v];
        const Vector3f bitangent = NormalizeRobust(bitangents[v]);
        Vector3f tangentSum = tangents[v];
        if (SqrMagnitude(tangentSum) < 1e-4f)
            tangentSum = Cross(bitangent, n);
        outFrames[v].SetBasis(NormalizeRobust(tangentSum), bitangent, n);
    }
}
