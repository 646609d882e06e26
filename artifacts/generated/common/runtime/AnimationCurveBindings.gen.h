#pragma once
// Native side of OrvixEngine.AnimationCurve: the managed object keeps its
// native AnimationCurve in its first field.
#include "artifacts/generated/common/runtime/InternalCallTable.h"

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Mono/ManagedArrays.h"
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

// The internal calls. Index calls raise IndexOutOfRangeException with their
// name for a negative index, then NullReferenceException "GetRef" for a
// missing curve, then IndexOutOfRangeException again for an index past the
// keys. Without a runtime the raise returns and the call does nothing.
void Init(ManagedObjectRef self, ManagedArrayRef keys);
float Evaluate(ManagedObjectRef self, float time);
int get_length(ManagedObjectRef self);
int AddKey(ManagedObjectRef self, float time, float value);
int INTERNAL_CALL_AddKey_Internal(ManagedObjectRef self, const Keyframe* key);
void INTERNAL_CALL_GetKey_Internal(ManagedObjectRef self, int index, Keyframe* out);
int INTERNAL_CALL_MoveKey(ManagedObjectRef self, int index, const Keyframe* key);
void RemoveKey(ManagedObjectRef self, int index);
void SmoothTangents(ManagedObjectRef self, int index, float weight);
ManagedArrayRef GetKeys(ManagedObjectRef self);
void SetKeys(ManagedObjectRef self, ManagedArrayRef keys);
int get_preWrapMode(ManagedObjectRef self);
void set_preWrapMode(ManagedObjectRef self, int code);
int get_postWrapMode(ManagedObjectRef self);
void set_postWrapMode(ManagedObjectRef self, int code);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace AnimationCurveBindings
