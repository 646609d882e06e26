#pragma once
// Native side of OrvixEngine.Matrix4x4 (column-major, OpenGL projection convention).
#include "artifacts/generated/common/runtime/InternalCallTable.h"

class Matrix4x4f;
struct FrustumExtents;
struct Quaternionf;
struct Vector3f;

namespace Matrix4x4Bindings
{
void INTERNAL_CALL_Inverse(const Matrix4x4f& m, Matrix4x4f* out);
bool INTERNAL_CALL_Invert(const Matrix4x4f& in, Matrix4x4f* out);
void INTERNAL_CALL_Transpose(const Matrix4x4f& m, Matrix4x4f* out);
void INTERNAL_get_rotation(const Matrix4x4f& self, Quaternionf* out);
void INTERNAL_get_lossyScale(const Matrix4x4f& self, Vector3f* out);
bool ValidTRS(const Matrix4x4f& self);
bool get_isIdentity(const Matrix4x4f& self);
float INTERNAL_CALL_Determinant(const Matrix4x4f& m);
void INTERNAL_CALL_TRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale, Matrix4x4f* out);
void INTERNAL_CALL_Ortho(float left, float right, float bottom, float top, float zNear, float zFar, Matrix4x4f* out);
void INTERNAL_CALL_Perspective(float fov, float aspect, float zNear, float zFar, Matrix4x4f* out);
void INTERNAL_CALL_LookAt(const Vector3f& from, const Vector3f& to, const Vector3f& up, Matrix4x4f* out);
void INTERNAL_get_decomposeProjection(const Matrix4x4f& self, FrustumExtents* out);
void INTERNAL_CALL_FrustumInternal(float left, float right, float bottom, float top, float zNear, float zFar,
                                   Matrix4x4f* out);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace Matrix4x4Bindings
