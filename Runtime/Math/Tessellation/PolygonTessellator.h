#pragma once

#include "Runtime/Math/Tessellation/TessAllocator.h"

#include <csetjmp>
#include <cstdint>

struct BlockPool;
struct HalfEdgeMesh;
struct MeshVertex;
struct SweepDictionary;
struct VertexEventQueue;

// Winding rules: which regions of the contours are inside.
enum TessWindingRule
{
    kTessWindingOdd = 0,
    kTessWindingNonZero = 1,
    kTessWindingPositive = 2,
    kTessWindingNegative = 3,
    kTessWindingAbsGeqTwo = 4,
};

enum TessElementType
{
    kTessPolygons = 0,
    kTessConnectedPolygons = 1,
    kTessBoundaryContours = 2,
};

// The one entry into the polygon tessellator: create, add contours,
// tessellate once, read the arrays, destroy.
struct PolygonTessellator
{
    static PolygonTessellator* Create(const TessAllocator* allocator);
    static void Destroy(PolygonTessellator* tessellator);

    // Vertex i is read at data + i * stride as size (2 or 3) floats.
    void AddContour(int size, const void* data, int stride, int count);
    // 1 on success, 0 on failure (the arrays then read empty).
    int Tessellate(int windingRule, int elementType, int polygonSize, int vertexSize, const float* normal);

    int GetVertexCount() const { return vertices != nullptr ? vertexCount : 0; }
    const float* GetVertices() const { return vertices; }
    const int32_t* GetVertexIndices() const { return vertexIndices; }
    int GetElementCount() const { return elements != nullptr ? elementCount : 0; }
    const int32_t* GetElements() const { return elements; }

    // The sweep's and the output's state; internal to the tessellator.
    HalfEdgeMesh* mesh;
    int32_t outOfMemory;
    float normal[3];
    float sUnit[3];
    float tUnit[3];
    float bminS, bminT, bmaxS, bmaxT;
    int32_t windingRule;
    SweepDictionary* dictionary;
    VertexEventQueue* eventQueue;
    MeshVertex* currentEvent;
    BlockPool* regionPool;
    int32_t inputVertexCounter;
    float* vertices;
    int32_t* vertexIndices;
    int32_t vertexCount;
    int32_t* elements;
    int32_t elementCount;
    TessAllocator allocator;
    int32_t requestedElementType;
    int32_t requestedPolygonSize;
    int32_t requestedVertexSize;
    std::jmp_buf abandon;

    // Returns straight to Tessellate, which reports failure.
    [[noreturn]] void Abandon();

private:
    int TessellateGuarded();
    void ReleaseOutput();
    void ProjectPolygon();
    void ComputeNormal(float norm[3]);
    bool TessellateInterior();
    void SetWindingNumberForBoundary();
    void OutputPolygons(int polygonSize, int vertexSize, int elementType);
    void OutputContours(int vertexSize);
    void ReleaseSweepState();
};
