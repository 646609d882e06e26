#include "Runtime/Math/CurveKeyUtilities.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kKeyMatchTolerance = 2e-6f;
constexpr float kClipKeyTolerance = 0.001f;

template<class T> inline float* C(T& v)
{
    return CurveValueTraits<T>::Components(v);
}
template<class T> inline const float* C(const T& v)
{
    return CurveValueTraits<T>::Components(v);
}
template<class T> constexpr int kCount = CurveValueTraits<T>::kComponentCount;

struct HermiteWeights
{
    float h00, h10, h11, h01;
};

HermiteWeights HermiteAt(float s)
{
    const float s2 = s * s;
    const float s3 = s2 * s;
    return HermiteWeights{2.0f * s3 - 3.0f * s2 + 1.0f, s3 - 2.0f * s2 + s, s3 - s2, -2.0f * s3 + 3.0f * s2};
}

HermiteWeights HermiteDerivativeAt(float s)
{
    const float s2 = s * s;
    return HermiteWeights{6.0f * s2 - 6.0f * s, 3.0f * s2 - 4.0f * s + 1.0f, 3.0f * s2 - 2.0f * s,
                          -6.0f * s2 + 6.0f * s};
}

// Nearer of keys lowerBound - 1 and lowerBound to time, the earlier on a tie.
template<class T> int NearestKeyIndex(const AnimationCurveT<T>& curve, float time)
{
    const int n = curve.GetKeyCount();
    int bound = 0;
    while (bound < n && curve.GetKey(bound).time < time)
        ++bound;
    if (bound >= n)
        return n - 1;
    const int before = std::max(bound - 1, 0);
    return std::fabs(time - curve.GetKey(before).time) <= std::fabs(time - curve.GetKey(bound).time) ? before : bound;
}
} // namespace

template<class T> T HermiteInterpolateSegment(const KeyframeT<T>& lhs, const KeyframeT<T>& rhs, float time)
{
    const float dt = rhs.time - lhs.time;
    float s = 0.0f;
    float tangentScale = 0.0f;
    if (dt != 0.0f)
    {
        s = (time - lhs.time) / dt;
        tangentScale = dt;
    }
    const HermiteWeights h = HermiteAt(s);
    T result;
    for (int c = 0; c < kCount<T>; ++c)
    {
        const float m0 = C(lhs.outSlope)[c] * tangentScale;
        const float m1 = C(rhs.inSlope)[c] * tangentScale;
        C(result)[c] = h.h00 * C(lhs.value)[c] + h.h10 * m0 + h.h11 * m1 + h.h01 * C(rhs.value)[c];
    }
    return result;
}

template<class T> KeyframeT<T> SegmentKeyAtTime(const KeyframeT<T>& lhs, const KeyframeT<T>& rhs, float time)
{
    bool flat = true;
    for (int c = 0; c < kCount<T>; ++c)
    {
        flat = flat && C(lhs.value)[c] == C(rhs.value)[c] && C(lhs.inSlope)[c] == 0.0f && C(lhs.outSlope)[c] == 0.0f;
    }
    if (flat)
    {
        KeyframeT<T> copy = lhs;
        copy.time = time;
        return copy;
    }

    const float dt = rhs.time - lhs.time;
    const float s = (time - lhs.time) / dt;
    if (s < -1e-5f)
        return KeyframeT<T>(time, lhs.value);
    if (s > 1.00001f)
        return KeyframeT<T>(time, rhs.value);

    const HermiteWeights h = HermiteAt(s);
    const HermiteWeights d = HermiteDerivativeAt(s);
    T value, slope;
    for (int c = 0; c < kCount<T>; ++c)
    {
        const float m0 = C(lhs.outSlope)[c] * dt;
        const float m1 = C(rhs.inSlope)[c] * dt;
        const float v0 = C(lhs.value)[c];
        const float v1 = C(rhs.value)[c];
        // A segment too short to divide by gets the slope of about 1e-5 degrees over 1.7e-7 seconds.
        C(slope)[c] = dt > 1.7453293e-7f ? (d.h00 * v0 + d.h10 * m0 + d.h11 * m1 + d.h01 * v1) / dt : 5729578.0f;
        C(value)[c] = h.h00 * v0 + h.h10 * m0 + h.h11 * m1 + h.h01 * v1;
    }
    ApplySteppedSlope(lhs, rhs, slope);
    ApplySteppedValue(lhs, rhs, value);
    return KeyframeT<T>(time, value, slope, slope);
}

template<class T>
void FitSegmentTangents(KeyframeT<T>& lhs, KeyframeT<T>& rhs, const T& sampleA, const T& sampleB, float sA, float sB)
{
    const float dt = rhs.time - lhs.time;
    if (std::fabs(dt) < 1.1920929e-7f)
    {
        lhs.outSlope = CurveValueTraits<T>::Zero();
        rhs.inSlope = CurveValueTraits<T>::Zero();
        return;
    }
    auto basis = [](double s, double& h00, double& h10, double& h11, double& h01) {
        const double s2 = s * s, s3 = s2 * s;
        h00 = 2.0 * s3 - 3.0 * s2 + 1.0;
        h10 = s3 - 2.0 * s2 + s;
        h11 = s3 - s2;
        h01 = -2.0 * s3 + 3.0 * s2;
    };
    double a00, a10, a11, a01, b00, b10, b11, b01;
    basis(sA, a00, a10, a11, a01);
    basis(sB, b00, b10, b11, b01);
    const double K = a10 / a11 - b10 / b11;
    for (int c = 0; c < kCount<T>; ++c)
    {
        const double Ra = double(C(sampleA)[c]) - a00 * C(lhs.value)[c] - a01 * C(rhs.value)[c];
        const double Rb = double(C(sampleB)[c]) - b00 * C(lhs.value)[c] - b01 * C(rhs.value)[c];
        const double m0 = (Ra / a11 - Rb / b11) / K;
        const double m1 = (Ra - m0 * a10) / a11;
        C(lhs.outSlope)[c] = float(m0 / dt);
        C(rhs.inSlope)[c] = float(m1 / dt);
    }
}

template<class T> void SmoothKeyTangentWithBias(AnimationCurveT<T>& curve, int index, float bias)
{
    const int n = curve.GetKeyCount();
    if (n < 2 || index < 0 || index >= n)
        return;
    const KeyframeT<T>& prev = curve.GetKey(index == 0 ? n - 2 : index - 1);
    const KeyframeT<T>& next = curve.GetKey(index == n - 1 ? 1 : index + 1);
    KeyframeT<T>& key = curve.GetKey(index);
    const float dtIn = key.time - prev.time;
    const float dtOut = next.time - key.time;
    for (int c = 0; c < kCount<T>; ++c)
    {
        const float incoming = std::fabs(dtIn) > 1e-5f ? (C(key.value)[c] - C(prev.value)[c]) / dtIn : 0.0f;
        const float outgoing = std::fabs(dtOut) > 1e-5f ? (C(next.value)[c] - C(key.value)[c]) / dtOut : 0.0f;
        const float slope = incoming * (1.0f + bias) * 0.5f + outgoing * (1.0f - bias) * 0.5f;
        C(key.inSlope)[c] = slope;
        C(key.outSlope)[c] = slope;
    }
    curve.InvalidateCache();
}

template<class T> void SmoothAllKeyTangents(AnimationCurveT<T>& curve)
{
    const int n = curve.GetKeyCount();
    if (n < 2)
        return;
    for (int i = 0; i < n; ++i)
    {
        KeyframeT<T>& key = curve.GetKey(i);
        for (int c = 0; c < kCount<T>; ++c)
        {
            float slope;
            if (i == 0 || i == n - 1)
            {
                const KeyframeT<T>& a = curve.GetKey(i == 0 ? 0 : n - 2);
                const KeyframeT<T>& b = curve.GetKey(i == 0 ? 1 : n - 1);
                slope = (C(b.value)[c] - C(a.value)[c]) / (b.time - a.time);
            }
            else
            {
                const KeyframeT<T>& prev = curve.GetKey(i - 1);
                const KeyframeT<T>& next = curve.GetKey(i + 1);
                const float dtIn = key.time - prev.time;
                const float dtOut = next.time - key.time;
                const float incoming = std::fabs(dtIn) > 1e-5f ? (C(key.value)[c] - C(prev.value)[c]) / dtIn : 0.0f;
                const float outgoing = std::fabs(dtOut) > 1e-5f ? (C(next.value)[c] - C(key.value)[c]) / dtOut : 0.0f;
                slope = 0.5f * incoming + 0.5f * outgoing;
            }
            C(key.inSlope)[c] = slope;
            C(key.outSlope)[c] = slope;
        }
        curve.InvalidateCache();
    }
}

template<class T> void AddLoopEndKey(AnimationCurveT<T>& curve, float time)
{
    if (curve.GetKeyCount() == 0 || !curve.HasFiniteRange())
        return;
    const KeyframeT<T> first = curve.GetKey(0);
    curve.AddKey(KeyframeT<T>(time, first.value, first.outSlope, first.outSlope));
    SmoothKeyTangentWithBias(curve, 0, 0.0f);
    SmoothKeyTangentWithBias(curve, curve.GetKeyCount() - 1, 0.0f);
}

void EnsureLastKeyQuaternionContinuity(AnimationCurveT<Quaternionf>& curve)
{
    const int n = curve.GetKeyCount();
    if (n < 2)
        return;
    Quaternionf& last = curve.GetKey(n - 1).value;
    if (Dot(curve.GetKey(n - 2).value, last) < 0.0f)
        last = -last;
    SmoothKeyTangentWithBias(curve, n - 1, 0.0f);
}

void SetSegmentLinearTangent(AnimationCurve& curve, int index)
{
    const int n = curve.GetKeyCount();
    if (n < 2 || index < 0 || index > n - 2)
        return;
    Keyframe& a = curve.GetKey(index);
    Keyframe& b = curve.GetKey(index + 1);
    const float slope = (a.value - b.value) / (a.time - b.time);
    a.outSlope = slope;
    b.inSlope = slope;
    curve.InvalidateCache();
}

void SetAllLinearTangents(AnimationCurve& curve)
{
    for (int i = 0; i + 1 < curve.GetKeyCount(); ++i)
        SetSegmentLinearTangent(curve, i);
}

template<class T>
void MergeComponentCurve(AnimationCurve& source, int component, AnimationCurveT<T>& target, const T& defaultValue)
{
    if (component < 0 || component >= kCount<T>)
        return;
    if (component == 0)
    {
        target.SetPreInfinity(source.GetPreInfinity());
        target.SetPostInfinity(source.GetPostInfinity());
    }

    const int sourceCount = source.GetKeyCount();
    if (target.GetKeyCount() == 0)
    {
        for (int i = 0; i < sourceCount; ++i)
        {
            const Keyframe& s = source.GetKey(i);
            KeyframeT<T> key(s.time, defaultValue);
            C(key.value)[component] = s.value;
            C(key.inSlope)[component] = s.inSlope;
            C(key.outSlope)[component] = s.outSlope;
            target.AddKey(key);
        }
        target.InvalidateCache();
        target.SetRotationOrder(source.GetRotationOrder());
        return;
    }

    // First a target key at every source key time, each lying on the target's shape.
    int hint = -1;
    for (int i = 0; i < sourceCount; ++i)
    {
        const float time = source.GetKey(i).time;
        if (target.GetKeyCount() >= 2 && target.HasFiniteRange())
        {
            const int segment = target.FindIndexWithHint(hint, time);
            hint = segment;
            const KeyframeT<T>& lhs = target.GetKey(segment);
            const KeyframeT<T>& rhs = target.GetKey(segment + 1);
            if (std::fabs(time - lhs.time) > kKeyMatchTolerance && std::fabs(time - rhs.time) > kKeyMatchTolerance)
            {
                if (target.AddKey(SegmentKeyAtTime(lhs, rhs, time)) >= 0)
                    hint = -1;
            }
        }
        else
        {
            KeyframeT<T> copy = target.GetKey(0);
            copy.time = time;
            if (target.AddKey(copy) >= 0)
                hint = -1;
        }
    }

    // Then the component from the source at every target key.
    hint = -1;
    const bool sourceSegments = sourceCount >= 2 && source.HasFiniteRange();
    for (int i = 0; i < target.GetKeyCount(); ++i)
    {
        KeyframeT<T>& key = target.GetKey(i);
        Keyframe value(key.time, 0.0f);
        if (sourceSegments)
        {
            const int segment = source.FindIndexWithHint(hint, key.time);
            hint = segment;
            const Keyframe& lhs = source.GetKey(segment);
            const Keyframe& rhs = source.GetKey(segment + 1);
            if (std::fabs(key.time - lhs.time) <= kKeyMatchTolerance)
                value = lhs;
            else if (std::fabs(key.time - rhs.time) <= kKeyMatchTolerance)
                value = rhs;
            else
                value = SegmentKeyAtTime(lhs, rhs, key.time);
        }
        else if (sourceCount == 1)
        {
            value.value = source.GetKey(0).value;
        }
        C(key.value)[component] = value.value;
        C(key.inSlope)[component] = value.inSlope;
        C(key.outSlope)[component] = value.outSlope;
    }
    target.InvalidateCache();
}

template<class T>
bool ClipCurve(const AnimationCurveT<T>& source, AnimationCurveT<T>& destination, float begin, float end)
{
    const int n = source.GetKeyCount();
    if (n == 0 || !source.HasFiniteRange())
        return false;
    const float first = source.GetKey(0).time;
    const float last = source.GetKey(n - 1).time;
    const float b = std::clamp(begin, first, last);
    const float e = std::clamp(end, first, last);
    int startIndex = NearestKeyIndex(source, b);
    int endIndex = NearestKeyIndex(source, e);
    if (std::fabs(b - e) <= kClipKeyTolerance)
        return false;

    dynamic_array<KeyframeT<T>> keys(kMemTempAlloc);
    if (!keys.reserve(size_t(std::max(endIndex - startIndex, 0)) + 3))
        return false;

    auto segmentKey = [&source, n](float time) {
        const int segment = std::max(source.FindIndex(time), 0);
        return SegmentKeyAtTime(source.GetKey(segment), source.GetKey(std::min(segment + 1, n - 1)), time);
    };

    if (std::fabs(b - source.GetKey(startIndex).time) <= kClipKeyTolerance)
    {
        keys.push_back(source.GetKey(startIndex));
        ++startIndex;
    }
    else
    {
        keys.push_back(segmentKey(b));
        if (b > source.GetKey(startIndex).time)
            ++startIndex;
    }

    KeyframeT<T> endKey;
    if (std::fabs(e - source.GetKey(endIndex).time) <= kClipKeyTolerance)
    {
        endKey = source.GetKey(endIndex);
    }
    else
    {
        endKey = segmentKey(e);
        if (e > source.GetKey(endIndex).time)
            ++endIndex;
    }
    for (int i = startIndex; i < endIndex; ++i)
        keys.push_back(source.GetKey(i));
    keys.push_back(endKey);

    for (KeyframeT<T>& key : keys)
        key.time -= begin;

    destination.AssignKeys(keys.data(), int(keys.size()));
    destination.RemoveNonFiniteKeys();
    destination.InvalidateCache();
    return destination.GetKeyCount() > 0 && destination.HasFiniteRange();
}

#define ORVIX_INSTANTIATE_KEY_UTILITIES(T)                                                                             \
    template T HermiteInterpolateSegment<T>(const KeyframeT<T>&, const KeyframeT<T>&, float);                          \
    template KeyframeT<T> SegmentKeyAtTime<T>(const KeyframeT<T>&, const KeyframeT<T>&, float);                        \
    template void FitSegmentTangents<T>(KeyframeT<T>&, KeyframeT<T>&, const T&, const T&, float, float);               \
    template void SmoothKeyTangentWithBias<T>(AnimationCurveT<T>&, int, float);                                        \
    template void AddLoopEndKey<T>(AnimationCurveT<T>&, float);                                                        \
    template bool ClipCurve<T>(const AnimationCurveT<T>&, AnimationCurveT<T>&, float, float);
ORVIX_INSTANTIATE_KEY_UTILITIES(float)
ORVIX_INSTANTIATE_KEY_UTILITIES(Vector3f)
ORVIX_INSTANTIATE_KEY_UTILITIES(Quaternionf)
#undef ORVIX_INSTANTIATE_KEY_UTILITIES

template void SmoothAllKeyTangents<float>(AnimationCurveT<float>&);
template void SmoothAllKeyTangents<Vector3f>(AnimationCurveT<Vector3f>&);
template void MergeComponentCurve<Vector3f>(AnimationCurve&, int, AnimationCurveT<Vector3f>&, const Vector3f&);
template void MergeComponentCurve<Quaternionf>(AnimationCurve&, int, AnimationCurveT<Quaternionf>&, const Quaternionf&);
