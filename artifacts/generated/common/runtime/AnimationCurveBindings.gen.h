#pragma once
// Native side of OrvixEngine.AnimationCurve: the managed object keeps its
// native AnimationCurve in its first field.
#include "artifacts/generated/common/runtime/InternalCallTable.h"

#include "Runtime/Math/AnimationCurve.h"

namespace AnimationCurveBindings
{
// A curve as scripts make it: no keys, both caches invalid, clamp at both ends,
// rotation order 4. Freed with DestroyCurve.
AnimationCurve* CreateCurve();
void DestroyCurve(AnimationCurve* curve);

// SetKeys and the key array of Init: exact-size storage, one block copy,
// non-finite keys dropped, then an (unstable) sort by time; equal times stay.
void AssignKeysFromManaged(AnimationCurve& curve, const Keyframe* keys, int count);
} // namespace AnimationCurveBindings
