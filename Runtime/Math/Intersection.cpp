#include "Runtime/Math/Intersection.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Ray.h"
#include "Runtime/Math/Sphere.h"

namespace
{
constexpr float kTriangleEpsilon = 1e-6f;

Vector3f ClosestPointOnSegment(const Vector3f& a, const Vector3f& b, const Vector3f& p)
{
    const Vector3f ab = b - a;
    const float lengthSquared = SqrMagnitude(ab);
    float t = 0.0f;
    if (!(lengthSquared < 1e-5f))
        t = std::clamp(Dot(p - a, ab) / lengthSquared, 0.0f, 1.0f);
    return a * (1.0f - t) + b * t;
}

bool RayAABBSlabs(const Ray& ray, const AABB& box, float& outEnter, float& outExit)
{
    float tmin = -math::kInfinity;
    float tmax = math::kInfinity;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float inv = 1.0f / ray.direction[axis];
        const float offset = box.m_Center[axis] - ray.origin[axis];
        float tNear = (offset - box.m_Extent[axis]) * inv;
        float tFar = (offset + box.m_Extent[axis]) * inv;
        if (tNear > tFar)
            std::swap(tNear, tFar);
        // A NaN bound (0 * infinity) leaves the interval as it is.
        if (tNear > tmin)
            tmin = tNear;
        if (tFar < tmax)
            tmax = tFar;
        if (tmin > tmax || tmax < 0.0f)
            return false;
    }
    outEnter = tmin;
    outExit = tmax;
    return true;
}

// Clamped quotient n / a used by the capsule closest-point search.
float ClampedQuotient(float numerator, float a)
{
    if (numerator <= 0.0f)
        return 0.0f;
    if (numerator >= a)
        return 1.0f;
    return numerator / a;
}

float SqrDistancePointTriangle(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const Vector3f diff = a - p;
    const Vector3f e0 = b - a;
    const Vector3f e1 = c - a;
    const float a00 = Dot(e0, e0), a01 = Dot(e0, e1), a11 = Dot(e1, e1);
    const float b0 = Dot(diff, e0), b1 = Dot(diff, e1), cc = Dot(diff, diff);
    const float det = std::fabs(a00 * a11 - a01 * a01);
    float s = a01 * b1 - a11 * b0;
    float t = a01 * b0 - a00 * b1;
    auto interior = [&](float si, float ti) {
        return si * (a00 * si + a01 * ti + 2.0f * b0) + ti * (a01 * si + a11 * ti + 2.0f * b1) + cc;
    };
    auto edgeT0 = [&]() { // t = 0
        if (b0 >= 0.0f)
            return cc;
        if (-b0 >= a00)
            return a00 + 2.0f * b0 + cc;
        return b0 * (-b0 / a00) + cc;
    };
    auto edgeS0 = [&]() { // s = 0
        if (b1 >= 0.0f)
            return cc;
        if (-b1 >= a11)
            return a11 + 2.0f * b1 + cc;
        return b1 * (-b1 / a11) + cc;
    };
    if (s + t <= det)
    {
        if (s < 0.0f)
        {
            if (t < 0.0f)
                return b0 < 0.0f ? edgeT0() : edgeS0();
            return edgeS0();
        }
        if (t < 0.0f)
            return edgeT0();
        // Inside: a degenerate triangle cannot place the point, so it counts as
        // infinitely far and only the corner tests decide.
        if (det == 0.0f)
            return math::kFloatMax;
        const float invDet = 1.0f / det;
        return interior(s * invDet, t * invDet);
    }
    const float denom = a00 - 2.0f * a01 + a11;
    if (s < 0.0f)
    {
        const float tmp0 = a01 + b0, tmp1 = a11 + b1;
        if (tmp1 > tmp0)
        {
            const float numer = tmp1 - tmp0;
            if (numer >= denom)
                return a00 + 2.0f * b0 + cc;
            s = numer / denom;
            return interior(s, 1.0f - s);
        }
        if (tmp1 <= 0.0f)
            return a11 + 2.0f * b1 + cc;
        if (b1 >= 0.0f)
            return cc;
        return b1 * (-b1 / a11) + cc;
    }
    if (t < 0.0f)
    {
        const float tmp0 = a01 + b1, tmp1 = a00 + b0;
        if (tmp1 > tmp0)
        {
            const float numer = tmp1 - tmp0;
            if (numer >= denom)
                return a11 + 2.0f * b1 + cc;
            t = numer / denom;
            return interior(1.0f - t, t);
        }
        if (tmp1 <= 0.0f)
            return a00 + 2.0f * b0 + cc;
        if (b0 >= 0.0f)
            return cc;
        return b0 * (-b0 / a00) + cc;
    }
    const float numer = a11 + b1 - a01 - b0;
    if (numer <= 0.0f)
        return a11 + 2.0f * b1 + cc;
    if (numer >= denom)
        return a00 + 2.0f * b0 + cc;
    s = numer / denom;
    return interior(s, 1.0f - s);
}

// ---- Triangle-triangle test (interval overlap on the planes' common line).

struct TriangleInterval
{
    float start, end;
    Vector3f startPoint, endPoint;
};

void IntervalEnds(const Vector3f& v0, const Vector3f& v1, const Vector3f& v2, float p0, float p1, float p2, float d0,
                  float d1, float d2, TriangleInterval& out)
{
    float tmp = d0 / (d0 - d1);
    out.start = p0 + (p1 - p0) * tmp;
    out.startPoint = v0 + (v1 - v0) * tmp;
    tmp = d0 / (d0 - d2);
    out.end = p0 + (p2 - p0) * tmp;
    out.endPoint = v0 + (v2 - v0) * tmp;
}

// Returns true for coplanar triangles (no interval).
bool ComputeInterval(const Vector3f v[3], const float p[3], const float d[3], TriangleInterval& out)
{
    const float d0d1 = d[0] * d[1];
    const float d0d2 = d[0] * d[2];
    if (d0d1 > 0.0f)
        IntervalEnds(v[2], v[0], v[1], p[2], p[0], p[1], d[2], d[0], d[1], out);
    else if (d0d2 > 0.0f)
        IntervalEnds(v[1], v[0], v[2], p[1], p[0], p[2], d[1], d[0], d[2], out);
    else if (d[1] * d[2] > 0.0f || d[0] != 0.0f)
        IntervalEnds(v[0], v[1], v[2], p[0], p[1], p[2], d[0], d[1], d[2], out);
    else if (d[1] != 0.0f)
        IntervalEnds(v[1], v[0], v[2], p[1], p[0], p[2], d[1], d[0], d[2], out);
    else if (d[2] != 0.0f)
        IntervalEnds(v[2], v[0], v[1], p[2], p[0], p[1], d[2], d[0], d[1], out);
    else
        return true;
    return false;
}

struct ProjectedAxes
{
    int i0, i1;
};

bool EdgeEdge(const ProjectedAxes& ax, float edgeX, float edgeY, const Vector3f& v0, const Vector3f& u0,
              const Vector3f& u1)
{
    const float bx = u0[ax.i0] - u1[ax.i0];
    const float by = u0[ax.i1] - u1[ax.i1];
    const float cx = v0[ax.i0] - u0[ax.i0];
    const float cy = v0[ax.i1] - u0[ax.i1];
    const float f = edgeY * bx - edgeX * by;
    const float d = by * cx - bx * cy;
    if ((f > 0.0f && d >= 0.0f && d <= f) || (f < 0.0f && d <= 0.0f && d >= f))
    {
        const float e = edgeX * cy - edgeY * cx;
        if (f > 0.0f)
            return e >= 0.0f && e <= f;
        return e <= 0.0f && e >= f;
    }
    return false;
}

bool EdgeAgainstTriangleEdges(const ProjectedAxes& ax, const Vector3f& v0, const Vector3f& v1, const Vector3f u[3])
{
    const float edgeX = v1[ax.i0] - v0[ax.i0];
    const float edgeY = v1[ax.i1] - v0[ax.i1];
    return EdgeEdge(ax, edgeX, edgeY, v0, u[0], u[1]) || EdgeEdge(ax, edgeX, edgeY, v0, u[1], u[2]) ||
           EdgeEdge(ax, edgeX, edgeY, v0, u[2], u[0]);
}

bool PointInTriangle(const ProjectedAxes& ax, const Vector3f& p, const Vector3f u[3])
{
    float side[3];
    for (int k = 0; k < 3; ++k)
    {
        const Vector3f& from = u[k];
        const Vector3f& to = u[(k + 1) % 3];
        const float a = to[ax.i1] - from[ax.i1];
        const float b = -(to[ax.i0] - from[ax.i0]);
        const float c = -a * from[ax.i0] - b * from[ax.i1];
        side[k] = a * p[ax.i0] + b * p[ax.i1] + c;
    }
    return side[0] * side[1] > 0.0f && side[0] * side[2] > 0.0f;
}

bool CoplanarTrianglesIntersect(const Vector3f& n, const Vector3f v[3], const Vector3f u[3])
{
    // Project onto the axis plane in which the triangles are largest.
    const Vector3f a = Abs(n);
    ProjectedAxes ax;
    if (a.x > a.y)
        ax = a.x > a.z ? ProjectedAxes{1, 2} : ProjectedAxes{0, 1};
    else
        ax = a.z > a.y ? ProjectedAxes{0, 1} : ProjectedAxes{0, 2};
    for (int k = 0; k < 3; ++k)
        if (EdgeAgainstTriangleEdges(ax, v[k], v[(k + 1) % 3], u))
            return true;
    return PointInTriangle(ax, v[0], u) || PointInTriangle(ax, u[0], v);
}

void SnapSmallDistances(float d[3])
{
    for (int k = 0; k < 3; ++k)
        if (std::fabs(d[k]) < kTriangleEpsilon)
            d[k] = 0.0f;
}

bool AllOnOneSide(const float d[3])
{
    return d[0] * d[1] > 0.0f && d[0] * d[2] > 0.0f;
}
} // namespace

bool IntersectRaySphere(const Ray& ray, const Sphere& sphere)
{
    const Vector3f oc = sphere.center - ray.origin;
    const float c = Dot(oc, ray.direction);
    const float b = SqrMagnitude(oc);
    const float r2 = sphere.radius * sphere.radius;
    if (c < 0.0f && b > r2)
        return false;
    return b - c * c <= r2;
}

bool IntersectRaySphereDistances(const Ray& ray, const Sphere& sphere, float& t0, float& t1)
{
    const Vector3f oc = sphere.center - ray.origin;
    const float c = Dot(oc, ray.direction);
    const float b = SqrMagnitude(oc);
    const float r2 = sphere.radius * sphere.radius;
    if (c < 0.0f && b > r2)
        return false;
    const float d2 = b - c * c;
    if (!(d2 <= r2))
        return false;
    const float s = std::sqrt(r2 - d2);
    t0 = c - s;
    t1 = c + s;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& box)
{
    float enter, exit;
    return RayAABBSlabs(ray, box, enter, exit);
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float& outEnter)
{
    float enter, exit;
    if (!RayAABBSlabs(ray, box, enter, exit))
        return false;
    outEnter = enter;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float& outEnter, float& outExit)
{
    float enter, exit;
    if (!RayAABBSlabs(ray, box, enter, exit))
        return false;
    outEnter = enter;
    outExit = exit;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float t;
    return IntersectRayTriangle(ray, a, b, c, t);
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& outT)
{
    const Vector3f e1 = b - a;
    const Vector3f e2 = c - a;
    const Vector3f p = Cross(ray.direction, e2);
    const float det = Dot(e1, p);
    if (!(std::fabs(det) >= kTriangleEpsilon))
        return false;
    const float inv = 1.0f / det;
    const Vector3f s = ray.origin - a;
    const float u = Dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f)
        return false;
    const Vector3f q = Cross(s, e1);
    const float v = Dot(ray.direction, q) * inv;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    const float t = Dot(e2, q) * inv;
    if (!(t >= 0.0f))
        return false;
    outT = t;
    return true;
}

bool IntersectCapsulePoint(const Capsule& capsule, const Vector3f& point)
{
    const Vector3f closest = ClosestPointOnSegment(capsule.start, capsule.end, point);
    return capsule.radius * capsule.radius > SqrMagnitude(point - closest);
}

bool IntersectCapsuleSphere(const Capsule& capsule, const Sphere& sphere)
{
    const Vector3f closest = ClosestPointOnSegment(capsule.start, capsule.end, sphere.center);
    const float sum = capsule.radius + sphere.radius;
    return sum * sum >= SqrMagnitude(sphere.center - closest);
}

bool IntersectCapsuleCapsule(const Capsule& first, const Capsule& second)
{
    const Vector3f d1 = first.end - first.start;
    const Vector3f d2 = second.end - second.start;
    const Vector3f r = first.start - second.start;
    const float a = Dot(d1, d1), b = Dot(d1, d2), c = Dot(d2, d2), d = Dot(d1, r), e = Dot(d2, r);
    const float denom = a * c - b * b;
    float s = 0.0f;
    float t = 0.0f;
    // t clamped to an end of the second segment, s re-solved for it.
    auto endCases = [&](float tNumerator) {
        if (tNumerator <= 0.0f)
        {
            t = 0.0f;
            s = ClampedQuotient(-d, a);
        }
        else
        {
            t = 1.0f;
            s = ClampedQuotient(b - d, a);
        }
    };
    if (denom <= 1e-5f)
    {
        s = 0.0f;
        if (e > 0.0f && e < c)
            t = e / c;
        else
            endCases(e);
    }
    else
    {
        const float sN = b * e - c * d;
        if (sN <= 0.0f)
        {
            s = 0.0f;
            if (e > 0.0f && e < c)
                t = e / c;
            else
                endCases(e);
        }
        else if (sN >= denom)
        {
            s = 1.0f;
            const float tN = e + b;
            if (tN > 0.0f && tN < c)
                t = tN / c;
            else
                endCases(tN);
        }
        else
        {
            const float tN = a * e - b * d;
            if (tN <= 0.0f || tN >= denom)
                endCases(tN <= 0.0f ? 0.0f : 1.0f);
            else
            {
                s = sN / denom;
                t = tN / denom;
            }
        }
    }
    const float sum = first.radius + second.radius;
    return sum * sum >= SqrMagnitude((first.start + d1 * s) - (second.start + d2 * t));
}

bool IntersectSphereTriangle(const Sphere& sphere, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const float r2 = sphere.radius * sphere.radius;
    if (r2 >= SqrMagnitude(sphere.center - b) || r2 >= SqrMagnitude(sphere.center - c) ||
        r2 >= SqrMagnitude(sphere.center - a))
        return true;
    return r2 >= std::fabs(SqrDistancePointTriangle(sphere.center, a, b, c));
}

bool IntersectSegmentLine2D(const Vector2f& p0, const Vector2f& p1, const Vector2f& q0, const Vector2f& q1,
                            Vector2f& outPoint)
{
    const Vector2f d1 = p1 - p0;
    const Vector2f d2 = q1 - q0;
    const float denom = d1.x * d2.y - d1.y * d2.x;
    if (!(std::fabs(denom) > 1e-6f))
        return false;
    const float t = ((q0.x - p0.x) * d2.y - (q0.y - p0.y) * d2.x) / denom;
    if (!(t >= -1e-5f && t <= 1.0f + 1e-5f))
        return false;
    outPoint = p0 + d1 * t;
    return true;
}

bool IntersectTriangleTriangle(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& d,
                               const Vector3f& e, const Vector3f& f, int& outCoplanar, Vector3f& outStart,
                               Vector3f& outEnd)
{
    const Vector3f v[3] = {a, b, c};
    const Vector3f u[3] = {d, e, f};

    const Vector3f n1 = Cross(b - a, c - a);
    const float plane1 = -Dot(n1, a);
    float du[3] = {Dot(n1, d) + plane1, Dot(n1, e) + plane1, Dot(n1, f) + plane1};
    SnapSmallDistances(du);
    if (AllOnOneSide(du))
        return false;

    const Vector3f n2 = Cross(e - d, f - d);
    const float plane2 = -Dot(n2, d);
    float dv[3] = {Dot(n2, a) + plane2, Dot(n2, b) + plane2, Dot(n2, c) + plane2};
    SnapSmallDistances(dv);
    if (AllOnOneSide(dv))
        return false;

    // Project onto the largest axis of the planes' common line.
    const Vector3f line = Abs(Cross(n1, n2));
    int index = 0;
    if (line.y > line.x)
        index = 1;
    if (line.z > line[index])
        index = 2;
    const float pv[3] = {a[index], b[index], c[index]};
    const float pu[3] = {d[index], e[index], f[index]};

    TriangleInterval first;
    if (ComputeInterval(v, pv, dv, first))
    {
        outCoplanar = 1;
        return CoplanarTrianglesIntersect(n1, v, u);
    }
    outCoplanar = 0;
    TriangleInterval second;
    ComputeInterval(u, pu, du, second);

    // Sort both intervals, remembering which end became the smaller.
    const bool firstSwapped = first.start > first.end;
    if (firstSwapped)
        std::swap(first.start, first.end);
    const bool secondSwapped = second.start > second.end;
    if (secondSwapped)
        std::swap(second.start, second.end);
    if (first.end < second.start || second.end < first.start)
        return false;

    const Vector3f& firstLow = firstSwapped ? first.endPoint : first.startPoint;
    const Vector3f& firstHigh = firstSwapped ? first.startPoint : first.endPoint;
    const Vector3f& secondLow = secondSwapped ? second.endPoint : second.startPoint;
    const Vector3f& secondHigh = secondSwapped ? second.startPoint : second.endPoint;
    outStart = second.start < first.start ? firstLow : secondLow;
    outEnd = second.end < first.end ? secondHigh : firstHigh;
    return true;
}

bool IntersectTriangleTriangle(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& d,
                               const Vector3f& e, const Vector3f& f, bool& outCoplanar, Vector3f& outStart,
                               Vector3f& outEnd)
{
    int coplanar = 0;
    const bool result = IntersectTriangleTriangle(a, b, c, d, e, f, coplanar, outStart, outEnd);
    outCoplanar = coplanar != 0;
    return result;
}

float ClampedRatio(float a, float b)
{
    if (a <= 0.0f)
        return 0.0f;
    if (a >= b)
        return 1.0f;
    return a / b;
}
