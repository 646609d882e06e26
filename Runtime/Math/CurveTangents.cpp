#include "Runtime/Math/CurveTangents.h"

#include "Runtime/Math/MathConstants.h"
#include "Runtime/Math/Rotations.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kTangentTimeEpsilon = 1e-5f;

template<class T> inline float* C(T& v)
{
    return CurveValueTraits<T>::Components(v);
}
template<class T> inline const float* C(const T& v)
{
    return CurveValueTraits<T>::Components(v);
}
template<class T> constexpr int kCount = CurveValueTraits<T>::kComponentCount;

inline float GuardedSlope(float dv, float dt)
{
    return std::fabs(dt) > kTangentTimeEpsilon ? dv / dt : 0.0f;
}

// The slope of key i from its neighbours, in one component: the end keys take
// their one segment unguarded (keys never share a time), middle keys the
// weighted sum of the guarded incoming and outgoing slopes.
template<class T>
float NeighbourSlope(const AnimationCurveT<T>& curve, int i, int c, float incomingWeight, float outgoingWeight)
{
    const int n = curve.GetKeyCount();
    const KeyframeT<T>& key = curve.GetKey(i);
    if (i == 0)
    {
        const KeyframeT<T>& next = curve.GetKey(1);
        return (C(next.value)[c] - C(key.value)[c]) / (next.time - key.time);
    }
    if (i == n - 1)
    {
        const KeyframeT<T>& prev = curve.GetKey(n - 2);
        return (C(key.value)[c] - C(prev.value)[c]) / (key.time - prev.time);
    }
    const KeyframeT<T>& prev = curve.GetKey(i - 1);
    const KeyframeT<T>& next = curve.GetKey(i + 1);
    const float incoming = GuardedSlope(C(key.value)[c] - C(prev.value)[c], key.time - prev.time);
    const float outgoing = GuardedSlope(C(next.value)[c] - C(key.value)[c], next.time - key.time);
    return incomingWeight * incoming + outgoingWeight * outgoing;
}

template<class T>
void SetSmoothSlope(AnimationCurveT<T>& curve, int i, float incomingWeight = 0.5f, float outgoingWeight = 0.5f)
{
    KeyframeT<T>& key = curve.GetKey(i);
    for (int c = 0; c < kCount<T>; ++c)
    {
        const float slope = NeighbourSlope(curve, i, c, incomingWeight, outgoingWeight);
        C(key.inSlope)[c] = slope;
        C(key.outSlope)[c] = slope;
    }
    curve.InvalidateCache();
}

template<class T> void SmoothEveryKey(AnimationCurveT<T>& curve)
{
    if (curve.GetKeyCount() < 2)
        return;
    for (int i = 0; i < curve.GetKeyCount(); ++i)
        SetSmoothSlope(curve, i);
}

// Into [-180, 180): an Euler step across the seam counts the short way.
inline float WrapDegrees(float d)
{
    return d + 180.0f - 360.0f * std::floor((d + 180.0f) / 360.0f) - 180.0f;
}

Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    const float length = Magnitude(q);
    if (length < math::kEpsilon)
        return Quaternionf::identity();
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

Vector3f ToEulerDegrees(const Quaternionf& q, RotationOrder order)
{
    return QuaternionToEuler(q, order) * math::kRadToDeg;
}

RotationOrder ClampedOrder(int order)
{
    return (order >= 0 && order < kRotationOrderCount) ? RotationOrder(order) : kOrderZXY;
}

template<class T, int N> void SplitIntoComponentCurves(const AnimationCurveT<T>& source, AnimationCurve* curves[N])
{
    const int n = source.GetKeyCount();
    for (int c = 0; c < N; ++c)
    {
        AnimationCurve& target = *curves[c];
        if (!target.GetKeys().resize_uninitialized(size_t(n)))
            continue;
        for (int j = 0; j < n; ++j)
        {
            const KeyframeT<T>& key = source.GetKey(j);
            target.GetKey(j) = Keyframe(key.time, C(key.value)[c], C(key.inSlope)[c], C(key.outSlope)[c]);
        }
        target.SetPreInfinity(source.GetPreInfinity());
        target.SetPostInfinity(source.GetPostInfinity());
        target.InvalidateCache();
        target.SetRotationOrder(source.GetRotationOrder());
    }
}
} // namespace

void SmoothKeyTangent(AnimationCurve& curve, int index)
{
    if (curve.GetKeyCount() < 2 || index < 0 || index >= curve.GetKeyCount())
        return;
    SetSmoothSlope(curve, index);
}

void SmoothTangents(AnimationCurve& curve, int index, float weight)
{
    if (curve.GetKeyCount() < 2 || index < 0 || index >= curve.GetKeyCount())
        return;
    SetSmoothSlope(curve, index, (1.0f + weight) * 0.5f, (1.0f - weight) * 0.5f);
}

void SmoothKeyTangentClamped(AnimationCurve& curve, int index, float weight)
{
    const int n = curve.GetKeyCount();
    if (n < 2 || index < 0 || index >= n)
        return;
    Keyframe& key = curve.GetKey(index);
    if (index == 0 || index == n - 1)
    {
        key.inSlope = 0.0f;
        key.outSlope = 0.0f;
        curve.InvalidateCache();
        return;
    }
    const Keyframe& prev = curve.GetKey(index - 1);
    const Keyframe& next = curve.GetKey(index + 1);
    const float dtIn = key.time - prev.time;
    const float dtOut = next.time - key.time;
    const float dvIn = key.value - prev.value;
    const float dvOut = next.value - key.value;
    const float slopeIn = GuardedSlope(dvIn, dtIn);
    const float slopeOut = GuardedSlope(dvOut, dtOut);
    const float slopeAverage = GuardedSlope(dvIn + dvOut, dtIn + dtOut);

    float slope = 0.0f;
    if ((slopeIn > 0.0f && slopeOut > 0.0f) || (slopeIn < 0.0f && slopeOut < 0.0f))
    {
        const float G = (1.0f + weight) * 0.5f * (dvIn + dvOut);
        const float E = (1.0f - weight) * 0.5f * (dvIn + dvOut);
        if (std::fabs(dvIn) >= std::fabs(G))
        {
            const float r = std::fabs(E) > kTangentTimeEpsilon ? (dvIn - G) / E : 0.0f;
            slope = (1.0f - r) * slopeAverage;
        }
        else if (std::fabs(E) > std::fabs(dvIn))
        {
            slope = std::fabs(E) > kTangentTimeEpsilon ? dvIn / E * slopeAverage : 0.0f;
        }
        else
        {
            slope = slopeAverage;
        }
    }
    key.inSlope = slope;
    key.outSlope = slope;
    curve.InvalidateCache();
}

int AddKeySmoothTangents(AnimationCurve& curve, float time, float value)
{
    const int k = curve.AddKey(Keyframe(time, value));
    if (k < 0)
        return -1;
    if (k > 0)
        SmoothKeyTangent(curve, k - 1);
    if (curve.GetKeyCount() >= 2)
        SetSmoothSlope(curve, k);
    if (k + 1 < curve.GetKeyCount())
        SmoothKeyTangent(curve, k + 1);
    return k;
}

int MoveKey(AnimationCurve& curve, int index, const Keyframe& key)
{
    return curve.MoveKey(index, key);
}

int MoveKeySimple(AnimationCurve& curve, int index, const Keyframe& key)
{
    const int n = curve.GetKeyCount();
    if (index < 0 || index >= n)
        return -1;
    const bool afterPrevious = index == 0 || key.time > curve.GetKey(index - 1).time;
    const bool beforeNext = index == n - 1 || key.time < curve.GetKey(index + 1).time;
    if (afterPrevious && beforeNext)
    {
        curve.GetKey(index) = key;
        curve.InvalidateCache();
        return index;
    }
    curve.RemoveKeys(index, index + 1);
    return curve.AddKey(key);
}

void HermiteBasis(double s, double& h00, double& h10, double& h11, double& h01)
{
    const double s2 = s * s;
    const double s3 = s2 * s;
    h00 = 2.0 * s3 - 3.0 * s2 + 1.0;
    h10 = s3 - 2.0 * s2 + s;
    h11 = s3 - s2;
    h01 = -2.0 * s3 + 3.0 * s2;
}

void QuaternionCurveToComponentCurves(const AnimationCurveT<Quaternionf>& source, AnimationCurve* curves[4])
{
    SplitIntoComponentCurves<Quaternionf, 4>(source, curves);
}

void Vector3CurveToComponentCurves(const AnimationCurveT<Vector3f>& source, AnimationCurve* curves[3])
{
    SplitIntoComponentCurves<Vector3f, 3>(source, curves);
}

void EnsureQuaternionContinuity(AnimationCurve* x, AnimationCurve* y, AnimationCurve* z, AnimationCurve* w)
{
    if (x == nullptr || y == nullptr || z == nullptr || w == nullptr)
        return;
    const int n = x->GetKeyCount();
    if (n == 0 || y->GetKeyCount() != n || z->GetKeyCount() != n || w->GetKeyCount() != n)
        return;
    AnimationCurve* curves[4] = {x, y, z, w};
    float previous[4];
    for (int c = 0; c < 4; ++c)
        previous[c] = curves[c]->GetKey(n - 1).value;
    for (int j = 0; j < n; ++j)
    {
        float dot = 0.0f;
        for (int c = 0; c < 4; ++c)
            dot += previous[c] * curves[c]->GetKey(j).value;
        for (int c = 0; c < 4; ++c)
        {
            if (dot < 0.0f)
                curves[c]->GetKey(j).value = -curves[c]->GetKey(j).value;
            previous[c] = curves[c]->GetKey(j).value;
        }
    }
    for (AnimationCurve* curve : curves)
        SmoothEveryKey(*curve);
}

void QuaternionCurveEnsureContinuity(AnimationCurveT<Quaternionf>& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0 || !curve.HasFiniteRange())
        return;
    Quaternionf previous = curve.GetKey(n - 1).value;
    for (int j = 0; j < n; ++j)
    {
        KeyframeT<Quaternionf>& key = curve.GetKey(j);
        if (Dot(previous, key.value) < 0.0f)
        {
            key.value = -key.value;
            key.inSlope = -key.inSlope;
            key.outSlope = -key.outSlope;
        }
        previous = key.value;
    }
    curve.InvalidateCache();
}

void QuaternionCurveEnsureContinuitySmooth(AnimationCurveT<Quaternionf>& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0 || !curve.HasFiniteRange())
        return;
    Quaternionf previous = curve.GetKey(n - 1).value;
    for (int j = 0; j < n; ++j)
    {
        KeyframeT<Quaternionf>& key = curve.GetKey(j);
        if (Dot(previous, key.value) < 0.0f)
            key.value = -key.value;
        previous = key.value;
    }
    SmoothEveryKey(curve);
    curve.InvalidateCache();
}

void QuaternionCurveToEulerCurves(const AnimationCurveT<Quaternionf>& source, AnimationCurve& x, AnimationCurve& y,
                                  AnimationCurve& z)
{
    const int n = source.GetKeyCount();
    AnimationCurve* curves[3] = {&x, &y, &z};
    for (AnimationCurve* curve : curves)
    {
        if (!curve->GetKeys().resize_uninitialized(size_t(n)))
            return;
    }
    const RotationOrder order = ClampedOrder(source.GetRotationOrder());
    for (int i = 0; i < n; ++i)
    {
        const KeyframeT<Quaternionf>& key = source.GetKey(i);
        const Vector3f e0 = ToEulerDegrees(NormalizedOrIdentity(key.value), order);
        // A single key has no neighbour to measure a slope against: flat tangents.
        float slopes[2][3] = {{0, 0, 0}, {0, 0, 0}};
        if (n >= 2)
        {
            const float dtIn =
                i == 0 ? source.GetKey(1).time - source.GetKey(0).time : key.time - source.GetKey(i - 1).time;
            const float dtOut =
                i == n - 1 ? key.time - source.GetKey(i - 1).time : source.GetKey(i + 1).time - key.time;
            const Vector3f eIn = ToEulerDegrees(NormalizedOrIdentity(key.value + key.inSlope * (dtIn / 3.0f)), order);
            const Vector3f eOut =
                ToEulerDegrees(NormalizedOrIdentity(key.value + key.outSlope * (dtOut / 3.0f)), order);
            for (int c = 0; c < 3; ++c)
            {
                slopes[0][c] = WrapDegrees(eIn[c] - e0[c]) * 3.0f / dtIn;
                slopes[1][c] = WrapDegrees(eOut[c] - e0[c]) * 3.0f / dtOut;
            }
        }
        for (int c = 0; c < 3; ++c)
            curves[c]->GetKey(i) = Keyframe(key.time, e0[c], slopes[0][c], slopes[1][c]);
    }
    for (AnimationCurve* curve : curves)
    {
        curve->SetPreInfinity(source.GetPreInfinity());
        curve->SetPostInfinity(source.GetPostInfinity());
        curve->SetRotationOrder(source.GetRotationOrder());
        curve->InvalidateCache();
    }
}

Quaternionf EvaluateEulerCurves(AnimationCurve& x, AnimationCurve& y, AnimationCurve& z, float time)
{
    const Vector3f euler(x.Evaluate(time) * math::kDegToRad, y.Evaluate(time) * math::kDegToRad,
                         z.Evaluate(time) * math::kDegToRad);
    return EulerToQuaternion(euler, ClampedOrder(x.GetRotationOrder()));
}

void EulerCurvesToQuaternionCurve(AnimationCurve& x, AnimationCurve& y, AnimationCurve& z,
                                  AnimationCurveT<Quaternionf>& target)
{
    const Quaternionf zero(0.0f, 0.0f, 0.0f, 0.0f);
    AnimationCurve* curves[3] = {&x, &y, &z};
    for (AnimationCurve* curve : curves)
    {
        for (int i = 0; i < curve->GetKeyCount(); ++i)
            target.AddKey(KeyframeT<Quaternionf>(curve->GetKey(i).time, zero));
    }
    const int n = target.GetKeyCount();
    for (int i = 0; i < n; ++i)
        target.GetKey(i).value = EvaluateEulerCurves(x, y, z, target.GetKey(i).time);
    for (int i = 0; i + 1 < n; ++i)
    {
        KeyframeT<Quaternionf>& a = target.GetKey(i);
        KeyframeT<Quaternionf>& b = target.GetKey(i + 1);
        const float dt = b.time - a.time;
        const Quaternionf nearA = EvaluateEulerCurves(x, y, z, 0.999f * a.time + 0.001f * b.time);
        const Quaternionf nearB = EvaluateEulerCurves(x, y, z, 0.001f * a.time + 0.999f * b.time);
        a.outSlope = (nearA - a.value) * (1000.0f / dt);
        b.inSlope = (b.value - nearB) * (1000.0f / dt);
    }
    target.SetPreInfinity(x.GetPreInfinity());
    target.SetPostInfinity(x.GetPostInfinity());
    target.InvalidateCache();
    QuaternionCurveEnsureContinuity(target);
}
