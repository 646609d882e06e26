#include "Runtime/Math/FrustumVolumes.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Culling.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Math/Sphere.h"

namespace
{
const Vector3f kCornerNDC[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};

// The frustum as six quads: near, far, left, right, bottom, top.
const std::uint8_t kFrustumQuads[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4},
                                          {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};

constexpr int kMaxCount8 = 255;

Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    const Vector4f h = m.MultiplyVector4(Vector4f(p, 1.0f));
    if (!(std::fabs(h.w) > 1e-7f))
        return Vector3f::zero;
    const float invW = 1.0f / h.w;
    return Vector3f(h.x * invW, h.y * invW, h.z * invW);
}

double Determinant4(const double rows[4][4])
{
    // Cofactor expansion along the first row, in double precision.
    auto det3 = [&](int skip) {
        int c[3];
        for (int i = 0, k = 0; i < 4; ++i)
            if (i != skip)
                c[k++] = i;
        return rows[1][c[0]] * (rows[2][c[1]] * rows[3][c[2]] - rows[2][c[2]] * rows[3][c[1]]) -
               rows[1][c[1]] * (rows[2][c[0]] * rows[3][c[2]] - rows[2][c[2]] * rows[3][c[0]]) +
               rows[1][c[2]] * (rows[2][c[0]] * rows[3][c[1]] - rows[2][c[1]] * rows[3][c[0]]);
    };
    return rows[0][0] * det3(0) - rows[0][1] * det3(1) + rows[0][2] * det3(2) - rows[0][3] * det3(3);
}

// A polygon soup in fixed storage; appends past a capacity are cut off.
struct PolygonBuffer
{
    Vector3f vertices[kMaxExtrudeVertices];
    std::uint8_t counts[kMaxExtrudePolygons];
    int vertexCount = 0;
    int polygonCount = 0;

    void Clear()
    {
        vertexCount = 0;
        polygonCount = 0;
    }
};

// Clips the ray v - t * direction, t in [0, 1e30], against the box; false
// when it never lies inside.
bool ExitPointTowardsLight(const Vector3f& v, const Vector3f& direction, const AABBMinMax& box, Vector3f& outPoint)
{
    float tMin = 0.0f;
    float tMax = 1e30f;
    static const int kAxisOrder[3] = {2, 1, 0};
    for (int axis : kAxisOrder)
    {
        const float d = direction[axis];
        const float bounds[2] = {box.m_Min[axis], box.m_Max[axis]};
        for (int side = 0; side < 2; ++side)
        {
            // Half-space: v - t d >= min (side 0) or v - t d <= max (side 1).
            const float limit = bounds[side];
            if (std::fabs(d) <= 1e-10f)
            {
                const bool holds = side == 0 ? v[axis] >= limit : v[axis] <= limit;
                if (!holds)
                    return false;
                continue;
            }
            const float t = (v[axis] - limit) / d;
            const bool upperBound = (side == 0) == (d > 0.0f);
            if (upperBound)
                tMax = std::min(tMax, t);
            else
                tMin = std::max(tMin, t);
            if (tMin > tMax)
                return false;
        }
    }
    outPoint = v - direction * tMax;
    return true;
}
} // namespace

void FrustumCornersFromMatrix(const Matrix4x4f& m, Vector3f outCorners[8])
{
    for (int i = 0; i < kFrustumCornerCount; ++i)
        outCorners[i] = ProjectPoint(m, kCornerNDC[i]);
}

void InterpolateFrustumSlice(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f outCorners[8])
{
    Vector3f result[8];
    for (int i = 0; i < 4; ++i)
    {
        result[i] = Lerp(corners[i], corners[i + 4], nearFraction);
        result[i + 4] = Lerp(corners[i], corners[i + 4], farFraction);
    }
    std::copy(result, result + 8, outCorners);
}

float CircumscribedSphere(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& p3,
                          Vector3f& outCenter, float& outRadius)
{
    const Vector3f points[4] = {p0, p1, p2, p3};
    double a[4][4], dx[4][4], dy[4][4], dz[4][4], c[4][4];
    for (int i = 0; i < 4; ++i)
    {
        const double x = points[i].x, y = points[i].y, z = points[i].z;
        const double squared = x * x + y * y + z * z;
        const double rowA[4] = {x, y, z, 1.0};
        const double rowX[4] = {squared, y, z, 1.0};
        const double rowY[4] = {x, squared, z, 1.0};
        const double rowZ[4] = {x, y, squared, 1.0};
        const double rowC[4] = {squared, x, y, z};
        std::copy(rowA, rowA + 4, a[i]);
        std::copy(rowX, rowX + 4, dx[i]);
        std::copy(rowY, rowY + 4, dy[i]);
        std::copy(rowZ, rowZ + 4, dz[i]);
        std::copy(rowC, rowC + 4, c[i]);
    }
    const double detA = Determinant4(a);
    const double scale = 0.5 / detA;
    const double cx = Determinant4(dx) * scale, cy = Determinant4(dy) * scale, cz = Determinant4(dz) * scale;
    const double radiusSquared = cx * cx + cy * cy + cz * cz - Determinant4(c) / detA;
    outCenter = Vector3f(static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(cz));
    outRadius = static_cast<float>(std::sqrt(radiusSquared));
    return outRadius;
}

float FrustumSliceBoundingSphere(const Vector3f corners[8], Vector3f& outCenter, float& outRadius)
{
    const Vector3f& c0 = corners[0];
    const Vector3f& c3 = corners[3];
    const Vector3f& c5 = corners[5];
    const Vector3f& c7 = corners[7];

    Vector3f center = (c5 + c7) * 0.5f;
    float radiusSquared = SqrMagnitude(c5 - center);
    if (radiusSquared >= SqrMagnitude(c0 - center) && radiusSquared >= SqrMagnitude(c3 - center))
    {
        outCenter = center;
        outRadius = std::sqrt(radiusSquared);
        return outRadius;
    }
    center = (c0 + c3) * 0.5f;
    radiusSquared = SqrMagnitude(c0 - center);
    if (radiusSquared >= SqrMagnitude(c5 - center) && radiusSquared >= SqrMagnitude(c7 - center))
    {
        outCenter = center;
        outRadius = std::sqrt(radiusSquared);
        return outRadius;
    }
    return CircumscribedSphere(c0, c3, c5, c7, outCenter, outRadius);
}

void SpotLightPyramidCorners(const Matrix4x4f& m, float range, float cotangent, Vector3f outPoints[5])
{
    const float s = range / cotangent;
    const Vector3f position = m.GetPosition();
    const Vector3f right = m.GetAxisX(), up = m.GetAxisY(), forward = m.GetAxisZ();
    outPoints[0] = position;
    const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i)
        outPoints[i + 1] = right * (signs[i][0] * s) + up * (signs[i][1] * s) + forward * range + position;
}

void SpotLightBoundingSphere(const Matrix4x4f& m, float range, float cotangent, Sphere& outSphere)
{
    const float s = range / cotangent;
    const float radius = (range * range + s * s) / (2.0f * range);
    outSphere.center = m.GetPosition() + m.GetAxisZ() * radius;
    outSphere.radius = radius;
}

bool ClipPolygonByPlane(std::uint8_t vertexCount, const Vector3f* vertices, const Plane& plane, std::uint8_t& outCount,
                        Vector3f* outVertices, std::uint8_t& cutCount, Vector3f* cutPoints)
{
    return ClipPolygonByPlane(vertexCount, vertices, plane, outCount, outVertices, kMaxCount8, cutCount, cutPoints,
                              kMaxCount8 - cutCount);
}

bool ClipPolygonByPlane(std::uint8_t vertexCount, const Vector3f* vertices, const Plane& plane, std::uint8_t& outCount,
                        Vector3f* outVertices, int outCapacity, std::uint8_t& cutCount, Vector3f* cutPoints,
                        int cutCapacity)
{
    outCount = 0;
    if (vertexCount <= 2)
        return false;

    // The counts are 8-bit: never more than 255 entries, whatever the room.
    const int outLimit = std::clamp(outCapacity, 0, kMaxCount8);
    const int cutLimit = std::clamp(cutCapacity, 0, kMaxCount8 - cutCount);
    int written = 0;
    int cutsWritten = 0;
    auto emit = [&](const Vector3f& p) {
        if (written < outLimit)
            outVertices[written++] = p;
    };
    auto emitCut = [&](const Vector3f& p) {
        if (cutsWritten < cutLimit)
            cutPoints[cutCount + cutsWritten++] = p;
    };

    for (int i = 0; i < vertexCount; ++i)
    {
        const int next = i + 1 == vertexCount ? 0 : i + 1;
        const bool behind = plane.GetDistanceToPoint(vertices[i]) < 0.0f;
        const bool nextBehind = plane.GetDistanceToPoint(vertices[next]) < 0.0f;
        Vector3f crossing;
        if (behind && nextBehind)
            continue;
        if (behind != nextBehind && IntersectSegmentPlane(vertices[i], vertices[next], plane, crossing))
        {
            emit(crossing);
            emitCut(crossing);
        }
        if (!nextBehind)
            emit(vertices[next]);
    }
    outCount = static_cast<std::uint8_t>(written);
    cutCount = static_cast<std::uint8_t>(cutCount + cutsWritten);
    return written != 0;
}

void ProjectClippedPolygonsBounds(const Vector3f* vertices, const std::uint8_t* counts, std::uint8_t polygonCount,
                                  const Plane& plane, const Matrix4x4f& matrix, AABBMinMax& bounds)
{
    Vector3f clipped[kMaxProjectedClipVertices];
    Vector3f cutPoints[kMaxProjectedClipCutPoints];
    std::uint8_t cutCount = 0;
    int used = 0;
    int inputOffset = 0;
    // Polygons past the working capacity are left out.
    const int polygons = std::min<int>(polygonCount, kMaxProjectedClipPolygons);
    for (int p = 0; p < polygons; ++p)
    {
        std::uint8_t count = 0;
        ClipPolygonByPlane(counts[p], vertices + inputOffset, plane, count, clipped + used,
                           kMaxProjectedClipVertices - used, cutCount, cutPoints,
                           kMaxProjectedClipCutPoints - cutCount);
        used += count;
        inputOffset += counts[p];
    }
    for (int i = 0; i < used; ++i)
        bounds.Encapsulate(ProjectPoint(matrix, clipped[i]));

    bounds.m_Min.x = std::max(bounds.m_Min.x, -1.0f);
    bounds.m_Min.y = std::max(bounds.m_Min.y, -1.0f);
    bounds.m_Max.x = std::min(bounds.m_Max.x, 1.0f);
    bounds.m_Max.y = std::min(bounds.m_Max.y, 1.0f);
}

void ClipFrustumToBoxAndExtrude(const Vector3f corners[8], const Vector3f& direction, const AABBMinMax& box,
                                dynamic_array<Vector3f>& outPoints)
{
    const Plane boxPlanes[6] = {Plane(0, 1, 0, -box.m_Min.y), Plane(0, -1, 0, box.m_Max.y),
                                Plane(1, 0, 0, -box.m_Min.x), Plane(-1, 0, 0, box.m_Max.x),
                                Plane(0, 0, 1, -box.m_Min.z), Plane(0, 0, -1, box.m_Max.z)};

    // Two working buffers of about 3 KB each, on the caller's stack.
    PolygonBuffer buffers[2];
    PolygonBuffer* source = &buffers[0];
    PolygonBuffer* target = &buffers[1];
    source->Clear();
    for (const auto& quad : kFrustumQuads)
    {
        for (std::uint8_t index : quad)
            source->vertices[source->vertexCount++] = corners[index];
        source->counts[source->polygonCount++] = 4;
    }

    Vector3f cutPoints[kMaxExtrudeCutPoints];
    for (int p = 0; p < 6; ++p)
    {
        target->Clear();
        std::uint8_t cutCount = 0;
        int offset = 0;
        for (int polygon = 0; polygon < source->polygonCount; ++polygon)
        {
            const std::uint8_t count = source->counts[polygon];
            if (target->polygonCount < kMaxExtrudePolygons)
            {
                std::uint8_t clippedCount = 0;
                ClipPolygonByPlane(count, source->vertices + offset, boxPlanes[p], clippedCount,
                                   target->vertices + target->vertexCount, kMaxExtrudeVertices - target->vertexCount,
                                   cutCount, cutPoints, kMaxExtrudeCutPoints - cutCount);
                if (clippedCount > 0)
                {
                    target->vertexCount += clippedCount;
                    target->counts[target->polygonCount++] = clippedCount;
                }
            }
            offset += count;
        }
        // The cut points close the volume with one more polygon.
        if (p < 5 && cutCount > 0 && target->polygonCount < kMaxExtrudePolygons)
        {
            const int room = kMaxExtrudeVertices - target->vertexCount;
            const int count = std::min<int>(cutCount, room);
            if (count > 0)
            {
                std::copy(cutPoints, cutPoints + count, target->vertices + target->vertexCount);
                target->vertexCount += count;
                target->counts[target->polygonCount++] = static_cast<std::uint8_t>(count);
            }
        }
        if (target->polygonCount == 0)
            return;
        std::swap(source, target);
    }

    for (int i = 0; i < source->vertexCount; ++i)
    {
        const Vector3f& v = source->vertices[i];
        outPoints.push_back(v);
        Vector3f exitPoint;
        if (ExitPointTowardsLight(v, direction, box, exitPoint))
            outPoints.push_back(exitPoint);
    }
}
