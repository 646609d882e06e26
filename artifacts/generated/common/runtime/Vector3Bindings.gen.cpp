#include "artifacts/generated/common/runtime/Vector3Bindings.gen.h"

#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/VectorDirection.h"

#include <algorithm>

namespace Vector3Bindings
{
void INTERNAL_CALL_Slerp(const Vector3f& a, const Vector3f& b, float t, Vector3f* out)
{
    *out = Slerp(a, b, std::clamp(t, 0.0f, 1.0f));
}

void INTERNAL_CALL_SlerpUnclamped(const Vector3f& a, const Vector3f& b, float t, Vector3f* out)
{
    *out = Slerp(a, b, t);
}

void INTERNAL_CALL_Internal_OrthoNormalize2(Vector3f* a, Vector3f* b)
{
    OrthoNormalize(*a, *b);
}

void INTERNAL_CALL_Internal_OrthoNormalize3(Vector3f* a, Vector3f* b, Vector3f* c)
{
    OrthoNormalize(*a, *b, *c);
}

void INTERNAL_CALL_RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadiansDelta,
                                 float maxMagnitudeDelta, Vector3f* out)
{
    *out = RotateTowards(current, target, maxRadiansDelta, maxMagnitudeDelta);
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.Vector3::INTERNAL_CALL_Slerp", InternalCallAddress(&INTERNAL_CALL_Slerp)},
    {"OrvixEngine.Vector3::INTERNAL_CALL_SlerpUnclamped", InternalCallAddress(&INTERNAL_CALL_SlerpUnclamped)},
    {"OrvixEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize2",
     InternalCallAddress(&INTERNAL_CALL_Internal_OrthoNormalize2)},
    {"OrvixEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize3",
     InternalCallAddress(&INTERNAL_CALL_Internal_OrthoNormalize3)},
    {"OrvixEngine.Vector3::INTERNAL_CALL_RotateTowards", InternalCallAddress(&INTERNAL_CALL_RotateTowards)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace Vector3Bindings
