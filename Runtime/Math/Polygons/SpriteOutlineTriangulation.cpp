#include "Runtime/Math/Polygons/SpriteOutline.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Math/Tessellation/PolygonTessellator.h"
#include "Runtime/Math/Tessellation/TessAllocator.h"
#include "Runtime/Math/Vector2f.h"

#include <cmath>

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
    for (int t = 0; t < triangleCount && !tooManyVertices; ++t)
    {
        for (int k = 0; k < 3; ++k)
        {
            const int32_t v = elements[t * 3 + k];
            const float x = tessVertices[v * 2];
            const float y = tessVertices[v * 2 + 1];
            size_t found = vertices.size();
            for (size_t i = 0; i < vertices.size(); ++i)
            {
                if (std::fabs(x - vertices[i].x) <= 1e-5f && std::fabs(y - vertices[i].y) <= 1e-5f)
                {
                    found = i;
                    break;
                }
            }
            if (found == vertices.size())
            {
                // Past 16-bit reach the indices would wrap onto other vertices.
                if (vertices.size() == kMaxTriangulatedVertices || !vertices.push_back(Vector2f(x, y)))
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
