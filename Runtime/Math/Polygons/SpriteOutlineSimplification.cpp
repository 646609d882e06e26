#include "Runtime/Math/Polygons/SpriteOutline.h"

#include "Runtime/Math/Vector2f.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const int kNeighbourX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
const int kNeighbourY[8] = {0, -1, -1, -1, 0, 1, 1, 1};

int Sign(float v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Direction code of a step, or -1 for a zero step.
int StepCode(const OutlinePoint& from, const OutlinePoint& to)
{
    const int dx = Sign(from.x - to.x), dy = Sign(from.y - to.y);
    for (int i = 0; i < 8; ++i)
    {
        if (kNeighbourX[i] == dx && kNeighbourY[i] == dy)
            return (i + 1) % 8;
    }
    return -1;
}

int32_t FloatBits(float f)
{
    int32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Within 10 units in the last place; -0 and +0 are one value.
bool NearlyEqualUlps(float a, float b)
{
    auto ordered = [](float f) {
        int32_t bits = FloatBits(f);
        return bits < 0 ? static_cast<int64_t>(INT32_MIN) - bits : static_cast<int64_t>(bits);
    };
    const int64_t d = ordered(a) - ordered(b);
    return d >= -10 && d <= 10;
}

Vector2f Pos(const OutlinePoint& p)
{
    return Vector2f(p.x, p.y);
}

Vector2f NormalizedOrZero(float x, float y)
{
    const float length = std::sqrt(x * x + y * y);
    if (length > 1e-5f)
        return Vector2f(x / length, y / length);
    return Vector2f(0, 0);
}

float Cross(const Vector2f& x, const Vector2f& y, const Vector2f& z)
{
    return (y.x - x.x) * (z.y - x.y) - (y.y - x.y) * (z.x - x.x);
}

float DistanceToSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const Vector2f d = b - a;
    const float t = Dot(p - a, d);
    const float lengthSq = Dot(d, d);
    if (t < 0)
        return Magnitude(p - a);
    if (t >= lengthSq)
        return Magnitude(p - b);
    return Magnitude(p - (a + d * (t / lengthSq)));
}

// The refinement's max-heap of segments by step count.
void HeapPush(std::vector<OutlineSegment>& heap, const OutlineSegment& item)
{
    heap.push_back(item);
    size_t i = heap.size() - 1;
    while (i > 0)
    {
        const size_t parent = (i - 1) / 2;
        if (!(heap[parent].steps < heap[i].steps))
            break;
        std::swap(heap[parent], heap[i]);
        i = parent;
    }
}

OutlineSegment HeapPop(std::vector<OutlineSegment>& heap)
{
    OutlineSegment top = heap[0];
    heap[0] = heap.back();
    heap.pop_back();
    size_t i = 0;
    for (;;)
    {
        const size_t left = 2 * i + 1, right = left + 1;
        if (left >= heap.size())
            break;
        size_t child = left;
        if (right < heap.size() && heap[right].steps >= heap[left].steps)
            child = right;
        if (!(heap[i].steps < heap[child].steps))
            break;
        std::swap(heap[i], heap[child]);
        i = child;
    }
    return top;
}
} // namespace

bool SpriteOutline::SimplifyRuns(float offset)
{
    const int n = static_cast<int>(points.size());
    if (n <= 2)
        return false;

    // Split the chain where it stops being one straight-ish run.
    std::vector<int32_t> corners;
    corners.push_back(0);
    bool runOpen = false;
    int runCode = 0;
    uint32_t seen = 0;
    for (int i = 0; i < n; ++i)
    {
        const int c = StepCode(points[i], points[Wrap(i + 1)]);
        if (c < 0)
            continue;
        seen |= 1u << c;
        if (!runOpen)
        {
            runCode = c;
            runOpen = true;
        }
        else if ((c == runCode || c == (runCode + 7) % 8 || c == (runCode + 1) % 8) && __builtin_popcount(seen) <= 2)
        {
            continue;
        }
        else
        {
            corners.push_back(i);
            seen = 0;
            runOpen = false;
        }
    }

    std::vector<int32_t> kept;
    for (size_t k = 0; k + 1 < corners.size(); ++k)
        SplitRun(kept, corners[k], corners[k + 1]);
    SplitRun(kept, corners.back(), corners[0]);

    std::vector<OutlinePoint> reduced;
    reduced.reserve(kept.size());
    for (int32_t index : kept)
        reduced.push_back(points[index]);
    points.swap(reduced);

    for (int i = 0; i < static_cast<int>(points.size()); ++i)
        ComputeNormal(i);
    for (OutlinePoint& p : points)
    {
        p.x += p.normalX * offset;
        p.y += p.normalY * offset;
    }
    return true;
}

void SpriteOutline::SplitRun(std::vector<int32_t>& kept, int start, int end) const
{
    // Depth-first over an explicit stack: long runs must not exhaust the call stack.
    struct Range
    {
        int s, e;
    };
    std::vector<Range> pending;
    pending.push_back({start, end});
    const int n = static_cast<int>(points.size());
    while (!pending.empty())
    {
        const Range r = pending.back();
        pending.pop_back();
        if (Wrap(r.s + 1) == r.e || r.s == r.e)
        {
            kept.push_back(r.e);
            continue;
        }
        const Vector2f ps = Pos(points[r.s]);
        const Vector2f pe = Pos(points[r.e]);
        const Vector2f d = pe - ps;
        const Vector2f normal(ps.y - pe.y, pe.x - ps.x);
        float best = -1;
        int m = r.s;
        for (int k = r.s, guard = 0; guard <= n; k = Wrap(k + 1), ++guard)
        {
            const float g = std::fabs(Dot(Pos(points[k]) - ps, normal));
            if (g > best)
            {
                best = g;
                m = k;
            }
            if (k == r.e)
                break;
        }
        const float limit = static_cast<float>(std::max(std::fabs(d.x) * 0.5, std::fabs(d.y) * 0.5));
        if (best > limit && m != r.s && m != r.e)
        {
            pending.push_back({m, r.e});
            pending.push_back({r.s, m});
        }
        else
        {
            kept.push_back(r.e);
        }
    }
}

bool SpriteOutline::ComputeNormal(int i)
{
    if (points.size() <= 2)
        return false;
    const OutlinePoint& prev = points[Wrap(i - 1)];
    const OutlinePoint& next = points[Wrap(i + 1)];
    OutlinePoint& p = points[Wrap(i)];
    const Vector2f u = NormalizedOrZero(p.y - prev.y, prev.x - p.x);
    const Vector2f w = NormalizedOrZero(next.y - p.y, p.x - next.x);
    const Vector2f normal = NormalizedOrZero(u.x + w.x, u.y + w.y);
    p.normalX = normal.x;
    p.normalY = normal.y;
    return true;
}

bool SpriteOutline::ComputeConvexity(int i)
{
    if (points.size() <= 2)
        return false;
    const OutlinePoint& prev = points[Wrap(i - 1)];
    const OutlinePoint& next = points[Wrap(i + 1)];
    OutlinePoint& p = points[Wrap(i)];
    const float A = prev.y - next.y;
    const float B = next.x - prev.x;
    const float v = A * p.x + B * p.y - prev.x * A - prev.y * B;
    if (v > 0)
        p.convexity = 1;
    else if (v < 0 || std::isnan(v))
        p.convexity = -1;
    else
        p.convexity = (A != 0 ? A < 0 : B < 0) ? 1 : -1;
    return true;
}

bool SpriteOutline::ComputeNotchCost(int i)
{
    const OutlinePoint& prev = points[Wrap(i - 1)];
    const OutlinePoint& next = points[Wrap(i + 1)];
    OutlinePoint& p = points[Wrap(i)];
    const float b = (next.x - prev.x) * (p.y - prev.y) - (prev.x - p.x) * (prev.y - next.y);
    p.pushDistance = 0;
    if (b > 0 || NearlyEqualUlps(b, 0))
    {
        p.cost = b;
        return true;
    }
    p.cost = -1;
    return false;
}

bool SpriteOutline::ComputePushCost(int i)
{
    if (points.size() < 5)
        return false;
    OutlinePoint& point = points[Wrap(i)];
    const OutlinePoint& prev = points[Wrap(i - 1)];
    const OutlinePoint& next = points[Wrap(i + 1)];
    const float h = prev.normalX * next.normalX + prev.normalY * next.normalY;
    if (h < 0 || NearlyEqualUlps(h, 0) || NearlyEqualUlps(h, 1))
    {
        point.cost = -1;
        point.pushDistance = 0;
        return true;
    }

    const float m = prev.x, o = prev.y;
    const float r = point.x, v = point.y;
    const float t = next.x, u = next.y;
    const float c = prev.normalX, d = prev.normalY;
    const float f = next.normalX, g = next.normalY;
    const float w = d * f - c * g;
    const float B = (f - c) * (v - o) - (g - d) * (r - m) + d * (m - t) - c * (o - u);
    const float K = (v - o) * (m - t) - (r - m) * (o - u);

    auto fail = [&]() {
        point.cost = -1;
        point.pushDistance = 0;
        return false;
    };

    float D;
    if (std::fabs(w) < 1e-5f)
    {
        if (!(std::fabs(B) > 1e-5f))
            return fail();
        D = std::max(K / B, -1.0f);
    }
    else
    {
        const float disc = B * B - 4 * w * K;
        if (disc < 0 || std::isnan(disc))
            return fail();
        const float root = std::sqrt(disc);
        const float r1 = (B + root) * (0.5f / w);
        const float r2 = (B - root) * (0.5f / w);
        if (r1 > 0 && r2 > 0)
            D = std::min(r1, r2);
        else
            D = std::max(r1, r2);
    }
    if (!(D > 0 || NearlyEqualUlps(D, 0)))
        return fail();

    const Vector2f P(m, o), C(r, v), N(t, u);
    const Vector2f P1 = P + Vector2f(c, d) * D;
    const Vector2f N1 = N + Vector2f(f, g) * D;
    const Vector2f P2 = Pos(points[Wrap(i - 2)]);
    const Vector2f N2 = Pos(points[Wrap(i + 2)]);
    point.cost = Cross(P2, P1, P) + Cross(P1, C, P) + Cross(C, N1, N) + Cross(N1, N2, N);
    point.pushDistance = D;
    return true;
}

bool SpriteOutline::SegmentCrossesOutline(const Vector2f& a, const Vector2f& b) const
{
    const size_t n = points.size();
    for (size_t k = 0; k < n; ++k)
    {
        const Vector2f p = Pos(points[k]);
        const Vector2f q = Pos(points[(k + 1) % n]);
        if (p == a || p == b || q == a || q == b)
            continue;
        const float den = (q.y - p.y) * (b.x - a.x) - (q.x - p.x) * (b.y - a.y);
        if (!(std::fabs(den) >= 1e-5f))
            continue;
        const float s = (q.x - p.x) * (a.y - p.y) - (q.y - p.y) * (a.x - p.x);
        const float t = (b.x - a.x) * (a.y - p.y) - (b.y - a.y) * (a.x - p.x);
        const double sr = static_cast<double>(s) / den;
        const double tr = static_cast<double>(t) / den;
        if (sr >= 0 && sr <= 1 && tr >= 0 && tr <= 1)
            return true;
    }
    return false;
}

int SpriteOutline::FindCheapestPoint() const
{
    int best = -1;
    float bestCost = 0;
    for (int i = 0; i < static_cast<int>(points.size()); ++i)
    {
        const OutlinePoint& p = points[i];
        if (!(p.cost >= 0))
            continue;
        const float total = p.cost + p.accumulatedCost;
        if (best < 0 || total < bestCost)
        {
            best = i;
            bestCost = total;
        }
    }
    return best;
}

bool SpriteOutline::RemoveCheapestPoint()
{
    const int n = static_cast<int>(points.size());
    if (n < 5)
        return false;
    for (int attempt = 0; attempt <= n; ++attempt)
    {
        const int i = FindCheapestPoint();
        if (i < 0)
            return false;
        OutlinePoint& candidate = points[i];
        OutlinePoint& prev = points[Wrap(i - 1)];
        OutlinePoint& next = points[Wrap(i + 1)];
        bool crosses;
        if (candidate.convexity <= 0)
        {
            // Push removal: both neighbours move out until the corner lies on their edge.
            const float D = candidate.pushDistance;
            const Vector2f P1 = Pos(prev) + Vector2f(prev.normalX, prev.normalY) * D;
            const Vector2f N1 = Pos(next) + Vector2f(next.normalX, next.normalY) * D;
            const Vector2f P2 = Pos(points[Wrap(i - 2)]);
            const Vector2f N2 = Pos(points[Wrap(i + 2)]);
            crosses = SegmentCrossesOutline(P2, P1) || SegmentCrossesOutline(P1, N1) || SegmentCrossesOutline(N1, N2);
            if (!crosses)
            {
                prev.x = P1.x;
                prev.y = P1.y;
                next.x = N1.x;
                next.y = N1.y;
                prev.accumulatedCost += candidate.cost;
                next.accumulatedCost += candidate.cost;
                dirtyIndices.push_back(Wrap(i - 2));
                dirtyIndices.push_back(Wrap(i - 1));
                dirtyIndices.push_back(Wrap(i + 1));
                dirtyIndices.push_back(Wrap(i + 2));
            }
        }
        else
        {
            crosses = SegmentCrossesOutline(Pos(prev), Pos(next));
            if (!crosses)
            {
                prev.accumulatedCost += candidate.cost;
                next.accumulatedCost += candidate.cost;
                dirtyIndices.push_back(Wrap(i - 1));
                dirtyIndices.push_back(Wrap(i + 1));
            }
        }
        if (crosses)
        {
            candidate.cost = -1;
            continue;
        }
        points.erase(points.begin() + i);
        for (int32_t& d : dirtyIndices)
        {
            if (d > i)
                --d;
        }
        return true;
    }
    return false;
}

int FindFarthestFromSegment(OutlineSegment& item, const std::vector<OutlinePoint>& points, int s, int e)
{
    item.steps = 0;
    item.farthest = -1;
    const int n = static_cast<int>(points.size());
    if (s == e || n == 0)
        return -1;
    const Vector2f ps = Pos(points[s]);
    const Vector2f pe = Pos(points[e]);
    float best = -1;
    int bestIndex = -1;
    for (int k = s, guard = 0; k != e && guard < n; k = (k + 1) % n, ++guard)
    {
        const float distance = DistanceToSegment(Pos(points[k]), ps, pe);
        if (!(distance < best))
        {
            best = distance;
            bestIndex = k;
        }
        ++item.steps;
    }
    item.farthest = bestIndex;
    return bestIndex;
}

int SpriteOutline::FindFarthestPoint(int i) const
{
    const Vector2f from = Pos(points[Wrap(i)]);
    float best = -1;
    int bestIndex = 0;
    for (int k = 0; k < static_cast<int>(points.size()); ++k)
    {
        const float distance = Magnitude(Pos(points[k]) - from);
        if (!(distance < best))
        {
            best = distance;
            bestIndex = k;
        }
    }
    return bestIndex;
}

void SpriteOutline::Simplify(int mode, float detail)
{
    points = sourcePoints;
    const int n = static_cast<int>(points.size());
    if (n <= 4)
    {
        if (kind == kOutlineSolid && mode == 1)
            ClipToBounds();
        return;
    }
    const float clamped = detail < 0 ? 0 : (detail > 1 ? 1 : detail);
    const int t = static_cast<int>(n * (1 - clamped));

    if (mode == 1)
    {
        const int target = t > 4 ? t : 5;
        dirtyIndices.clear();
        for (int i = 0; i < n; ++i)
            dirtyIndices.push_back(i);
        bool removed;
        int count;
        do
        {
            count = static_cast<int>(points.size());
            for (int32_t index : dirtyIndices)
            {
                ComputeNormal(index);
                ComputeConvexity(index);
            }
            for (int32_t index : dirtyIndices)
            {
                const int w = Wrap(index);
                if (points[w].convexity <= 0)
                    ComputePushCost(w);
                else
                    ComputeNotchCost(w);
            }
            dirtyIndices.clear();
            removed = RemoveCheapestPoint();
        } while (removed && target < count);
    }
    else
    {
        const int target = t > 3 ? t : 4;
        const int v = FindFarthestPoint(0);
        const int b2 = FindFarthestPoint(v);
        std::vector<OutlineSegment> heap;
        auto pushSegment = [&](int s, int e) {
            OutlineSegment item = {s, e, -1, 0};
            if (FindFarthestFromSegment(item, points, s, e) != -1)
                HeapPush(heap, item);
        };
        pushSegment(v, b2);
        pushSegment(b2, v);
        std::vector<uint8_t> keptFlags(n, 0);
        keptFlags[v] = 1;
        keptFlags[b2] = 1;
        int kept = 2;
        while (!heap.empty())
        {
            const OutlineSegment item = HeapPop(heap);
            keptFlags[item.farthest] = 1;
            if (++kept == target)
                break;
            pushSegment(item.start, item.farthest);
            pushSegment(item.farthest, item.end);
        }
        std::vector<OutlinePoint> reduced;
        for (int i = 0; i < n; ++i)
        {
            if (keptFlags[i])
                reduced.push_back(sourcePoints[i]);
        }
        points.swap(reduced);
    }

    if (kind == kOutlineSolid)
        ClipToBounds();
}

bool OutlineBoundsEdgeContains(const OutlineBounds& b, const Vector2f& p, int code)
{
    switch (code)
    {
    case 1:
        return p.x >= b.minX;
    case 2:
        return p.x <= b.maxX;
    case 4:
        return p.y <= b.maxY;
    case 8:
        return p.y >= b.minY;
    default:
        return false;
    }
}

bool OutlineBoundsEdgeIntersect(const OutlineBounds& b, const Vector2f& base, const Vector2f& other, int code,
                                Vector2f& crossing)
{
    const double k = (static_cast<double>(other.y) - base.y) / (static_cast<double>(other.x) - base.x);
    const double intercept = base.y - k * base.x;
    switch (code)
    {
    case 1:
    case 2:
    {
        const double x = code == 1 ? b.minX : b.maxX;
        crossing = Vector2f(static_cast<float>(x), static_cast<float>(k * x + intercept));
        return true;
    }
    case 4:
    case 8:
    {
        const double y = code == 4 ? b.maxY : b.minY;
        const double x = (std::isinf(k) || std::isnan(k)) ? base.x : (y - intercept) / k;
        crossing = Vector2f(static_cast<float>(x), static_cast<float>(y));
        return true;
    }
    default:
        crossing = Vector2f(0, 0);
        return false;
    }
}

void SpriteOutline::ClipToBoundsEdge(int code)
{
    const size_t n = points.size();
    std::vector<OutlinePoint> clipped;
    clipped.reserve(n + 4);
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2f cur = Pos(points[i]);
        const Vector2f next = Pos(points[(i + 1) % n]);
        const bool curInside = OutlineBoundsEdgeContains(bounds, cur, code);
        const bool nextInside = OutlineBoundsEdgeContains(bounds, next, code);
        Vector2f crossing;
        if (nextInside)
        {
            if (!curInside && OutlineBoundsEdgeIntersect(bounds, next, cur, code, crossing))
                clipped.push_back(MakePoint(crossing.x, crossing.y));
            clipped.push_back(points[(i + 1) % n]);
        }
        else if (curInside && OutlineBoundsEdgeIntersect(bounds, cur, next, code, crossing))
        {
            clipped.push_back(MakePoint(crossing.x, crossing.y));
        }
    }
    points.swap(clipped);
}

void SpriteOutline::ClipToBounds()
{
    ClipToBoundsEdge(1);
    ClipToBoundsEdge(2);
    ClipToBoundsEdge(8);
    ClipToBoundsEdge(4);
}

bool IsPointNearSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const Vector2f d = b - a;
    const float g = Dot(p - a, d);
    float distance;
    if (g <= 0)
        distance = Magnitude(p - a);
    else if (g >= Dot(d, d))
        distance = Magnitude(p - b);
    else
        distance = Magnitude(p - (a + d * (g / Dot(d, d))));
    return distance <= 1e-4f;
}

void RemoveCollinearOutlinePoints(std::vector<OutlinePoint>& points)
{
    if (points.size() < 3)
        return;
    size_t j = 0;
    while (j + 2 < points.size())
    {
        if (IsPointNearSegment(Pos(points[j + 1]), Pos(points[j]), Pos(points[j + 2])))
            points.erase(points.begin() + j + 1);
        else
            ++j;
    }
    if (points.size() >= 3 && IsPointNearSegment(Pos(points[0]), Pos(points.back()), Pos(points[1])))
        points.erase(points.begin());
    if (points.size() >= 3 && IsPointNearSegment(Pos(points.back()), Pos(points[points.size() - 2]), Pos(points[0])))
        points.pop_back();
}

void GenerateSpriteOutlines(SpriteOutlineBuilder& builder, const uint8_t* pixels, int width, int height,
                            uint8_t alphaThreshold, uint8_t keepHoles, float detail, float offset, int dilation,
                            int mode)
{
    if (!builder.BuildMasks(pixels, width, height, alphaThreshold, dilation > 0 ? static_cast<unsigned>(dilation) : 0u))
        return;

    std::vector<OutlinePoint> traced;
    int kind = kOutlineSolid;
    float area = 0;
    float signedArea = 0;
    while (builder.TraceNextContour(traced, kind, area))
    {
        if (kind == kOutlineHole && (!keepHoles || (detail < 0 && area < 0.25f * width * height)))
            continue;
        SpriteOutline outline;
        outline.points = traced;
        outline.width = width;
        outline.height = height;
        outline.kind = kind;
        outline.area = area;
        signedArea += kind == kOutlineSolid ? area : -area;
        outline.SimplifyRuns(offset);
        outline.UpdateBounds();
        outline.sourcePoints = outline.points;
        builder.outlines.push_back(std::move(outline));
    }

    if (detail < 0)
        detail = builder.ComputeAutomaticDetail(0.00040690103f, signedArea);

    for (SpriteOutline& outline : builder.outlines)
        outline.Simplify(mode, detail);
    for (SpriteOutline& outline : builder.outlines)
    {
        for (OutlinePoint& p : outline.points)
        {
            p.x = std::floor(p.x + 0.5f);
            p.y = std::floor(p.y + 0.5f);
        }
    }
}
