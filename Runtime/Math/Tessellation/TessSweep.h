#pragma once

#include <cstdint>

struct HalfEdge;
struct MeshFace;
struct PolygonTessellator;
struct SweepDictionaryNode;

struct SweepRegion
{
    HalfEdge* upperEdge; // directed right to left
    SweepDictionaryNode* node;
    int32_t windingNumber;
    uint8_t inside;
    uint8_t sentinel;
    uint8_t dirty;     // the pair above/below changed and was not rechecked
    uint8_t temporary; // upper edge is a temporary one, to replace or delete
};

// The sweep: turns the contour loops into a planar subdivision with inside
// and outside faces and monotone interior faces. False when the event queue
// cannot be built or a degenerate face cannot be removed; any other
// allocation failure abandons the tessellation.
bool SweepContours(PolygonTessellator* tess);

bool IsWindingInside(int32_t windingRule, int32_t n);

// The monotone triangulation of the output stage.
bool TriangulateMonotoneFace(PolygonTessellator* tess, MeshFace* face);
