#include "Runtime/Math/Tessellation/HalfEdgeMesh.h"

#include "Runtime/Math/Tessellation/BlockPool.h"
#include "Runtime/Math/Tessellation/TessAllocator.h"

namespace
{
// The free list lives in the items' first word, so every record is fully
// reinitialised when it is taken from its pool.
HalfEdge* MakeEdgePair(HalfEdgeMesh* mesh, HalfEdge* eNext)
{
    HalfEdgePair* pair = static_cast<HalfEdgePair*>(mesh->edgePool->Alloc());
    if (pair == nullptr)
        return nullptr;
    HalfEdge* e = &pair->e;
    HalfEdge* eSym = &pair->eSym;

    // Use the first half-edge of eNext's pair.
    if (eNext->sym < eNext)
        eNext = eNext->sym;

    // Insert just before eNext in the global edge list.
    HalfEdge* ePrev = eNext->sym->next;
    eSym->next = ePrev;
    ePrev->sym->next = e;
    e->next = eNext;
    eNext->sym->next = eSym;

    e->sym = eSym;
    e->onext = e;
    e->lnext = eSym;
    e->org = nullptr;
    e->lface = nullptr;
    e->winding = 0;
    e->region = nullptr;

    eSym->sym = e;
    eSym->onext = eSym;
    eSym->lnext = e;
    eSym->org = nullptr;
    eSym->lface = nullptr;
    eSym->winding = 0;
    eSym->region = nullptr;
    return e;
}

void SpliceRaw(HalfEdge* a, HalfEdge* b)
{
    HalfEdge* aOnext = a->onext;
    HalfEdge* bOnext = b->onext;
    aOnext->sym->lnext = b;
    bOnext->sym->lnext = a;
    a->onext = bOnext;
    b->onext = aOnext;
}

void AttachVertex(MeshVertex* v, HalfEdge* eOrig, MeshVertex* vNext)
{
    // Inserted before vNext, so walks under way over the vertex list miss it.
    MeshVertex* vPrev = vNext->prev;
    v->prev = vPrev;
    vPrev->next = v;
    v->next = vNext;
    vNext->prev = v;
    v->edge = eOrig;
    HalfEdge* e = eOrig;
    do
    {
        e->org = v;
        e = e->onext;
    } while (e != eOrig);
}

void AttachFace(MeshFace* f, HalfEdge* eOrig, MeshFace* fNext)
{
    MeshFace* fPrev = fNext->prev;
    f->prev = fPrev;
    fPrev->next = f;
    f->next = fNext;
    fNext->prev = f;
    f->edge = eOrig;
    f->outputNumber = -1;
    // A face split from an interior face stays interior.
    f->inside = fNext->inside;
    HalfEdge* e = eOrig;
    do
    {
        e->lface = f;
        e = e->lnext;
    } while (e != eOrig);
}

void DetachVertex(HalfEdgeMesh* mesh, MeshVertex* v, MeshVertex* newOrg)
{
    HalfEdge* eStart = v->edge;
    HalfEdge* e = eStart;
    do
    {
        e->org = newOrg;
        e = e->onext;
    } while (e != eStart);
    MeshVertex* vPrev = v->prev;
    MeshVertex* vNext = v->next;
    vNext->prev = vPrev;
    vPrev->next = vNext;
    mesh->vertexPool->Free(v);
}

void DetachFace(HalfEdgeMesh* mesh, MeshFace* f, MeshFace* newLface)
{
    HalfEdge* eStart = f->edge;
    HalfEdge* e = eStart;
    do
    {
        e->lface = newLface;
        e = e->lnext;
    } while (e != eStart);
    MeshFace* fPrev = f->prev;
    MeshFace* fNext = f->next;
    fNext->prev = fPrev;
    fPrev->next = fNext;
    mesh->facePool->Free(f);
}

void DetachEdgePair(HalfEdgeMesh* mesh, HalfEdge* e)
{
    if (e->sym < e)
        e = e->sym;
    HalfEdge* eNext = e->next;
    HalfEdge* ePrev = e->sym->next;
    eNext->sym->next = ePrev;
    ePrev->sym->next = eNext;
    mesh->edgePool->Free(e);
}

MeshVertex* NewVertex(HalfEdgeMesh* mesh)
{
    MeshVertex* v = static_cast<MeshVertex*>(mesh->vertexPool->Alloc());
    if (v == nullptr)
        return nullptr;
    v->coords[0] = v->coords[1] = v->coords[2] = 0.0f;
    v->s = v->t = 0.0f;
    v->queueHandle = 0;
    v->outputNumber = -1;
    v->inputIndex = -1;
    return v;
}

MeshFace* NewFace(HalfEdgeMesh* mesh)
{
    MeshFace* f = static_cast<MeshFace*>(mesh->facePool->Alloc());
    if (f == nullptr)
        return nullptr;
    f->outputNumber = -1;
    f->inside = 0;
    return f;
}
} // namespace

HalfEdgeMesh* HalfEdgeMesh::Create(TessAllocator* allocator)
{
    HalfEdgeMesh* mesh = static_cast<HalfEdgeMesh*>(allocator->allocate(allocator->userData, sizeof(HalfEdgeMesh)));
    if (mesh == nullptr)
        return nullptr;

    allocator->edgeItemsPerBlock = ClampTessItemsPerBlock(allocator->edgeItemsPerBlock);
    allocator->vertexItemsPerBlock = ClampTessItemsPerBlock(allocator->vertexItemsPerBlock);
    allocator->faceItemsPerBlock = ClampTessItemsPerBlock(allocator->faceItemsPerBlock);

    mesh->edgePool = BlockPool::Create(allocator, "Mesh Edges", sizeof(HalfEdgePair), allocator->edgeItemsPerBlock);
    mesh->vertexPool =
        BlockPool::Create(allocator, "Mesh Vertices", sizeof(MeshVertex), allocator->vertexItemsPerBlock);
    mesh->facePool = BlockPool::Create(allocator, "Mesh Faces", sizeof(MeshFace), allocator->faceItemsPerBlock);
    if (mesh->edgePool == nullptr || mesh->vertexPool == nullptr || mesh->facePool == nullptr)
    {
        BlockPool::Destroy(mesh->edgePool);
        BlockPool::Destroy(mesh->vertexPool);
        BlockPool::Destroy(mesh->facePool);
        allocator->free(allocator->userData, mesh);
        return nullptr;
    }

    MeshVertex* v = &mesh->vertexHead;
    MeshFace* f = &mesh->faceHead;
    HalfEdge* e = &mesh->edgeHead;
    HalfEdge* eSym = &mesh->edgeHeadSym;

    v->next = v->prev = v;
    v->edge = nullptr;
    v->coords[0] = v->coords[1] = v->coords[2] = 0.0f;
    v->s = v->t = 0.0f;
    v->queueHandle = 0;
    v->outputNumber = -1;
    v->inputIndex = -1;

    f->next = f->prev = f;
    f->edge = nullptr;
    f->outputNumber = -1;
    f->inside = 0;

    e->next = e;
    e->sym = eSym;
    e->onext = nullptr;
    e->lnext = nullptr;
    e->org = nullptr;
    e->lface = nullptr;
    e->winding = 0;
    e->region = nullptr;

    eSym->next = eSym;
    eSym->sym = e;
    eSym->onext = nullptr;
    eSym->lnext = nullptr;
    eSym->org = nullptr;
    eSym->lface = nullptr;
    eSym->winding = 0;
    eSym->region = nullptr;
    return mesh;
}

void HalfEdgeMesh::Delete(TessAllocator* allocator, HalfEdgeMesh* mesh)
{
    if (mesh == nullptr)
        return;
    BlockPool::Destroy(mesh->edgePool);
    BlockPool::Destroy(mesh->vertexPool);
    BlockPool::Destroy(mesh->facePool);
    allocator->free(allocator->userData, mesh);
}

HalfEdge* HalfEdgeMesh::MakeEdge()
{
    MeshVertex* newVertex1 = NewVertex(this);
    MeshVertex* newVertex2 = NewVertex(this);
    MeshFace* newFace = NewFace(this);
    if (newVertex1 == nullptr || newVertex2 == nullptr || newFace == nullptr)
    {
        if (newVertex1 != nullptr)
            vertexPool->Free(newVertex1);
        if (newVertex2 != nullptr)
            vertexPool->Free(newVertex2);
        if (newFace != nullptr)
            facePool->Free(newFace);
        return nullptr;
    }
    HalfEdge* e = MakeEdgePair(this, &edgeHead);
    if (e == nullptr)
        return nullptr;
    AttachVertex(newVertex1, e, &vertexHead);
    AttachVertex(newVertex2, e->sym, &vertexHead);
    AttachFace(newFace, e, &faceHead);
    return e;
}

bool HalfEdgeMesh::Splice(HalfEdge* eOrg, HalfEdge* eDst)
{
    if (eOrg == eDst)
        return true;

    bool joiningVertices = false;
    if (eDst->org != eOrg->org)
    {
        joiningVertices = true;
        DetachVertex(this, eDst->org, eOrg->org);
    }
    bool joiningLoops = false;
    if (eDst->lface != eOrg->lface)
    {
        joiningLoops = true;
        DetachFace(this, eDst->lface, eOrg->lface);
    }

    SpliceRaw(eDst, eOrg);

    if (!joiningVertices)
    {
        MeshVertex* newVertex = NewVertex(this);
        if (newVertex == nullptr)
            return false;
        // The splice split one vertex ring in two: eDst's ring gets a new vertex.
        newVertex->coords[0] = eOrg->org->coords[0];
        newVertex->coords[1] = eOrg->org->coords[1];
        newVertex->coords[2] = eOrg->org->coords[2];
        AttachVertex(newVertex, eDst, eOrg->org);
        eOrg->org->edge = eOrg;
    }
    if (!joiningLoops)
    {
        MeshFace* newFace = NewFace(this);
        if (newFace == nullptr)
            return false;
        AttachFace(newFace, eDst, eOrg->lface);
        eOrg->lface->edge = eOrg;
    }
    return true;
}

bool HalfEdgeMesh::DeleteEdge(HalfEdge* eDel)
{
    HalfEdge* eDelSym = eDel->sym;
    bool joiningLoops = false;

    if (eDel->lface != eDel->Rface())
    {
        joiningLoops = true;
        DetachFace(this, eDel->lface, eDel->Rface());
    }

    if (eDel->onext == eDel)
    {
        DetachVertex(this, eDel->org, nullptr);
    }
    else
    {
        eDel->Rface()->edge = eDel->Oprev();
        eDel->org->edge = eDel->onext;
        SpliceRaw(eDel, eDel->Oprev());
        if (!joiningLoops)
        {
            MeshFace* newFace = NewFace(this);
            if (newFace == nullptr)
                return false;
            AttachFace(newFace, eDel, eDel->lface);
        }
    }

    if (eDelSym->onext == eDelSym)
    {
        DetachVertex(this, eDelSym->org, nullptr);
        DetachFace(this, eDelSym->lface, nullptr);
    }
    else
    {
        eDel->lface->edge = eDelSym->Oprev();
        eDelSym->org->edge = eDelSym->onext;
        SpliceRaw(eDelSym, eDelSym->Oprev());
    }

    DetachEdgePair(this, eDel);
    return true;
}

HalfEdge* HalfEdgeMesh::ExtendEdge(HalfEdge* eOrg)
{
    HalfEdge* eNew = MakeEdgePair(this, eOrg);
    if (eNew == nullptr)
        return nullptr;
    HalfEdge* eNewSym = eNew->sym;

    SpliceRaw(eNew, eOrg->lnext);
    eNew->org = eOrg->Dst();

    MeshVertex* newVertex = NewVertex(this);
    if (newVertex == nullptr)
        return nullptr;
    AttachVertex(newVertex, eNewSym, eNew->org);
    eNew->lface = eNewSym->lface = eOrg->lface;
    return eNew;
}

HalfEdge* HalfEdgeMesh::SplitEdge(HalfEdge* eOrg)
{
    HalfEdge* tempHalfEdge = ExtendEdge(eOrg);
    if (tempHalfEdge == nullptr)
        return nullptr;
    HalfEdge* eNew = tempHalfEdge->sym;

    // Disconnect eOrg from eOrg.dst and connect it to eNew.org.
    SpliceRaw(eOrg->sym, eOrg->sym->Oprev());
    SpliceRaw(eOrg->sym, eNew);

    eOrg->sym->org = eNew->org;
    eNew->Dst()->edge = eNew->sym;
    eNew->sym->lface = eOrg->Rface();
    eNew->winding = eOrg->winding;
    eNew->sym->winding = eOrg->sym->winding;
    return eNew;
}

HalfEdge* HalfEdgeMesh::ConnectEdges(HalfEdge* eOrg, HalfEdge* eDst)
{
    HalfEdge* eNew = MakeEdgePair(this, eOrg);
    if (eNew == nullptr)
        return nullptr;
    HalfEdge* eNewSym = eNew->sym;

    bool joiningLoops = false;
    if (eDst->lface != eOrg->lface)
    {
        joiningLoops = true;
        DetachFace(this, eDst->lface, eOrg->lface);
    }

    SpliceRaw(eNew, eOrg->lnext);
    SpliceRaw(eNewSym, eDst);

    eNew->org = eOrg->Dst();
    eNewSym->org = eDst->org;
    eNew->lface = eNewSym->lface = eOrg->lface;

    // Keep the old face pointing at an edge that stays on it.
    eOrg->lface->edge = eNewSym;

    if (!joiningLoops)
    {
        MeshFace* newFace = NewFace(this);
        if (newFace == nullptr)
            return nullptr;
        AttachFace(newFace, eNew, eOrg->lface);
    }
    return eNew;
}

void HalfEdgeMesh::RemoveFace(MeshFace* face)
{
    HalfEdge* eStart = face->edge;
    HalfEdge* eNext = eStart->lnext;
    HalfEdge* e;
    do
    {
        e = eNext;
        eNext = e->lnext;
        e->lface = nullptr;
        if (e->Rface() == nullptr)
        {
            // Delete the edge as DeleteEdge would, without the face work.
            if (e->onext == e)
            {
                DetachVertex(this, e->org, nullptr);
            }
            else
            {
                e->org->edge = e->onext;
                SpliceRaw(e, e->Oprev());
            }
            HalfEdge* eSym = e->sym;
            if (eSym->onext == eSym)
            {
                DetachVertex(this, eSym->org, nullptr);
            }
            else
            {
                eSym->org->edge = eSym->onext;
                SpliceRaw(eSym, eSym->Oprev());
            }
            DetachEdgePair(this, e);
        }
    } while (e != eStart);

    MeshFace* fPrev = face->prev;
    MeshFace* fNext = face->next;
    fNext->prev = fPrev;
    fPrev->next = fNext;
    facePool->Free(face);
}

void HalfEdgeMesh::RemoveExteriorFaces()
{
    MeshFace* next;
    for (MeshFace* f = faceHead.next; f != &faceHead; f = next)
    {
        next = f->next;
        if (!f->inside)
            RemoveFace(f);
    }
}

HalfEdgeMesh* HalfEdgeMesh::AppendMesh(TessAllocator* allocator, HalfEdgeMesh* mesh1, HalfEdgeMesh* mesh2)
{
    MeshFace* f1 = &mesh1->faceHead;
    MeshVertex* v1 = &mesh1->vertexHead;
    HalfEdge* e1 = &mesh1->edgeHead;
    MeshFace* f2 = &mesh2->faceHead;
    MeshVertex* v2 = &mesh2->vertexHead;
    HalfEdge* e2 = &mesh2->edgeHead;

    if (f2->next != f2)
    {
        f1->prev->next = f2->next;
        f2->next->prev = f1->prev;
        f2->prev->next = f1;
        f1->prev = f2->prev;
    }
    if (v2->next != v2)
    {
        v1->prev->next = v2->next;
        v2->next->prev = v1->prev;
        v2->prev->next = v1;
        v1->prev = v2->prev;
    }
    if (e2->next != e2)
    {
        e1->sym->next->sym->next = e2->next;
        e2->next->sym->next = e1->sym->next;
        e2->sym->next->sym->next = e1;
        e1->sym->next = e2->sym->next;
    }
    allocator->free(allocator->userData, mesh2);
    return mesh1;
}
