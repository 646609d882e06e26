#pragma once
// Native side of OrvixEngine.AnimationCurve: the managed object keeps its
// native AnimationCurve in its first field.
#include "artifacts/generated/common/runtime/InternalCallTable.h"

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Mono/ScriptingRuntime.h"

namespace AnimationCurveBindings
{
// A curve as scripts make it: no keys, both caches invalid, clamp at both ends,
// rotation order 4. Freed with DestroyCurve.
AnimationCurve* CreateCurve();
void DestroyCurve(AnimationCurve* curve);

// SetKeys and the key array of Init: exact-size storage, one block copy,
// non-finite keys dropped, then an (unstable) sort by time; equal times stay.
void AssignKeysFromManaged(AnimationCurve& curve, const Keyframe* keys, int count);

// OrvixEngine.AnimationCurve::Init with the managed key array's elements (null
// and 0 for a null array): a new curve stored in the managed object.
void InitWithKeys(ManagedObjectRef self, const Keyframe* keys, int count);
// OrvixEngine.AnimationCurve::Cleanup: frees the curve and clears the managed
// object's pointer, so a later call finds no curve instead of freed memory.
void Cleanup(ManagedObjectRef self);
// The native curve of a managed object, null when either is missing.
AnimationCurve* GetNativeCurve(ManagedObjectRef self);
} // namespace AnimationCurveBindings
