#pragma once

#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

// Unit vector without overflow or underflow; (0, 1, 0) for a zero vector.
Vector3f NormalizeRobust(const Vector3f& v);
// Components at most epsilon count as zero; invLength is 0 for a zero vector.
Vector3f NormalizeRobust(const Vector3f& v, float& invLength, float epsilon);
Vector3f OrthoNormalVector(const Vector3f& n);
// Gram-Schmidt without degeneracy checks: zero lengths give NaNs.
void OrthoNormalizeFast(Vector3f& a, Vector3f& b, Vector3f& c);
void OrthoNormalize(Vector3f& a, Vector3f& b);
void OrthoNormalize(Vector3f& a, Vector3f& b, Vector3f& c);
Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDistanceDelta);
Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadiansDelta, float maxMagnitudeDelta);
// Direction interpolated on the sphere, length linearly; t is not clamped.
Vector3f Slerp(const Vector3f& a, const Vector3f& b, float t);
// Inclusive: a difference equal to epsilon passes.
bool CompareApproximately(const Vector4f& a, const Vector4f& b, float epsilon);
