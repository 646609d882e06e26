#include "Runtime/Math/Tessellation/TessSweep.h"

#include "Runtime/Math/Tessellation/BlockPool.h"
#include "Runtime/Math/Tessellation/HalfEdgeMesh.h"
#include "Runtime/Math/Tessellation/PolygonTessellator.h"
#include "Runtime/Math/Tessellation/SweepDictionary.h"
#include "Runtime/Math/Tessellation/TessGeometry.h"
#include "Runtime/Math/Tessellation/VertexEventQueue.h"

bool IsWindingInside(int32_t windingRule, int32_t n)
{
    switch (windingRule)
    {
    case kTessWindingOdd:
        return (n & 1) != 0;
    case kTessWindingNonZero:
        return n != 0;
    case kTessWindingPositive:
        return n > 0;
    case kTessWindingNegative:
        return n < 0;
    case kTessWindingAbsGeqTwo:
        return n >= 2 || n <= -2;
    default:
        return false;
    }
}

namespace
{
// Null past the dictionary's head.
inline SweepRegion* RawRegionBelow(SweepRegion* r)
{
    return r->node->prev->key;
}

inline SweepRegion* RawRegionAbove(SweepRegion* r)
{
    return r->node->next->key;
}

// Every mesh operation of the sweep must succeed; a failure abandons the
// whole tessellation.
// The sentinels bound every region from above and below; meeting the
// dictionary's head instead means that inconsistent predicates (coordinates
// at the edge of float precision) broke the sweep's order: abandon it.
inline SweepRegion* RegionBelow(PolygonTessellator* tess, SweepRegion* r)
{
    SweepRegion* below = RawRegionBelow(r);
    if (below == nullptr)
        tess->Abandon();
    return below;
}

inline SweepRegion* RegionAbove(PolygonTessellator* tess, SweepRegion* r)
{
    SweepRegion* above = RawRegionAbove(r);
    if (above == nullptr)
        tess->Abandon();
    return above;
}

inline void Require(PolygonTessellator* tess, bool ok)
{
    if (!ok)
        tess->Abandon();
}

inline HalfEdge* Require(PolygonTessellator* tess, HalfEdge* e)
{
    if (e == nullptr)
        tess->Abandon();
    return e;
}

void MergeWinding(HalfEdge* eDst, HalfEdge* eSrc)
{
    eDst->winding += eSrc->winding;
    eDst->sym->winding += eSrc->sym->winding;
}

bool RegionOrderLessEqual(void* frame, SweepRegion* reg1, SweepRegion* reg2)
{
    PolygonTessellator* tess = static_cast<PolygonTessellator*>(frame);
    MeshVertex* event = tess->currentEvent;
    HalfEdge* e1 = reg1->upperEdge;
    HalfEdge* e2 = reg2->upperEdge;

    if (e1->Dst() == event)
    {
        if (e2->Dst() == event)
        {
            // Both edges leave the event to the right: order them by slope.
            if (SweepOrderLessEqual(e1->org, e2->org))
                return EdgeSide(e2->Dst(), e1->org, e2->org) <= 0;
            return EdgeSide(e1->Dst(), e2->org, e1->org) >= 0;
        }
        return EdgeSide(e2->Dst(), event, e2->org) <= 0;
    }
    if (e2->Dst() == event)
        return EdgeSide(e1->Dst(), event, e1->org) >= 0;

    float t1 = EdgeDistance(e1->Dst(), event, e1->org);
    float t2 = EdgeDistance(e2->Dst(), event, e2->org);
    return t1 >= t2;
}

void RemoveRegion(PolygonTessellator* tess, SweepRegion* reg)
{
    reg->upperEdge->region = nullptr;
    tess->dictionary->DeleteNode(reg->node);
    tess->regionPool->Free(reg);
}

void ReplaceTemporaryEdge(PolygonTessellator* tess, SweepRegion* reg, HalfEdge* newEdge)
{
    Require(tess, tess->mesh->DeleteEdge(reg->upperEdge));
    reg->temporary = 0;
    reg->upperEdge = newEdge;
    newEdge->region = reg;
}

SweepRegion* RegionAboveSameOrigin(PolygonTessellator* tess, SweepRegion* reg)
{
    MeshVertex* org = reg->upperEdge->org;
    do
    {
        reg = RegionAbove(tess, reg);
    } while (reg->upperEdge->org == org);

    // A temporary edge leaving org is replaced by a real one.
    if (reg->temporary)
    {
        HalfEdge* e = tess->mesh->ConnectEdges(RegionBelow(tess, reg)->upperEdge->sym, reg->upperEdge->lnext);
        if (e == nullptr)
            return nullptr;
        ReplaceTemporaryEdge(tess, reg, e);
        reg = RegionAbove(tess, reg);
    }
    return reg;
}

SweepRegion* RegionAboveSameDestination(PolygonTessellator* tess, SweepRegion* reg)
{
    MeshVertex* dst = reg->upperEdge->Dst();
    do
    {
        reg = RegionAbove(tess, reg);
    } while (reg->upperEdge->Dst() == dst);
    return reg;
}

SweepRegion* InsertRegionBelow(PolygonTessellator* tess, SweepRegion* regAbove, HalfEdge* eNewUp)
{
    SweepRegion* regNew = static_cast<SweepRegion*>(tess->regionPool->Alloc());
    if (regNew == nullptr)
        tess->Abandon();
    regNew->upperEdge = eNewUp;
    regNew->node = tess->dictionary->InsertBefore(regAbove->node, regNew);
    if (regNew->node == nullptr)
        tess->Abandon();
    regNew->windingNumber = 0;
    regNew->inside = 0;
    regNew->sentinel = 0;
    regNew->dirty = 0;
    regNew->temporary = 0;
    eNewUp->region = regNew;
    return regNew;
}

void UpdateRegionWinding(PolygonTessellator* tess, SweepRegion* reg)
{
    reg->windingNumber = RegionAbove(tess, reg)->windingNumber + reg->upperEdge->winding;
    reg->inside = IsWindingInside(tess->windingRule, reg->windingNumber);
}

void CloseRegion(PolygonTessellator* tess, SweepRegion* reg)
{
    HalfEdge* e = reg->upperEdge;
    MeshFace* f = e->lface;
    f->inside = reg->inside;
    // The monotone triangulation starts near the face's rightmost vertex.
    f->edge = e;
    RemoveRegion(tess, reg);
}

HalfEdge* CloseLeftRegions(PolygonTessellator* tess, SweepRegion* regFirst, SweepRegion* regLast)
{
    SweepRegion* regPrev = regFirst;
    HalfEdge* ePrev = regFirst->upperEdge;
    while (regPrev != regLast)
    {
        regPrev->temporary = 0;
        SweepRegion* reg = RegionBelow(tess, regPrev);
        HalfEdge* e = reg->upperEdge;
        if (e->org != ePrev->org)
        {
            if (!reg->temporary)
            {
                // The left-going edges of this vertex are all closed.
                CloseRegion(tess, regPrev);
                break;
            }
            // A temporary edge: make it go to the right place.
            e = Require(tess, tess->mesh->ConnectEdges(ePrev->Lprev(), e->sym));
            ReplaceTemporaryEdge(tess, reg, e);
        }
        if (ePrev->onext != e)
        {
            Require(tess, tess->mesh->Splice(e->Oprev(), e));
            Require(tess, tess->mesh->Splice(ePrev, e));
        }
        CloseRegion(tess, regPrev);
        ePrev = reg->upperEdge;
        regPrev = reg;
    }
    return ePrev;
}

bool CheckRightEndOrder(PolygonTessellator* tess, SweepRegion* regUp);
bool CheckLeftEndOrder(PolygonTessellator* tess, SweepRegion* regUp);
bool CheckIntersection(PolygonTessellator* tess, SweepRegion* regUp);
void RecheckDirtyRegions(PolygonTessellator* tess, SweepRegion* regUp);

void InsertRightEdges(PolygonTessellator* tess, SweepRegion* regUp, HalfEdge* eFirst, HalfEdge* eLast,
                      HalfEdge* eTopLeft, bool cleanUp)
{
    HalfEdge* e = eFirst;
    do
    {
        InsertRegionBelow(tess, regUp, e->sym);
        e = e->onext;
    } while (e != eLast);

    if (eTopLeft == nullptr)
        eTopLeft = RegionBelow(tess, regUp)->upperEdge->Rprev();

    SweepRegion* regPrev = regUp;
    HalfEdge* ePrev = eTopLeft;
    bool first = true;
    for (;;)
    {
        SweepRegion* reg = RegionBelow(tess, regPrev);
        e = reg->upperEdge->sym;
        if (e->org != ePrev->org)
            break;
        if (e->onext != ePrev)
        {
            // Unlink e and relink it just below ePrev.
            Require(tess, tess->mesh->Splice(e->Oprev(), e));
            Require(tess, tess->mesh->Splice(ePrev->Oprev(), e));
        }
        reg->windingNumber = regPrev->windingNumber - e->winding;
        reg->inside = IsWindingInside(tess->windingRule, reg->windingNumber);

        regPrev->dirty = 1;
        if (!first && CheckRightEndOrder(tess, regPrev))
        {
            MergeWinding(e, ePrev);
            RemoveRegion(tess, regPrev);
            Require(tess, tess->mesh->DeleteEdge(ePrev));
        }
        first = false;
        regPrev = reg;
        ePrev = e;
    }
    regPrev->dirty = 1;
    if (cleanUp)
        RecheckDirtyRegions(tess, regPrev);
}

void SetIntersectionAttributes(MeshVertex* isect, MeshVertex* orgUp, MeshVertex* dstUp, MeshVertex* orgLo,
                               MeshVertex* dstLo)
{
    isect->coords[0] = isect->coords[1] = isect->coords[2] = 0;
    isect->inputIndex = -1;
    MeshVertex* ends[4] = {orgUp, dstUp, orgLo, dstLo};
    for (int edge = 0; edge < 2; ++edge)
    {
        MeshVertex* org = ends[edge * 2];
        MeshVertex* dst = ends[edge * 2 + 1];
        float t1 = L1Distance(org, isect);
        float t2 = L1Distance(dst, isect);
        // Each edge gives half of the weight, split by distance to the crossing.
        float w0 = 0.5f * t2 / (t1 + t2);
        float w1 = 0.5f * t1 / (t1 + t2);
        for (int k = 0; k < 3; ++k)
            isect->coords[k] += w0 * org->coords[k] + w1 * dst->coords[k];
    }
}

bool CheckRightEndOrder(PolygonTessellator* tess, SweepRegion* regUp)
{
    SweepRegion* regLo = RegionBelow(tess, regUp);
    HalfEdge* eUp = regUp->upperEdge;
    HalfEdge* eLo = regLo->upperEdge;

    if (SweepOrderLessEqual(eUp->org, eLo->org))
    {
        if (EdgeSide(eLo->Dst(), eUp->org, eLo->org) > 0)
            return false;
        // eUp.org lies on or below eLo.
        if (!SweepOrderEqual(eUp->org, eLo->org))
        {
            Require(tess, tess->mesh->SplitEdge(eLo->sym));
            Require(tess, tess->mesh->Splice(eUp, eLo->Oprev()));
            regUp->dirty = regLo->dirty = 1;
        }
        else if (eUp->org != eLo->org)
        {
            // Two vertices at one position: merge them.
            tess->eventQueue->Remove(eUp->org->queueHandle);
            Require(tess, tess->mesh->Splice(eLo->Oprev(), eUp));
        }
    }
    else
    {
        if (EdgeSide(eUp->Dst(), eLo->org, eUp->org) < 0)
            return false;
        // eLo.org lies on or above eUp.
        RegionAbove(tess, regUp)->dirty = regUp->dirty = 1;
        Require(tess, tess->mesh->SplitEdge(eUp->sym));
        Require(tess, tess->mesh->Splice(eLo->Oprev(), eUp));
    }
    return true;
}

bool CheckLeftEndOrder(PolygonTessellator* tess, SweepRegion* regUp)
{
    SweepRegion* regLo = RegionBelow(tess, regUp);
    HalfEdge* eUp = regUp->upperEdge;
    HalfEdge* eLo = regLo->upperEdge;

    if (SweepOrderLessEqual(eUp->Dst(), eLo->Dst()))
    {
        if (EdgeSide(eUp->Dst(), eLo->Dst(), eUp->org) < 0)
            return false;
        // eLo.dst lies above eUp: splice it into eUp.
        RegionAbove(tess, regUp)->dirty = regUp->dirty = 1;
        HalfEdge* e = Require(tess, tess->mesh->SplitEdge(eUp));
        Require(tess, tess->mesh->Splice(eLo->sym, e));
        e->lface->inside = regUp->inside;
    }
    else
    {
        if (EdgeSide(eLo->Dst(), eUp->Dst(), eLo->org) > 0)
            return false;
        // eUp.dst lies below eLo: splice it into eLo.
        regUp->dirty = regLo->dirty = 1;
        HalfEdge* e = Require(tess, tess->mesh->SplitEdge(eLo));
        Require(tess, tess->mesh->Splice(eUp->lnext, eLo->sym));
        e->Rface()->inside = regUp->inside;
    }
    return true;
}

bool CheckIntersection(PolygonTessellator* tess, SweepRegion* regUp)
{
    SweepRegion* regLo = RegionBelow(tess, regUp);
    HalfEdge* eUp = regUp->upperEdge;
    HalfEdge* eLo = regLo->upperEdge;
    MeshVertex* orgUp = eUp->org;
    MeshVertex* orgLo = eLo->org;
    MeshVertex* dstUp = eUp->Dst();
    MeshVertex* dstLo = eLo->Dst();
    MeshVertex isect;

    if (orgUp == orgLo)
        return false;

    float tMinUp = orgUp->t < dstUp->t ? orgUp->t : dstUp->t;
    float tMaxLo = orgLo->t > dstLo->t ? orgLo->t : dstLo->t;
    if (tMinUp > tMaxLo)
        return false;

    if (SweepOrderLessEqual(orgUp, orgLo))
    {
        if (EdgeSide(dstLo, orgUp, orgLo) > 0)
            return false;
    }
    else
    {
        if (EdgeSide(dstUp, orgLo, orgUp) < 0)
            return false;
    }

    // The edges intersect, at least marginally.
    IntersectEdges(dstUp, orgUp, dstLo, orgLo, &isect);
    MeshVertex* event = tess->currentEvent;
    if (SweepOrderLessEqual(&isect, event))
    {
        // Never behind the sweep line.
        isect.s = event->s;
        isect.t = event->t;
    }
    MeshVertex* orgMin = SweepOrderLessEqual(orgUp, orgLo) ? orgUp : orgLo;
    if (SweepOrderLessEqual(orgMin, &isect))
    {
        isect.s = orgMin->s;
        isect.t = orgMin->t;
    }

    if (SweepOrderEqual(&isect, orgUp) || SweepOrderEqual(&isect, orgLo))
    {
        // Easy case: splice at an existing right end.
        CheckRightEndOrder(tess, regUp);
        return false;
    }

    if ((!SweepOrderEqual(dstUp, event) && EdgeSide(dstUp, event, &isect) >= 0) ||
        (!SweepOrderEqual(dstLo, event) && EdgeSide(dstLo, event, &isect) <= 0))
    {
        // The new edges would pass on the wrong side of the event.
        if (dstLo == event)
        {
            Require(tess, tess->mesh->SplitEdge(eUp->sym));
            Require(tess, tess->mesh->Splice(eLo->sym, eUp));
            regUp = RegionAboveSameOrigin(tess, regUp);
            if (regUp == nullptr)
                tess->Abandon();
            eUp = RegionBelow(tess, regUp)->upperEdge;
            CloseLeftRegions(tess, RegionBelow(tess, regUp), regLo);
            InsertRightEdges(tess, regUp, eUp->Oprev(), eUp, eUp, true);
            return true;
        }
        if (dstUp == event)
        {
            Require(tess, tess->mesh->SplitEdge(eLo->sym));
            Require(tess, tess->mesh->Splice(eUp->lnext, eLo->Oprev()));
            regLo = regUp;
            regUp = RegionAboveSameDestination(tess, regUp);
            HalfEdge* e = RegionBelow(tess, regUp)->upperEdge->Rprev();
            regLo->upperEdge = eLo->Oprev();
            eLo = CloseLeftRegions(tess, regLo, nullptr);
            InsertRightEdges(tess, regUp, eLo->onext, eUp->Rprev(), e, true);
            return true;
        }
        // Split one or both edges at the event; ConnectEndVertex finishes.
        if (EdgeSide(dstUp, event, &isect) >= 0)
        {
            RegionAbove(tess, regUp)->dirty = regUp->dirty = 1;
            Require(tess, tess->mesh->SplitEdge(eUp->sym));
            eUp->org->s = event->s;
            eUp->org->t = event->t;
        }
        if (EdgeSide(dstLo, event, &isect) <= 0)
        {
            regUp->dirty = regLo->dirty = 1;
            Require(tess, tess->mesh->SplitEdge(eLo->sym));
            eLo->org->s = event->s;
            eLo->org->t = event->t;
        }
        return false;
    }

    // General case: split both edges at a new vertex and queue it.
    Require(tess, tess->mesh->SplitEdge(eUp->sym));
    Require(tess, tess->mesh->SplitEdge(eLo->sym));
    Require(tess, tess->mesh->Splice(eLo->Oprev(), eUp));
    eUp->org->s = isect.s;
    eUp->org->t = isect.t;
    eUp->org->queueHandle = tess->eventQueue->Insert(eUp->org);
    if (eUp->org->queueHandle == kInvalidQueueHandle)
    {
        VertexEventQueue::Destroy(tess->eventQueue);
        tess->eventQueue = nullptr;
        tess->Abandon();
    }
    SetIntersectionAttributes(eUp->org, orgUp, dstUp, orgLo, dstLo);
    RegionAbove(tess, regUp)->dirty = regUp->dirty = regLo->dirty = 1;
    return false;
}

void RecheckDirtyRegions(PolygonTessellator* tess, SweepRegion* regUp)
{
    SweepRegion* regLo = RegionBelow(tess, regUp);
    for (;;)
    {
        // Find the lowest dirty region (working downwards).
        while (regLo->dirty)
        {
            regUp = regLo;
            regLo = RegionBelow(tess, regLo);
        }
        if (!regUp->dirty)
        {
            regLo = regUp;
            regUp = RawRegionAbove(regUp);
            if (regUp == nullptr || !regUp->dirty)
                return;
        }
        regUp->dirty = 0;
        HalfEdge* eUp = regUp->upperEdge;
        HalfEdge* eLo = regLo->upperEdge;

        if (eUp->Dst() != eLo->Dst())
        {
            if (CheckLeftEndOrder(tess, regUp))
            {
                // A temporary edge that the change made obsolete goes.
                if (regLo->temporary)
                {
                    RemoveRegion(tess, regLo);
                    Require(tess, tess->mesh->DeleteEdge(eLo));
                    regLo = RegionBelow(tess, regUp);
                    eLo = regLo->upperEdge;
                }
                else if (regUp->temporary)
                {
                    RemoveRegion(tess, regUp);
                    Require(tess, tess->mesh->DeleteEdge(eUp));
                    regUp = RegionAbove(tess, regLo);
                    eUp = regUp->upperEdge;
                }
            }
        }
        if (eUp->org != eLo->org)
        {
            if (eUp->Dst() != eLo->Dst() && !regUp->temporary && !regLo->temporary &&
                (eUp->Dst() == tess->currentEvent || eLo->Dst() == tess->currentEvent))
            {
                if (CheckIntersection(tess, regUp))
                    return;
            }
            else
            {
                CheckRightEndOrder(tess, regUp);
            }
        }
        if (eUp->org == eLo->org && eUp->Dst() == eLo->Dst())
        {
            // A loop of two edges: merge them.
            MergeWinding(eLo, eUp);
            RemoveRegion(tess, regUp);
            Require(tess, tess->mesh->DeleteEdge(eUp));
            regUp = RegionAbove(tess, regLo);
        }
    }
}

void ProcessEvent(PolygonTessellator* tess, MeshVertex* vEvent);

void ConnectEndVertex(PolygonTessellator* tess, SweepRegion* regUp, HalfEdge* eBottomLeft)
{
    HalfEdge* eTopLeft = eBottomLeft->onext;
    SweepRegion* regLo = RegionBelow(tess, regUp);
    HalfEdge* eUp = regUp->upperEdge;
    HalfEdge* eLo = regLo->upperEdge;
    bool degenerate = false;

    if (eUp->Dst() != eLo->Dst())
        CheckIntersection(tess, regUp);

    // The intersection check may have split edges at the event.
    if (SweepOrderEqual(eUp->org, tess->currentEvent))
    {
        Require(tess, tess->mesh->Splice(eTopLeft->Oprev(), eUp));
        regUp = RegionAboveSameOrigin(tess, regUp);
        if (regUp == nullptr)
            tess->Abandon();
        eTopLeft = RegionBelow(tess, regUp)->upperEdge;
        CloseLeftRegions(tess, RegionBelow(tess, regUp), regLo);
        degenerate = true;
    }
    if (SweepOrderEqual(eLo->org, tess->currentEvent))
    {
        Require(tess, tess->mesh->Splice(eBottomLeft, eLo->Oprev()));
        eBottomLeft = CloseLeftRegions(tess, regLo, nullptr);
        degenerate = true;
    }
    if (degenerate)
    {
        InsertRightEdges(tess, regUp, eBottomLeft->onext, eTopLeft, eTopLeft, true);
        return;
    }

    // Connect to the nearer of the two right ends with a temporary edge.
    HalfEdge* eNew = SweepOrderLessEqual(eLo->org, eUp->org) ? eLo->Oprev() : eUp;
    eNew = Require(tess, tess->mesh->ConnectEdges(eBottomLeft->Lprev(), eNew));
    InsertRightEdges(tess, regUp, eNew, eNew->onext, eNew->onext, false);
    eNew->sym->region->temporary = 1;
    RecheckDirtyRegions(tess, regUp);
}

void MergeOntoEdge(PolygonTessellator* tess, SweepRegion* regUp, MeshVertex* vEvent)
{
    HalfEdge* e = regUp->upperEdge;
    if (SweepOrderEqual(e->org, vEvent))
    {
        // The merged vertex is processed when it leaves the queue.
        Require(tess, tess->mesh->Splice(e, vEvent->edge));
        return;
    }
    if (!SweepOrderEqual(e->Dst(), vEvent))
    {
        // vEvent lies inside e: split e there.
        Require(tess, tess->mesh->SplitEdge(e->sym));
        if (regUp->temporary)
        {
            Require(tess, tess->mesh->DeleteEdge(e->onext));
            regUp->temporary = 0;
        }
        Require(tess, tess->mesh->Splice(vEvent->edge, e));
        ProcessEvent(tess, vEvent);
        return;
    }

    // vEvent coincides with e.dst, which was already processed.
    regUp = RegionAboveSameDestination(tess, regUp);
    SweepRegion* reg = RegionBelow(tess, regUp);
    HalfEdge* eTopRight = reg->upperEdge->sym;
    HalfEdge* eTopLeft = eTopRight->onext;
    HalfEdge* eLast = eTopLeft;
    if (reg->temporary)
    {
        RemoveRegion(tess, reg);
        Require(tess, tess->mesh->DeleteEdge(eTopRight));
        eTopRight = eTopLeft->Oprev();
    }
    Require(tess, tess->mesh->Splice(vEvent->edge, eTopRight));
    if (!EdgeRunsLeft(eTopLeft))
        eTopLeft = nullptr;
    InsertRightEdges(tess, regUp, eTopRight->onext, eLast, eTopLeft, true);
}

void ConnectIsolatedVertex(PolygonTessellator* tess, MeshVertex* vEvent)
{
    SweepRegion probe;
    probe.upperEdge = vEvent->edge->sym;
    SweepRegion* regUp = tess->dictionary->Search(&probe)->key;
    if (regUp == nullptr)
        return;
    // Degenerate input can leave no region below.
    SweepRegion* regLo = RawRegionBelow(regUp);
    if (regLo == nullptr)
        return;
    HalfEdge* eUp = regUp->upperEdge;
    HalfEdge* eLo = regLo->upperEdge;

    if (EdgeSide(eUp->Dst(), vEvent, eUp->org) == 0)
    {
        MergeOntoEdge(tess, regUp, vEvent);
        return;
    }

    // Connect to the rightmost processed vertex of either chain.
    SweepRegion* reg = SweepOrderLessEqual(eLo->Dst(), eUp->Dst()) ? regUp : regLo;
    if (regUp->inside || reg->temporary)
    {
        HalfEdge* eNew;
        if (reg == regUp)
            eNew = Require(tess, tess->mesh->ConnectEdges(vEvent->edge->sym, eUp->lnext));
        else
            eNew = Require(tess, tess->mesh->ConnectEdges(eLo->Dnext(), vEvent->edge))->sym;
        if (reg->temporary)
            ReplaceTemporaryEdge(tess, reg, eNew);
        else
            UpdateRegionWinding(tess, InsertRegionBelow(tess, regUp, eNew));
        ProcessEvent(tess, vEvent);
    }
    else
    {
        // Outside the polygon: no connection is needed.
        InsertRightEdges(tess, regUp, vEvent->edge, vEvent->edge, nullptr, true);
    }
}

void ProcessEvent(PolygonTessellator* tess, MeshVertex* vEvent)
{
    tess->currentEvent = vEvent;

    HalfEdge* e = vEvent->edge;
    while (e->region == nullptr)
    {
        e = e->onext;
        if (e == vEvent->edge)
        {
            // No processed edge touches vEvent.
            ConnectIsolatedVertex(tess, vEvent);
            return;
        }
    }

    SweepRegion* regUp = RegionAboveSameOrigin(tess, e->region);
    if (regUp == nullptr)
        tess->Abandon();
    SweepRegion* reg = RegionBelow(tess, regUp);
    HalfEdge* eTopLeft = reg->upperEdge;
    HalfEdge* eBottomLeft = CloseLeftRegions(tess, reg, nullptr);

    if (eBottomLeft->onext == eTopLeft)
        ConnectEndVertex(tess, regUp, eBottomLeft);
    else
        InsertRightEdges(tess, regUp, eBottomLeft->onext, eTopLeft, eTopLeft, true);
}

void InsertSentinel(PolygonTessellator* tess, float smin, float smax, float t)
{
    SweepRegion* reg = static_cast<SweepRegion*>(tess->regionPool->Alloc());
    if (reg == nullptr)
        tess->Abandon();
    HalfEdge* e = Require(tess, tess->mesh->MakeEdge());
    e->org->s = smax;
    e->org->t = t;
    e->Dst()->s = smin;
    e->Dst()->t = t;
    tess->currentEvent = e->Dst();

    reg->upperEdge = e;
    reg->windingNumber = 0;
    reg->inside = 0;
    reg->temporary = 0;
    reg->sentinel = 1;
    reg->dirty = 0;
    reg->node = tess->dictionary->Insert(reg);
    if (reg->node == nullptr)
        tess->Abandon();
}

void InitEdgeDictionary(PolygonTessellator* tess)
{
    tess->dictionary = SweepDictionary::Create(&tess->allocator, tess, RegionOrderLessEqual);
    if (tess->dictionary == nullptr)
        tess->Abandon();

    float w = tess->bmaxS - tess->bminS;
    float h = tess->bmaxT - tess->bminT;
    float dw = w > 0 ? w : 0.01f;
    float dh = h > 0 ? h : 0.01f;
    float smin = static_cast<float>(static_cast<double>(tess->bminS) - dw);
    float smax = static_cast<float>(static_cast<double>(tess->bmaxS) + dw);
    float tmin = static_cast<float>(static_cast<double>(tess->bminT) - dh);
    float tmax = static_cast<float>(static_cast<double>(tess->bmaxT) + dh);

    InsertSentinel(tess, smin, smax, tmin);
    InsertSentinel(tess, smin, smax, tmax);
}

void DoneEdgeDictionary(PolygonTessellator* tess)
{
    SweepRegion* reg;
    while ((reg = tess->dictionary->Minimum()->key) != nullptr)
    {
        // At most one temporary region besides the two sentinels is left.
        RemoveRegion(tess, reg);
    }
    SweepDictionary::Destroy(&tess->allocator, tess->dictionary);
    tess->dictionary = nullptr;
}

void RemoveDegenerateEdges(PolygonTessellator* tess)
{
    HalfEdge* eHead = &tess->mesh->edgeHead;
    HalfEdge* eNext;
    for (HalfEdge* e = eHead->next; e != eHead; e = eNext)
    {
        eNext = e->next;
        HalfEdge* eLnext = e->lnext;

        if (SweepOrderEqual(e->org, e->Dst()) && e->lnext->lnext != e)
        {
            // A zero-length edge in a contour of at least three edges.
            Require(tess, tess->mesh->Splice(eLnext, e));
            Require(tess, tess->mesh->DeleteEdge(e));
            e = eLnext;
            eLnext = e->lnext;
        }
        if (eLnext->lnext == e)
        {
            // A contour of one or two edges.
            if (eLnext != e)
            {
                if (eLnext == eNext || eLnext == eNext->sym)
                    eNext = eNext->next;
                Require(tess, tess->mesh->DeleteEdge(eLnext));
            }
            if (e == eNext || e == eNext->sym)
                eNext = eNext->next;
            Require(tess, tess->mesh->DeleteEdge(e));
        }
    }
}

bool InitPriorityQueue(PolygonTessellator* tess)
{
    int32_t vertexCount = 0;
    MeshVertex* vHead = &tess->mesh->vertexHead;
    for (MeshVertex* v = vHead->next; v != vHead; v = v->next)
        ++vertexCount;
    int32_t extra = tess->allocator.extraVertices > 8 ? tess->allocator.extraVertices : 8;
    tess->eventQueue = VertexEventQueue::Create(&tess->allocator, vertexCount + extra);
    if (tess->eventQueue == nullptr)
        return false;

    for (MeshVertex* v = vHead->next; v != vHead; v = v->next)
    {
        v->queueHandle = tess->eventQueue->Insert(v);
        if (v->queueHandle == kInvalidQueueHandle)
        {
            VertexEventQueue::Destroy(tess->eventQueue);
            tess->eventQueue = nullptr;
            return false;
        }
    }
    if (!tess->eventQueue->Init())
    {
        VertexEventQueue::Destroy(tess->eventQueue);
        tess->eventQueue = nullptr;
        return false;
    }
    return true;
}

bool RemoveDegenerateFaces(PolygonTessellator* tess)
{
    HalfEdgeMesh* mesh = tess->mesh;
    MeshFace* fNext;
    for (MeshFace* f = mesh->faceHead.next; f != &mesh->faceHead; f = fNext)
    {
        fNext = f->next;
        HalfEdge* e = f->edge;
        if (e->lnext->lnext == e)
        {
            // A face of two edges.
            MergeWinding(e->onext, e);
            if (!mesh->DeleteEdge(e))
                return false;
        }
    }
    return true;
}
} // namespace

bool SweepContours(PolygonTessellator* tess)
{
    RemoveDegenerateEdges(tess);
    if (!InitPriorityQueue(tess))
        return false;
    InitEdgeDictionary(tess);

    MeshVertex* v;
    while ((v = tess->eventQueue->ExtractMin()) != nullptr)
    {
        for (;;)
        {
            MeshVertex* vNext = tess->eventQueue->Minimum();
            if (vNext == nullptr || !SweepOrderEqual(vNext, v))
                break;
            // Coincident vertices merge before they are processed.
            vNext = tess->eventQueue->ExtractMin();
            Require(tess, tess->mesh->Splice(v->edge, vNext->edge));
        }
        ProcessEvent(tess, v);
    }

    DoneEdgeDictionary(tess);
    VertexEventQueue::Destroy(tess->eventQueue);
    tess->eventQueue = nullptr;

    if (!RemoveDegenerateFaces(tess))
        return false;
    return true;
}

bool TriangulateMonotoneFace(PolygonTessellator* tess, MeshFace* face)
{
    HalfEdgeMesh* mesh = tess->mesh;
    HalfEdge* up = face->edge;

    // Find the rightmost vertex: up.org.
    while (SweepOrderLessEqual(up->Dst(), up->org))
        up = up->Lprev();
    while (SweepOrderLessEqual(up->org, up->Dst()))
        up = up->lnext;
    HalfEdge* lo = up->Lprev();

    while (up->lnext != lo)
    {
        if (SweepOrderLessEqual(up->Dst(), lo->org))
        {
            // up.dst is on the left: make triangles from lo.org.
            while (lo->lnext != up && (EdgeRunsLeft(lo->lnext) || EdgeSide(lo->org, lo->Dst(), lo->lnext->Dst()) <= 0))
            {
                HalfEdge* tempHalfEdge = mesh->ConnectEdges(lo->lnext, lo);
                if (tempHalfEdge == nullptr)
                    return false;
                lo = tempHalfEdge->sym;
            }
            lo = lo->Lprev();
        }
        else
        {
            // lo.org is on the left.
            while (lo->lnext != up &&
                   (EdgeRunsRight(up->Lprev()) || EdgeSide(up->Dst(), up->org, up->Lprev()->org) >= 0))
            {
                HalfEdge* tempHalfEdge = mesh->ConnectEdges(up, up->Lprev());
                if (tempHalfEdge == nullptr)
                    return false;
                up = tempHalfEdge->sym;
            }
            up = up->lnext;
        }
    }

    // The rest is a fan from the leftmost vertex.
    while (lo->lnext->lnext != up)
    {
        HalfEdge* tempHalfEdge = mesh->ConnectEdges(lo->lnext, lo);
        if (tempHalfEdge == nullptr)
            return false;
        lo = tempHalfEdge->sym;
    }
    return true;
}
