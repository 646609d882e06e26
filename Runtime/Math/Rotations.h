#pragma once

#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

class Matrix3x3f;
class Matrix4x4f;

// Euler orders named by the order in which the axis rotations are applied.
enum RotationOrder : int
{
    kOrderXYZ = 0,
    kOrderXZY = 1,
    kOrderYZX = 2,
    kOrderYXZ = 3,
    kOrderZXY = 4, // scripting API and curves
    kOrderZYX = 5,
    kRotationOrderCount = 6
};

// Rotation of order kOrderZXY (Ry * Rx * Rz); angles in radians.
void EulerToMatrix3x3(const Vector3f& euler, Matrix3x3f& out);
// False when no basis can be built; out is then identity (degenerate input) or
// left unwritten (non-finite input).
bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f& out);
// On false the output keeps its previous value.
bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf& out);

Quaternionf QuaternionSlerp(const Quaternionf& q1, const Quaternionf& q2, float t);
float AngularDistance(const Quaternionf& q1, const Quaternionf& q2);
void QuaternionProduct3(const Quaternionf& a, const Quaternionf& b, const Quaternionf& c, Quaternionf& out);

Quaternionf EulerToQuaternion(const Vector3f& euler, RotationOrder order);
Vector3f QuaternionToEuler(const Quaternionf& q, RotationOrder order);

void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out);
void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out);
void Matrix3x3ToQuaternion(const Matrix3x3f& m, Quaternionf& out);
void Matrix4x4ToQuaternion(const Matrix4x4f& m, Quaternionf& out);

// Any lengths; identity when either is shorter than the epsilon.
Quaternionf FromToQuaternionSafe(const Vector3f& from, const Vector3f& to);
// Unit vectors only.
Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to);
