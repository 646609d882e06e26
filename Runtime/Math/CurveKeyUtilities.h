#pragma once
// Operations over the keys of the three curve forms that sit outside the curve
// itself: segment evaluation and keys on a segment, tangent fitting and
// smoothing, loop keys, linear tangents, component merging and clipping.
// Quaternion values are four independent numbers here (never normalised).
#include "Runtime/Math/AnimationCurve.h"

// The segment's Hermite value at a time, without stepping or clamping.
template<class T> T HermiteInterpolateSegment(const KeyframeT<T>& lhs, const KeyframeT<T>& rhs, float time);

// A key at the given time lying on the segment, so inserting it keeps the shape.
template<class T> KeyframeT<T> SegmentKeyAtTime(const KeyframeT<T>& lhs, const KeyframeT<T>& rhs, float time);

// Sets lhs.outSlope and rhs.inSlope so the segment passes through sampleA at
// parameter sA and sampleB at sB; sA and sB must lie inside (0, 1) and differ.
template<class T>
void FitSegmentTangents(KeyframeT<T>& lhs, KeyframeT<T>& rhs, const T& sampleA, const T& sampleB, float sA, float sB);

// Both slopes of one key from its neighbours, which wrap around the ends.
template<class T> void SmoothKeyTangentWithBias(AnimationCurveT<T>& curve, int index, float bias);
template<class T> void SmoothAllKeyTangents(AnimationCurveT<T>& curve);

// Closes the curve with a copy of its first key at the given time.
template<class T> void AddLoopEndKey(AnimationCurveT<T>& curve, float time);

void EnsureLastKeyQuaternionContinuity(AnimationCurveT<Quaternionf>& curve);

void SetSegmentLinearTangent(AnimationCurve& curve, int index);
void SetAllLinearTangents(AnimationCurve& curve);

// Writes a float curve into one component of a vector or quaternion curve.
template<class T>
void MergeComponentCurve(AnimationCurve& source, int component, AnimationCurveT<T>& target, const T& defaultValue);

// The part of source between begin and end, re-based so that begin is time 0.
// False (destination untouched) for an empty or unbounded source or a span of
// at most 0.001.
template<class T>
bool ClipCurve(const AnimationCurveT<T>& source, AnimationCurveT<T>& destination, float begin, float end);
