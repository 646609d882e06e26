#pragma once

#include "Runtime/Memory/MemoryLabel.h"

#include <cstdint>
#include <vector>

template<typename T> class dynamic_array;
struct Rectf;
struct Vector2f;

// One point of a contour, in pixel-corner units of the sprite rectangle.
struct OutlinePoint
{
    float x, y;
    float normalX, normalY;
    int32_t convexity; // +1 a notch of the solid, -1 a convex corner
    float accumulatedCost;
    float cost; // -1: may not be removed
    float pushDistance;
};

// A point at (x, y) with every other field 0.
inline OutlinePoint MakePoint(float x, float y)
{
    OutlinePoint p{};
    p.x = x;
    p.y = y;
    return p;
}

struct OutlineBounds
{
    float minX, minY, maxX, maxY;
};

// The farthest-point refinement's work item; the step count is its priority.
struct OutlineSegment
{
    int32_t start;
    int32_t end;
    int32_t farthest;
    int32_t steps;
};

inline constexpr int32_t kOutlineSolid = '+';
inline constexpr int32_t kOutlineHole = '-';

// One contour: solids run counter-clockwise (positive area), holes clockwise.
// Indices into the points wrap around. Its arrays come from the global heap.
struct SpriteOutline
{
    std::vector<OutlinePoint> points;
    int32_t width = 0;
    int32_t height = 0;
    int32_t kind = kOutlineSolid;
    float area = 0;
    OutlineBounds bounds = {0, 0, 0, 0};
    std::vector<OutlinePoint> sourcePoints;
    std::vector<int32_t> dirtyIndices;

    int Wrap(int i) const;
    void UpdateBounds();
    void SetSize(int width, int height);

    bool SimplifyRuns(float offset);
    void SplitRun(std::vector<int32_t>& kept, int start, int end) const;
    bool ComputeNormal(int i);
    bool ComputeConvexity(int i);
    bool ComputePushCost(int i);
    bool ComputeNotchCost(int i);
    bool RemoveCheapestPoint();
    int FindCheapestPoint() const;
    bool SegmentCrossesOutline(const Vector2f& a, const Vector2f& b) const;
    int FindFarthestPoint(int i) const;
    void Simplify(int mode, float detail);
    void ClipToBoundsEdge(int edgeCode);
    void ClipToBounds();
};

// A bit per pixel corner: bit i is corner (i mod width, i div width).
class OutlineMask
{
public:
    OutlineMask() = default;
    ~OutlineMask();
    OutlineMask(const OutlineMask&) = delete;
    OutlineMask& operator=(const OutlineMask&) = delete;

    // All bits clear; false when the storage cannot be had (mask left empty).
    bool Reset(int width, int height);
    void CopyFrom(const OutlineMask& other);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    uint32_t GetBitCount() const { return m_BitCount; }
    bool Get(int x, int y) const { return Get(static_cast<uint32_t>(y) * m_Width + x); }
    bool Get(uint32_t bit) const { return (m_Bits[bit >> 5] >> (bit & 31)) & 1u; }
    void Set(uint32_t bit) { m_Bits[bit >> 5] |= 1u << (bit & 31); }
    void Clear(uint32_t bit) { m_Bits[bit >> 5] &= ~(1u << (bit & 31)); }
    void Toggle(uint32_t bit) { m_Bits[bit >> 5] ^= 1u << (bit & 31); }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_Width && y < m_Height; }
    // The first set bit, or -1.
    int64_t FindFirstSet() const;

private:
    void Release();

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    MemoryLabel m_Label = kMemDefault;
    uint32_t* m_Bits = nullptr;
    uint32_t m_BitCount = 0;
    uint32_t m_WordCount = 0;
};

// Corners of the pixels whose alpha (fourth byte) is above the threshold,
// after an optional city-block dilation. False for sizes it cannot hold.
bool BuildOutlineMask(OutlineMask& mask, const uint8_t* pixels, int width, int height, uint8_t alphaThreshold,
                      unsigned dilation);

class SpriteOutlineBuilder
{
public:
    std::vector<SpriteOutline> outlines;
    OutlineMask referenceMask;
    OutlineMask workingMask;

    // Prepares both masks and the trace budget; false when they cannot be made.
    bool BuildMasks(const uint8_t* pixels, int width, int height, uint8_t alphaThreshold, unsigned dilation);

    bool TraceNextContour(std::vector<OutlinePoint>& points, int& kind, float& area);
    bool RemoveTracedRegion(const std::vector<OutlinePoint>& points);
    bool FindNextBoundaryPixel(const Vector2f& previous, const Vector2f& current, Vector2f& next) const;
    bool GetBounds(Rectf& bounds) const;
    float ComputeAutomaticDetail(float a, float b) const;

    // A copy of outline i with its collinear points removed.
    SpriteOutline GetOutline(int index) const;
    // A 2D mesh of shared vertices and 16-bit indices. Both outputs stay empty
    // when the mesh would need more vertices than 16-bit indices reach.
    void Triangulate(dynamic_array<Vector2f>& vertices, dynamic_array<uint16_t>& indices, bool snapToIntegers) const;

private:
    // Tracing of damaged masks must end: each trace costs one unit.
    uint64_t m_TraceBudget = 0;
};

// The whole pipeline: masks, tracing, run simplification, reduction to the
// detail (negative: automatic) and snapping to integers. Appends outlines.
void GenerateSpriteOutlines(SpriteOutlineBuilder& builder, const uint8_t* pixels, int width, int height,
                            uint8_t alphaThreshold, uint8_t keepHoles, float detail, float offset, int dilation,
                            int mode);

int FindFarthestFromSegment(OutlineSegment& item, const std::vector<OutlinePoint>& points, int start, int end);
bool OutlineBoundsEdgeContains(const OutlineBounds& bounds, const Vector2f& point, int edgeCode);
// The crossing of the line through base and other with one bounds edge;
// (0, 0) and false for an unknown edge code.
bool OutlineBoundsEdgeIntersect(const OutlineBounds& bounds, const Vector2f& base, const Vector2f& other, int edgeCode,
                                Vector2f& crossing);
void RemoveCollinearOutlinePoints(std::vector<OutlinePoint>& points);
bool IsPointNearSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b);
