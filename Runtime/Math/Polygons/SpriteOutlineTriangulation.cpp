#include "Runtime/Math/Polygons/SpriteOutline.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Math/Tessellation/PolygonTessellator.h"
#include "Runtime/Math/Vector2f.h"

#include <cmath>

namespace
{
// 16-bit indices reach this many distinct vertices.
constexpr size_t kMaxTriangulatedVertices = 65536;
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

    PolygonTessellator* tess = PolygonTessellator::Create(nullptr);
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
