#include "Runtime/Math/TriangleMeasures.h"

#include <cmath>

#include "Runtime/Math/Plane.h"
#include "Runtime/Math/Ray.h"

namespace
{
constexpr float kOnPlaneTolerance = 0.001f;

// Twice the signed area of a polygon's projection (trapezoid sum).
float TrapezoidSum(const Vector3f* p, const int* indices, int count)
{
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& a = p[indices[i]];
        const Vector3f& b = p[indices[(i + 1) % count]];
        sum += (b.x - a.x) * (b.y + a.y);
    }
    return sum;
}

double CotangentOfHalfAngle(float fieldOfView)
{
    const double halfAngle = static_cast<double>(fieldOfView) * 0.5 / 360.0 * 2.0 * 3.1415927;
    return std::cos(halfAngle) / std::sin(halfAngle);
}

Vector3f ProjectPerspective(const Vector3f& p, double k, float n, float f, float s)
{
    const double distance =
        std::sqrt(static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y + static_cast<double>(p.z) * p.z);
    const double dn = n, df = f;
    const double w = ((df + dn) / (df - dn)) * distance + 2.0 * dn * df / (df - dn);
    const double factor = k * s * 0.5 / w;
    return Vector3f(static_cast<float>(p.x * factor), static_cast<float>(p.y * factor), p.z);
}

Vector3f ProjectLinear(const Vector3f& p, float a, float b, float c)
{
    const float factor = c / (a * Magnitude(p) + b);
    return Vector3f(p.x * factor, p.y * factor, p.z);
}
} // namespace

float TriangleArea2D(const Vector2f& a, const Vector2f& b, const Vector2f& c)
{
    return 0.5f * ((b.x - a.x) * (b.y + a.y) + (c.x - b.x) * (c.y + b.y) + (a.x - c.x) * (a.y + c.y));
}

float TriangleArea2DOfPoints3(const Vector3f* p)
{
    return TriangleArea2D(Vector2f(p[0].x, p[0].y), Vector2f(p[1].x, p[1].y), Vector2f(p[2].x, p[2].y));
}

float TriangleArea3D(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(b - a, c - a));
}

float ProjectedBoxFacesArea(const Vector3f corners[8])
{
    static const int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 1, 5, 4},
                                     {4, 5, 7, 6}, {0, 1, 3, 2}, {2, 3, 7, 6}};
    float sum = 0.0f;
    for (const auto& face : kFaces)
        sum += std::fabs(TrapezoidSum(corners, face, 4));
    return 0.5f * sum;
}

float ProjectedBoxAreaPerspective(const Vector3f corners[8], float fieldOfView, float n, float f, float s)
{
    const double k = CotangentOfHalfAngle(fieldOfView);
    Vector3f projected[8];
    for (int i = 0; i < 8; ++i)
        projected[i] = ProjectPerspective(corners[i], k, n, f, s);
    return ProjectedBoxFacesArea(projected);
}

float ProjectedBoxAreaLinear(const Vector3f corners[8], float a, float b, float c)
{
    Vector3f projected[8];
    for (int i = 0; i < 8; ++i)
        projected[i] = ProjectLinear(corners[i], a, b, c);
    return ProjectedBoxFacesArea(projected);
}

float ProjectedTriangleAreaPerspective(const Vector3f points[3], float fieldOfView, float n, float f, float s)
{
    const double k = CotangentOfHalfAngle(fieldOfView);
    Vector3f projected[3];
    for (int i = 0; i < 3; ++i)
        projected[i] = ProjectPerspective(points[i], k, n, f, s);
    return std::fabs(TriangleArea2DOfPoints3(projected));
}

float ProjectedTriangleAreaLinear(const Vector3f points[3], float a, float b, float c)
{
    Vector3f projected[3];
    for (int i = 0; i < 3; ++i)
        projected[i] = ProjectLinear(points[i], a, b, c);
    return std::fabs(TriangleArea2DOfPoints3(projected));
}

float TriangleViewWeight(const Vector3f t[3], const Vector3f& viewer, float fieldOfView, float b, float c)
{
    const Vector3f normal = Cross(t[0] - t[1], t[1] - t[2]);
    const float twiceArea = Magnitude(Cross(t[1] - t[0], t[2] - t[0]));
    const Vector3f centroid = (t[0] + t[1] + t[2]) * (1.0f / 3.0f);
    const Vector3f toViewer = viewer - centroid;
    const float distance = Magnitude(toViewer);
    const float halfAngle = fieldOfView * 0.5f / 360.0f * 2.0f * 3.1415927f;
    const float j = std::sin(halfAngle);
    const float cosine = std::fabs(Dot(toViewer / distance, normal / Magnitude(normal)));
    return (twiceArea * 0.5f) * j * b * c * j * cosine / distance;
}

int ClipPolygonToPlaneFront(int vertexCount, const Vector3f* vertices, const Plane& plane, signed char* scratch,
                            Vector3f* outVertices)
{
    if (vertexCount < 1)
        return vertexCount;

    bool anyFront = false;
    bool anyBack = false;
    for (int i = 0; i < vertexCount; ++i)
    {
        const float d = plane.GetDistanceToPoint(vertices[i]);
        scratch[i] = d > kOnPlaneTolerance ? 1 : (d < -kOnPlaneTolerance ? -1 : 0);
        anyFront |= scratch[i] == 1;
        anyBack |= scratch[i] == -1;
    }
    if (!anyBack)
    {
        for (int i = 0; i < vertexCount; ++i)
            outVertices[i] = vertices[i];
        return vertexCount;
    }
    if (!anyFront)
        return 0;

    auto crossing = [&](int prev, int i) {
        const float dPrev = plane.GetDistanceToPoint(vertices[prev]);
        const float dCurrent = plane.GetDistanceToPoint(vertices[i]);
        const float t = dCurrent / (dCurrent - dPrev);
        return vertices[i] - (vertices[i] - vertices[prev]) * t;
    };
    int written = 0;
    for (int i = 0; i < vertexCount; ++i)
    {
        const int prev = i == 0 ? vertexCount - 1 : i - 1;
        if (scratch[i] == -1)
        {
            if (scratch[prev] == 1)
                outVertices[written++] = crossing(prev, i);
            continue;
        }
        if (scratch[i] == 1 && scratch[prev] == -1)
            outVertices[written++] = crossing(prev, i);
        outVertices[written++] = vertices[i];
    }
    return written;
}

float SqrDistancePointToLine(const Ray& line, const Vector3f& point)
{
    const float t = Dot(point - line.origin, line.direction) / Dot(line.direction, line.direction);
    return SqrMagnitude(point - (line.origin + line.direction * t));
}
