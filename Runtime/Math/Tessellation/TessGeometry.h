#pragma once

#include "Runtime/Math/Tessellation/HalfEdgeMesh.h"

// Predicates of the sweep, on the projected (s, t) of vertices only.
inline bool SweepOrderLessEqual(const MeshVertex* u, const MeshVertex* v)
{
    return u->s < v->s || (u->s == v->s && u->t <= v->t);
}

inline bool SweepOrderEqual(const MeshVertex* u, const MeshVertex* v)
{
    return u->s == v->s && u->t == v->t;
}

inline bool TransposedOrderLessEqual(const MeshVertex* u, const MeshVertex* v)
{
    return u->t < v->t || (u->t == v->t && u->s <= v->s);
}

inline bool EdgeRunsLeft(const HalfEdge* e)
{
    return SweepOrderLessEqual(e->Dst(), e->org);
}

inline bool EdgeRunsRight(const HalfEdge* e)
{
    return SweepOrderLessEqual(e->org, e->Dst());
}

inline float L1Distance(const MeshVertex* u, const MeshVertex* v)
{
    float ds = u->s - v->s;
    float dt = u->t - v->t;
    return (ds < 0 ? -ds : ds) + (dt < 0 ? -dt : dt);
}

// For u <= v <= w in sweep order: the signed vertical distance of v above uw.
float EdgeDistance(const MeshVertex* u, const MeshVertex* v, const MeshVertex* w);
// The sign of EdgeDistance, cheaper.
float EdgeSide(const MeshVertex* u, const MeshVertex* v, const MeshVertex* w);
float EdgeDistanceTransposed(const MeshVertex* u, const MeshVertex* v, const MeshVertex* w);
float EdgeSideTransposed(const MeshVertex* u, const MeshVertex* v, const MeshVertex* w);
bool IsCounterClockwise(const MeshVertex* u, const MeshVertex* v, const MeshVertex* w);

// Writes the s and t of the intersection of o1d1 and o2d2 into v.
void IntersectEdges(const MeshVertex* o1, const MeshVertex* d1, const MeshVertex* o2, const MeshVertex* d2,
                    MeshVertex* v);
