#include "Runtime/Math/Tessellation/PolygonTessellator.h"

#include "Runtime/Math/Tessellation/BlockPool.h"
#include "Runtime/Math/Tessellation/HalfEdgeMesh.h"
#include "Runtime/Math/Tessellation/SweepDictionary.h"
#include "Runtime/Math/Tessellation/TessGeometry.h"
#include "Runtime/Math/Tessellation/TessSweep.h"
#include "Runtime/Math/Tessellation/VertexEventQueue.h"

#include <cmath>

namespace
{
int LongAxis(const float v[3])
{
    int i = 0;
    if (std::fabs(v[1]) > std::fabs(v[0]))
        i = 1;
    if (std::fabs(v[2]) > std::fabs(v[i]))
        i = 2;
    return i;
}

float Dot(const float u[3], const float v[3])
{
    return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
}

void FreeArray(TessAllocator& allocator, void* pointer)
{
    if (pointer != nullptr)
        allocator.free(allocator.userData, pointer);
}

// The sweep's predicates multiply differences of coordinates, and its
// sentinels lie a bounding box's size beyond the input: past this magnitude
// they overflow to infinity and the sweep's invariants break.
constexpr float kMaxTessCoordinate = 1e18f;

bool CoordinatesInRange(HalfEdgeMesh* mesh)
{
    for (MeshVertex* v = mesh->vertexHead.next; v != &mesh->vertexHead; v = v->next)
    {
        for (int i = 0; i < 3; ++i)
        {
            // Also false for NaN.
            if (!(std::fabs(v->coords[i]) <= kMaxTessCoordinate))
                return false;
        }
    }
    return true;
}

int CountFaceVertices(MeshFace* face)
{
    HalfEdge* e = face->edge;
    int n = 0;
    do
    {
        ++n;
        e = e->lnext;
    } while (e != face->edge);
    return n;
}

bool MergeConvexFaces(HalfEdgeMesh* mesh, int maxVertsPerFace)
{
    HalfEdge* eHead = &mesh->edgeHead;
    HalfEdge* eNext;
    for (HalfEdge* e = eHead->next; e != eHead; e = eNext)
    {
        eNext = e->next;
        HalfEdge* eSym = e->sym;
        if (eSym == nullptr)
            continue;
        if (e->lface == nullptr || !e->lface->inside)
            continue;
        if (eSym->lface == nullptr || !eSym->lface->inside)
            continue;

        int leftNv = CountFaceVertices(e->lface);
        int rightNv = CountFaceVertices(eSym->lface);
        if (leftNv + rightNv - 2 > maxVertsPerFace)
            continue;

        MeshVertex* va = e->Lprev()->org;
        MeshVertex* vb = e->org;
        MeshVertex* vc = eSym->lnext->Dst();
        MeshVertex* vd = eSym->Lprev()->org;
        MeshVertex* ve = eSym->org;
        MeshVertex* vf = e->lnext->Dst();
        if (IsCounterClockwise(va, vb, vc) && IsCounterClockwise(vd, ve, vf))
        {
            if (e == eNext || e == eNext->sym)
                eNext = eNext->next;
            if (!mesh->DeleteEdge(e))
                return false;
        }
    }
    return true;
}
} // namespace

void PolygonTessellator::Abandon()
{
    std::longjmp(abandon, 1);
}

PolygonTessellator* PolygonTessellator::Create(const TessAllocator* allocatorRecord)
{
    const TessAllocator& source = allocatorRecord != nullptr ? *allocatorRecord : TessDefaultAllocator();
    PolygonTessellator* tess =
        static_cast<PolygonTessellator*>(source.allocate(source.userData, sizeof(PolygonTessellator)));
    if (tess == nullptr)
        return nullptr;
    tess->allocator = source;

    TessAllocator& a = tess->allocator;
    if (a.edgeItemsPerBlock == 0)
        a.edgeItemsPerBlock = 512;
    if (a.vertexItemsPerBlock == 0)
        a.vertexItemsPerBlock = 512;
    if (a.faceItemsPerBlock == 0)
        a.faceItemsPerBlock = 256;
    if (a.dictionaryItemsPerBlock == 0)
        a.dictionaryItemsPerBlock = 512;
    if (a.regionItemsPerBlock == 0)
        a.regionItemsPerBlock = 256;

    tess->normal[0] = tess->normal[1] = tess->normal[2] = 0;
    tess->sUnit[0] = tess->sUnit[1] = tess->sUnit[2] = 0;
    tess->tUnit[0] = tess->tUnit[1] = tess->tUnit[2] = 0;
    tess->bminS = tess->bminT = tess->bmaxS = tess->bmaxT = 0;
    tess->windingRule = kTessWindingOdd;
    tess->dictionary = nullptr;
    tess->eventQueue = nullptr;
    tess->currentEvent = nullptr;

    a.regionItemsPerBlock = ClampTessItemsPerBlock(a.regionItemsPerBlock);
    tess->regionPool = BlockPool::Create(&a, "Regions", sizeof(SweepRegion), a.regionItemsPerBlock);
    if (tess->regionPool == nullptr)
    {
        source.free(source.userData, tess);
        return nullptr;
    }

    tess->mesh = nullptr;
    tess->outOfMemory = 0;
    tess->inputVertexCounter = 0;
    tess->vertices = nullptr;
    tess->vertexIndices = nullptr;
    tess->vertexCount = 0;
    tess->elements = nullptr;
    tess->elementCount = 0;
    return tess;
}

void PolygonTessellator::Destroy(PolygonTessellator* tess)
{
    if (tess == nullptr)
        return;
    TessAllocator allocator = tess->allocator;
    tess->ReleaseSweepState();
    BlockPool::Destroy(tess->regionPool);
    HalfEdgeMesh::Delete(&tess->allocator, tess->mesh);
    FreeArray(allocator, tess->vertices);
    FreeArray(allocator, tess->vertexIndices);
    FreeArray(allocator, tess->elements);
    allocator.free(allocator.userData, tess);
}

void PolygonTessellator::ReleaseSweepState()
{
    // Only an abandoned sweep leaves these behind.
    if (dictionary != nullptr)
    {
        SweepDictionary::Destroy(&allocator, dictionary);
        dictionary = nullptr;
    }
    if (eventQueue != nullptr)
    {
        VertexEventQueue::Destroy(eventQueue);
        eventQueue = nullptr;
    }
}

void PolygonTessellator::AddContour(int size, const void* data, int stride, int count)
{
    if (mesh == nullptr)
    {
        mesh = HalfEdgeMesh::Create(&allocator);
        if (mesh == nullptr)
        {
            outOfMemory = 1;
            return;
        }
    }
    if (size < 2)
        size = 2;
    if (size > 3)
        size = 3;

    const unsigned char* src = static_cast<const unsigned char*>(data);
    HalfEdge* e = nullptr;
    for (int i = 0; i < count; ++i, src += stride)
    {
        const float* coords = reinterpret_cast<const float*>(src);
        if (e == nullptr)
        {
            // A single vertex with a self-loop edge.
            e = mesh->MakeEdge();
            if (e == nullptr || !mesh->Splice(e, e->sym))
            {
                outOfMemory = 1;
                return;
            }
        }
        else
        {
            // Split the edge in two, making a new vertex on the loop.
            if (mesh->SplitEdge(e) == nullptr)
            {
                outOfMemory = 1;
                return;
            }
            e = e->lnext;
        }
        e->org->coords[0] = coords[0];
        e->org->coords[1] = coords[1];
        e->org->coords[2] = size > 2 ? coords[2] : 0.0f;
        e->org->inputIndex = inputVertexCounter++;
        // The contour's own direction adds one to what it encloses.
        e->winding = 1;
        e->sym->winding = -1;
    }
}

void PolygonTessellator::ComputeNormal(float norm[3])
{
    MeshVertex* vHead = &mesh->vertexHead;
    MeshVertex* v = vHead->next;
    float minVal[3], maxVal[3];
    MeshVertex* minVert[3];
    MeshVertex* maxVert[3];
    for (int i = 0; i < 3; ++i)
    {
        minVal[i] = maxVal[i] = v->coords[i];
        minVert[i] = maxVert[i] = v;
    }
    for (v = vHead->next; v != vHead; v = v->next)
    {
        for (int i = 0; i < 3; ++i)
        {
            float c = v->coords[i];
            if (c < minVal[i])
            {
                minVal[i] = c;
                minVert[i] = v;
            }
            if (c > maxVal[i])
            {
                maxVal[i] = c;
                maxVert[i] = v;
            }
        }
    }

    int i = 0;
    if (maxVal[1] - minVal[1] > maxVal[0] - minVal[0])
        i = 1;
    if (maxVal[2] - minVal[2] > maxVal[i] - minVal[i])
        i = 2;
    if (minVal[i] >= maxVal[i])
    {
        // All vertices at one point.
        norm[0] = 0;
        norm[1] = 0;
        norm[2] = 1;
        return;
    }

    float maxLen2 = 0;
    MeshVertex* v1 = minVert[i];
    MeshVertex* v2 = maxVert[i];
    float d1[3] = {v1->coords[0] - v2->coords[0], v1->coords[1] - v2->coords[1], v1->coords[2] - v2->coords[2]};
    for (v = vHead->next; v != vHead; v = v->next)
    {
        float d2[3] = {v->coords[0] - v2->coords[0], v->coords[1] - v2->coords[1], v->coords[2] - v2->coords[2]};
        float tNorm[3] = {d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2], d1[0] * d2[1] - d1[1] * d2[0]};
        float tLen2 = tNorm[0] * tNorm[0] + tNorm[1] * tNorm[1] + tNorm[2] * tNorm[2];
        if (tLen2 > maxLen2)
        {
            maxLen2 = tLen2;
            norm[0] = tNorm[0];
            norm[1] = tNorm[1];
            norm[2] = tNorm[2];
        }
    }
    if (maxLen2 <= 0)
    {
        // All vertices on a line: any normal perpendicular to it.
        norm[0] = norm[1] = norm[2] = 0;
        norm[LongAxis(d1)] = 1;
    }
}

void PolygonTessellator::ProjectPolygon()
{
    float norm[3] = {normal[0], normal[1], normal[2]};
    bool computedNormal = false;
    if (norm[0] == 0 && norm[1] == 0 && norm[2] == 0)
    {
        ComputeNormal(norm);
        computedNormal = true;
    }

    int i = LongAxis(norm);
    sUnit[i] = 0;
    sUnit[(i + 1) % 3] = 1;
    sUnit[(i + 2) % 3] = 0;
    tUnit[i] = 0;
    tUnit[(i + 1) % 3] = 0;
    tUnit[(i + 2) % 3] = norm[i] > 0 ? 1.0f : -1.0f;

    MeshVertex* vHead = &mesh->vertexHead;
    for (MeshVertex* v = vHead->next; v != vHead; v = v->next)
    {
        v->s = Dot(v->coords, sUnit);
        v->t = Dot(v->coords, tUnit);
    }

    if (computedNormal)
    {
        // Make the contours of positive winding counter-clockwise in (s, t).
        float area = 0;
        for (MeshFace* f = mesh->faceHead.next; f != &mesh->faceHead; f = f->next)
        {
            HalfEdge* e = f->edge;
            if (e->winding <= 0)
                continue;
            do
            {
                area += (e->org->s - e->Dst()->s) * (e->org->t + e->Dst()->t);
                e = e->lnext;
            } while (e != f->edge);
        }
        if (area < 0)
        {
            for (MeshVertex* v = vHead->next; v != vHead; v = v->next)
                v->t = -v->t;
            tUnit[0] = -tUnit[0];
            tUnit[1] = -tUnit[1];
            tUnit[2] = -tUnit[2];
        }
    }

    bool first = true;
    for (MeshVertex* v = vHead->next; v != vHead; v = v->next)
    {
        if (first)
        {
            bminS = bmaxS = v->s;
            bminT = bmaxT = v->t;
            first = false;
            continue;
        }
        if (v->s < bminS)
            bminS = v->s;
        if (v->s > bmaxS)
            bmaxS = v->s;
        if (v->t < bminT)
            bminT = v->t;
        if (v->t > bmaxT)
            bmaxT = v->t;
    }
}

bool PolygonTessellator::TessellateInterior()
{
    MeshFace* next;
    for (MeshFace* f = mesh->faceHead.next; f != &mesh->faceHead; f = next)
    {
        // The triangulation adds faces before f->next, never after it.
        next = f->next;
        if (f->inside && !TriangulateMonotoneFace(this, f))
            return false;
    }
    return true;
}

void PolygonTessellator::SetWindingNumberForBoundary()
{
    HalfEdge* eHead = &mesh->edgeHead;
    HalfEdge* eNext;
    for (HalfEdge* e = eHead->next; e != eHead; e = eNext)
    {
        eNext = e->next;
        if (e->Rface()->inside != e->lface->inside)
        {
            e->winding = e->lface->inside ? 1 : -1;
        }
        else
        {
            if (!mesh->DeleteEdge(e))
                Abandon();
        }
    }
}

void PolygonTessellator::OutputPolygons(int polygonSize, int vertexSize, int elementType)
{
    if (polygonSize > 3 && !MergeConvexFaces(mesh, polygonSize))
    {
        outOfMemory = 1;
        return;
    }

    MeshVertex* vHead = &mesh->vertexHead;
    for (MeshVertex* v = vHead->next; v != vHead; v = v->next)
        v->outputNumber = -1;

    int maxFaceCount = 0;
    int maxVertexCount = 0;
    for (MeshFace* f = mesh->faceHead.next; f != &mesh->faceHead; f = f->next)
    {
        f->outputNumber = -1;
        if (!f->inside)
            continue;
        HalfEdge* edge = f->edge;
        do
        {
            MeshVertex* v = edge->org;
            if (v->outputNumber == -1)
                v->outputNumber = maxVertexCount++;
            edge = edge->lnext;
        } while (edge != f->edge);
        f->outputNumber = maxFaceCount++;
    }

    elementCount = maxFaceCount;
    if (elementType == kTessConnectedPolygons)
        maxFaceCount *= 2;
    elements = static_cast<int32_t*>(
        allocator.allocate(allocator.userData, sizeof(int32_t) * static_cast<size_t>(maxFaceCount) * polygonSize));
    if (elements == nullptr)
    {
        outOfMemory = 1;
        return;
    }
    vertexCount = maxVertexCount;
    vertices = static_cast<float*>(
        allocator.allocate(allocator.userData, sizeof(float) * static_cast<size_t>(vertexCount) * vertexSize));
    if (vertices == nullptr)
    {
        outOfMemory = 1;
        return;
    }
    vertexIndices = static_cast<int32_t*>(
        allocator.allocate(allocator.userData, sizeof(int32_t) * static_cast<size_t>(vertexCount)));
    if (vertexIndices == nullptr)
    {
        outOfMemory = 1;
        return;
    }

    for (MeshVertex* v = vHead->next; v != vHead; v = v->next)
    {
        if (v->outputNumber == -1)
            continue;
        float* vert = &vertices[static_cast<size_t>(v->outputNumber) * vertexSize];
        vert[0] = v->coords[0];
        vert[1] = v->coords[1];
        if (vertexSize > 2)
            vert[2] = v->coords[2];
        vertexIndices[v->outputNumber] = v->inputIndex;
    }

    int32_t* elementsOut = elements;
    for (MeshFace* f = mesh->faceHead.next; f != &mesh->faceHead; f = f->next)
    {
        if (!f->inside)
            continue;
        HalfEdge* edge = f->edge;
        int faceVerts = 0;
        do
        {
            *elementsOut++ = edge->org->outputNumber;
            ++faceVerts;
            edge = edge->lnext;
        } while (edge != f->edge);
        for (int i = faceVerts; i < polygonSize; ++i)
            *elementsOut++ = -1;

        if (elementType == kTessConnectedPolygons)
        {
            edge = f->edge;
            do
            {
                MeshFace* other = edge->Rface();
                *elementsOut++ = (other != nullptr && other->inside) ? other->outputNumber : -1;
                edge = edge->lnext;
            } while (edge != f->edge);
            for (int i = faceVerts; i < polygonSize; ++i)
                *elementsOut++ = -1;
        }
    }
}

void PolygonTessellator::OutputContours(int vertexSize)
{
    int totalVertexCount = 0;
    int totalContourCount = 0;
    for (MeshFace* f = mesh->faceHead.next; f != &mesh->faceHead; f = f->next)
    {
        if (!f->inside)
            continue;
        HalfEdge* edge = f->edge;
        do
        {
            ++totalVertexCount;
            edge = edge->lnext;
        } while (edge != f->edge);
        ++totalContourCount;
    }

    elementCount = totalContourCount;
    elements = static_cast<int32_t*>(
        allocator.allocate(allocator.userData, sizeof(int32_t) * static_cast<size_t>(elementCount) * 2));
    if (elements == nullptr)
    {
        outOfMemory = 1;
        return;
    }
    vertexCount = totalVertexCount;
    vertices = static_cast<float*>(
        allocator.allocate(allocator.userData, sizeof(float) * static_cast<size_t>(vertexCount) * vertexSize));
    if (vertices == nullptr)
    {
        outOfMemory = 1;
        return;
    }
    vertexIndices = static_cast<int32_t*>(
        allocator.allocate(allocator.userData, sizeof(int32_t) * static_cast<size_t>(vertexCount)));
    if (vertexIndices == nullptr)
    {
        outOfMemory = 1;
        return;
    }

    float* verts = vertices;
    int32_t* elementsOut = elements;
    int32_t* indices = vertexIndices;
    int startVert = 0;
    for (MeshFace* f = mesh->faceHead.next; f != &mesh->faceHead; f = f->next)
    {
        if (!f->inside)
            continue;
        int vertCount = 0;
        HalfEdge* edge = f->edge;
        do
        {
            *verts++ = edge->org->coords[0];
            *verts++ = edge->org->coords[1];
            if (vertexSize > 2)
                *verts++ = edge->org->coords[2];
            *indices++ = edge->org->inputIndex;
            ++vertCount;
            edge = edge->lnext;
        } while (edge != f->edge);
        elementsOut[0] = startVert;
        elementsOut[1] = vertCount;
        elementsOut += 2;
        startVert += vertCount;
    }
}

int PolygonTessellator::Tessellate(int rule, int elementType, int polygonSize, int vertexSize, const float* normalIn)
{
    ReleaseOutput();
    inputVertexCounter = 0;

    if (normalIn != nullptr)
    {
        normal[0] = normalIn[0];
        normal[1] = normalIn[1];
        normal[2] = normalIn[2];
    }
    windingRule = rule;
    if (vertexSize < 2)
        vertexSize = 2;
    if (vertexSize > 3)
        vertexSize = 3;
    if (polygonSize < 3)
        polygonSize = 3;

    requestedElementType = elementType;
    requestedPolygonSize = polygonSize;
    requestedVertexSize = vertexSize;
    if (TessellateGuarded() != 0)
        return 1;
    // Callers read the counts without testing the result: a failed call
    // must leave no half-written arrays behind.
    ReleaseOutput();
    return 0;
}

void PolygonTessellator::ReleaseOutput()
{
    FreeArray(allocator, vertices);
    vertices = nullptr;
    FreeArray(allocator, elements);
    elements = nullptr;
    FreeArray(allocator, vertexIndices);
    vertexIndices = nullptr;
    vertexCount = 0;
    elementCount = 0;
}

int PolygonTessellator::TessellateGuarded()
{
    // Everything between here and the return is plain data: an abandonment
    // unwinds no destructors.
    if (setjmp(abandon) != 0)
    {
        ReleaseSweepState();
        return 0;
    }

    if (mesh == nullptr)
        return 0;

    // Non-finite or overflowing coordinates would poison every predicate of the sweep.
    if (!CoordinatesInRange(mesh))
        return 0;

    ProjectPolygon();

    if (!SweepContours(this))
        Abandon();

    if (requestedElementType == kTessBoundaryContours)
    {
        SetWindingNumberForBoundary();
        OutputContours(requestedVertexSize);
    }
    else
    {
        if (!TessellateInterior())
            Abandon();
        OutputPolygons(requestedPolygonSize, requestedVertexSize, requestedElementType);
    }

    HalfEdgeMesh::Delete(&allocator, mesh);
    mesh = nullptr;

    if (outOfMemory)
        return 0;
    return 1;
}
