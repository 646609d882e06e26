#include "artifacts/generated/common/runtime/Matrix4x4Bindings.gen.h"

#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Rotations.h"
#include "Runtime/Math/Vector3f.h"

namespace Matrix4x4Bindings
{
void INTERNAL_CALL_Inverse(const Matrix4x4f& m, Matrix4x4f* out)
{
    // A singular matrix comes back all zeros: the inversion writes them on failure.
    Matrix4x4f copy = m;
    InvertMatrix4x4Full(copy.m_Data, copy.m_Data);
    *out = copy;
}

bool INTERNAL_CALL_Invert(const Matrix4x4f& in, Matrix4x4f* out)
{
    return InvertMatrix4x4Full(in, *out);
}

void INTERNAL_CALL_Transpose(const Matrix4x4f& m, Matrix4x4f* out)
{
    Matrix4x4f copy = m;
    copy.Transpose();
    *out = copy;
}

void INTERNAL_get_rotation(const Matrix4x4f& self, Quaternionf* out)
{
    *out = self.GetRotation();
}

void INTERNAL_get_lossyScale(const Matrix4x4f& self, Vector3f* out)
{
    *out = self.GetLossyScale();
}

bool ValidTRS(const Matrix4x4f& self)
{
    return self.ValidTRS();
}

bool get_isIdentity(const Matrix4x4f& self)
{
    return self.IsIdentity(1e-5f);
}

float INTERNAL_CALL_Determinant(const Matrix4x4f& m)
{
    return m.GetDeterminant();
}

void INTERNAL_CALL_TRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale, Matrix4x4f* out)
{
    out->SetTRS(position, rotation, scale);
}

void INTERNAL_CALL_Ortho(float left, float right, float bottom, float top, float zNear, float zFar, Matrix4x4f* out)
{
    out->SetOrtho(left, right, bottom, top, zNear, zFar);
}

void INTERNAL_CALL_Perspective(float fov, float aspect, float zNear, float zFar, Matrix4x4f* out)
{
    out->SetPerspective(fov, aspect, zNear, zFar);
}

void INTERNAL_CALL_LookAt(const Vector3f& from, const Vector3f& to, const Vector3f& up, Matrix4x4f* out)
{
    // The look rotation leaves its output unwritten for non-finite input, so
    // start from the identity and fall back to it on any failure.
    Matrix3x3f rotation;
    rotation.SetIdentity();
    if (!LookRotationToMatrix(to - from, up, rotation))
        rotation.SetIdentity();
    out->SetFromMatrix3x3(rotation);
    out->m_Data[12] = from.x;
    out->m_Data[13] = from.y;
    out->m_Data[14] = from.z;
    out->m_Data[15] = 1.0f;
}

void INTERNAL_get_decomposeProjection(const Matrix4x4f& self, FrustumExtents* out)
{
    *out = DecomposeProjection(self);
}

void INTERNAL_CALL_FrustumInternal(float left, float right, float bottom, float top, float zNear, float zFar,
                                   Matrix4x4f* out)
{
    out->SetFrustum(left, right, bottom, top, zNear, zFar);
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.Matrix4x4::INTERNAL_CALL_Inverse", InternalCallAddress(&INTERNAL_CALL_Inverse)},
    {"OrvixEngine.Matrix4x4::INTERNAL_CALL_Invert", InternalCallAddress(&INTERNAL_CALL_Invert)},
    {"OrvixEngine.Matrix4x4::INTERNAL_CALL_Transpose", InternalCallAddress(&INTERNAL_CALL_Transpose)},
    {"OrvixEngine.Matrix4x4::INTERNAL_get_rotation", InternalCallAddress(&INTERNAL_get_rotation)},
    {"OrvixEngine.Matrix4x4::INTERNAL_get_lossyScale", InternalCallAddress(&INTERNAL_get_lossyScale)},
    {"OrvixEngine.Matrix4x4::ValidTRS", InternalCallAddress(&ValidTRS)},
    {"OrvixEngine.Matrix4x4::get_isIdentity", InternalCallAddress(&get_isIdentity)},
    {"OrvixEngine.Matrix4x4::INTERNAL_CALL_Determinant", InternalCallAddress(&INTERNAL_CALL_Determinant)},
    {"OrvixEngine.Matrix4x4::INTERNAL_CALL_TRS", InternalCallAddress(&INTERNAL_CALL_TRS)},
    {"OrvixEngine.Matrix4x4::INTERNAL_CALL_Ortho", InternalCallAddress(&INTERNAL_CALL_Ortho)},
    {"OrvixEngine.Matrix4x4::INTERNAL_CALL_Perspective", InternalCallAddress(&INTERNAL_CALL_Perspective)},
    {"OrvixEngine.Matrix4x4::INTERNAL_CALL_LookAt", InternalCallAddress(&INTERNAL_CALL_LookAt)},
    {"OrvixEngine.Matrix4x4::INTERNAL_get_decomposeProjection", InternalCallAddress(&INTERNAL_get_decomposeProjection)},
    {"OrvixEngine.Matrix4x4::INTERNAL_CALL_FrustumInternal", InternalCallAddress(&INTERNAL_CALL_FrustumInternal)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace Matrix4x4Bindings
