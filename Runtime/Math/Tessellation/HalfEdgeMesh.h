#pragma once

#include <cstdint>

struct BlockPool;
struct TessAllocator;
struct SweepRegion;
struct HalfEdge;

struct MeshVertex
{
    MeshVertex* next;
    MeshVertex* prev;
    HalfEdge* edge; // one half-edge whose origin is this vertex
    float coords[3];
    float s, t; // projected onto the sweep plane
    int32_t queueHandle;
    int32_t outputNumber; // -1 while unassigned
    int32_t inputIndex;   // -1 for a vertex made at an intersection
};

struct MeshFace
{
    MeshFace* next;
    MeshFace* prev;
    HalfEdge* edge; // one half-edge whose left face is this face
    int32_t outputNumber;
    uint8_t inside;
};

// Half-edges come in pairs (one pool item, the first at the lower address).
struct HalfEdge
{
    HalfEdge* next; // global edge list
    HalfEdge* sym;
    HalfEdge* onext; // counter-clockwise around the origin
    HalfEdge* lnext; // counter-clockwise around the left face
    MeshVertex* org;
    MeshFace* lface;
    SweepRegion* region; // the sweep region whose upper edge this is
    int32_t winding;     // change of winding number from right face to left face

    MeshVertex* Dst() const { return sym->org; }
    MeshFace* Rface() const { return sym->lface; }
    HalfEdge* Oprev() const { return sym->lnext; }
    HalfEdge* Lprev() const { return onext->sym; }
    HalfEdge* Dprev() const { return lnext->sym; }
    HalfEdge* Rprev() const { return sym->onext; }
    HalfEdge* Dnext() const { return Rprev()->sym; }
    HalfEdge* Rnext() const { return Oprev()->sym; }
};

struct HalfEdgePair
{
    HalfEdge e;
    HalfEdge eSym;
};

// A planar subdivision of vertices, faces and half-edge pairs. Every operation
// that allocates returns null or false when a pool fails; the mesh is then
// only fit to be deleted as a whole.
struct HalfEdgeMesh
{
    MeshVertex vertexHead;
    MeshFace faceHead;
    HalfEdge edgeHead;
    HalfEdge edgeHeadSym;
    BlockPool* edgePool;
    BlockPool* vertexPool;
    BlockPool* facePool;

    static HalfEdgeMesh* Create(TessAllocator* allocator);
    static void Delete(TessAllocator* allocator, HalfEdgeMesh* mesh);
    static HalfEdgeMesh* AppendMesh(TessAllocator* allocator, HalfEdgeMesh* mesh1, HalfEdgeMesh* mesh2);

    HalfEdge* MakeEdge();
    bool Splice(HalfEdge* eOrg, HalfEdge* eDst);
    bool DeleteEdge(HalfEdge* eDel);
    HalfEdge* ExtendEdge(HalfEdge* eOrg);
    HalfEdge* SplitEdge(HalfEdge* eOrg);
    HalfEdge* ConnectEdges(HalfEdge* eOrg, HalfEdge* eDst);
    void RemoveFace(MeshFace* face);
    void RemoveExteriorFaces();
};
