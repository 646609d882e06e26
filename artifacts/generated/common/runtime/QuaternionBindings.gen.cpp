#include "artifacts/generated/common/runtime/QuaternionBindings.gen.h"

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Math/MathConstants.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Rotations.h"
#include "Runtime/Math/Vector3f.h"

#include <algorithm>
#include <cmath>

namespace
{
Quaternionf QuaternionLerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    // Through the nearer of b and -b; the result is normalised without a guard.
    const Quaternionf target = Dot(a, b) < 0.0f ? -b : b;
    const Quaternionf r = a + (target - a) * t;
    const float length = Magnitude(r);
    return Quaternionf(r.x / length, r.y / length, r.z / length, r.w / length);
}

Quaternionf AxisHalfAngleToQuaternion(const Vector3f& axis, float halfAngle)
{
    const float length = Magnitude(axis);
    if (!(length > 1e-6f))
        return Quaternionf::identity();
    const float s = std::sin(halfAngle);
    return Quaternionf(axis.x * s / length, axis.y * s / length, axis.z * s / length, std::cos(halfAngle));
}
} // namespace

namespace QuaternionBindings
{
void INTERNAL_CALL_Inverse(const Quaternionf& q, Quaternionf* out)
{
    *out = Quaternionf(-q.x, -q.y, -q.z, q.w);
}

void INTERNAL_CALL_Lerp(const Quaternionf& a, const Quaternionf& b, float t, Quaternionf* out)
{
    *out = QuaternionLerp(a, b, std::clamp(t, 0.0f, 1.0f));
}

void INTERNAL_CALL_LerpUnclamped(const Quaternionf& a, const Quaternionf& b, float t, Quaternionf* out)
{
    *out = QuaternionLerp(a, b, t);
}

void INTERNAL_CALL_Slerp(const Quaternionf& a, const Quaternionf& b, float t, Quaternionf* out)
{
    *out = QuaternionSlerp(a, b, std::clamp(t, 0.0f, 1.0f));
}

void INTERNAL_CALL_SlerpUnclamped(const Quaternionf& a, const Quaternionf& b, float t, Quaternionf* out)
{
    *out = QuaternionSlerp(a, b, t);
}

void INTERNAL_CALL_FromToRotation(const Vector3f& from, const Vector3f& to, Quaternionf* out)
{
    *out = FromToQuaternionSafe(from, to);
}

void INTERNAL_CALL_LookRotation(const Vector3f& forward, const Vector3f& upwards, Quaternionf* out)
{
    Quaternionf q = Quaternionf::identity();
    if (LookRotationToQuaternion(forward, upwards, q))
    {
        *out = q;
        return;
    }
    const float length = Magnitude(forward);
    if (length > math::kEpsilon)
    {
        // Forward parallel to up still gets a rotation: the one from +z to forward.
        Matrix3x3f m;
        m.SetFromToRotation(Vector3f(0.0f, 0.0f, 1.0f), forward / length);
        Matrix3x3ToQuaternion(m, q);
        *out = q;
        return;
    }
    LogMessage("Look rotation viewing vector is zero", 0, "", 0, kLogModeLog, 0, 0, 0);
    *out = Quaternionf::identity();
}

void INTERNAL_CALL_Internal_FromEulerRad(const Vector3f& euler, Quaternionf* out)
{
    *out = EulerToQuaternion(euler, kOrderZXY);
}

void INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf& q, Vector3f* out)
{
    const float length = Magnitude(q);
    const Quaternionf unit = length < math::kEpsilon
                                 ? Quaternionf::identity()
                                 : Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
    *out = QuaternionToEuler(unit, kOrderZXY);
}

void INTERNAL_CALL_AngleAxis(float angleDegrees, const Vector3f& axis, Quaternionf* out)
{
    *out = AxisHalfAngleToQuaternion(axis, angleDegrees / 360.0f * 2.0f * math::kPI * 0.5f);
}

void INTERNAL_CALL_AxisAngle(const Vector3f& axis, float angleRadians, Quaternionf* out)
{
    *out = AxisHalfAngleToQuaternion(axis, angleRadians * 0.5f);
}

void INTERNAL_CALL_Internal_ToAxisAngleRad(const Quaternionf& q, Vector3f* axis, float* angle)
{
    const float length = Magnitude(q);
    if (length < math::kEpsilon)
    {
        *angle = 0.0f;
        *axis = Vector3f(1.0f, 0.0f, 0.0f);
        return;
    }
    const Quaternionf unit(q.x / length, q.y / length, q.z / length, q.w / length);
    *angle = 2.0f * std::acos(unit.w);
    if (std::fabs(*angle) <= 1e-6f)
    {
        *axis = Vector3f(1.0f, 0.0f, 0.0f);
        return;
    }
    *axis = Vector3f(unit.x, unit.y, unit.z) * (1.0f / std::sqrt(1.0f - unit.w * unit.w));
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.Quaternion::INTERNAL_CALL_Inverse", InternalCallAddress(&INTERNAL_CALL_Inverse)},
    {"OrvixEngine.Quaternion::INTERNAL_CALL_Lerp", InternalCallAddress(&INTERNAL_CALL_Lerp)},
    {"OrvixEngine.Quaternion::INTERNAL_CALL_LerpUnclamped", InternalCallAddress(&INTERNAL_CALL_LerpUnclamped)},
    {"OrvixEngine.Quaternion::INTERNAL_CALL_Slerp", InternalCallAddress(&INTERNAL_CALL_Slerp)},
    {"OrvixEngine.Quaternion::INTERNAL_CALL_SlerpUnclamped", InternalCallAddress(&INTERNAL_CALL_SlerpUnclamped)},
    {"OrvixEngine.Quaternion::INTERNAL_CALL_FromToRotation", InternalCallAddress(&INTERNAL_CALL_FromToRotation)},
    {"OrvixEngine.Quaternion::INTERNAL_CALL_LookRotation", InternalCallAddress(&INTERNAL_CALL_LookRotation)},
    {"OrvixEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad",
     InternalCallAddress(&INTERNAL_CALL_Internal_FromEulerRad)},
    {"OrvixEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad",
     InternalCallAddress(&INTERNAL_CALL_Internal_ToEulerRad)},
    {"OrvixEngine.Quaternion::INTERNAL_CALL_AngleAxis", InternalCallAddress(&INTERNAL_CALL_AngleAxis)},
    {"OrvixEngine.Quaternion::INTERNAL_CALL_AxisAngle", InternalCallAddress(&INTERNAL_CALL_AxisAngle)},
    {"OrvixEngine.Quaternion::INTERNAL_CALL_Internal_ToAxisAngleRad",
     InternalCallAddress(&INTERNAL_CALL_Internal_ToAxisAngleRad)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace QuaternionBindings
