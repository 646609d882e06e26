#include "Runtime/Math/Tessellation/TessGeometry.h"

float EdgeDistance(const MeshVertex* u, const MeshVertex* v, const MeshVertex* w)
{
    float gapL = v->s - u->s;
    float gapR = w->s - v->s;
    if (gapL + gapR > 0)
    {
        if (gapL < gapR)
            return (v->t - u->t) + (u->t - w->t) * (gapL / (gapL + gapR));
        return (v->t - w->t) + (w->t - u->t) * (gapR / (gapL + gapR));
    }
    return 0;
}

float EdgeSide(const MeshVertex* u, const MeshVertex* v, const MeshVertex* w)
{
    float gapL = v->s - u->s;
    float gapR = w->s - v->s;
    if (gapL + gapR > 0)
        return (v->t - w->t) * gapL + (v->t - u->t) * gapR;
    return 0;
}

float EdgeDistanceTransposed(const MeshVertex* u, const MeshVertex* v, const MeshVertex* w)
{
    float gapL = v->t - u->t;
    float gapR = w->t - v->t;
    if (gapL + gapR > 0)
    {
        if (gapL < gapR)
            return (v->s - u->s) + (u->s - w->s) * (gapL / (gapL + gapR));
        return (v->s - w->s) + (w->s - u->s) * (gapR / (gapL + gapR));
    }
    return 0;
}

float EdgeSideTransposed(const MeshVertex* u, const MeshVertex* v, const MeshVertex* w)
{
    float gapL = v->t - u->t;
    float gapR = w->t - v->t;
    if (gapL + gapR > 0)
        return (v->s - w->s) * gapL + (v->s - u->s) * gapR;
    return 0;
}

bool IsCounterClockwise(const MeshVertex* u, const MeshVertex* v, const MeshVertex* w)
{
    return u->s * (v->t - w->t) + v->s * (w->t - u->t) + w->s * (u->t - v->t) >= 0;
}

namespace
{
// Always lies between x and y, however a and b compare.
float InterpolateStable(float a, float x, float b, float y)
{
    a = a < 0 ? 0 : a;
    b = b < 0 ? 0 : b;
    if (a <= b)
    {
        if (b == 0)
            return (x + y) / 2;
        return x + (y - x) * (a / (a + b));
    }
    return y + (x - y) * (b / (a + b));
}

template<typename T> void Swap(T& a, T& b)
{
    T t = a;
    a = b;
    b = t;
}
} // namespace

void IntersectEdges(const MeshVertex* o1, const MeshVertex* d1, const MeshVertex* o2, const MeshVertex* d2,
                    MeshVertex* v)
{
    float z1, z2;

    // Sort so that o1 <= d1, o2 <= d2 and o1 <= o2 in sweep order.
    if (!SweepOrderLessEqual(o1, d1))
        Swap(o1, d1);
    if (!SweepOrderLessEqual(o2, d2))
        Swap(o2, d2);
    if (!SweepOrderLessEqual(o1, o2))
    {
        Swap(o1, o2);
        Swap(d1, d2);
    }

    if (!SweepOrderLessEqual(o2, d1))
    {
        // No overlap in s: best effort.
        v->s = (o2->s + d1->s) / 2;
    }
    else if (SweepOrderLessEqual(d1, d2))
    {
        z1 = EdgeDistance(o1, o2, d1);
        z2 = EdgeDistance(o2, d1, d2);
        if (z1 + z2 < 0)
        {
            z1 = -z1;
            z2 = -z2;
        }
        v->s = InterpolateStable(z1, o2->s, z2, d1->s);
    }
    else
    {
        z1 = EdgeSide(o1, o2, d1);
        z2 = -EdgeSide(o1, d2, d1);
        if (z1 + z2 < 0)
        {
            z1 = -z1;
            z2 = -z2;
        }
        v->s = InterpolateStable(z1, o2->s, z2, d2->s);
    }

    // The same in t, with the transposed order.
    if (!TransposedOrderLessEqual(o1, d1))
        Swap(o1, d1);
    if (!TransposedOrderLessEqual(o2, d2))
        Swap(o2, d2);
    if (!TransposedOrderLessEqual(o1, o2))
    {
        Swap(o1, o2);
        Swap(d1, d2);
    }

    if (!TransposedOrderLessEqual(o2, d1))
    {
        v->t = (o2->t + d1->t) / 2;
    }
    else if (TransposedOrderLessEqual(d1, d2))
    {
        z1 = EdgeDistanceTransposed(o1, o2, d1);
        z2 = EdgeDistanceTransposed(o2, d1, d2);
        if (z1 + z2 < 0)
        {
            z1 = -z1;
            z2 = -z2;
        }
        v->t = InterpolateStable(z1, o2->t, z2, d1->t);
    }
    else
    {
        z1 = EdgeSideTransposed(o1, o2, d1);
        z2 = -EdgeSideTransposed(o1, d2, d1);
        if (z1 + z2 < 0)
        {
            z1 = -z1;
            z2 = -z2;
        }
        v->t = InterpolateStable(z1, o2->t, z2, d2->t);
    }
}
