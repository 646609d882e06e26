#pragma once
// Key tangents set from neighbouring keys, key moves, and conversions between
// a rotation kept as one quaternion curve and the same rotation kept as float
// curves (per component, or as Euler angles in degrees). All work in place on
// curves the caller owns, without locking.
#include "Runtime/Math/AnimationCurve.h"

// Both slopes of the key = its smooth slope; nothing for fewer than two keys.
void SmoothKeyTangent(AnimationCurve& curve, int index);
// AnimationCurve::SmoothTangents and AnimationCurve::MoveKey, as free functions
// beside the other tangent operations.
void SmoothTangents(AnimationCurve& curve, int index, float weight);
// Flat at the ends and at extrema; no overshoot between monotonic neighbours.
void SmoothKeyTangentClamped(AnimationCurve& curve, int index, float weight);
// A key (time, value) with tangents smoothed against its neighbours; -1 when a
// key at that time exists (the curve is then unchanged).
int AddKeySmoothTangents(AnimationCurve& curve, float time, float value);
int MoveKey(AnimationCurve& curve, int index, const Keyframe& key);
// In place when the new time stays between the neighbours, else remove and add.
int MoveKeySimple(AnimationCurve& curve, int index, const Keyframe& key);

void HermiteBasis(double s, double& h00, double& h10, double& h11, double& h01);

// curves holds four (x, y, z, w) or three (x, y, z) float curves.
void QuaternionCurveToComponentCurves(const AnimationCurveT<Quaternionf>& source, AnimationCurve* curves[4]);
void Vector3CurveToComponentCurves(const AnimationCurveT<Vector3f>& source, AnimationCurve* curves[3]);

// Keeps successive keys of split quaternion curves in one hemisphere (key 0 is
// compared with the last key), then smooths every tangent. Null curves or
// differing key counts: nothing.
void EnsureQuaternionContinuity(AnimationCurve* x, AnimationCurve* y, AnimationCurve* z, AnimationCurve* w);
void QuaternionCurveEnsureContinuity(AnimationCurveT<Quaternionf>& curve);
void QuaternionCurveEnsureContinuitySmooth(AnimationCurveT<Quaternionf>& curve);

// Euler curves are in degrees and use the quaternion curve's rotation order.
void QuaternionCurveToEulerCurves(const AnimationCurveT<Quaternionf>& source, AnimationCurve& x, AnimationCurve& y,
                                  AnimationCurve& z);
Quaternionf EvaluateEulerCurves(AnimationCurve& x, AnimationCurve& y, AnimationCurve& z, float time);
void EulerCurvesToQuaternionCurve(AnimationCurve& x, AnimationCurve& y, AnimationCurve& z,
                                  AnimationCurveT<Quaternionf>& target);
