#pragma once
// Keyframe curves: cubic Hermite segments between keys sorted by time, with
// pre- and post-wrap modes and two segment caches. One template serves the
// float, Vector3f and Quaternionf forms. A curve is used from one thread at a
// time: evaluation writes its cache (or a cache the caller passes).
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

// Per-component access to the value types of curves.
template<class T> struct CurveValueTraits;

template<> struct CurveValueTraits<float>
{
    static constexpr int kComponentCount = 1;
    static float* Components(float& v) { return &v; }
    static const float* Components(const float& v) { return &v; }
    static float Zero() { return 0.0f; }
};

template<> struct CurveValueTraits<Vector3f>
{
    static constexpr int kComponentCount = 3;
    static float* Components(Vector3f& v) { return &v.x; }
    static const float* Components(const Vector3f& v) { return &v.x; }
    static Vector3f Zero() { return Vector3f(0.0f, 0.0f, 0.0f); }
};

template<> struct CurveValueTraits<Quaternionf>
{
    static constexpr int kComponentCount = 4;
    static float* Components(Quaternionf& v) { return &v.x; }
    static const float* Components(const Quaternionf& v) { return &v.x; }
    // Zero, not the identity: an empty rotation curve evaluates to all zeros.
    static Quaternionf Zero() { return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f); }
};

template<class T> constexpr int CurveValueComponentCount()
{
    return CurveValueTraits<T>::kComponentCount;
}

template<class T> struct KeyframeT
{
    float time;
    T value;
    T inSlope;  // derivative arriving at the key; +infinity makes a stepped segment
    T outSlope; // derivative leaving the key

    KeyframeT() = default;
    KeyframeT(float inTime, const T& inValue)
        : time(inTime), value(inValue), inSlope(CurveValueTraits<T>::Zero()), outSlope(CurveValueTraits<T>::Zero())
    {
    }
    KeyframeT(float inTime, const T& inValue, const T& inIn, const T& inOut)
        : time(inTime), value(inValue), inSlope(inIn), outSlope(inOut)
    {
    }

    static const char* GetTypeString() { return "Keyframe"; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
};

using Keyframe = KeyframeT<float>;
static_assert(sizeof(Keyframe) == 16, "the scripting key arrays share this layout");

// The cubic of one segment, value = ((c0 u + c1) u + c2) u + c3 with u = t - time,
// valid for time <= t < timeEnd.
template<class T> struct CurveSegmentCache
{
    int32_t index;
    float time;
    float timeEnd;
    T coeff[4];

    CurveSegmentCache() : index(0), time(0.0f), timeEnd(0.0f)
    {
        for (T& c : coeff)
            c = CurveValueTraits<T>::Zero();
        Invalidate();
    }
    // No finite time hits an invalid cache.
    void Invalidate()
    {
        index = 0;
        time = std::numeric_limits<float>::infinity();
    }
};

// Internal wrap codes; scripting uses other numbers (see WrapModeFromScripting).
enum InternalWrapMode
{
    kInternalWrapPingPong = 0,
    kInternalWrapRepeat = 1,
    kInternalWrapClamp = 2,
    kInternalWrapDefault = 3 // evaluated as repeat
};

int WrapModeFromScripting(int scriptingCode);
int WrapModeToScripting(int internalCode);

template<class T> class AnimationCurveT
{
public:
    using Key = KeyframeT<T>;
    using Cache = CurveSegmentCache<T>;
    using KeyArray = dynamic_array<Key>;

    explicit AnimationCurveT(MemoryLabel label = kMemDynamicArray);
    AnimationCurveT(const AnimationCurveT& other);
    AnimationCurveT& operator=(const AnimationCurveT& other);

    // Editing.
    void InvalidateCache();
    // (+infinity, -infinity) without keys.
    std::pair<float, float> GetRange() const;
    bool HasFiniteRange() const;
    // -1 when a key at that time exists (the caches are invalidated either way).
    int AddKey(const Key& key);
    void RemoveKeys(int first, int last);
    // Leaves the caches alone; callers invalidate afterwards.
    void RemoveNonFiniteKeys();
    // Replaces every key: the capacity grows to exactly count when short.
    bool AssignKeys(const Key* keys, int count);
    void SortKeysByTime();

    int FindIndex(float time) const;
    int FindIndexWithHint(int hint, float time) const;

    void SetPreInfinity(int scriptingCode);
    void SetPostInfinity(int scriptingCode);
    int GetPreInfinity() const { return WrapModeToScripting(m_PreInfinity); }
    int GetPostInfinity() const { return WrapModeToScripting(m_PostInfinity); }
    int GetPreInfinityInternal() const { return m_PreInfinity; }
    int GetPostInfinityInternal() const { return m_PostInfinity; }
    // Internal codes as stored, unconverted.
    void SetPreInfinityInternal(int code) { m_PreInfinity = code; }
    void SetPostInfinityInternal(int code) { m_PostInfinity = code; }
    int GetRotationOrder() const { return m_RotationOrder; }
    void SetRotationOrder(int order) { m_RotationOrder = order; }

    // Replaces key index and re-sorts; returns its new index or -1. A new time
    // within 1e-5 of another key keeps the old time (the value still changes).
    int MoveKey(int index, const Key& key) requires std::is_same_v<T, float>;

    void ScaleValue(float scale) requires std::is_same_v<T, float>;
    void OffsetValue(float offset) requires std::is_same_v<T, float>;
    void ScaleTime(float scale) requires std::is_same_v<T, float>;
    void OffsetTime(float offset) requires std::is_same_v<T, float>;

    // Evaluation.
    T Evaluate(float time, Cache* cache = nullptr);
    T EvaluateClamp(float time, Cache* cache = nullptr);
    T EvaluateWithoutCache(float time) const;
    void FindIndexForSampling(const Cache& cache, float time, int& lhs, int& rhs) const;
    void BuildSegmentCache(Cache& cache, int lhs, int rhs, float timeOffset) const;

    int GetKeyCount() const { return int(m_Curve.size()); }
    Key& GetKey(int index) { return m_Curve[size_t(index)]; }
    const Key& GetKey(int index) const { return m_Curve[size_t(index)]; }
    KeyArray& GetKeys() { return m_Curve; }
    const KeyArray& GetKeys() const { return m_Curve; }
    const Cache& GetCache() const { return m_Cache; }
    const Cache& GetClampCache() const { return m_ClampCache; }

    static const char* GetTypeString() { return "AnimationCurve"; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Curve, "m_Curve");
        if constexpr (requires { transfer.Align(); })
            transfer.Align();
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
        transfer.Transfer(m_RotationOrder, "m_RotationOrder");
        // The caches are not stored; whatever they held describes other keys now.
        InvalidateCache();
    }

private:
    int LowerBound(float time) const;
    int UpperBound(float time) const;
    void SetConstantCache(Cache& cache, float start, float end, const T& value) const;
    T EvaluateCache(const Cache& cache, float time) const;

    Cache m_Cache;
    Cache m_ClampCache;
    KeyArray m_Curve;
    int32_t m_PreInfinity;
    int32_t m_PostInfinity;
    int32_t m_RotationOrder;
};

using AnimationCurve = AnimationCurveT<float>;
using AnimationCurveVector3 = AnimationCurveT<Vector3f>;
using AnimationCurveQuaternion = AnimationCurveT<Quaternionf>;

extern template class AnimationCurveT<float>;
extern template class AnimationCurveT<Vector3f>;
extern template class AnimationCurveT<Quaternionf>;

// The stepped-segment rule on its own: a component is stepped when lhs.outSlope
// or rhs.inSlope is +infinity in it (a quaternion segment as a whole when any
// of its eight slope components is).
template<class T> bool IsSteppedComponent(const KeyframeT<T>& lhs, const KeyframeT<T>& rhs, int component);
template<class T> void ApplySteppedCoefficients(const KeyframeT<T>& lhs, const KeyframeT<T>& rhs, T coeff[4]);
template<class T> void ApplySteppedValue(const KeyframeT<T>& lhs, const KeyframeT<T>& rhs, T& value);
// Per component for every form, quaternions included.
template<class T> void ApplySteppedSlope(const KeyframeT<T>& lhs, const KeyframeT<T>& rhs, T& slope);
