#include "Runtime/Math/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kMinSegmentLength = 1e-4f;
constexpr float kPreClampCacheSpan = 1000.0f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Only +infinity marks a step; -infinity does not.
inline bool IsInfiniteSlope(float slope)
{
    return slope > std::numeric_limits<float>::max();
}

inline bool IsFiniteBits(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & 0x7f800000u) != 0x7f800000u;
}

template<class T> inline float* Components(T& v)
{
    return CurveValueTraits<T>::Components(v);
}
template<class T> inline const float* Components(const T& v)
{
    return CurveValueTraits<T>::Components(v);
}
template<class T> constexpr int kComponents = CurveValueTraits<T>::kComponentCount;
} // namespace

int WrapModeFromScripting(int scriptingCode)
{
    switch (scriptingCode)
    {
    case 2:
        return kInternalWrapRepeat;
    case 4:
        return kInternalWrapPingPong;
    case 0:
        return kInternalWrapDefault;
    default:
        return kInternalWrapClamp;
    }
}

int WrapModeToScripting(int internalCode)
{
    switch (internalCode)
    {
    case kInternalWrapRepeat:
        return 2;
    case kInternalWrapPingPong:
        return 4;
    case kInternalWrapDefault:
        return 0;
    default:
        return 8;
    }
}

template<class T> bool IsSteppedComponent(const KeyframeT<T>& lhs, const KeyframeT<T>& rhs, int component)
{
    if constexpr (std::is_same_v<T, Quaternionf>)
    {
        (void)component;
        for (int c = 0; c < 4; ++c)
        {
            if (IsInfiniteSlope(Components(lhs.outSlope)[c]) || IsInfiniteSlope(Components(rhs.inSlope)[c]))
                return true;
        }
        return false;
    }
    else
    {
        return IsInfiniteSlope(Components(lhs.outSlope)[component]) ||
               IsInfiniteSlope(Components(rhs.inSlope)[component]);
    }
}

template<class T> void ApplySteppedCoefficients(const KeyframeT<T>& lhs, const KeyframeT<T>& rhs, T coeff[4])
{
    for (int c = 0; c < kComponents<T>; ++c)
    {
        if (!IsSteppedComponent(lhs, rhs, c))
            continue;
        Components(coeff[0])[c] = 0.0f;
        Components(coeff[1])[c] = 0.0f;
        Components(coeff[2])[c] = 0.0f;
        Components(coeff[3])[c] = Components(lhs.value)[c];
    }
}

template<class T> void ApplySteppedValue(const KeyframeT<T>& lhs, const KeyframeT<T>& rhs, T& value)
{
    for (int c = 0; c < kComponents<T>; ++c)
    {
        if (IsSteppedComponent(lhs, rhs, c))
            Components(value)[c] = Components(lhs.value)[c];
    }
}

template<class T> void ApplySteppedSlope(const KeyframeT<T>& lhs, const KeyframeT<T>& rhs, T& slope)
{
    for (int c = 0; c < kComponents<T>; ++c)
    {
        if (IsInfiniteSlope(Components(lhs.outSlope)[c]) || IsInfiniteSlope(Components(rhs.inSlope)[c]))
            Components(slope)[c] = kInfinity;
    }
}

template<class T>
AnimationCurveT<T>::AnimationCurveT(MemoryLabel label)
    : m_Curve(label), m_PreInfinity(kInternalWrapClamp), m_PostInfinity(kInternalWrapClamp), m_RotationOrder(4)
{
}

template<class T>
AnimationCurveT<T>::AnimationCurveT(const AnimationCurveT& other)
    : m_Cache(other.m_Cache), m_ClampCache(other.m_ClampCache), m_Curve(other.m_Curve.GetMemoryLabel()),
      m_PreInfinity(other.m_PreInfinity), m_PostInfinity(other.m_PostInfinity), m_RotationOrder(other.m_RotationOrder)
{
    AssignKeys(other.m_Curve.data(), other.GetKeyCount());
    m_Cache = other.m_Cache;
    m_ClampCache = other.m_ClampCache;
}

template<class T> AnimationCurveT<T>& AnimationCurveT<T>::operator=(const AnimationCurveT& other)
{
    if (this == &other)
        return *this;
    AssignKeys(other.m_Curve.data(), other.GetKeyCount());
    m_Cache = other.m_Cache;
    m_ClampCache = other.m_ClampCache;
    m_PreInfinity = other.m_PreInfinity;
    m_PostInfinity = other.m_PostInfinity;
    m_RotationOrder = other.m_RotationOrder;
    return *this;
}

template<class T> void AnimationCurveT<T>::InvalidateCache()
{
    m_Cache.Invalidate();
    m_ClampCache.Invalidate();
}

template<class T> std::pair<float, float> AnimationCurveT<T>::GetRange() const
{
    if (m_Curve.empty())
        return {kInfinity, -kInfinity};
    return {m_Curve[0].time, m_Curve.back().time};
}

template<class T> bool AnimationCurveT<T>::HasFiniteRange() const
{
    if (m_Curve.empty())
        return false;
    return std::isfinite(m_Curve[0].time) && std::isfinite(m_Curve.back().time);
}

template<class T> int AnimationCurveT<T>::LowerBound(float time) const
{
    int low = 0;
    int count = GetKeyCount();
    while (count > 0)
    {
        int step = count / 2;
        int middle = low + step;
        if (time > m_Curve[size_t(middle)].time)
        {
            low = middle + 1;
            count -= step + 1;
        }
        else
        {
            count = step;
        }
    }
    return low;
}

template<class T> int AnimationCurveT<T>::UpperBound(float time) const
{
    int low = 0;
    int count = GetKeyCount();
    while (count > 0)
    {
        int step = count / 2;
        int middle = low + step;
        if (!(time < m_Curve[size_t(middle)].time))
        {
            low = middle + 1;
            count -= step + 1;
        }
        else
        {
            count = step;
        }
    }
    return low;
}

template<class T> int AnimationCurveT<T>::AddKey(const Key& key)
{
    InvalidateCache();
    int index = LowerBound(key.time);
    int size = GetKeyCount();
    if (index < size && m_Curve[size_t(index)].time == key.time)
        return -1;
    if (!m_Curve.resize_uninitialized(size_t(size) + 1))
        return -1;
    Key* keys = m_Curve.data();
    std::memmove(static_cast<void*>(keys + index + 1), static_cast<const void*>(keys + index),
                 size_t(size - index) * sizeof(Key));
    keys[index] = key;
    return index;
}

template<class T> void AnimationCurveT<T>::RemoveKeys(int first, int last)
{
    InvalidateCache();
    int size = GetKeyCount();
    first = std::clamp(first, 0, size);
    last = std::clamp(last, first, size);
    if (first == last)
        return;
    Key* keys = m_Curve.data();
    std::memmove(static_cast<void*>(keys + first), static_cast<const void*>(keys + last),
                 size_t(size - last) * sizeof(Key));
    m_Curve.resize_uninitialized(size_t(size - (last - first)));
}

template<class T> void AnimationCurveT<T>::RemoveNonFiniteKeys()
{
    size_t kept = 0;
    for (size_t i = 0; i < m_Curve.size(); ++i)
    {
        const Key& key = m_Curve[i];
        bool finite = IsFiniteBits(key.time);
        for (int c = 0; c < kComponents<T>; ++c)
            finite = finite && IsFiniteBits(Components(key.value)[c]);
        if (finite)
            m_Curve[kept++] = key;
    }
    m_Curve.resize_uninitialized(kept);
}

template<class T> bool AnimationCurveT<T>::AssignKeys(const Key* keys, int count)
{
    if (count < 0)
        count = 0;
    if (!m_Curve.resize_uninitialized(size_t(count), true))
        return false;
    if (count > 0)
        std::memmove(static_cast<void*>(m_Curve.data()), static_cast<const void*>(keys), size_t(count) * sizeof(Key));
    InvalidateCache();
    return true;
}

template<class T> void AnimationCurveT<T>::SortKeysByTime()
{
    std::sort(m_Curve.begin(), m_Curve.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    InvalidateCache();
}

template<class T> int AnimationCurveT<T>::FindIndex(float time) const
{
    int size = GetKeyCount();
    if (size < 2 || time <= m_Curve[0].time || time >= m_Curve.back().time)
        return -1;
    return std::clamp(LowerBound(time) - 1, 0, size - 2);
}

template<class T> int AnimationCurveT<T>::FindIndexWithHint(int hint, float time) const
{
    int size = GetKeyCount();
    if (size < 2)
        return 0;
    if (hint >= 0 && hint < size)
    {
        const Key* keys = m_Curve.data();
        if (time > keys[hint].time)
        {
            if (hint + 3 < size)
            {
                if (time < keys[hint + 1].time)
                    return hint;
                if (time < keys[hint + 2].time)
                    return hint + 1;
                if (time < keys[hint + 3].time)
                    return hint + 2;
            }
        }
        else if (hint >= 3)
        {
            if (time > keys[hint - 1].time)
                return hint - 1;
            if (time > keys[hint - 2].time)
                return hint - 2;
            if (time > keys[hint - 3].time)
                return hint - 3;
        }
    }
    return std::clamp(LowerBound(time) - 1, 0, size - 2);
}

template<class T> void AnimationCurveT<T>::SetPreInfinity(int scriptingCode)
{
    m_PreInfinity = WrapModeFromScripting(scriptingCode);
    InvalidateCache();
}

template<class T> void AnimationCurveT<T>::SetPostInfinity(int scriptingCode)
{
    m_PostInfinity = WrapModeFromScripting(scriptingCode);
    InvalidateCache();
}

template<class T> int AnimationCurveT<T>::MoveKey(int index, const Key& key) requires std::is_same_v<T, float>
{
    if (index < 0 || index >= GetKeyCount())
        return -1;
    const float oldTime = m_Curve[size_t(index)].time;
    RemoveKeys(index, index + 1);
    const int b = FindIndex(key.time);
    Key moved = key;
    if (b >= 0)
    {
        const int n = GetKeyCount();
        auto near = [this, &key](int i) { return std::fabs(key.time - m_Curve[size_t(i)].time) < 1e-5f; };
        if ((b > 0 && near(b - 1)) || near(b) || (b + 1 < n && near(b + 1)) || near(n - 1))
            moved.time = oldTime;
    }
    return AddKey(moved);
}

template<class T> void AnimationCurveT<T>::ScaleValue(float scale) requires std::is_same_v<T, float>
{
    // Written per component so that every compiler can instantiate it for
    // every form; the constraint keeps it the float form's in use.
    for (Key& key : m_Curve)
    {
        for (int c = 0; c < kComponents<T>; ++c)
        {
            Components(key.value)[c] *= scale;
            Components(key.inSlope)[c] *= scale;
            Components(key.outSlope)[c] *= scale;
        }
    }
    InvalidateCache();
}

template<class T> void AnimationCurveT<T>::OffsetValue(float offset) requires std::is_same_v<T, float>
{
    for (Key& key : m_Curve)
    {
        for (int c = 0; c < kComponents<T>; ++c)
            Components(key.value)[c] += offset;
    }
    InvalidateCache();
}

template<class T> void AnimationCurveT<T>::ScaleTime(float scale) requires std::is_same_v<T, float>
{
    for (Key& key : m_Curve)
    {
        key.time *= scale;
        for (int c = 0; c < kComponents<T>; ++c)
        {
            Components(key.inSlope)[c] /= scale;
            Components(key.outSlope)[c] /= scale;
        }
    }
    InvalidateCache();
}

template<class T> void AnimationCurveT<T>::OffsetTime(float offset) requires std::is_same_v<T, float>
{
    for (Key& key : m_Curve)
        key.time += offset;
    InvalidateCache();
}

template<class T>
void AnimationCurveT<T>::FindIndexForSampling(const Cache& cache, float time, int& lhs, int& rhs) const
{
    const int n = GetKeyCount();
    const Key* keys = m_Curve.data();
    const int h = cache.index;
    // A cache from a caller may describe another curve: only a valid index is a hint.
    if (h >= 0 && h < n)
    {
        if (time > keys[h].time)
        {
            for (int i = h + 1; i <= h + 3 && i < n; ++i)
            {
                if (time < keys[i].time)
                {
                    lhs = i - 1;
                    rhs = std::min(i, n - 1);
                    return;
                }
            }
        }
        else
        {
            int found = -1;
            if (time >= keys[h].time)
                found = h;
            else if (h - 1 >= 0 && time >= keys[h - 1].time)
                found = h - 1;
            else if (h - 2 >= 0 && time >= keys[h - 2].time)
                found = h - 2;
            if (found >= 0)
            {
                lhs = found;
                rhs = std::min(found + 1, n - 1);
                return;
            }
        }
    }
    int k = UpperBound(time);
    // Callers pass times inside the key range; a NaN time must still index a key.
    lhs = std::clamp(k - 1, 0, std::max(n - 1, 0));
    rhs = std::min(std::max(k, 0), std::max(n - 1, 0));
    if (rhs < lhs)
        rhs = lhs;
}

template<class T> void AnimationCurveT<T>::BuildSegmentCache(Cache& cache, int lhs, int rhs, float timeOffset) const
{
    const Key& left = m_Curve[size_t(lhs)];
    const Key& right = m_Curve[size_t(rhs)];
    cache.index = lhs;
    cache.time = left.time + timeOffset;
    cache.timeEnd = right.time + timeOffset;

    const float dx = std::max(kMinSegmentLength, right.time - left.time);
    const float L = 1.0f / (dx * dx);
    for (int c = 0; c < kComponents<T>; ++c)
    {
        const float dy = Components(right.value)[c] - Components(left.value)[c];
        const float d1 = dx * Components(left.outSlope)[c];
        const float d2 = dx * Components(right.inSlope)[c];
        Components(cache.coeff[0])[c] = (d1 + d2 - dy - dy) * L / dx;
        Components(cache.coeff[1])[c] = (dy + dy + dy - d1 - d1 - d2) * L;
        Components(cache.coeff[2])[c] = Components(left.outSlope)[c];
        Components(cache.coeff[3])[c] = Components(left.value)[c];
    }
    ApplySteppedCoefficients(left, right, cache.coeff);
}

template<class T> void AnimationCurveT<T>::SetConstantCache(Cache& cache, float start, float end, const T& value) const
{
    cache.time = start;
    cache.timeEnd = end;
    cache.coeff[0] = CurveValueTraits<T>::Zero();
    cache.coeff[1] = CurveValueTraits<T>::Zero();
    cache.coeff[2] = CurveValueTraits<T>::Zero();
    cache.coeff[3] = value;
}

template<class T> T AnimationCurveT<T>::EvaluateCache(const Cache& cache, float time) const
{
    const float u = time - cache.time;
    T result;
    for (int c = 0; c < kComponents<T>; ++c)
    {
        Components(result)[c] =
            ((Components(cache.coeff[0])[c] * u + Components(cache.coeff[1])[c]) * u + Components(cache.coeff[2])[c]) *
                u +
            Components(cache.coeff[3])[c];
    }
    return result;
}

template<class T> T AnimationCurveT<T>::Evaluate(float time, Cache* cache)
{
    const int n = GetKeyCount();
    if (n == 1)
        return m_Curve[0].value;
    Cache& c = cache != nullptr ? *cache : m_Cache;
    if (c.time <= time && time < c.timeEnd)
        return EvaluateCache(c, time);
    if (n == 0 || !HasFiniteRange())
        return CurveValueTraits<T>::Zero();

    const float first = m_Curve[0].time;
    const float last = m_Curve.back().time;
    const float length = last - first;
    int lhs = 0, rhs = 0;
    if (time >= last)
    {
        if (m_PostInfinity == kInternalWrapClamp)
        {
            SetConstantCache(c, last, kInfinity, m_Curve.back().value);
        }
        else if (m_PostInfinity == kInternalWrapRepeat)
        {
            float w = (time - first) - std::floor((time - first) / length) * length + first;
            w = w > first ? (w < last ? w : last) : first;
            FindIndexForSampling(c, w, lhs, rhs);
            BuildSegmentCache(c, lhs, rhs, time - w);
        }
        else
        {
            return EvaluateWithoutCache(time);
        }
    }
    else if (time < first)
    {
        if (m_PreInfinity == kInternalWrapClamp)
        {
            SetConstantCache(c, time - kPreClampCacheSpan, first, m_Curve[0].value);
        }
        else if (m_PreInfinity == kInternalWrapRepeat)
        {
            float w = (time - first) - std::floor((time - first) / length) * length + first;
            FindIndexForSampling(c, w, lhs, rhs);
            BuildSegmentCache(c, lhs, rhs, time - w);
        }
        else
        {
            return EvaluateWithoutCache(time);
        }
    }
    else
    {
        FindIndexForSampling(c, time, lhs, rhs);
        BuildSegmentCache(c, lhs, rhs, 0.0f);
    }
    return EvaluateCache(c, time);
}

template<class T> T AnimationCurveT<T>::EvaluateClamp(float time, Cache* cache)
{
    const int n = GetKeyCount();
    if (n == 0)
        return CurveValueTraits<T>::Zero();
    if (n == 1)
        return m_Curve[0].value;
    Cache& c = cache != nullptr ? *cache : m_ClampCache;
    if (c.time <= time && time < c.timeEnd)
        return EvaluateCache(c, time);
    const float first = m_Curve[0].time;
    const float last = m_Curve.back().time;
    if (time > last)
    {
        SetConstantCache(c, last, kInfinity, m_Curve.back().value);
    }
    else if (time < first)
    {
        SetConstantCache(c, time - kPreClampCacheSpan, first, m_Curve[0].value);
    }
    else
    {
        int lhs = 0, rhs = 0;
        FindIndexForSampling(c, time, lhs, rhs);
        BuildSegmentCache(c, lhs, rhs, 0.0f);
    }
    return EvaluateCache(c, time);
}

template<class T> T AnimationCurveT<T>::EvaluateWithoutCache(float time) const
{
    const int n = GetKeyCount();
    if (n == 1)
        return m_Curve[0].value;
    if (n == 0)
        return CurveValueTraits<T>::Zero();

    const float first = m_Curve[0].time;
    const float last = m_Curve.back().time;
    float w = time;
    int wrap = -1;
    if (time < first)
        wrap = m_PreInfinity;
    else if (time > last)
        wrap = m_PostInfinity;
    if (wrap >= 0)
    {
        const float length = last - first;
        const float d = time - first;
        if (wrap == kInternalWrapClamp)
        {
            w = time < first ? first : last;
        }
        else if (wrap == kInternalWrapPingPong)
        {
            float h = d - std::floor(d / (2.0f * length)) * 2.0f * length - length;
            w = length - std::fabs(h) + first;
        }
        else
        {
            w = d - std::floor(d / length) * length + first;
        }
    }

    int lhs = 0, rhs = 0;
    Cache hint = m_Cache;
    FindIndexForSampling(hint, w, lhs, rhs);
    const Key& left = m_Curve[size_t(lhs)];
    const Key& right = m_Curve[size_t(rhs)];

    const float dx = right.time - left.time;
    float s = 0.0f;
    float tangentScale = 0.0f;
    if (dx != 0.0f)
    {
        s = (w - left.time) / dx;
        tangentScale = dx;
    }
    const float s2 = s * s;
    const float s3 = s * s2;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h11 = s3 - s2;
    const float h01 = -2.0f * s3 + 3.0f * s2;

    T result;
    for (int c = 0; c < kComponents<T>; ++c)
    {
        const float m1 = Components(left.outSlope)[c] * tangentScale;
        const float m2 = Components(right.inSlope)[c] * tangentScale;
        Components(result)[c] =
            h00 * Components(left.value)[c] + h10 * m1 + h11 * m2 + h01 * Components(right.value)[c];
    }
    ApplySteppedValue(left, right, result);
    return result;
}

template class AnimationCurveT<float>;
template class AnimationCurveT<Vector3f>;
template class AnimationCurveT<Quaternionf>;

#define ORVIX_INSTANTIATE_STEPPED(T)                                                                                   \
    template bool IsSteppedComponent<T>(const KeyframeT<T>&, const KeyframeT<T>&, int);                                \
    template void ApplySteppedCoefficients<T>(const KeyframeT<T>&, const KeyframeT<T>&, T*);                           \
    template void ApplySteppedValue<T>(const KeyframeT<T>&, const KeyframeT<T>&, T&);                                  \
    template void ApplySteppedSlope<T>(const KeyframeT<T>&, const KeyframeT<T>&, T&);
ORVIX_INSTANTIATE_STEPPED(float)
ORVIX_INSTANTIATE_STEPPED(Vector3f)
ORVIX_INSTANTIATE_STEPPED(Quaternionf)
#undef ORVIX_INSTANTIATE_STEPPED
