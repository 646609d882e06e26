#include "Runtime/Math/Polygons/SpriteOutline.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/IntHashMap.h"
#include "Runtime/Math/Tessellation/PolygonTessellator.h"
#include "Runtime/Math/Tessellation/TessAllocator.h"
#include "Runtime/Math/Vector2f.h"

#include <cmath>
#include <cstdint>

namespace
{
// 16-bit indices reach this many distinct vertices.
constexpr size_t kMaxTriangulatedVertices = 65536;

// The tessellator's pools carve items from blocks of 256 or 512 items; a
// sprite's outlines mostly hold a handful of points, and preparing the
// default blocks cost more than the whole sweep. Blocks as large as the
// points (never above the defaults) serve small outlines; the pools grow
// for the rest, with the same triangles.
int32_t SmallerBlock(size_t points, int32_t defaultItems)
{
    return static_cast<int32_t>(points < static_cast<size_t>(defaultItems) ? points : defaultItems);
}

TessAllocator TessellatorAllocatorFor(const std::vector<SpriteOutline>& outlines)
{
    size_t points = 0;
    for (const SpriteOutline& outline : outlines)
        points += outline.points.size();
    TessAllocator allocator = TessDefaultAllocator();
    allocator.edgeItemsPerBlock = ClampTessItemsPerBlock(SmallerBlock(points, 512));
    allocator.vertexItemsPerBlock = ClampTessItemsPerBlock(SmallerBlock(points, 512));
    allocator.faceItemsPerBlock = ClampTessItemsPerBlock(SmallerBlock(points, 256));
    allocator.dictionaryItemsPerBlock = ClampTessItemsPerBlock(SmallerBlock(points, 512));
    allocator.regionItemsPerBlock = ClampTessItemsPerBlock(SmallerBlock(points, 256));
    return allocator;
}
// Welded vertices by grid cell, so that a corner is compared with the
// vertices near it only, not with every vertex made so far: the answer is
// still the first vertex within the tolerance on both axes. Cells are ten
// times the tolerance, so a vertex within it lies in the corner's cell or
// one beside it; corners off the finite range match nothing, as before.
class WeldGrid
{
public:
    static constexpr size_t kNone = SIZE_MAX;

    size_t FindFirstWithin(const dynamic_array<Vector2f>& vertices, float x, float y)
    {
        if (!std::isfinite(x) || !std::isfinite(y))
            return kNone;
        const int64_t cx = Cell(x);
        const int64_t cy = Cell(y);
        size_t first = kNone;
        for (int64_t dy = -1; dy <= 1; ++dy)
        {
            for (int64_t dx = -1; dx <= 1; ++dx)
            {
                auto* node = m_Heads.Find(Key(cx + dx, cy + dy));
                // Keys may collide between cells: every vertex is compared.
                for (int32_t i = node != m_Heads.End() ? node->value() : -1; i >= 0; i = m_Next[static_cast<size_t>(i)])
                {
                    const Vector2f& v = vertices[static_cast<size_t>(i)];
                    if (static_cast<size_t>(i) < first && std::fabs(x - v.x) <= kTolerance &&
                        std::fabs(y - v.y) <= kTolerance)
                        first = static_cast<size_t>(i);
                }
            }
        }
        return first;
    }

    // False when the storage cannot grow.
    bool Add(float x, float y, int32_t index)
    {
        if (!m_Next.push_back(-1))
            return false;
        if (!std::isfinite(x) || !std::isfinite(y))
            return true;
        auto inserted = m_Heads.Insert(Key(Cell(x), Cell(y)), index);
        if (inserted.node == nullptr)
            return false;
        if (!inserted.inserted)
        {
            m_Next[static_cast<size_t>(index)] = inserted.node->value();
            inserted.node->value() = index;
        }
        return true;
    }

private:
    static constexpr float kTolerance = 1e-5f;
    static constexpr double kCellsPerUnit = 1e4;

    static int64_t Cell(float value)
    {
        // Far cells are clamped together: only equal values match out there.
        const double cell = std::floor(static_cast<double>(value) * kCellsPerUnit);
        const double limit = 4611686018427387904.0;
        return static_cast<int64_t>(cell < -limit ? -limit : (cell > limit ? limit : cell));
    }

    static int32_t Key(int64_t cx, int64_t cy)
    {
        const uint32_t hx = HashInteger32(static_cast<uint32_t>(cx) ^ static_cast<uint32_t>(cx >> 32));
        const uint32_t hy = HashInteger32(static_cast<uint32_t>(cy) ^ static_cast<uint32_t>(cy >> 32) ^ 0x9e3779b9u);
        return static_cast<int32_t>(hx ^ (hy * 0x85ebca6bu));
    }

    IntHashMap<int32_t, int32_t> m_Heads{kMemTempAlloc};
    // The next vertex of the same key, or -1.
    dynamic_array<int32_t> m_Next{kMemTempAlloc};
};
} // namespace

SpriteOutline SpriteOutlineBuilder::GetOutline(int index) const
{
    SpriteOutline copy = outlines[index];
    RemoveCollinearOutlinePoints(copy.points);
    return copy;
}

void SpriteOutlineBuilder::Triangulate(dynamic_array<Vector2f>& vertices, dynamic_array<uint16_t>& indices,
                                       bool snapToIntegers) const
{
    if (outlines.empty())
        return;
    vertices.FreeStorage();
    indices.FreeStorage();

    const TessAllocator allocator = TessellatorAllocatorFor(outlines);
    PolygonTessellator* tess = PolygonTessellator::Create(&allocator);
    if (tess == nullptr)
        return;
    for (const SpriteOutline& outline : outlines)
    {
        std::vector<OutlinePoint> contour = outline.points;
        RemoveCollinearOutlinePoints(contour);
        if (!contour.empty())
            tess->AddContour(2, contour.data(), sizeof(OutlinePoint), static_cast<int>(contour.size()));
    }
    // Holes run against their solids and cancel under the non-zero rule.
    tess->Tessellate(kTessWindingNonZero, kTessPolygons, 3, 2, nullptr);

    const float* tessVertices = tess->GetVertices();
    const int32_t* elements = tess->GetElements();
    const int triangleCount = tess->GetElementCount();
    bool tooManyVertices = false;
    WeldGrid grid;
    for (int t = 0; t < triangleCount && !tooManyVertices; ++t)
    {
        for (int k = 0; k < 3; ++k)
        {
            const int32_t v = elements[t * 3 + k];
            const float x = tessVertices[v * 2];
            const float y = tessVertices[v * 2 + 1];
            size_t found = grid.FindFirstWithin(vertices, x, y);
            if (found == WeldGrid::kNone)
            {
                found = vertices.size();
                // Past 16-bit reach the indices would wrap onto other vertices.
                if (vertices.size() == kMaxTriangulatedVertices || !vertices.push_back(Vector2f(x, y)) ||
                    !grid.Add(x, y, static_cast<int32_t>(found)))
                {
                    tooManyVertices = true;
                    break;
                }
            }
            if (!indices.push_back(static_cast<uint16_t>(found)))
            {
                tooManyVertices = true;
                break;
            }
        }
    }
    PolygonTessellator::Destroy(tess);

    if (tooManyVertices)
    {
        vertices.FreeStorage();
        indices.FreeStorage();
        return;
    }
    if (snapToIntegers)
    {
        for (Vector2f& v : vertices)
            v = Vector2f(std::floor(v.x + 0.5f), std::floor(v.y + 0.5f));
    }
}
